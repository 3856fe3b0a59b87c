#include "effects/effect_commands.h"

#include <string>
#include <utility>

#include "document/slots.h"
#include "document/workspace.h"
#include "effects/gaussian_blur.h"

namespace tarnel {

namespace {

// Runs work under the runner's text on a copy of what the command changes:
// the selected area as the view shows it, or the whole working image. The
// copy is made first and handed back only when the work has ended, pasted
// at the area's top-left or made the working image; a worked selection is
// then also left in keepSlot when one is given. False, with nothing changed,
// when the selection could not be grabbed or the work was stopped.
template <typename Work>
bool workOnCopy(Workspace& workspace, Image& working, const char* what, Work work, int keepSlot = -1) {
    Image part;
    Rect area = working.rect();
    const bool selection = workspace.selectionActive();
    if (selection) {
        TemporarySlot copy(workspace.images());
        if (!workspace.grabSelection(copy.slot())) return false;
        part = std::move(*workspace.images().find(copy.slot()));
        area = workspace.operationArea();
    } else {
        part = working;
    }
    if (!workspace.workRunner().run(what, [&] { work(part); })) return false;
    if (selection) {
        working.paste(part, area.left, area.top);
        if (keepSlot >= 0) workspace.images().put(keepSlot, std::move(part));
    } else {
        working = std::move(part);
    }
    return true;
}

}  // namespace

void effectCommand(Workspace& workspace, Effect effect) {
    Image* working = workspace.images().find(kSlotWorking);
    if (workspace.busy() != 0 || !working) return;
    const std::string what = "Applying " + std::string(effectMenuText(effect));
    if (!workOnCopy(workspace, *working, what.c_str(), [effect](Image& image) { applyEffect(image, effect); })) return;
    workspace.redraw(kSlotWorking, true);
    workspace.recordChange(kSlotWorking);
}

bool gaussianBlurCommand(Workspace& workspace) {
    Image* working = workspace.images().find(kSlotWorking);
    if (workspace.busy() != 0 || !working) return false;
    const auto blur = [](Image& image) { blurImage(image, kMenuBlurRepeatCount); };
    if (!workOnCopy(workspace, *working, "Blurring", blur, kSlotScratch)) return false;
    workspace.recordChange(kSlotWorking);
    workspace.redraw(kSlotWorking, true);
    return true;
}

}  // namespace tarnel

#include "effects/effect_commands.h"

#include "document/slots.h"
#include "document/workspace.h"
#include "effects/gaussian_blur.h"

namespace tarnel {

namespace {

// Runs work on the selected area as the view shows it, copied into slot,
// and pastes the result back at the area's top-left; false when the
// selection could not be grabbed.
template <typename Work>
bool onSelection(Workspace& workspace, Image& working, int slot, Work work) {
    if (!workspace.grabSelection(slot)) return false;
    Image& part = *workspace.images().find(slot);
    work(part);
    const Rect area = workspace.operationArea();
    working.paste(part, area.left, area.top);
    return true;
}

}  // namespace

void effectCommand(Workspace& workspace, Effect effect) {
    Image* working = workspace.images().find(kSlotWorking);
    if (workspace.busy() != 0 || !working) return;
    const auto apply = [effect](Image& image) { applyEffect(image, effect); };
    if (workspace.selectionActive()) {
        TemporarySlot copy(workspace.images());
        if (!onSelection(workspace, *working, copy.slot(), apply)) return;
    } else {
        apply(*working);
    }
    workspace.redraw(kSlotWorking, true);
    workspace.recordChange(kSlotWorking);
}

bool gaussianBlurCommand(Workspace& workspace) {
    Image* working = workspace.images().find(kSlotWorking);
    if (workspace.busy() != 0 || !working) return false;
    const auto blur = [](Image& image) { blurImage(image, kMenuBlurRepeatCount); };
    if (workspace.selectionActive()) {
        if (!onSelection(workspace, *working, kSlotScratch, blur)) return false;
    } else {
        blur(*working);
    }
    workspace.recordChange(kSlotWorking);
    workspace.redraw(kSlotWorking, true);
    return true;
}

}  // namespace tarnel

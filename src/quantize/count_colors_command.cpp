/*
 * Counts the distinct colours of the working image, or of the grabbed selection, under a long-work
 * indicator, then shows the number in a message box.
 */
#include "quantize/count_colors_command.h"

#include <optional>
#include <string>
#include <utility>

#include "document/slots.h"
#include "quantize/color_count.h"

namespace tarnel {

namespace {

constexpr const char* kUniqueColorsTitle = "Unique colors";

}  // namespace

int countColorsCommand(Workspace& workspace, Platform& platform) {
    const Image* working = workspace.images().find(kSlotWorking);
    if (!working) return -1;
    int count = 0;
    std::optional<LongWork> counting(std::in_place, platform);
    Image part;
    const Image* counted = working;
    if (workspace.selectionActive()) {
        TemporarySlot copy(workspace.images());
        if (!workspace.grabSelection(copy.slot())) return -1;
        // The pixels are moved out before the temporary slot is freed at the end of this block.
        part = std::move(*workspace.images().find(copy.slot()));
        counted = &part;
    }
    const bool done = workspace.workRunner().run("Counting colors", [&] { count = countColors(*counted); });
    // The indicator ends before the message box appears.
    counting.reset();
    if (!done) return -1;
    platform.messageBox(kUniqueColorsTitle, std::to_string(count), MessageButtons::Ok);
    return count;
}

}  // namespace tarnel

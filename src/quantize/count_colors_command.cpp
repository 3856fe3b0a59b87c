#include "quantize/count_colors_command.h"

#include <optional>
#include <string>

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
    if (workspace.selectionActive()) {
        TemporarySlot copy(workspace.images());
        if (!workspace.grabSelection(copy.slot())) return -1;
        count = countColors(*workspace.images().find(copy.slot()));
    } else {
        count = countColors(*working);
    }
    counting.reset();
    platform.messageBox(kUniqueColorsTitle, std::to_string(count), MessageButtons::Ok);
    return count;
}

}  // namespace tarnel

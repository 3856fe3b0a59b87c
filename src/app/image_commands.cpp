/*
 * Counts the distinct colours of the working image, or of the selected area, and shows the number
 * in a message box.
 */
#include "app/image_commands.h"

#include <optional>
#include <string>

#include "app/editor.h"
#include "quantize/color_count.h"

namespace tarnel {

namespace {

constexpr const char* kUniqueColorsTitle = "Unique colors";

}  // namespace

int countColorsCommand(Editor& editor) {
    if (!editor.hasWorking()) return -1;
    int count = 0;
    // Because LongWork is held in an optional, the busy state can end before the message box
    // opens.
    std::optional<LongWork> counting(std::in_place, editor.platform());
    if (editor.selection().active()) {
        TemporarySlot copy(editor.images());
        // A failed grab returns -1 without showing a message box.
        if (!editor.grabSelection(copy.slot())) return -1;
        count = countColors(*editor.images().find(copy.slot()));
    } else {
        count = countColors(editor.working());
    }
    counting.reset();
    editor.platform().messageBox(kUniqueColorsTitle, std::to_string(count), MessageButtons::Ok);
    return count;
}

}  // namespace tarnel

#pragma once
// Paste floating section (Ctrl+V) in the main window, and the same placement
// for Add text's rendered bitmap. While a section floats: Enter places it,
// Esc drops it, every command goes to the placement (which ignores all but
// its own), the menu bar, the toolbar and the tool windows are disabled, a
// resize of the main window is laid out once it ends, and the close box
// drops the section and asks the quit question.

#include <functional>

#include "core/image.h"

namespace tarnel {

class AppContext;

// Paste floating section (command 14): floats the clipboard's image.
void pasteFloatingSection(AppContext& context, int id);
// Floats an image (Add text's bitmap); false when nothing was floated.
bool floatSection(AppContext& context, Image image);

}  // namespace tarnel

#pragma once
// New image (command 17) in the running editor: its dialog.
//
// The New image dialog (title "New image") edits settings that live until
// the program ends: each change of a field stores its value at once, so a
// cancelled dialog keeps what was typed; OK forces the sides into 16..4096.

namespace tarnel {

class AppContext;

// New image: opens the dialog on the settings kept from the last one.
void openNewImageDialog(AppContext& context, int id);

}  // namespace tarnel

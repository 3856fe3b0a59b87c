#pragma once
// Copy (13) and Paste as new image (15) in the running editor, and the
// short-lived "copied to clipboard." notice after a copy. The notice closes
// itself after 1250 ms on a timer; it takes neither the focus nor any
// input, so the editor works on while it shows.

namespace tarnel {

class AppContext;

// Copy, with the notice when the clipboard took the image.
void copyToClipboard(AppContext& context, int id);
// Paste as new image.
void pasteAsNewImage(AppContext& context, int id);

}  // namespace tarnel

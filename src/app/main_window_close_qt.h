#pragma once
// The main window's close box while a dialog or requester is open.
//
// Qt drops a window system's close request for a window that a modal dialog
// blocks, so closing the main window from the window manager while the New
// image dialog (or any other dialog, requester or message box) is open
// would be lost. Where the window system is X11 the request is caught before
// Qt drops it: every open dialog ends as if cancelled, innermost first, and
// then the main window's close reaches the dispatcher as usual, which asks
// "Are you sure?". While that question itself is open the request is
// ignored.

namespace tarnel {

class AppContext;

// Installs the catch for the running application; does nothing where the
// window system is not X11.
void endDialogsOnMainWindowClose(AppContext& context);

}  // namespace tarnel

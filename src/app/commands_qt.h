#pragma once
// The main window's commands bound to the dispatcher: every row of the
// command table (app/command_table_qt.h) with its handler, the main window's
// own event handler (window 0), and the tool windows' events.

namespace tarnel {

class AppContext;

// Registers every command, the window-0 handler and the tool windows' event
// and refresh handlers with context.
void installCommands(AppContext& context);

}  // namespace tarnel

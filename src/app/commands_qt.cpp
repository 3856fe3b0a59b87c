#include "app/commands_qt.h"

#include "adjust/brightness_contrast_window.h"
#include "adjust/histogram_window.h"
#include "app/app_context_qt.h"
#include "app/command_table_qt.h"
#include "app/dispatch.h"
#include "app/editor.h"
#include "app/view.h"
#include "palette/palette_window.h"
#include "quantize/quantize_window.h"
#include "twocolors/two_colors_window.h"

namespace tarnel {

namespace {

void mainWindowEvent(AppContext& context, WindowEvent event) {
    Editor& editor = context.editor();
    switch (event) {
    case WindowEvent::Close: context.requestQuit(); break;
    case WindowEvent::Size: editor.view().layout(); break;
    case WindowEvent::Minimise: editor.view().setWindowState(kWindowMinimised); break;
    case WindowEvent::Maximise: editor.view().setWindowState(kWindowMaximised); break;
    case WindowEvent::Restore: editor.view().setWindowState(kWindowNormal); break;
    case WindowEvent::Show:
    case WindowEvent::Hide: break;
    }
}

}  // namespace

void installCommands(AppContext& context) {
    AppContext& c = context;
    // Every row's handler. 16 and 43..46 are read only by the floating-section
    // placement while it runs; 36 and 37 carry nothing.
    for (const CommandRow& row : commandRows()) {
        if (row.handler) c.dispatch().set(row.id, [&c, handler = row.handler](int id) { handler(c, id); });
    }
    c.dispatch().setWindowHandler(kWindowMain, [&c](WindowEvent event) { mainWindowEvent(c, event); });
    // The tool windows' own events, and how they follow the view.
    installHistogramWindow(c);
    installPaletteWindow(c);
    installQuantizeWindow(c);
    installBrightContrastWindow(c);
    installTwoColorsWindow(c);
}

}  // namespace tarnel

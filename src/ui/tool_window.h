#pragma once
// Base of the modeless tool windows (histogram, palette, quantize, help,
// Two Colors, brightness/contrast): a top-level window owned by the main
// window, known to the context by its window number, whose close, size,
// show and hide events reach the dispatcher's handler of that number.
//
// Every tool window is bound to the running editor through
// installToolWindow(): its window events and what it does when the view
// changes. The command that opens it is a function of its folder, named by
// the command's row (app/command_table_qt.cpp); what the window keeps
// between openings is context.kept<T>().
//
//     class HistogramWindow final : public ToolWindow {
//     public:
//         explicit HistogramWindow(AppContext& c) : ToolWindow(c, kWindowHistogram) { ... }
//     };
//     void toggleHistogramWindow(AppContext& context, int) { context.kept<HistogramTool>()->toggle(); }
//     installToolWindow(context, kWindowHistogram, {.event = ..., .refresh = ...});

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

#include "app/dispatch.h"

namespace tarnel {

class AppContext;

// What a tool window does on its own window events (the close box, Show)
// and after every view redraw, selection change and nudge. Either may be
// empty.
struct ToolWindowHooks {
    std::function<void(WindowEvent)> event = {};
    std::function<void()> refresh = {};
};

// Binds the window number's events and the refresh to context.
void installToolWindow(AppContext& context, int windowNumber, ToolWindowHooks hooks);

// The start of a command that opens a session's window: true when the
// session opened and a new window is to be made; false when it may not open
// (it is open already, or another tool holds the image), the window then
// raised if there is one.
template <typename Session, typename Window>
bool openOrRaise(Session& session, const QPointer<Window>& window) {
    if (session.open()) return true;
    if (window) window->raise();
    return false;
}

// A control's place in its window's client area, in pixels.
struct ControlBox {
    int x, y, w, h;
};

// Puts widget at box, with the tool tip when one is given; returns it.
template <typename Widget>
Widget* placed(Widget* widget, ControlBox box, const char* toolTip = nullptr) {
    widget->setGeometry(box.x, box.y, box.w, box.h);
    if (toolTip) widget->setToolTip(QString::fromLatin1(toolTip));
    return widget;
}

class ToolWindow : public QWidget {
public:
    // parent defaults to the main window.
    ToolWindow(AppContext& context, int windowNumber, QWidget* parent = nullptr);
    ~ToolWindow() override;

    int windowNumber() const { return m_number; }
    AppContext& context() { return m_context; }

    // Tool windows have fixed client sizes.
    void setFixedClientSize(int width, int height) { setFixedSize(width, height); }
    // Fills the client area with colour.
    void setWindowColour(const QColor& colour);

    // Shows what the window's controller says; run() calls it after every call.
    virtual void sync() {}
    // Runs a call of the window's controller (which may take long) under the
    // wait cursor, then sync(). Short of memory the controller leaves the
    // document as it was, and the window says "Not enough memory" after the
    // sync.
    void run(const std::function<void()>& call);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    AppContext& m_context;
    int m_number;
};

}  // namespace tarnel

/*
 * Base of the modeless tool windows. Each window registers with the context under its number when
 * built, and unregisters when deleted only if it is still the one registered. Its close, resize,
 * show and hide events reach the dispatcher under that number after Qt's own handling. run() wraps
 * a controller call in the wait cursor and reports a bad_alloc after sync().
 */
#include "ui/tool_window.h"

#include <QCloseEvent>

#include <new>

#include "app/app_context_qt.h"

namespace tarnel {

namespace {

QWidget* ownerOf(AppContext& context, QWidget* parent) {
    if (parent) return parent;
    return context.mainWidget();
}

}  // namespace

ToolWindow::ToolWindow(AppContext& context, int windowNumber, QWidget* parent)
    : QWidget(ownerOf(context, parent), Qt::Window), m_context(context), m_number(windowNumber) {
    m_context.registerWindow(m_number, this);
}

ToolWindow::~ToolWindow() {
    // Checked so that deleting an older window does not unregister a newer one under the same
    // number.
    if (m_context.toolWindow(m_number) == this) m_context.registerWindow(m_number, nullptr);
}

void installToolWindow(AppContext& context, int windowNumber, ToolWindowHooks hooks) {
    if (hooks.event) context.dispatch().setWindowHandler(windowNumber, std::move(hooks.event));
    if (hooks.refresh) context.addRefreshListener(std::move(hooks.refresh));
}

void ToolWindow::run(const std::function<void()>& call) {
    bool outOfMemory = false;
    try {
        // Released when the try block ends, even when the call throws, so the wait cursor is gone
        // before sync and any message box.
        LongWork busy(m_context.platform());
        call();
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    }
    // Runs whether or not the call threw, so the controls show whatever state the controller left.
    sync();
    if (outOfMemory) m_context.platform().messageBox(kOutOfMemoryTitle, kOutOfMemoryText, MessageButtons::Ok);
}

void ToolWindow::setWindowColour(const QColor& colour) {
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colour);
    setPalette(colours);
    setAutoFillBackground(true);
}

bool ToolWindow::event(QEvent* event) {
    // Keys typed in a tool window are its own: the main window's shortcuts
    // (arrows nudge the selection, Space switches the cursor mode) would
    // otherwise fire, because a tool window counts as part of its owner.
    if (event->type() == QEvent::ShortcutOverride && isActiveWindow()) {
        // Accepting the override makes the key an ordinary key press for this window's focused
        // widget instead of a shortcut.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void ToolWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // Delivered after Qt's handling, so the handler sees the close already performed.
    m_context.dispatch().deliver(m_number, WindowEvent::Close);
}

void ToolWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_context.dispatch().deliver(m_number, WindowEvent::Size);
}

void ToolWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_context.dispatch().deliver(m_number, WindowEvent::Show);
}

void ToolWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_context.dispatch().deliver(m_number, WindowEvent::Hide);
}

}  // namespace tarnel

/*
 * Ties one FloatingPlacement to the dispatcher and the main window while a section floats. paste
 * and floatImage start the placement through begin, and if it is still active afterwards, bind
 * takes over. bind sends every command id to the placement, takes over the main window's events,
 * adds Enter, Return and Esc keys, disables the bars and tool windows, and focuses the canvas. The
 * placement's onEnd callback runs unbind, which puts back the saved interceptor and handler and
 * re-enables only the widgets bind disabled. Both free functions use the binding from
 * context.kept.
 */
#include "app/floating_placement_qt.h"

#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <QToolBar>

#include <memory>
#include <vector>

#include "app/app_context_qt.h"
#include "app/canvas_widget.h"
#include "app/floating_keys.h"
#include "app/main_window.h"
#include "tools/floating_placement.h"

namespace tarnel {

namespace {

// Ties one FloatingPlacement to the main window for as long as it runs.
class PlacementBinding {
public:
    explicit PlacementBinding(AppContext& context) : m_context(context), m_placement(context.editor()) {
        // Whenever the placement ends, unbind runs; its m_bound test makes it do nothing for a
        // placement that never got bound.
        m_placement.onEnd = [this] { unbind(); };
    }

    bool paste() {
        return begin([this] { return m_placement.paste(); });
    }
    bool floatImage(Image image) {
        // image is captured by reference, which is sound because begin calls start before
        // floatImage returns.
        return begin([this, &image] { return m_placement.start(std::move(image)); });
    }

private:
    template <typename Start>
    bool begin(Start start) {
        // A second paste while a section floats is refused, and the one already floating is left
        // as it is.
        if (m_placement.active()) return false;
        if (!start()) return false;
        // A section covering the whole image was placed already.
        if (m_placement.active()) bind();
        return true;
    }

    void bind() {
        Dispatch& d = m_context.dispatch();
        // Each setter returns what it replaces, and that is kept so that unbind can restore it.
        m_previousInterceptor = d.setInterceptor([this](int id) { return m_placement.command(floatKeyOf(id)); });
        m_previousHandler = d.setWindowHandler(kWindowMain, [this](WindowEvent event) { mainWindowEvent(event); });
        m_bound = true;
        // Without a window only the dispatcher's routing changes, and m_bound is already set so
        // that unbind still restores it.
        if (!m_context.hasWindow()) return;
        MainWindow& window = m_context.window();
        // Enter (both keys) places; Esc drops.
        m_keys.push_back(window.bindKey(QKeySequence(Qt::Key_Return), kCmdPlaceFloating));
        m_keys.push_back(window.bindKey(QKeySequence(Qt::Key_Enter), kCmdPlaceFloating));
        // Esc calls cancel directly instead of going through a command id.
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
        escape->setContext(Qt::WindowShortcut);
        QObject::connect(escape, &QShortcut::activated, &window, [this] { m_placement.cancel(); });
        m_keys.push_back(escape);
        disable(window.menuBar());
        disable(window.toolBar());
        for (int n = 0; n < kWindowCount; ++n) disable(m_context.toolWindow(n));
        window.canvas()->setMouseTracking(true);
        // The keys must reach the placement, also right after a dialog.
        window.activateWindow();
        m_context.platform().focusCanvas();
    }

    void unbind() {
        if (!m_bound) return;
        m_bound = false;
        Dispatch& d = m_context.dispatch();
        d.setInterceptor(std::move(m_previousInterceptor));
        d.setWindowHandler(kWindowMain, std::move(m_previousHandler));
        // The key that ended the placement may still be delivering its
        // signal: disabled now (a next placement's keys must not compete with
        // them), deleted later.
        for (const QPointer<QShortcut>& key : m_keys) {
            if (!key) continue;
            key->setEnabled(false);
            key->deleteLater();
        }
        m_keys.clear();
        for (const QPointer<QWidget>& widget : m_disabled) {
            if (widget) widget->setEnabled(true);
        }
        m_disabled.clear();
        if (m_context.hasWindow()) m_context.window().canvas()->setMouseTracking(false);
    }

    void disable(QWidget* widget) {
        // Widgets that are already disabled are not recorded, so unbind never enables something
        // that was disabled elsewhere.
        if (!widget || !widget->isEnabled()) return;
        widget->setEnabled(false);
        m_disabled.emplace_back(widget);
    }

    void mainWindowEvent(WindowEvent event) {
        switch (event) {
        case WindowEvent::Close:
            // The section is dropped before the quit question is asked.
            m_placement.cancel();
            m_context.requestQuit();
            break;
        case WindowEvent::Size: m_placement.windowResized(); break;
        default:
            // All other events go to the handler that was in place before bind, if there was one.
            if (m_previousHandler) m_previousHandler(event);
            break;
        }
    }

    AppContext& m_context;
    FloatingPlacement m_placement;
    Dispatch::Interceptor m_previousInterceptor;
    Dispatch::WindowHandler m_previousHandler;
    // With QPointer, a shortcut deleted along with the window reads as null in unbind.
    std::vector<QPointer<QShortcut>> m_keys;
    std::vector<QPointer<QWidget>> m_disabled;
    bool m_bound = false;
};

}  // namespace

void pasteFloatingSection(AppContext& context, int) { context.kept<PlacementBinding>()->paste(); }

bool floatSection(AppContext& context, Image image) {
    return context.kept<PlacementBinding>()->floatImage(std::move(image));
}

}  // namespace tarnel

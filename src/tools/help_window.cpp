/*
 * Shows the help text in one top-level window at a time. The first request measures a centred
 * placement from the desktop size and builds the font; both are kept in a HelpState held by the
 * context, and later requests reuse them. A request while the window is open restores it and
 * brings it forward instead of making a second one. A closed window deletes itself, its QPointer
 * becomes null, and the next request builds a new window.
 */
#include "tools/help_window.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>

#include <memory>

#include "app/app_context_qt.h"
#include "app/command_ids.h"
#include "tools/help_text.h"
#include "ui/tool_window.h"

namespace tarnel {

namespace {

// Background 0x8FDFDF and text 0x802A29 (0x00BBGGRR).
const QColor kHelpBackground(223, 223, 143);
const QColor kHelpTextColour(41, 42, 128);
constexpr const char* kHelpFontFamily = "Courier New";
constexpr int kHelpFontPoints = 12;

class HelpWindow final : public QWidget {
public:
    HelpWindow(AppContext& context, const QFont& font) : QWidget(nullptr, Qt::Window) {
        setWindowTitle(QString::fromLatin1(kHelpWindowTitle));
        setAttribute(Qt::WA_DeleteOnClose);
        m_view = new QPlainTextEdit(this);
        m_view->setFrameShape(QFrame::NoFrame);
        m_view->setReadOnly(true);
        // Read-only but selectable, so the text can be copied but not edited.
        m_view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        m_view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        m_view->setWordWrapMode(QTextOption::WordWrap);
        m_view->setFont(font);
        QPalette palette = m_view->palette();
        // Both groups get the colours, so they stay the same when the window loses focus.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Base, kHelpBackground);
            palette.setColor(group, QPalette::Text, kHelpTextColour);
        }
        m_view->setPalette(palette);
        // Plain text: nothing in it is read as markup.
        m_view->setPlainText(QString::fromLatin1(helpText()));
        context.registerWindow(kWindowHelp, this);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // No layout is used: the view is sized by hand to fill the whole window.
        if (m_view->geometry() != rect()) m_view->setGeometry(rect());
    }

private:
    QPlainTextEdit* m_view = nullptr;
};

// What the first Help measures and loads, and the window while it is open.
// The window has no Qt owner; the state deletes it when the editor goes.
struct HelpState {
    bool prepared = false;
    Rect placement;
    QFont font;
    QPointer<HelpWindow> window;

    // Deletes a window that is still open. After a close the pointer is null and nothing is
    // deleted.
    ~HelpState() { delete window.data(); }
};

void help(AppContext& context, HelpState& state) {
    // Measured once, so later desktop changes do not move the placement.
    if (!state.prepared) {
        const Size desktop = context.platform().desktopSize();
        state.placement = helpWindowRect(desktop.width, desktop.height);
        state.font = QFont(QString::fromLatin1(kHelpFontFamily), kHelpFontPoints, QFont::Bold);
        // The TypeWriter hint asks Qt for a fixed-width substitute if the family is missing, which
        // keeps the text's columns aligned.
        state.font.setStyleHint(QFont::TypeWriter);
        state.prepared = true;
    }
    if (HelpWindow* open = state.window) {
        // Clearing minimized and maximized returns the window to its normal size before it is
        // shown and raised.
        open->setWindowState(open->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        open->show();
        open->raise();
        open->activateWindow();
        return;
    }
    auto* window = new HelpWindow(context, state.font);
    // Centred on the desktop the placement was measured on.
    QPoint origin;
    // Without a primary screen the origin stays at (0, 0).
    if (const QScreen* screen = QGuiApplication::primaryScreen()) origin = screen->availableGeometry().topLeft();
    const Rect& r = state.placement;
    window->setGeometry(origin.x() + r.left, origin.y() + r.top, r.width(), r.height());
    state.window = window;
    window->show();
    window->activateWindow();
}

}  // namespace

// The int argument is unused.
void showHelpWindow(AppContext& context, int) { help(context, *context.kept<HelpState>()); }

}  // namespace tarnel

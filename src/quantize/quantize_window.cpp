/*
 * Builds the "Quantize Colors" tool window and connects its controls to a shared QuantizeSession,
 * which holds every decision; the window only forwards events and redraws. Each control calls one
 * session method and then sync(), which copies the session's state back into the widgets; Return,
 * Test, Source and Apply go through run() instead. One QuantizeTool per context keeps the session
 * alive across openings, and a QPointer tracks the window. openQuantizeWindow builds the window,
 * and a zero-delay timer positions and shows it. installQuantizeWindow registers the close and
 * refresh handlers.
 */
#include "quantize/quantize_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <new>

#include "app/app_context_qt.h"
#include "app/command_ids.h"
#include "io/palette_file.h"
#include "quantize/quantize_session.h"
#include "ui/window_colors_qt.h"

namespace tarnel {

namespace {

// The frames and buttons below are laid out for this fixed client size; for example, the bottom
// buttons at y 210 with height 30 end at 240, inside the height of 245.
constexpr const char* kTitle = "Quantize Colors";
constexpr int kClientWidth = 160;
constexpr int kClientHeight = 245;
// Window colour: red 0x9D, green 0xCE, blue 0xCE.

QPushButton* button(QWidget* parent, const char* text, const char* tip, ControlBox b) {
    return placed(new QPushButton(QString::fromLatin1(text), parent), b, tip);
}

ScreenPoint screenPoint(const QPoint& p) { return ScreenPoint{p.x(), p.y()}; }

constexpr const char* kPaletteRequestTitle = "Select palette file";
constexpr const char* kPaletteFilters =
    "palette files (*.gpl *.pal *.act *.hex);;images (*.png *.jpg *.jpeg *.jp2 *.bmp *.ico *.gif);;all files (*)";

// The palette file's entry: asks for the file and hands its colours to the
// session; a file that cannot be used is reported and changes nothing.
void askPaletteFile(AppContext& context, QuantizeSession& session) {
    // An empty load folder falls back to the platform's home folder.
    const std::string& folder = context.files().loadFolder;
    const std::optional<QString> chosen = context.platform().openFileName(
        QString::fromLatin1(kPaletteRequestTitle),
        QString::fromStdString(folder.empty() ? context.platform().homeFolder() : folder),
        QString::fromLatin1(kPaletteFilters));
    // A cancelled dialog leaves the session untouched; the list selection is reset by the sync()
    // that follows.
    if (!chosen || chosen->isEmpty()) return;
    const PaletteRead read = readPaletteFile(chosen->toStdString());
    // Colours are extracted only from a successful read, so a readable file with no usable colours
    // and an unreadable file share the message box below with different texts.
    std::vector<Color> colors = read.ok() ? paletteColors(read.palette) : std::vector<Color>();
    if (!read.ok() || colors.empty()) {
        const std::string text =
            read.ok() ? "The palette has no colour besides its transparent one." : "Cannot use it: " + read.error;
        context.platform().messageBox(kPaletteFileEntryName, text, MessageButtons::Ok);
        return;
    }
    session.pickPalette(std::move(colors));
}

// The methods in list order, then the palette file's entry.
QComboBox* newMethodList(QWidget* parent) {
    // Methods are added in kQuantizeMethods order and the palette entry last; the activated
    // handler compares the chosen index with kPaletteFileEntry.
    auto* list = new QComboBox(parent);
    for (const QuantizeMethodRow& row : kQuantizeMethods)
        list->addItem(QString::fromLatin1(row.listName.data(), static_cast<int>(row.listName.size())));
    list->addItem(QString::fromLatin1(kPaletteFileEntryName));
    return list;
}

}  // namespace

// --- the limit field ------------------------------------------------------------------

LimitSpinBox::LimitSpinBox(QWidget* parent) : QAbstractSpinBox(parent) {
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setKeyboardTracking(true);
    // textEdited fires only for user typing, not for setText, so setShown() from sync() does not
    // feed back into the session.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        if (onEdited) onEdited(text.toStdString());
    });
}

void LimitSpinBox::setShown(const QString& text, bool canStep) {
    m_canStep = canStep;
    // Resetting identical text would move the cursor while the user types, because sync() runs
    // after every edit.
    if (lineEdit()->text() != text) lineEdit()->setText(text);
    // Repaints the arrows, since stepEnabled() depends on m_canStep.
    update();
}

void LimitSpinBox::stepBy(int steps) {
    // The widget holds no value of its own; the session turns steps into new text.
    if (onStep) onStep(steps);
}

QAbstractSpinBox::StepEnabled LimitSpinBox::stepEnabled() const {
    return m_canStep && isEnabled() ? (StepUpEnabled | StepDownEnabled) : StepNone;
}

void LimitSpinBox::keyPressEvent(QKeyEvent* event) {
    // Return and Enter are consumed here and not passed to the base class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        if (onReturn) onReturn();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

void LimitSpinBox::focusOutEvent(QFocusEvent* event) {
    // The base class runs first, then the session is told that editing finished.
    QAbstractSpinBox::focusOutEvent(event);
    if (onEditFinished) onEditFinished();
}

// --- the window ---------------------------------------------------------------------------

QuantizeWindow::QuantizeWindow(AppContext& context, std::shared_ptr<QuantizeSession> session)
    : ToolWindow(context, kWindowQuantize), m_session(std::move(session)) {
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    // Deletion on close clears QuantizeTool's QPointer, while the session survives.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromLatin1(kTitle));
    setFixedClientSize(kClientWidth, kClientHeight);
    setWindowColour(kToolWindowColour);

    // Frames first, so that the controls lie above them.
    placed(new QGroupBox(QStringLiteral("STYLE"), this), {5, 5, 145, 55});
    placed(new QGroupBox(QStringLiteral("LIMIT"), this), {5, 65, 70, 50});
    placed(new QGroupBox(QStringLiteral("COLOR COUNT"), this), {5, 120, 145, 40});

    m_methods = placed(newMethodList(this), {10, 25, 135, 30});

    m_limit = new LimitSpinBox(this);
    placed(m_limit, {10, 85, 60, 25});
    m_dither = new QCheckBox(QStringLiteral("Dither"), this);
    placed(m_dither, {85, 85, 65, 26});

    m_count = new QLabel(this);
    m_count->setAlignment(Qt::AlignCenter);
    placed(m_count, {15, 135, 125, 20});

    m_test = button(this, "Test", "Preview quantization", {5, 170, 70, 30});
    m_source = button(this, "Source", "Show source image", {80, 170, 70, 30});
    m_apply = button(this, "Apply", "Update source image", {5, 210, 70, 30});
    m_exit = button(this, "Exit", nullptr, {80, 210, 70, 30});
    // Stays disabled until sync() reports the session's applyEnabled().
    m_apply->setEnabled(false);

    // The lambdas hold s by reference; this is valid because m_session keeps the session alive and
    // every connection is owned by this window or its child m_limit.
    QuantizeSession& s = *m_session;
    connect(m_methods, &QComboBox::activated, this, [this, &s](int index) {
        if (index == kPaletteFileEntry) askPaletteFile(this->context(), s);
        else s.pickMethod(index);
        sync();
    });
    m_limit->onStep = [this, &s](int steps) {
        s.stepLimit(steps);
        sync();
    };
    m_limit->onEdited = [this, &s](const std::string& text) {
        s.editLimitText(text);
        sync();
    };
    m_limit->onEditFinished = [this, &s] {
        s.finishLimitEdit();
        sync();
    };
    m_limit->onReturn = [this, &s] { run([&s] { s.returnKey(true); }); };
    connect(m_dither, &QCheckBox::toggled, this, [this, &s](bool on) {
        s.setDither(on);
        sync();
    });
    connect(m_test, &QPushButton::clicked, this, [this, &s] { run([&s] { s.test(); }); });
    connect(m_source, &QPushButton::clicked, this, [this, &s] { run([&s] { s.source(); }); });
    connect(m_apply, &QPushButton::clicked, this, [this, &s] { run([&s] { s.apply(); }); });
    // close() leads to deletion through WA_DeleteOnClose.
    connect(m_exit, &QPushButton::clicked, this, [this] { close(); });
}

void QuantizeWindow::sync() {
    const QuantizeSession& s = *m_session;
    const QuantizeSettings& settings = s.settings();
    const LimitField& field = s.limitField();
    {
        // Blocks the programmatic setChecked from emitting toggled, which would call setDither and
        // sync() again.
        const QSignalBlocker blockMethods(m_methods);
        const QSignalBlocker blockDither(m_dither);
        m_methods->setCurrentIndex(s.listIndex());
        m_dither->setChecked(settings.dither);
    }
    // The enabled state is set first; stepEnabled() also checks isEnabled().
    m_limit->setEnabled(field.enabled);
    m_limit->setShown(QString::fromStdString(field.text), field.enabled);
    m_count->setText(QString::fromStdString(s.countText()));
    m_apply->setEnabled(s.applyEnabled());
}

namespace {

// The session, kept until the program ends, and its window while it is open.
struct QuantizeTool {
    // The session works on the context's editor and lives as long as the kept tool.
    explicit QuantizeTool(AppContext& context) : session(std::make_shared<QuantizeSession>(context.editor())) {}
    std::shared_ptr<QuantizeSession> session;
    QPointer<QuantizeWindow> window;
};

}  // namespace

void openQuantizeWindow(AppContext& context, int) {
    AppContext& c = context;
    const std::shared_ptr<QuantizeTool> tool = c.kept<QuantizeTool>();
    const std::shared_ptr<QuantizeSession>& session = tool->session;
    // If openOrRaise returns false, no new window is built.
    if (!openOrRaise(*session, tool->window)) return;
    auto* w = new QuantizeWindow(c, session);
    tool->window = w;
    // Placed once the window exists and its size is known.
    QTimer::singleShot(0, w, [&c, session, w] {
        const Size desktop = c.platform().desktopSize();
        const std::optional<ScreenPoint> at =
            session->show(screenPoint(c.mainWidget()->geometry().topLeft()), desktop.width, desktop.height, w->width(),
                          w->height(), c.mainMetrics().toolbarHeight);
        // Without a point from the session, the window stays where Qt placed it.
        if (at) w->move(at->x, at->y);
        // Syncing before show() means the first frame already shows the session's state.
        w->sync();
        w->show();
        // Its list and field take the keys: Windows shows a tool window
        // without making it active, and the arrows would nudge the selection.
        w->activateWindow();
    });
}

void installQuantizeWindow(AppContext& context) {
    const std::shared_ptr<QuantizeTool> tool = context.kept<QuantizeTool>();
    AppContext& c = context;
    // The close box and Exit.
    const auto event = [&c, tool](WindowEvent event) {
        // Only Close events count, and only while a window still exists; the session records its
        // position relative to the main widget and the toolbar height.
        if (event != WindowEvent::Close || !tool->window) return;
        tool->session->close(screenPoint(tool->window->pos()), screenPoint(c.mainWidget()->geometry().topLeft()),
                             c.mainMetrics().toolbarHeight);
    };
    const auto refresh = [tool] {
        // Refresh is ignored while the session is closed; otherwise the session updates first,
        // then the window, if one is alive, redraws.
        if (!tool->session->isOpen()) return;
        tool->session->workspaceChanged();
        if (tool->window) tool->window->sync();
    };
    installToolWindow(c, kWindowQuantize, {.event = event, .refresh = refresh});
}

}  // namespace tarnel

/*
 * Builds the Two Colors tool window and connects it to a TwoColorsSession that is kept in the
 * context together with the window pointer. Each control event calls the session first. sync()
 * then redraws the controls from the session's state, and afterEvent() runs the session's check,
 * under the wait cursor when a preview is due. It also re-arms a single-shot timer from
 * msUntilCheck(), and the timeout calls afterEvent() again. openTwoColorsWindow opens the session
 * or raises the existing window. installTwoColorsWindow sends the window's Close to the session
 * and arms the timer on Show and after outside changes to the working image.
 */
#include "twocolors/two_colors_window.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <algorithm>
#include <limits>

#include "app/app_context_qt.h"
#include "app/command_ids.h"
#include "document/slots.h"
#include "twocolors/two_colors_session.h"
#include "ui/window_colors_qt.h"

namespace tarnel {

namespace {

constexpr const char* kTitle = "Two Colors";
// The fixed client area in pixels, which the control boxes below fill with 10-pixel margins: OK
// ends at 217 + 60 = 277 of 287 wide, and the bottom row ends at 130 + 30 = 160 of 170 high.
constexpr int kClientWidth = 287;
constexpr int kClientHeight = 170;
// Window colour: red 0xA5, green 0xBF, blue 0xDA.

class PlatformColorRequester final : public ColorRequester {
public:
    // Adapts the platform's colour chooser to the ColorRequester the session takes; it holds the
    // platform by reference, so the platform must outlive it.
    explicit PlatformColorRequester(QtPlatform& platform) : m_platform(platform) {}
    std::optional<Color> chooseColor(Color initial) override { return m_platform.chooseColor(initial); }

private:
    QtPlatform& m_platform;
};

// The session and the window it shows in, for as long as the editor runs.
struct TwoColorsTool {
    // Members are built in declaration order, so requester exists before session receives it. The
    // clock lambda captures the platform by reference, so each call reads the time anew.
    explicit TwoColorsTool(AppContext& c)
        : requester(c.platform()),
          session(
              c.editor(), [&p = c.platform()] { return p.clockMs(); }, requester) {}

    PlatformColorRequester requester;
    TwoColorsSession session;
    // Becomes null once the window is deleted, which happens on close, so the hooks below test it
    // before use.
    QPointer<TwoColorsWindow> window;
};

// The three dither buttons in their group, whose ids are the dither modes.
QButtonGroup* addDitherButtons(QWidget* window, QRadioButton* (&buttons)[3]) {
    // Parented to the window, so Qt deletes the group along with it.
    auto* group = new QButtonGroup(window);
    const struct {
        const char* text;
        ControlBox box;
    } options[] = {{"None", {17, 20, 60, 30}}, {"4X4 ordered", {85, 20, 90, 30}}, {"Sierra Lite", {183, 20, 86, 30}}};
    // Button ids 0 to 2 are the numbers the idClicked handler casts to TwoColorDither and sync()
    // uses to index m_dither.
    for (int mode = 0; mode < 3; ++mode) {
        buttons[mode] = new QRadioButton(QString::fromLatin1(options[mode].text), window);
        placed(buttons[mode], options[mode].box);
        group->addButton(buttons[mode], mode);
    }
    return group;
}

}  // namespace

// --- the swatch buttons ------------------------------------------------------------------

void SwatchButton::setSwatch(const QImage& image) {
    m_swatch = image;
    update();
}

// Draws the swatch stretched over the whole button. With focus, it adds a dotted one-pixel frame
// in the highlight colour, shrunk by one pixel so its right and bottom edges stay inside the
// widget.
void SwatchButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(rect(), m_swatch);
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

// --- the window ------------------------------------------------------------------------------

TwoColorsWindow::TwoColorsWindow(AppContext& context, std::shared_ptr<TwoColorsSession> session)
    : ToolWindow(context, kWindowTwoColors), m_session(std::move(session)) {
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    // After closing, the window is deleted and TwoColorsTool::window reads null, while the session
    // lives on in the tool.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromLatin1(kTitle));
    setFixedClientSize(kClientWidth, kClientHeight);
    setWindowColour(kMainWindowColour);

    // Frames first, so that the controls lie above them.
    placed(new QGroupBox(QStringLiteral("Dither"), this), {10, 5, 267, 50});
    m_thresholdFrame = new QGroupBox(this);
    placed(m_thresholdFrame, {10, 60, 267, 60});

    QButtonGroup* group = addDitherButtons(this, m_dither);

    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(0, kTwoColorSliderMax);
    placed(m_slider, {15, 85, 257, 30});

    m_color1 = placed(new SwatchButton(this), {100, 130, kTwoColorSwatchSize, kTwoColorSwatchSize}, "color 1");
    m_color2 = placed(new SwatchButton(this), {157, 130, kTwoColorSwatchSize, kTwoColorSwatchSize}, "color 2");

    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    placed(m_cancel, {10, 130, 60, 30});
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    placed(m_ok, {217, 130, 60, 30});

    // Restarting a single-shot timer replaces any pending check, so at most one is outstanding.
    m_checkTimer.setSingleShot(true);
    m_checkTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_checkTimer, &QTimer::timeout, this, [this] { afterEvent(); });

    // The session lives at least as long as the window that holds m_session, so the lambdas below
    // may capture it by reference.
    TwoColorsSession& s = *m_session;
    // Every control follows the same order: change the session, show its new state, then run or
    // schedule the check.
    connect(group, &QButtonGroup::idClicked, this, [this, &s](int mode) {
        s.pickDither(static_cast<TwoColorDither>(mode));
        sync();
        afterEvent();
    });
    connect(m_slider, &QSlider::valueChanged, this, [this, &s](int value) {
        s.moveSlider(value);
        sync();
        afterEvent();
    });
    for (const int button : {1, 2}) {
        connect(colorButton(button), &QAbstractButton::clicked, this, [this, &s, button] {
            s.pickColor(button);
            sync();
            afterEvent();
        });
    }
    connect(m_cancel, &QPushButton::clicked, this, [this] { close(); });
    connect(m_ok, &QPushButton::clicked, this, [this, &s] {
        {
            // The wait cursor is released at the end of this block, before the window may close.
            LongWork busy(this->context().platform());
            s.ok();
        }
        // Stopped while the preview was brought up to date: the window stays.
        if (!s.isOpen()) close();
    });
    // Shows the session's state before the window is first shown.
    sync();
}

void TwoColorsWindow::sync() {
    const TwoColorsSession& s = *m_session;
    {
        // Without the blocker, setting the value would emit valueChanged and call moveSlider and
        // sync again from inside sync.
        const QSignalBlocker blockSlider(m_slider);
        m_slider->setValue(s.sliderValue());
    }
    m_dither[static_cast<int>(s.dither())]->setChecked(true);
    m_thresholdFrame->setTitle(QString::fromStdString(s.thresholdCaption()));
    ImageTable& images = context().editor().images();
    for (const int button : {1, 2}) {
        // A button whose image slot is absent keeps the image it last showed.
        const Image* swatch = images.find(button == 1 ? kSlotTwoColorsFirst : kSlotTwoColorsSecond);
        if (swatch) colorButton(button)->setSwatch(toQImage(*swatch));
    }
}

void TwoColorsWindow::afterEvent() {
    // Both branches call check(); only the wait cursor differs.
    if (m_session->previewDue()) {
        LongWork busy(context().platform());
        m_session->check();
    } else {
        m_session->check();  // may settle a request that needs no new preview
    }
    scheduleCheck();
}

void TwoColorsWindow::scheduleCheck() {
    const std::optional<std::int64_t> wait = m_session->msUntilCheck();
    if (!wait) {
        m_checkTimer.stop();
        return;
    }
    // QTimer takes int milliseconds, so the wait is clamped: 3,000,000,000 ms starts the timer at
    // 2,147,483,647.
    m_checkTimer.start(static_cast<int>(std::min<std::int64_t>(*wait, std::numeric_limits<int>::max())));
}

void openTwoColorsWindow(AppContext& context, int) {
    AppContext& c = context;
    const std::shared_ptr<TwoColorsTool> tool = c.kept<TwoColorsTool>();
    // The session could not open; openOrRaise has already raised any existing window.
    if (!openOrRaise(tool->session, tool->window)) return;
    // The aliasing constructor shares ownership of tool while pointing at its session, so the
    // window keeps the whole TwoColorsTool alive while it holds the pointer.
    auto* w = new TwoColorsWindow(c, std::shared_ptr<TwoColorsSession>(tool, &tool->session));
    tool->window = w;
    w->show();
    if (c.hasWindow()) {
        // Centred once the frame around it is known.
        const QRect frame = w->frameGeometry();
        // Puts the window's frame centre on the main frame's centre. For a 300 x 200 frame at the
        // origin, centre minus top-left is (149, 99), so a main centre of (500, 400) moves it to
        // (351, 301).
        w->move(c.mainWidget()->frameGeometry().center() - (frame.center() - frame.topLeft()));
    }
}

void installTwoColorsWindow(AppContext& context) {
    const std::shared_ptr<TwoColorsTool> tool = context.kept<TwoColorsTool>();
    // Cancel, OK and the close box end in Close; the first check follows
    // the window's first event, Show.
    const auto event = [tool](WindowEvent event) {
        // Ends the session whatever closed the window, so the next open can start it again.
        if (event == WindowEvent::Close) tool->session.close();
        if (event == WindowEvent::Show && tool->window) tool->window->scheduleCheck();
    };
    // Undo, Revert, Load or a command that ignores the busy test changed
    // the working image: the preview is rebuilt from it.
    const auto refresh = [tool] {
        // With no open session there is no preview to rebuild.
        if (!tool->session.isOpen()) return;
        tool->session.workspaceChanged();
        if (tool->window) tool->window->scheduleCheck();
    };
    installToolWindow(context, kWindowTwoColors, {.event = event, .refresh = refresh});
}

}  // namespace tarnel

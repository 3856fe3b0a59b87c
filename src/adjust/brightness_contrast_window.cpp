/*
 * Builds the brightness and contrast tool window and passes every slider move, option toggle and
 * button press to a shared BrightnessContrastSession. After each call, sync copies the session's
 * slider positions, options, captions and button states back onto the controls, with their signals
 * blocked. Button work and moves of the other slider are wrapped in run. A single-shot timer,
 * re-armed from the session's nextCheckIn on every sync, delivers delayed adjustments as tick
 * calls. The session sits in a BrightContrastTool fetched from the context, which outlives each
 * window, and installBrightContrastWindow binds closing and workspace refreshes to that same tool.
 */
#include "adjust/brightness_contrast_window.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>

#include "app/app_context_qt.h"
#include "app/command_ids.h"
#include "ui/window_colors_qt.h"

namespace tarnel {

namespace {

constexpr const char* kTitle = "Adjust brightness & contrast";
constexpr int kClientWidth = 400;
constexpr int kClientHeight = 285;

// Makes a horizontal slider over 0 to maximum that starts at centre, placed at b with tip as its
// tool tip.
QSlider* slider(QWidget* parent, int maximum, int centre, const char* tip, ControlBox b) {
    auto* s = placed(new QSlider(Qt::Horizontal, parent), b, tip);
    s->setRange(0, maximum);
    s->setValue(centre);
    return s;
}

// A borderless group of options under a grey heading.
QWidget* panel(QWidget* parent, ControlBox b, const char* heading, int headingWidth) {
    auto* p = placed(new QWidget(parent), b);
    auto* label = placed(new QLabel(QString::fromLatin1(heading), p), {10, 10, headingWidth, 20});
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    QPalette colours = label->palette();
    colours.setColor(QPalette::Window, kHeadingColour);
    label->setPalette(colours);
    return p;
}

// Button is any button class built from a text and a parent, here QRadioButton, QCheckBox or
// QPushButton.
template <typename Button>
Button* button(QWidget* parent, const char* text, const char* tip, ControlBox b) {
    return placed(new Button(QString::fromLatin1(text), parent), b, tip);
}

}  // namespace

BrightnessContrastWindow::BrightnessContrastWindow(AppContext& context,
                                                   std::shared_ptr<BrightnessContrastSession> session)
    : ToolWindow(context, kWindowBrightContrast), m_session(std::move(session)) {
    // CustomizeWindowHint turns off the default title-bar buttons, so only the title and the close
    // box are shown.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    // Closing deletes the window, but the session survives because BrightContrastTool holds its
    // own shared_ptr to it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromLatin1(kTitle));
    setFixedClientSize(kClientWidth, kClientHeight);
    setWindowColour(kToolWindowColour);
    buildControls();
    connectControls();
}

void BrightnessContrastWindow::buildControls() {
    // Frames first, so that the controls lie above them; their captions are
    // the value read-outs.
    m_brightnessFrame = placed(new QGroupBox(this), {10, 10, 380, 170});
    m_contrastFrame = placed(new QGroupBox(this), {10, 190, 380, 50});
    m_brightness =
        slider(this, kBrightnessSliderMax, kBrightnessSliderCentre, " adjust brightness ", {20, 30, 360, 20});
    m_contrast = slider(this, kContrastSliderMax, kContrastSliderCentre, " adjust contrast ", {20, 210, 360, 20});

    // Option buttons of one panel exclude one another.
    QWidget* limits = panel(this, {130, 60, 110, 110}, "at limits", 90);
    // The slot in m_limits is the BrightnessLimit value. This lets optionsChanged cast a checked
    // button's index back to a limit, and lets sync pick the button from a limit.
    m_limits[static_cast<int>(BrightnessLimit::HoldRatio)] =
        button<QRadioButton>(limits, "hold ratio", " hold ratio at limits ", {10, 40, 90, 20});
    m_limits[static_cast<int>(BrightnessLimit::Clamp)] =
        button<QRadioButton>(limits, "clamp", " clamp at limits ", {10, 60, 80, 20});
    m_limits[static_cast<int>(BrightnessLimit::Wrap)] =
        button<QRadioButton>(limits, "wrap", " wrap at limits ", {10, 80, 80, 20});

    QWidget* mode = panel(this, {250, 60, 130, 110}, "mode", 110);
    m_proportional = button<QCheckBox>(mode, "proportional", " apply proportional brightness ", {10, 40, 110, 20});
    m_ratio = button<QRadioButton>(mode, "ratio", " adjust RGB values as ratios ", {10, 60, 80, 20});
    m_equal = button<QRadioButton>(mode, "equal", " adjust RGB values equally ", {10, 80, 80, 20});

    QWidget* activate = panel(this, {20, 60, 100, 110}, "activate", 80);
    m_channels[0] = button<QCheckBox>(activate, "Red", nullptr, {10, 40, 80, 20});
    m_channels[1] = button<QCheckBox>(activate, "Green", nullptr, {10, 60, 80, 20});
    m_channels[2] = button<QCheckBox>(activate, "Blue", nullptr, {10, 80, 80, 20});

    m_reset = button<QPushButton>(this, "Reset", " undo changes and continue editing ", {10, 250, 80, 25});
    m_refresh = button<QPushButton>(this, "Rfsh Brt", " refresh brightness ", {110, 250, 80, 25});
    m_apply = button<QPushButton>(this, "Apply", " apply changes and continue editing ", {210, 250, 80, 25});
    m_exit = button<QPushButton>(this, "Exit", " close this window ", {310, 250, 80, 25});
}

void BrightnessContrastWindow::connectControls() {
    // The sender tells which slider moved: the keyboard focus may still be
    // elsewhere (a click on the groove, a wheel turn).
    connect(m_brightness, &QSlider::valueChanged, this, [this](int v) { sliderMoved(ToneSlider::Brightness, v); });
    connect(m_contrast, &QSlider::valueChanged, this, [this](int v) { sliderMoved(ToneSlider::Contrast, v); });
    // A change of choice toggles two radio buttons. Only the one turned on reaches optionsChanged,
    // so the session hears of each choice once.
    for (QRadioButton* option : {m_limits[0], m_limits[1], m_limits[2], m_ratio, m_equal})
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            if (on) optionsChanged();  // the button turned off reports too
        });
    for (QCheckBox* box : {m_proportional, m_channels[0], m_channels[1], m_channels[2]})
        connect(box, &QCheckBox::toggled, this, [this] { optionsChanged(); });

    // s refers to the session kept alive by m_session for the window's whole life. The connections
    // are tied to this window, so the lambdas that capture s by reference never outlive it.
    BrightnessContrastSession& s = *m_session;
    connect(m_reset, &QPushButton::clicked, this, [this, &s] { run([&s] { s.reset(); }); });
    connect(m_refresh, &QPushButton::clicked, this, [this, &s] { run([&s] { s.refreshBrightness(); }); });
    connect(m_apply, &QPushButton::clicked, this, [this, &s] { run([&s] { s.apply(); }); });
    // Exit goes through close, just as the close box does, so both delete the window and both
    // raise the same close event.
    connect(m_exit, &QPushButton::clicked, this, [this] { close(); });

    // One timer, re-armed by every sync: a drag never queues adjustments.
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);  // a coarse timer may fire 15 ms late
    // sync starts this timer for nextCheckIn milliseconds. Each timeout then runs the session's
    // tick.
    connect(&m_timer, &QTimer::timeout, this, [this, &s] { run([&s] { s.tick(); }); });
}

// For the slider the session already treats as active, the move is recorded directly and sync arms
// the timer from the session's next check-in. A move of the other slider goes through run instead.
void BrightnessContrastWindow::sliderMoved(ToneSlider slider, int position) {
    BrightnessContrastSession& s = *m_session;
    // Moves of the active slider only note the time; a switch may compute.
    if (slider == s.activeSlider()) {
        s.moveSlider(slider, position);
        sync();
    } else {
        run([&s, slider, position] { s.moveSlider(slider, position); });
    }
}

// Rebuilds the whole option set from the controls rather than from the one control that changed.
// If no limit button is checked, options.limit keeps BrightnessOptions' default. Equal mode is
// simply ratio being false.
void BrightnessContrastWindow::optionsChanged() {
    BrightnessOptions options;
    for (int i = 0; i < 3; ++i)
        if (m_limits[i]->isChecked()) options.limit = static_cast<BrightnessLimit>(i);
    options.ratio = m_ratio->isChecked();
    options.proportional = m_proportional->isChecked();
    options.red = m_channels[0]->isChecked();
    options.green = m_channels[1]->isChecked();
    options.blue = m_channels[2]->isChecked();
    m_session->changeOptions(options);
    sync();
}

// Called after every session change in this window, by the opener before show, and by the
// workspace refresh.
void BrightnessContrastWindow::sync() {
    const BrightnessContrastSession& s = *m_session;
    {
        // Re-centring a slider must not come back as a move.
        const QSignalBlocker blockBrightness(m_brightness);
        const QSignalBlocker blockContrast(m_contrast);
        m_brightness->setValue(s.position(ToneSlider::Brightness));
        m_contrast->setValue(s.position(ToneSlider::Contrast));
    }
    // An option turned off by its group reports too, but only as off.
    const auto setShown = [](QAbstractButton* b, bool on) {
        const QSignalBlocker block(b);
        b->setChecked(on);
    };
    const BrightnessOptions& o = s.options();
    // Radio buttons are only ever set on here. Exclusivity within a panel clears the one that was
    // checked before.
    setShown(m_limits[static_cast<int>(o.limit)], true);
    setShown(o.ratio ? m_ratio : m_equal, true);
    setShown(m_proportional, o.proportional);
    setShown(m_channels[0], o.red);
    setShown(m_channels[1], o.green);
    setShown(m_channels[2], o.blue);

    m_brightnessFrame->setTitle(QString::fromStdString(s.caption(ToneSlider::Brightness)));
    m_contrastFrame->setTitle(QString::fromStdString(s.caption(ToneSlider::Contrast)));
    m_refresh->setEnabled(s.refreshEnabled());
    m_apply->setEnabled(s.applyEnabled());

    // The delay is narrowed to int for QTimer. For example, a value of 40 fires once 40 ms from
    // now and replaces any pending shot. With no value the timer stops, so no stale tick arrives.
    if (const std::optional<std::int64_t> next = s.nextCheckIn()) m_timer.start(static_cast<int>(*next));
    else m_timer.stop();
}

namespace {

// The session, kept until the program ends, and its window while it is open.
struct BrightContrastTool {
    // The session's clock reads the platform's milliseconds through a reference capture, so the
    // platform must outlive the session.
    explicit BrightContrastTool(AppContext& context)
        : session(std::make_shared<BrightnessContrastSession>(
              context.editor(), [&platform = context.platform()] { return platform.clockMs(); })) {}
    std::shared_ptr<BrightnessContrastSession> session;
    // QPointer becomes null when the window deletes itself on close. This is how opening and
    // refreshing tell that the window is gone.
    QPointer<BrightnessContrastWindow> window;
};

}  // namespace

// The command id is ignored.
void openBrightContrastWindow(AppContext& context, int) {
    AppContext& c = context;
    const std::shared_ptr<BrightContrastTool> tool = c.kept<BrightContrastTool>();
    // A false return from openOrRaise leaves without building a new window.
    if (!openOrRaise(*tool->session, tool->window)) return;
    auto* w = new BrightnessContrastWindow(c, tool->session);
    tool->window = w;
    // Centres the window on the main window's frame. For example, a frame centred at (600, 400)
    // and a window 400 wide and 285 tall put the window's corner at (400, 258). With no main
    // window, Qt's default position stands.
    if (c.hasWindow()) w->move(c.mainWidget()->frameGeometry().center() - QPoint(w->width() / 2, w->height() / 2));
    // sync runs before show, so the first frame already shows the session's state and the timer is
    // armed.
    w->sync();
    w->show();
    // Its sliders take the keys: Windows shows a tool window without
    // making it active, and the arrows would nudge the selection.
    w->activateWindow();
}

// Both handlers capture tool by shared_ptr, which keeps it alive for as long as the handlers are
// held.
void installBrightContrastWindow(AppContext& context) {
    AppContext& c = context;
    const std::shared_ptr<BrightContrastTool> tool = c.kept<BrightContrastTool>();
    // The close box and Exit.
    const auto event = [&c, tool](WindowEvent event) {
        // Other events are ignored, and so is a session that is already closed, so a repeated
        // close does nothing.
        if (event != WindowEvent::Close || !tool->session->isOpen()) return;
        LongWork busy(c.platform());
        tool->session->close();
    };
    // Undo, Revert, Load or a one-shot command while the window is open.
    const auto refresh = [&c, tool] {
        // Refreshes that leave the working image as it was cost nothing here.
        if (!tool->session->workingImageChanged()) return;
        {
            LongWork busy(c.platform());
            tool->session->workspaceChanged();
        }
        // The busy scope ends before the redraw. When no window is open, only the session is
        // updated.
        if (tool->window) tool->window->sync();
    };
    installToolWindow(c, kWindowBrightContrast, {.event = event, .refresh = refresh});
}

}  // namespace tarnel

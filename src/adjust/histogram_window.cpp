/*
 * Shows a HistogramSession in a tool window: a graph label, five option check boxes and a caption,
 * on a background of the image's average colour, with markers painted over it. HistogramTool,
 * fetched from the context, owns the session and a pointer to the window. toggle, refresh and
 * closeBox each change the session, then sync builds, updates or deletes the window to match and
 * sets the histogram command's toggle state. A check box goes through optionsChanged, which stores
 * all options and calls the tool's refresh. showSession writes the session's state back with the
 * boxes' signals blocked, so that write does not loop back into optionsChanged.
 */
#include "adjust/histogram_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSignalBlocker>

#include <iterator>
#include <memory>

#include "adjust/histogram_session.h"
#include "app/app_context_qt.h"
#include "app/command_ids.h"
#include "app/platform_qt.h"
#include "ui/window_colors_qt.h"

namespace tarnel {

namespace {

constexpr int kClientWidth = 350;
constexpr int kClientHeight = kHistogramGraphHeight + 50;
const QRect kPanelBox(275, 10, 65, 158);
const QRect kCaptionBox(kHistogramGraphLeft, 143, kHistogramGraphWidth, 30);
// Where the window goes, from the top-left corner of the image view.
const QPoint kOffsetFromView(2, 2);

// The check boxes, top to bottom, in panel coordinates.
struct CheckRow {
    const char* text;
    const char* toolTip;
    QRect box;
    // option points at the HistogramOptions flag this row's box shows and sets. showSession and
    // optionsChanged both walk this table in the same order as m_boxes.
    bool HistogramOptions::*option;
};
const CheckRow kCheckRows[] = {
    {"RED", nullptr, QRect(5, 5, 55, 25), &HistogramOptions::red},
    {"GRN", nullptr, QRect(5, 35, 55, 25), &HistogramOptions::green},
    {"BLU", nullptr, QRect(5, 65, 55, 25), &HistogramOptions::blue},
    {"ExEx", "Exclude Extremes", QRect(5, 95, 60, 25), &HistogramOptions::excludeExtremes},
    {"AVG", "Show RGB average lines", QRect(5, 125, 60, 25), &HistogramOptions::averageLines},
};
// The count must match HistogramWindow's m_boxes[5], which is indexed by row.
static_assert(std::size(kCheckRows) == 5);

QRect toQRect(const Rect& r) { return QRect(r.left, r.top, r.width(), r.height()); }

// The toggles, the close box and the view's refreshes, around one session
// and the window while it is open.
class HistogramTool {
public:
    explicit HistogramTool(AppContext& context) : m_context(context), m_session(context.editor()) {}

    // Commands 35 and 47.
    void toggle() {
        // The toggle goes through refresh, not sync alone, so the session refreshes before the
        // window is brought in line.
        m_session.toggle();
        refresh();
    }

    // After every redraw and selection change, and after a check box.
    void refresh() {
        m_session.refresh();
        sync();
    }

    void closeBox() {
        if (!m_session.isOpen()) return;
        m_session.close();
        sync();
    }

    bool isOpen() const { return m_session.isOpen(); }

private:
    // Brings the window, the menu item and the toolbar button in line with
    // the session.
    void sync() {
        // Without a main window, nothing is shown and no toggle state is set, though the session
        // has already changed.
        if (!m_context.hasWindow()) return;
        m_context.setToggleState(kCmdHistogram, m_session.isOpen());
        if (!m_session.isOpen()) {
            if (m_window) {
                // Possibly called from the window's own close event.
                HistogramWindow* window = m_window;
                // m_window is cleared before hide, so a sync reentered during hiding sees no
                // window. deleteLater keeps the window from being deleted inside its own close
                // event.
                m_window.clear();
                const bool hadFocus = window->isActiveWindow();
                window->hide();
                window->deleteLater();
                if (hadFocus) m_context.mainWidget()->activateWindow();
            }
            return;
        }
        if (m_window) {
            m_window->showSession();
            return;
        }
        // The window's check boxes call back into refresh, so a changed option recomputes through
        // the same path as a view change.
        m_window = new HistogramWindow(m_context, m_session, [this] { refresh(); });
        m_window->showSession();
        // The window is placed only when first built, 2 pixels right of and below the image view's
        // corner. Later syncs leave a moved window where it is.
        m_window->move(m_context.canvasOrigin() + kOffsetFromView);
        // Not every window system honours showing without activation; the
        // main window keeps the keyboard (its shortcuts) either way.
        QWidget& main = *m_context.mainWidget();
        const bool mainHadFocus = main.isActiveWindow();
        m_window->show();
        if (mainHadFocus) main.activateWindow();
    }

    AppContext& m_context;
    HistogramSession m_session;
    QPointer<HistogramWindow> m_window;
};

}  // namespace

HistogramWindow::HistogramWindow(AppContext& context, HistogramSession& session, std::function<void()> refresh)
    : ToolWindow(context, kWindowHistogram), m_session(session), m_refresh(std::move(refresh)) {
    setWindowFlags(Qt::Tool);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Needed so that the Window colour showSession sets to the average is actually painted behind
    // the controls.
    setAutoFillBackground(true);
    setFixedClientSize(kClientWidth, kClientHeight);

    m_graph = new QLabel(this);
    m_graph->setGeometry(kHistogramGraphLeft, kHistogramGraphTop, kHistogramGraphWidth, kHistogramGraphHeight);

    // The panel keeps the platform's colours, so that the check boxes stay
    // readable on any average colour.
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setGeometry(kPanelBox);
    QPalette platformColours = panel->palette();
    platformColours.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    platformColours.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
    panel->setPalette(platformColours);
    panel->setAutoFillBackground(true);
    // Box i stands for kCheckRows[i], and every box's toggle goes to optionsChanged.
    for (std::size_t i = 0; i < std::size(kCheckRows); ++i) {
        const CheckRow& row = kCheckRows[i];
        auto* box = new QCheckBox(QString::fromLatin1(row.text), panel);
        if (row.toolTip) box->setToolTip(QString::fromLatin1(row.toolTip));
        box->setGeometry(row.box);
        connect(box, &QCheckBox::toggled, this, [this] { optionsChanged(); });
        m_boxes[i] = box;
    }

    m_caption = new QLabel(this);
    m_caption->setGeometry(kCaptionBox);
    m_caption->setAlignment(Qt::AlignCenter);
}

void HistogramWindow::showSession() {
    setWindowTitle(QString::fromStdString(m_session.title()));
    m_caption->setText(QString::fromStdString(m_session.caption()));

    const HistogramOptions& options = m_session.options();
    for (std::size_t i = 0; i < std::size(kCheckRows); ++i) {
        const QSignalBlocker quiet(m_boxes[i]);
        // The flag is set through the row's member pointer. The blocker keeps this write from
        // reaching optionsChanged.
        m_boxes[i]->setChecked(options.*kCheckRows[i].option);
    }

    // With no graph image, the label keeps its previous pixmap.
    if (const Image* graph = m_session.graphImage()) m_graph->setPixmap(QPixmap::fromImage(toQImage(*graph)));

    // Without a graph, the colours from the last graph stay in place.
    if (m_session.hasGraph()) {
        const QColor average = toQColor(m_session.averageColor());
        QPalette windowColours = palette();
        windowColours.setColor(QPalette::Window, average);
        setPalette(windowColours);
        QPalette captionColours = m_caption->palette();
        captionColours.setColor(QPalette::Window, average);
        captionColours.setColor(QPalette::WindowText, toQColor(m_session.captionTextColor()));
        m_caption->setPalette(captionColours);
        m_caption->setAutoFillBackground(true);
    }
    // Repaints the window, so paintEvent redraws the strip and the markers with the new state.
    update();
}

// After the base painting, fills the marker strip with the average colour and draws each marker as
// a filled circle over it. Nothing is added without a graph.
void HistogramWindow::paintEvent(QPaintEvent* event) {
    ToolWindow::paintEvent(event);
    if (!m_session.hasGraph()) return;
    QPainter painter(this);
    painter.fillRect(toQRect(kHistogramMarkerStrip), toQColor(m_session.averageColor()));
    painter.setPen(Qt::NoPen);
    for (const HistogramMarker& marker : m_session.markers()) {
        painter.setBrush(toQColor(marker.color));
        painter.drawEllipse(QPoint(marker.x, marker.y), kHistogramMarkerRadius, kHistogramMarkerRadius);
    }
}

// Reads all five flags from the boxes, not only the one that toggled. When m_refresh is empty, the
// options are stored without a recompute.
void HistogramWindow::optionsChanged() {
    HistogramOptions options;
    for (std::size_t i = 0; i < std::size(kCheckRows); ++i) options.*kCheckRows[i].option = m_boxes[i]->isChecked();
    m_session.setOptions(options);
    if (m_refresh) m_refresh();
}

void installHistogramWindow(AppContext& context) {
    auto tool = context.kept<HistogramTool>();
    installToolWindow(context, kWindowHistogram,
                      {.event =
                           [tool](WindowEvent event) {
                               // closeBox does nothing for a session that is already closed.
                               if (event == WindowEvent::Close) tool->closeBox();
                           },
                       .refresh =
                           [tool] {
                               // View refreshes while the histogram is closed do nothing, so no
                               // window appears.
                               if (tool->isOpen()) tool->refresh();
                           }});
}

void toggleHistogramWindow(AppContext& context, int) { context.kept<HistogramTool>()->toggle(); }

}  // namespace tarnel

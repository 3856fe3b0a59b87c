/*
 * Hosts the palette session in a Qt tool window for the running editor. A kept PaletteTool owns
 * the session and its prompts and creates or deletes the window to match the session's open flag.
 * toggle, the view refresh and the close box all pass through that tool, so the window and the
 * command's toggle state stay in step. The window copies the session's swatch image and title when
 * the display revision changes, sends left clicks to the session's colour edit and saves the shown
 * colours from its context menu.
 */
#include "palette/palette_window.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <memory>

#include "app/app_context_qt.h"
#include "app/command_ids.h"
#include "document/slots.h"
#include "io/file_requests.h"
#include "io/palette_file.h"
#include "palette/palette_colors.h"
#include "palette/palette_session.h"

namespace tarnel {

namespace {

// Where the window opens, from the main window's client top-left.
constexpr int kOffsetX = 2;
constexpr int kOffsetBelowToolbar = 205;

constexpr const char* kSavePaletteTitle = "Save palette";
// The save requester's filters, in this order.
constexpr PaletteFormat kSaveFormats[] = {PaletteFormat::Gimp, PaletteFormat::Jasc, PaletteFormat::Act,
                                          PaletteFormat::Hex};

// Routes the session's two questions to the platform's colour requester and message box; any
// answer other than Yes counts as No.
class PlatformPrompts final : public ColorEditPrompts {
public:
    explicit PlatformPrompts(QtPlatform& platform) : m_platform(platform) {}
    std::optional<Color> chooseColor(Color initial) override { return m_platform.chooseColor(initial); }
    bool askYesNo(const std::string& title, const std::string& text) override {
        return m_platform.messageBox(title, text, MessageButtons::YesNo) == MessageAnswer::Yes;
    }

private:
    QtPlatform& m_platform;
};

// The session and the window it shows in, for as long as the editor runs.
struct PaletteTool {
    // prompts is declared before session, so it is built before the session stores a reference to
    // it.
    explicit PaletteTool(AppContext& c) : context(c), prompts(c.platform()), session(c.editor(), prompts) {}

    // Commands 38 and 49.
    void toggle() {
        // The returned flag is not used; follow reads isOpen itself.
        session.toggle();
        follow();
    }

    // After every redraw and selection change.
    void refresh() {
        if (!session.isOpen()) return;
        session.refresh();
        follow();
    }

    // Shows what the session says: the window open with its content, or gone.
    void follow() {
        if (!session.isOpen()) {
            // The window's close event ends in closed() too; running it again
            // is harmless and covers a window that is already gone.
            if (window) window->close();
            closed();
            return;
        }
        // The toggle state is set again on every follow, which keeps it right whichever path
        // opened the session.
        context.setToggleState(kCmdPalette, true);
        if (!window) {
            // The window is created only when none exists, so each open after a close gets a new
            // window.
            window = new PaletteWindow(context, session);
            window->show();
        }
        window->showSession();
    }

    // The close box, or the toggle turning the flag off.
    void closed() {
        session.close();
        context.setToggleState(kCmdPalette, false);
        if (window) {
            // Inside the window's own close event: delete it once that returns.
            window->deleteLater();
            // Clearing the pointer lets the next follow create a new window instead of reusing the
            // one that is being deleted.
            window.clear();
        }
    }

    AppContext& context;
    PlatformPrompts prompts;
    PaletteSession session;
    // QPointer becomes null if Qt deletes the window, so the null tests above stay valid after the
    // window is destroyed.
    QPointer<PaletteWindow> window;
};

}  // namespace

PaletteWindow::PaletteWindow(AppContext& context, PaletteSession& session)
    : ToolWindow(context, kWindowPalette), m_session(session) {
    // The window is a fixed-size tool window, so the swatch image always maps 1:1 to client pixels
    // and click positions match image pixels.
    setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint);
    setFixedClientSize(kSwatchImageWidth, kSwatchImageHeight);
    // Without a main window the window is not moved and stays wherever Qt places it.
    if (context.hasWindow()) {
        const QPoint client = context.mainWidget()->geometry().topLeft();
        move(client.x() + kOffsetX, client.y() + context.mainMetrics().toolbarHeight + kOffsetBelowToolbar);
    }
    m_menu = new QMenu(this);
    m_menu->addAction(QStringLiteral("Save palette..."), this, &PaletteWindow::savePalette);
}

void PaletteWindow::showSession() {
    setWindowTitle(QString::fromStdString(m_session.title()));
    // The swatch image is converted again only when the revision has moved or no image is held
    // yet.
    if (m_shownRevision == m_session.displayRevision() && !m_swatches.isNull()) return;
    m_shownRevision = m_session.displayRevision();
    const Image* swatches = context().editor().images().find(kSlotPaletteSwatches);
    // If slot 9 is missing, the image becomes null and paintEvent draws nothing.
    m_swatches = swatches ? toQImage(*swatches) : QImage();
    update();
}

void PaletteWindow::paintEvent(QPaintEvent*) {
    if (m_swatches.isNull()) return;
    QPainter painter(this);
    painter.drawImage(0, 0, m_swatches);
}

void PaletteWindow::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the client area is ignored even if the press happened inside it.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    const QPoint at = event->position().toPoint();
    m_session.editAt(at.x(), at.y());
    // The view is refreshed whatever editAt returned; showSession does nothing more when the
    // revision has not changed.
    showSession();
}

void PaletteWindow::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    m_menu->popup(event->globalPos());
}

void PaletteWindow::savePalette() {
    QtPlatform& platform = context().platform();
    const auto tell = [&platform](const std::string& text) {
        platform.messageBox(kSavePaletteTitle, text, MessageButtons::Ok);
    };
    const std::vector<Color>& shown = m_session.shownColors();
    if (shown.size() > static_cast<std::size_t>(kMaxPaletteFileColors)) {
        // A list past the swatch limit was cut short by the collection, so its exact size is
        // unknown and the message says "more than".
        const std::string count = shown.size() > static_cast<std::size_t>(kSwatchMaxColors)
                                      ? "more than " + std::to_string(kSwatchMaxColors)
                                      : std::to_string(shown.size());
        tell("The palette has " + count + " colours; a palette file holds at most " +
             std::to_string(kMaxPaletteFileColors) + ".");
        return;
    }
    // An empty palette returns without a message.
    if (shown.empty()) return;
    QStringList filters;
    for (const PaletteFormat format : kSaveFormats) {
        const QString ext = QString::fromLatin1(paletteExtension(format).data());
        filters << QStringLiteral("palette%1 (*%1)").arg(ext);
    }
    QString selected = filters.first();
    const std::string& folder = context().files().loadFolder;
    const QString start =
        QString::fromStdString(folder.empty() ? platform.homeFolder() : folder) + QStringLiteral("palette.gpl");
    const std::optional<QString> chosen = platform.saveFileName(QString::fromLatin1(kSavePaletteTitle), start,
                                                                filters.join(QStringLiteral(";;")), &selected);
    if (!chosen || chosen->isEmpty()) return;
    // If the selected filter is not found, indexOf returns -1, and the clamp then picks the first
    // format in kSaveFormats.
    const auto filter = std::max<qsizetype>(filters.indexOf(selected), 0);
    const std::string path = palettePathFor(chosen->toStdString(), kSaveFormats[filter]);
    if (QFileInfo::exists(QString::fromStdString(path)) &&
        platform.messageBox(std::string(kOverwriteTitle), std::string(kOverwriteText), MessageButtons::YesNo) !=
            MessageAnswer::Yes)
        return;
    PaletteFile palette;
    palette.colors = shown;
    // Only the colour bits go into the file.
    for (Color& c : palette.colors) c &= kColorMask;
    const std::string error = writePaletteFile(path, palette);
    if (!error.empty()) tell(error);
}

void installPaletteWindow(AppContext& context) {
    // Both callbacks capture the same kept tool, so the close box and the refresh act on the
    // session that toggle uses.
    auto tool = context.kept<PaletteTool>();
    installToolWindow(context, kWindowPalette,
                      {.event =
                           [tool](WindowEvent event) {
                               if (event == WindowEvent::Close) tool->closed();
                           },
                       .refresh = [tool] { tool->refresh(); }});
}

// The id is ignored because both commands flip the same flag.
void togglePaletteWindow(AppContext& context, int) { context.kept<PaletteTool>()->toggle(); }

}  // namespace tarnel

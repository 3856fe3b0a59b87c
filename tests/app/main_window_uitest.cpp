// The main window as the user meets it: menus, popup, toolbar, shortcuts,
// status bar, a selection drawn with the mouse, and the quit question.

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <memory>
#include <set>
#include <utility>

#include "app/app_context_qt.h"
#include "app/canvas_widget.h"
#include "app/command_ids.h"
#include "app/command_table_qt.h"
#include "app/commands_qt.h"
#include "app/main_window.h"
#include "app/view.h"
#include "canvas/selection_events.h"
#include "common/started_editor_qt.h"
#include "document/slots.h"
#include "ui/tool_window.h"

using namespace tarnel;

namespace {

// A menu item as flatten() shows it: its text and command id.
QString row(const char* text, int id) { return QString::fromLatin1(text) + QStringLiteral("=") + QString::number(id); }

// A menu flattened to "text=id" rows, submenus as "[title" ... "]" and
// separators as "-", so a whole menu compares as one list.
QStringList flatten(const QList<QAction*>& actions) {
    // Rows are appended in action order, so the list keeps the menu's order and a moved item
    // changes the comparison even when the set of items stays the same.
    QStringList rows;
    for (QAction* action : actions) {
        // Separators are tested before submenus, so a separator never reaches the text=id branch
        // and shows only as "-".
        if (action->isSeparator()) {
            rows << QStringLiteral("-");
        } else if (QMenu* sub = action->menu()) {
            rows << QStringLiteral("[") + sub->title();
            rows << flatten(sub->actions());
            rows << QStringLiteral("]");
        } else {
            // data() holds the command id; an action with no data converts to 0 and would show as
            // "text=0".
            rows << action->text() + QStringLiteral("=") + QString::number(action->data().toInt());
        }
    }
    return rows;
}

// Builds the sixteen effect rows shared by the menu bar and the popup. The two differ only in the
// case of the scramble texts, so those come in as arguments. Gaussian Blur has its own id
// constant, and every other effect takes its id from effectCommandId.
QStringList effectRows(const char* scramble, const char* unscramble) {
    return {row("Gaussian Blur", kCmdGaussianBlur),           row("Edge detect", effectCommandId(Effect::EdgeDetect)),
            row("Pencil", effectCommandId(Effect::Pencil)),   row("Artist", effectCommandId(Effect::Artist)),
            row("Glowie", effectCommandId(Effect::Glowie)),   row("Blush", effectCommandId(Effect::Blush)),
            row("Spacy", effectCommandId(Effect::Spacy)),     row("Spectrum", effectCommandId(Effect::Spectrum)),
            row("Scratch", effectCommandId(Effect::Scratch)), row("Noise", effectCommandId(Effect::Noise)),
            row("Phantom", effectCommandId(Effect::Phantom)), row("Demon", effectCommandId(Effect::Demon)),
            row("Faded", effectCommandId(Effect::Faded)),     row("X-factor", effectCommandId(Effect::XFactor)),
            row(scramble, effectCommandId(Effect::Scramble)), row(unscramble, effectCommandId(Effect::Unscramble))};
}

}  // namespace

// QtTest runs the private slots in declaration order against one shared AppContext. A later test
// therefore starts from whatever state the earlier ones left, such as the cursor mode, the
// recorded history or the quit flags.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test and builds the single context that every test below uses.
    void initTestCase();
    void cleanupTestCase();

    // The start-up checks come first because later tests change the image, the window size and the
    // history.
    void windowAfterStartUp();
    void statusBarAfterStartUp();
    void iconsDecodedIntoSlots();
    void screenshot();

    // Each *_data slot feeds rows to the test of the same name, which runs once per row.
    void menuBar_data();
    void menuBar();
    void popupMenu();
    void toolbar_data();
    void toolbar();
    void everyCommandHasAHandler();

    void shortcuts_data();
    void shortcuts();
    void undoShortcutWorksWhileButtonDisabled();
    void historyButtonsFollowTheHistory();
    void toolbarAndMenuFlipTheSameFlag();

    // These drive the canvas with real mouse and key events. Tests that load or change an image
    // end with a revert, so the next test finds the 800 x 450 start-up picture.
    void selectionDrawnWithTheMouse();
    void rightClickOpensPopup();
    void windowStateIsTracked();
    void moverDragPansALargeImage();
    void selectionTextIsShownWhole();
    void menuCommandsChangeTheImage();
    void toolWindowEventsReachTheirHandler();

    // The quit tests come last: quitAnsweredYes confirms the quit, and
    // preferencesWrittenAtShutdown shuts the shared context down.
    void quitAnsweredNo_data();
    void quitAnsweredNo();
    void quitAnsweredYes();
    void quitEndsTheEventLoopAtTheFirstYes();
    void preferencesWrittenAtShutdown();
    void startsMaximisedFromPreferences();

private:
    // Runs fn with every command recorded instead of run.
    QList<int> recordCommands(const std::function<void()>& fn);
    // The canvas is fetched from the window on each call rather than stored.
    CanvasWidget* canvas() { return m_context->window().canvas(); }

    // Serves as the home folder for the shared context, where its preferences file is written. It
    // is declared before m_context, so it is destroyed after the context.
    QTemporaryDir m_home;
    // Created in initTestCase and reset in cleanupTestCase.
    std::unique_ptr<AppContext> m_context;
    // The answer returned to every question the shared context asks. It defaults to No, so a
    // question asked during any other test leaves the program running.
    MessageAnswer m_answer = MessageAnswer::No;
    // Counts calls to the replaced quit handler, so a Yes is seen as a count and the test run does
    // not end.
    int m_quits = 0;
};

// The answerer and the quit handler are installed before start-up, so any question asked while
// starting already gets m_answer.
void MainWindowTest::initTestCase() {
    QVERIFY(m_home.isValid());
    m_context = std::make_unique<AppContext>();
    test::prepareTestPlatform(*m_context, m_home);
    // The lambda reads m_answer at each call, so a test changes the answer by assigning the member
    // and needs no new answerer.
    m_context->platform().setMessageAnswerer([this](const QtPlatform::Question&) { return m_answer; });
    // Replaces the quit action with a counter, so quitAnsweredYes can confirm a quit and the run
    // still goes on to the preference tests.
    m_context->setQuitHandler([this] { ++m_quits; });
    // The window must be started and active before the key events sent by later tests can reach
    // it.
    QVERIFY(test::startAndActivate(*m_context));
}

// Destroying the context here, before m_home goes, means the context never outlives its home
// folder.
void MainWindowTest::cleanupTestCase() { m_context.reset(); }

// Checks the window as it first appears: its title, background, size fitted to the picture, bar
// layout and canvas content.
void MainWindowTest::windowAfterStartUp() {
    MainWindow& window = m_context->window();
    QCOMPARE(window.windowTitle(), QStringLiteral("Tarnel_2.0 (x64) "));
    QCOMPARE(window.palette().color(QPalette::Window), QColor(0xA5, 0xBF, 0xDA));
    const WindowMetrics m = window.metrics();
    QVERIFY(m.menuBarHeight > 0 && m.toolbarHeight > 0 && m.statusBarHeight > 0);
    // The minimum height counts the toolbar and status bar but not the menu bar, while the actual
    // height below counts all three.
    QCOMPARE(window.minimumWidth(), 800);
    QCOMPARE(window.minimumHeight(), 450 + m.toolbarHeight + m.statusBarHeight);

    // Fitted to the 800 x 450 start-up picture: the canvas is exactly that.
    QCOMPARE(window.width(), 800);
    // With bars of, for example, 20, 26 and 22 pixels, the window is 450 + 68 = 518 pixels high.
    QCOMPARE(window.height(), 450 + m.menuBarHeight + m.toolbarHeight + m.statusBarHeight);
    QCOMPARE(canvas()->size(), QSize(800, 450));
    // The bars measure as the window's layout places them.
    const QPoint canvasTop = canvas()->mapTo(&window, QPoint(0, 0));
    // The canvas starts directly under the menu bar and the toolbar, so no gap or frame lies
    // between them.
    QCOMPARE(canvasTop, QPoint(0, m.menuBarHeight + m.toolbarHeight));
    // geometry().bottom() is top + height - 1, so the +1 gives the first row below the toolbar,
    // which must be where the canvas begins.
    QCOMPARE(window.toolBar()->geometry().bottom() + 1, m.menuBarHeight + m.toolbarHeight);

    // The canvas shows the core's canvas image, colour bits only.
    const Image& core = m_context->editor().view().canvasImage();
    QCOMPARE(core.width(), 800);
    const QImage& shown = canvas()->shown();
    // The points cover two opposite corners, the centre and one arbitrary point.
    for (const QPoint p : {QPoint(0, 0), QPoint(400, 225), QPoint(799, 449), QPoint(123, 45)}) {
        const Color c = core.pixel(p.x(), p.y());
        // QColor built from a QRgb ignores the alpha byte, so only red, green and blue are
        // compared on both sides.
        QCOMPARE(QColor(shown.pixel(p)), QColor(redOf(c), greenOf(c), blueOf(c)));
    }
    // The arrow is the mover cursor for an image that fits the window; moverDragPansALargeImage
    // shows the other case.
    QCOMPARE(canvas()->cursor().shape(), Qt::ArrowCursor);
}

// The file field shows a placeholder name and the image size, with two spaces on each side of the
// bar.
void MainWindowTest::statusBarAfterStartUp() {
    MainWindow& window = m_context->window();
    QCOMPARE(window.statusText(kStatusFieldFile), QStringLiteral("no_image_loaded  |  (800 x 450)"));
    // With no selection drawn yet, the selection field is empty.
    QCOMPARE(window.statusText(kStatusFieldSelection), QString());
}

// Checks that the six toolbar icons sit decoded in their image slots as 16 x 16 images of the
// expected depth.
void MainWindowTest::iconsDecodedIntoSlots() {
    const ImageTable& images = m_context->editor().images();
    // Pairs an image slot with the bit depth its icon must have.
    struct Expect {
        int slot;
        int depth;
    };
    // Undo and redo are 32-bit images with alpha; the other four are 24-bit.
    for (const Expect e : {Expect{kSlotIconUndo, 32}, Expect{kSlotIconRedo, 32}, Expect{kSlotIconSelector, 24},
                           Expect{kSlotIconMover, 24}, Expect{kSlotIconHistogram, 24}, Expect{kSlotIconPalette, 24}}) {
        const Image* icon = images.find(e.slot);
        // A missing icon is reported with its slot number rather than crashing on the null pointer
        // below.
        QVERIFY2(icon, qPrintable(QString("slot %1").arg(e.slot)));
        QCOMPARE(icon->width(), 16);
        QCOMPARE(icon->height(), 16);
        QCOMPARE(icon->depth(), e.depth);
    }
    // The arrows are transparent around the stroke; the RGB icons keep the
    // top byte 0.
    QCOMPARE(alphaOf(images.find(kSlotIconUndo)->pixel(15, 15)), 0);
    QCOMPARE(alphaOf(images.find(kSlotIconMover)->pixel(0, 0)), 0);
    // Undo and redo are mirror images.
    const Image* undo = images.find(kSlotIconUndo);
    const Image* redo = images.find(kSlotIconRedo);
    // Every pixel (x, y) of undo equals pixel (15 - x, y) of redo, so column 0 pairs with 15 and
    // column 7 with 8.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) QCOMPARE(undo->pixel(x, y), redo->pixel(15 - x, y));
}

// Saves pictures of the window, the Edit menu and the popup into the build folder; the path is a
// string literal joined to the build-folder macro.
void MainWindowTest::screenshot() {
    MainWindow& window = m_context->window();
    const QPixmap shot = window.grab();
    QVERIFY(!shot.isNull());
    QVERIFY(shot.save(QStringLiteral(TARNEL_BUILD_DIR "/main_window.png")));
    // The Edit menu and the popup, with their shortcut texts.
    QMenu* edit = nullptr;
    // The Edit menu is found by its menu bar text.
    for (QAction* a : window.menuBar()->actions())
        if (a->text() == "Edit") edit = a->menu();
    QVERIFY(edit);
    // The same popup, grab, save and close steps run for both menus.
    for (QMenu* menu : {edit, window.popupMenu()}) {
        menu->popup(window.mapToGlobal(QPoint(40, 40)));
        // A popup becomes visible only after events are processed, so QTRY_VERIFY polls while the
        // event loop runs.
        QTRY_VERIFY(menu->isVisible());
        const QString name = menu == edit ? "menu_edit.png" : "menu_popup.png";
        QVERIFY(menu->grab().save(QStringLiteral(TARNEL_BUILD_DIR "/") + name));
        // Each menu is closed before the next one opens, so only one popup is shown at a time.
        menu->close();
    }
    // The popups take activation away; the window is made active again so later key events reach
    // it.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

// Each row's tag is a menu title, which menuBar() uses to find that menu.
void MainWindowTest::menuBar_data() {
    QTest::addColumn<QStringList>("rows");
    // The text after the tab is the shortcut that QMenu shows in its own column, so each shortcut
    // text is compared as part of the item text.
    QTest::newRow("File") << QStringList{
        row("Load image\tCtrl+L", kCmdLoadImage), row("Save image\tCtrl+S", kCmdSaveImage),
        row("New image\tCtrl+N", kCmdNewImage), row("Revert\tCtrl+R", kCmdRevert), row("Quit", kCmdQuit)};
    // The paste submenu is written as the literal "[paste..." and "]" markers that flatten()
    // produces.
    QTest::newRow("Edit") << QStringList{row("undo\tCtrl+Z", kCmdUndo),
                                         row("redo\tCtrl+Y", kCmdRedo),
                                         row("copy\tCtrl+C", kCmdCopy),
                                         row("crop\tCtrl+X", kCmdCrop),
                                         "[paste...",
                                         row("paste floating section\tCtrl+V", kCmdPasteFloating),
                                         row("paste new image\tCtrl+I", kCmdPasteNewImage),
                                         "]",
                                         row("add text\tCtrl+T", kCmdAddText)};
    QTest::newRow("Resize") << QStringList{row("resize canvas", kCmdResizeCanvas),
                                           row("resize image", kCmdResizeImage)};
    QTest::newRow("Effects") << effectRows("scramble", "unscramble");
    QTest::newRow("Colors") << QStringList{
        row("Quantize...", kCmdQuantize), row("Bright/Contrast...", kCmdBrightContrast),
        row("Two Colors...", kCmdTwoColors), row("Gray Scale", kCmdGrayScale), row("Negative", kCmdNegative)};
    QTest::newRow("Tools") << QStringList{row("Histogram", kCmdHistogram), row("Palette", kCmdPalette)};
    QTest::newRow("Rotate") << QStringList{row("Mirror", kCmdMirror), row("Flip", kCmdFlip),
                                           row("Rotate 180", kCmdRotate180), row("Rotate Right", kCmdRotateRight),
                                           row("Rotate Left", kCmdRotateLeft)};
    QTest::newRow("View") << QStringList{row("Fit window to image", kCmdFitWindow)};
    QTest::newRow("Help") << QStringList{row("Help\tF1", kCmdHelp)};
}

// Each row also checks the full order of the menu bar titles, so a reordered menu bar fails on
// every row.
void MainWindowTest::menuBar() {
    QFETCH(QStringList, rows);
    const QList<QAction*> titles = m_context->window().menuBar()->actions();
    QStringList order;
    for (QAction* a : titles) order << a->text();
    QCOMPARE(order, (QStringList{"File", "Edit", "Resize", "Effects", "Colors", "Tools", "Rotate", "View", "Help"}));
    // The data tag is the name given to newRow, for example "Edit".
    const QString title = QString::fromLatin1(QTest::currentDataTag());
    QMenu* menu = nullptr;
    for (QAction* a : titles)
        if (a->text() == title) menu = a->menu();
    QVERIFY(menu);
    // Comparing the whole flattened list checks order, separators, nesting, texts and ids at once.
    QCOMPARE(flatten(menu->actions()), rows);
}

// The popup is one list in which every submenu is followed by a separator except the final Help
// item. Its texts differ from the menu bar's in places: lowercase load and save, Revert with no
// shortcut, "Brightness..." instead of "Bright/Contrast...". It has no Tools or View menu, and its
// submenu titles end in "...".
void MainWindowTest::popupMenu() {
    QStringList expected;
    expected << "[File..." << row("load image\tCtrl+L", kCmdLoadImage) << row("save image\tCtrl+S", kCmdSaveImage)
             << row("new image\tCtrl+N", kCmdNewImage) << row("Revert", kCmdRevert) << row("Quit", kCmdQuit) << "]"
             << "-";
    expected << "[Edit..." << row("undo\tCtrl+Z", kCmdUndo) << row("redo\tCtrl+Y", kCmdRedo)
             << row("copy\tCtrl+C", kCmdCopy) << row("crop\tCtrl+X", kCmdCrop) << "[paste..."
             << row("paste floating section\tCtrl+V", kCmdPasteFloating)
             << row("paste new image\tCtrl+I", kCmdPasteNewImage) << "]" << row("add text\tCtrl+T", kCmdAddText) << "]"
             << "-";
    expected << "[Resize..." << row("resize canvas", kCmdResizeCanvas) << row("resize image", kCmdResizeImage) << "]"
             << "-";
    expected << "[effects..." << effectRows("Scramble", "Unscramble") << "]"
             << "-";
    expected << "[colors..." << row("Quantize...", kCmdQuantize) << row("Brightness...", kCmdBrightContrast)
             << row("Two Colors...", kCmdTwoColors) << row("Gray Scale", kCmdGrayScale) << row("Negative", kCmdNegative)
             << "]"
             << "-";
    expected << "[Rotate..." << row("Mirror", kCmdMirror) << row("Flip", kCmdFlip) << row("Rotate 180", kCmdRotate180)
             << row("Rotate Right", kCmdRotateRight) << row("Rotate Left", kCmdRotateLeft) << "]"
             << "-";
    // Help closes the list with no separator after it.
    expected << row("Help\tF1", kCmdHelp);
    QCOMPARE(flatten(m_context->window().popupMenu()->actions()), expected);
}

// One row per toolbar button. Undo and redo are expected disabled because no change has been
// recorded by the time this test runs.
void MainWindowTest::toolbar_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("checkable");
    // Positions count separators too.
    QTest::newRow("new") << 0 << kCmdNewImage << "new image" << true << false;
    QTest::newRow("load") << 1 << kCmdLoadImage << "load image" << true << false;
    QTest::newRow("save") << 2 << kCmdSaveImage << "save image" << true << false;
    QTest::newRow("crop") << 4 << kCmdCrop << "crop to selection" << true << false;
    QTest::newRow("copy") << 5 << kCmdCopy << "copy image/selection" << true << false;
    QTest::newRow("paste floating") << 6 << kCmdPasteFloating << "paste floating section" << true << false;
    QTest::newRow("paste new") << 7 << kCmdPasteNewImage << "paste new image" << true << false;
    QTest::newRow("undo") << 9 << kCmdUndo << "undo change" << false << false;
    QTest::newRow("redo") << 10 << kCmdRedo << "redo change" << false << false;
    QTest::newRow("selector") << 12 << kCmdSelector << "selector" << true << false;
    QTest::newRow("mover") << 13 << kCmdMover << "mover" << true << false;
    QTest::newRow("count") << 15 << kCmdCountColors << "count colors" << true << false;
    // Only the histogram and palette buttons are checkable, since they show and hide a tool
    // window.
    QTest::newRow("histogram") << 16 << kCmdShowHistogram << "show histogram" << true << true;
    QTest::newRow("palette") << 17 << kCmdShowPalette << "show palette" << true << true;
    QTest::newRow("help") << 19 << kCmdHelp << "show help window" << true << false;
}

void MainWindowTest::toolbar() {
    QFETCH(int, position);
    QFETCH(int, id);
    QFETCH(QString, tooltip);
    QFETCH(bool, enabled);
    QFETCH(bool, checkable);
    const QList<QAction*> actions = m_context->window().toolBar()->actions();
    // 20 actions are 15 buttons plus 5 separators.
    QCOMPARE(actions.size(), 20);
    for (int separator : {3, 8, 11, 14, 18}) QVERIFY(actions[separator]->isSeparator());
    QAction* action = actions[position];
    QCOMPARE(action->data().toInt(), id);
    QCOMPARE(action->toolTip(), tooltip);
    QCOMPARE(action->isEnabled(), enabled);
    QCOMPARE(action->isCheckable(), checkable);
    QVERIFY(!action->icon().isNull());
    QCOMPARE(m_context->window().toolBar()->iconSize(), QSize(16, 16));
    // The program's own drawing at both densities, whatever the icon theme.
    if (const char* icon = commandRow(id)->icon) {
        // The icon is rendered at device pixel ratio 1 and 2 and compared with ":/app/<name>.png"
        // and ":/app/<name>@2x.png" respectively.
        for (const auto& [ratio, suffix] : {std::pair{1.0, ""}, std::pair{2.0, "@2x"}}) {
            const QImage shown = action->icon().pixmap(QSize(16, 16), ratio).toImage();
            const QImage drawn(QStringLiteral(":/app/%1%2.png").arg(QLatin1String(icon), QLatin1String(suffix)));
            QVERIFY2(!drawn.isNull(), icon);
            // Both images are converted to one format, so the comparison is made on pixels and not
            // on how each image is stored.
            QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                     drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
    }
}

// Ids run densely from 0 to kCommandCount - 1. Every id has a handler except the listed unused
// ones, which must have none.
void MainWindowTest::everyCommandHasAHandler() {
    const Dispatch& d = m_context->dispatch();
    for (int id = 0; id < kCommandCount; ++id) {
        // Read only by the floating-section placement, or carrying nothing (36, 37).
        const bool unused =
            id == kCmdPlaceFloating || id == 36 || id == 37 || (id >= kCmdFloatRotateRight && id <= kCmdFloatFlip);
        // This checks both directions: a handler on an unused id fails, and so does a missing
        // handler on any other id.
        QVERIFY2(d.hasHandler(id) == !unused, qPrintable(QString::number(id)));
    }
    // One row per command; a row without a handler is only a key the
    // floating-section placement reads.
    std::set<int> ids;
    for (const CommandRow& row : commandRows()) {
        QVERIFY2(ids.insert(row.id).second, qPrintable(QString::number(row.id)));
        // A row without a handler must carry no menu, popup or tooltip text, so it can never
        // appear as a clickable item.
        if (!row.handler)
            QVERIFY2(!row.menuText && !row.popupText && !row.toolTip, qPrintable(QString::number(row.id)));
    }
    MainWindow& window = m_context->window();
    QList<QAction*> actions = window.toolBar()->actions();
    // A lambda cannot name itself, so it is passed itself as self to recurse into submenus. The
    // toolbar actions are already in the list before the menus are added.
    const auto collect = [&actions](const auto& self, const QList<QAction*>& list) -> void {
        for (QAction* a : list) {
            if (a->menu()) self(self, a->menu()->actions());
            else if (!a->isSeparator()) actions << a;
        }
    };
    collect(collect, window.menuBar()->actions());
    collect(collect, window.popupMenu()->actions());
    // Every reachable item must be enabled except undo and redo.
    for (QAction* a : actions) {
        const int id = a->data().toInt();
        if (id == kCmdUndo || id == kCmdRedo) continue;  // the history sets these
        QVERIFY2(a->isEnabled(), qPrintable(a->text()));
    }
}

// The previous interceptor is put back after fn runs, so recording leaves the dispatch as it found
// it. seen is captured by reference, which is sound because the interceptor is replaced before the
// function returns.
QList<int> MainWindowTest::recordCommands(const std::function<void()>& fn) {
    QList<int> seen;
    Dispatch& d = m_context->dispatch();
    const auto previous = d.setInterceptor([&seen](int id) {
        seen << id;
        return true;
    });
    fn();
    d.setInterceptor(previous);
    return seen;
}

// Key and modifiers are stored as ints and cast back in shortcuts().
void MainWindowTest::shortcuts_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("id");
    const int none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
    // The expected command ids are written as plain numbers and compared with what the dispatch
    // receives.
    QTest::newRow("Left") << int(Qt::Key_Left) << none << 20;
    QTest::newRow("Right") << int(Qt::Key_Right) << none << 21;
    QTest::newRow("Up") << int(Qt::Key_Up) << none << 22;
    QTest::newRow("Down") << int(Qt::Key_Down) << none << 23;
    QTest::newRow("Shift+Left") << int(Qt::Key_Left) << shift << 24;
    QTest::newRow("Shift+Right") << int(Qt::Key_Right) << shift << 25;
    QTest::newRow("Shift+Up") << int(Qt::Key_Up) << shift << 26;
    QTest::newRow("Shift+Down") << int(Qt::Key_Down) << shift << 27;
    QTest::newRow("Ctrl+Left") << int(Qt::Key_Left) << ctrl << 44;
    QTest::newRow("Ctrl+Right") << int(Qt::Key_Right) << ctrl << 43;
    QTest::newRow("Ctrl+Up") << int(Qt::Key_Up) << ctrl << 45;
    QTest::newRow("Ctrl+Down") << int(Qt::Key_Down) << ctrl << 46;
    QTest::newRow("F1") << int(Qt::Key_F1) << none << 28;
    QTest::newRow("Ctrl+L") << int(Qt::Key_L) << ctrl << 10;
    QTest::newRow("Ctrl+S") << int(Qt::Key_S) << ctrl << 12;
    QTest::newRow("Ctrl+N") << int(Qt::Key_N) << ctrl << 17;
    QTest::newRow("Ctrl+R") << int(Qt::Key_R) << ctrl << 0;
    QTest::newRow("Ctrl+Q") << int(Qt::Key_Q) << ctrl << 29;
    QTest::newRow("Ctrl+T") << int(Qt::Key_T) << ctrl << 18;
    QTest::newRow("Ctrl+I") << int(Qt::Key_I) << ctrl << 15;
    QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << ctrl << 30;
    QTest::newRow("Ctrl+Y") << int(Qt::Key_Y) << ctrl << 32;
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << ctrl << 13;
    QTest::newRow("Ctrl+V") << int(Qt::Key_V) << ctrl << 14;
    QTest::newRow("Ctrl+X") << int(Qt::Key_X) << ctrl << 5;
    QTest::newRow("Space") << int(Qt::Key_Space) << none << 19;
}

// Sends one key click to the canvas and records which commands it reaches without running them.
void MainWindowTest::shortcuts() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, id);
    // One click must yield exactly one id, so a key bound to two commands, or to none, fails.
    const QList<int> seen = recordCommands(
        [&] { QTest::keyClick(canvas(), static_cast<Qt::Key>(key), static_cast<Qt::KeyboardModifiers>(modifiers)); });
    QCOMPARE(seen, QList<int>{id});
    // 26 shortcuts match the 26 rows above, so a shortcut with no row here also fails.
    QCOMPARE(m_context->window().shortcuts().size(), std::size_t(26));
}

// The undo shortcut must still run while the undo button is disabled.
void MainWindowTest::undoShortcutWorksWhileButtonDisabled() {
    Editor& editor = m_context->editor();
    QVERIFY(!m_context->window().toolbarAction(kCmdUndo)->isEnabled());
    // Change the working image without recording it: Ctrl+Z at the first
    // entry copies the entry back, undoing the change.
    const Image before = editor.document().working();
    // XOR with 0xFFFFFF flips only the colour bits of pixel (0, 0); for example, 0x00102030
    // becomes 0x00EFDFCF.
    editor.document().working().setPixel(0, 0, before.pixel(0, 0) ^ 0xFFFFFFu);
    QTest::keyClick(canvas(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(editor.document().working(), before);
    // Undoing at the first history entry leaves both history buttons disabled.
    QVERIFY(!m_context->window().toolbarAction(kCmdUndo)->isEnabled());
    QVERIFY(!m_context->window().toolbarAction(kCmdRedo)->isEnabled());
}

// The undo and redo buttons follow the history through a recorded change, an undo, a redo and a
// revert.
void MainWindowTest::historyButtonsFollowTheHistory() {
    Editor& editor = m_context->editor();
    MainWindow& window = m_context->window();
    QAction* undo = window.toolbarAction(kCmdUndo);
    QAction* redo = window.toolbarAction(kCmdRedo);
    const Image original = editor.document().working();
    editor.document().working().fill(rgb(1, 2, 3));
    // Only after recordChange is there an entry to undo, so only then does the undo button turn
    // on.
    editor.recordChange();
    QVERIFY(undo->isEnabled());
    QVERIFY(!redo->isEnabled());
    // The toolbar button, clicked.
    QTest::mouseClick(window.toolBar()->widgetForAction(undo), Qt::LeftButton);
    QCOMPARE(editor.document().working(), original);
    QVERIFY(!undo->isEnabled());
    QVERIFY(redo->isEnabled());
    // After a toolbar click the focus returns to the canvas, so the Ctrl+Y key click that follows
    // reaches it.
    QVERIFY(canvas()->hasFocus());
    QTest::keyClick(canvas(), Qt::Key_Y, Qt::ControlModifier);
    // The redo restores the filled image, so pixel (0, 0) holds the fill colour again.
    QCOMPARE(editor.document().working().pixel(0, 0), rgb(1, 2, 3));
    // Revert: the start-up picture, both buttons off.
    QTest::keyClick(canvas(), Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(editor.document().working(), original);
    QVERIFY(!undo->isEnabled());
    QVERIFY(!redo->isEnabled());
}

// The toolbar button and the first Tools menu item share one checked flag and one tool window.
void MainWindowTest::toolbarAndMenuFlipTheSameFlag() {
    MainWindow& window = m_context->window();
    // toolWindow returns null while the histogram window does not exist, which counts as closed.
    const auto histogramOpen = [&] {
        QWidget* w = m_context->toolWindow(kWindowHistogram);
        return w && w->isVisible();
    };
    QVERIFY(!histogramOpen());
    window.toolbarAction(kCmdShowHistogram)->trigger();
    QVERIFY(histogramOpen());
    QAction* menuItem = nullptr;
    for (QAction* a : window.menuBar()->actions())
        if (a->text() == "Tools") menuItem = a->menu()->actions().first();
    QVERIFY(menuItem);
    QVERIFY(menuItem->isChecked());
    menuItem->trigger();
    QVERIFY(!histogramOpen());
    QVERIFY(!window.toolbarAction(kCmdShowHistogram)->isChecked());
    QVERIFY(!menuItem->isChecked());
}

// Draws a selection with a mouse drag, then checks the record, the status text, the outline, a
// keyboard resize and the switch back to mover.
void MainWindowTest::selectionDrawnWithTheMouse() {
    Editor& editor = m_context->editor();
    MainWindow& window = m_context->window();
    // The selector button, clicked as the user would.
    QToolButton* selector =
        qobject_cast<QToolButton*>(window.toolBar()->widgetForAction(window.toolbarAction(kCmdSelector)));
    QVERIFY(selector);
    QTest::mouseClick(selector, Qt::LeftButton);
    QCOMPARE(editor.view().cursorMode(), CursorMode::Selector);
    QCOMPARE(canvas()->cursor().shape(), Qt::CrossCursor);

    // r is a reference, so the fields read after the events show the updated record.
    const SelectionRecord& r = editor.view().selection().record();
    // Mouse positions are offset by the image's place on the canvas. The record holds canvas
    // coordinates, while the status text shows image coordinates such as xLeft = 10.
    const QPoint origin(r.boundsLeft, r.boundsTop);
    QTest::mousePress(canvas(), Qt::LeftButton, Qt::NoModifier, origin + QPoint(10, 10));
    QTest::mouseMove(canvas(), origin + QPoint(15, 12));
    QTest::mouseMove(canvas(), origin + QPoint(19, 14));
    QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, origin + QPoint(19, 14));
    QCoreApplication::processEvents();  // the posted selection events

    QVERIFY(editor.view().selection().active());
    // The drag runs from (10, 10) to (19, 14) inclusive, so the size is 10 x 5 and the ratio 10 /
    // 5 = 2.00000.
    QCOMPARE(r.x1, origin.x() + 10);
    QCOMPARE(r.x2, origin.x() + 19);
    QCOMPARE(r.y1, origin.y() + 10);
    QCOMPARE(r.y2, origin.y() + 14);
    QCOMPARE(
        window.statusText(kStatusFieldSelection),
        QStringLiteral("Size = 10 x 5 | x/y ratio = 2.00000 | xLeft = 10 | yTop = 10 | xRight = 19 | yBottom = 14"));
    // The outline is on screen: the canvas shows the inverted pixel.
    const Color under = editor.document().working().pixel(10, 10);
    QCOMPARE(QColor(canvas()->shown().pixel(origin + QPoint(10, 10))),
             QColor(255 - redOf(under), 255 - greenOf(under), 255 - blueOf(under)));

    // Shift+Right widens it by one column.
    QTest::keyClick(canvas(), Qt::Key_Right, Qt::ShiftModifier);
    // The extra column moves x2 to 20, and the width in the status text goes from 10 to 11.
    QCOMPARE(r.x2, origin.x() + 20);
    QVERIFY(window.statusText(kStatusFieldSelection).startsWith("Size = 11 x 5 |"));

    // Back to mover with the space bar: the selection goes, the cursor is the arrow.
    QTest::keyClick(canvas(), Qt::Key_Space);
    QCoreApplication::processEvents();
    QCOMPARE(editor.view().cursorMode(), CursorMode::Mover);
    QVERIFY(!editor.view().selection().active());
    QCOMPARE(canvas()->cursor().shape(), Qt::ArrowCursor);
}

void MainWindowTest::rightClickOpensPopup() {
    QMenu* popup = m_context->window().popupMenu();
    QVERIFY(!popup->isVisible());
    // (300, 200) lies inside the 800 x 450 canvas.
    QTest::mouseClick(canvas(), Qt::RightButton, Qt::NoModifier, QPoint(300, 200));
    QTRY_VERIFY(popup->isVisible());
    popup->close();
    QTRY_VERIFY(!popup->isVisible());
    // Pressed on the canvas, released beside it: no popup.
    QTest::mousePress(canvas(), Qt::RightButton, Qt::NoModifier, QPoint(300, 200));
    // The release at x = -5 falls left of the canvas, outside it.
    QTest::mouseRelease(canvas(), Qt::RightButton, Qt::NoModifier, QPoint(-5, 200));
    // Events are processed so that any popup request would take effect before the check.
    QCoreApplication::processEvents();
    QVERIFY(!popup->isVisible());
    // The popup took activation, so the window is made active again for the tests that follow.
    m_context->window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_context->window()));
}

void MainWindowTest::windowStateIsTracked() {
    MainWindow& window = m_context->window();
    Editor& editor = m_context->editor();
    window.setWindowState(Qt::WindowMaximized);
    // State changes arrive as window events, so QTRY_COMPARE waits for the view to follow.
    QTRY_COMPARE(editor.view().windowState(), kWindowMaximised);
    window.setWindowState(Qt::WindowNoState);
    QTRY_COMPARE(editor.view().windowState(), kWindowNormal);
    // Fit window to image returns a maximised window to normal and fits it.
    window.setWindowState(Qt::WindowMaximized);
    QTRY_COMPARE(editor.view().windowState(), kWindowMaximised);
    m_context->dispatch().run(kCmdFitWindow);
    QTRY_COMPARE(editor.view().windowState(), kWindowNormal);
    // After fitting, the canvas is back at the picture's 800 x 450.
    QTRY_COMPARE(canvas()->size(), QSize(800, 450));
}

// With an image larger than the screen, dragging in mover mode pans the image by the mouse's total
// movement.
void MainWindowTest::moverDragPansALargeImage() {
    Editor& editor = m_context->editor();
    // Relies on the previous tests leaving mover mode on.
    QCOMPARE(editor.view().cursorMode(), CursorMode::Mover);
    Image big(4000, 3000, 24);
    for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x) big.setPixel(x, y, rgb(x % 256, y % 256, (x / 256 + y / 256) % 256));
    editor.images().put(kSlotWorking, big);
    editor.view().fitWindowToImage(kSlotWorking);
    // A larger image sets imageLarger and switches the cursor to the four-way arrow.
    QVERIFY(editor.view().state().imageLarger);
    QCOMPARE(canvas()->cursor().shape(), Qt::SizeAllCursor);
    const QSize size = canvas()->size();
    QCOMPARE(QSize(editor.view().canvasImage().width(), editor.view().canvasImage().height()), size);

    // The drag moves from (100, 100) to (150, 120). Only the total of 50 and 20 counts, not the
    // steps in between.
    QTest::mousePress(canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseMove(canvas(), QPoint(130, 110));
    QTest::mouseMove(canvas(), QPoint(150, 120));
    QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 120));
    QCOMPARE(editor.view().state().panX, 50);
    QCOMPARE(editor.view().state().panY, 20);
    // The canvas shows the image moved by the pan: canvas (cx, cy) shows
    // image (cx - px, cy - py) with px = pan + (cw - iw) / 2.
    const int px = 50 + (size.width() - 4000) / 2;
    const int py = 20 + (size.height() - 3000) / 2;
    for (const QPoint p : {QPoint(0, 0), QPoint(size.width() - 1, size.height() - 1), QPoint(321, 123)}) {
        const Color c = big.pixel(p.x() - px, p.y() - py);
        QCOMPARE(QColor(canvas()->shown().pixel(p)), QColor(redOf(c), greenOf(c), blueOf(c)));
    }

    // Revert brings back the start-up picture and the fitted window.
    m_context->dispatch().run(kCmdRevert);
    // Revert restores the 800-wide start-up picture, a fitted canvas and imageLarger off.
    QCOMPARE(editor.document().working().width(), 800);
    QCOMPARE(canvas()->size(), QSize(800, 450));
    QVERIFY(!editor.view().state().imageLarger);
}

// Four-digit edges fit in the selection field, which grows without making
// the window wider; leaving selector mode clears it.
void MainWindowTest::selectionTextIsShownWhole() {
    Editor& editor = m_context->editor();
    MainWindow& window = m_context->window();
    // The 4000 x 3000 image is uniform grey, so only coordinates matter here.
    editor.images().put(kSlotWorking, Image(4000, 3000, 24, 0x808080));
    editor.view().fitWindowToImage(kSlotWorking);
    // The window size is taken after fitting, so the later comparison shows that the status text
    // did not widen the window.
    const QSize windowSize = window.size();
    editor.view().setCursorMode(CursorMode::Selector);
    const QSize c = canvas()->size();
    // The drag ends 10 pixels from the bottom-right corner, so the bottom edge reaches four
    // digits.
    QTest::mousePress(canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(c.width() - 300, c.height() - 300));
    QTest::mouseMove(canvas(), QPoint(c.width() - 10, c.height() - 10));
    QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(c.width() - 10, c.height() - 10));
    QCoreApplication::processEvents();
    const QString text = window.statusText(kStatusFieldSelection);
    // The text ends with the bottom edge taken from the editor's operation area.
    QVERIFY(text.endsWith(QString(" | yBottom = %1").arg(editor.operationArea().bottom)));
    QVERIFY(editor.operationArea().bottom >= 1000);
    QLabel* field = nullptr;
    // findChildren searches recursively, and the label showing exactly this text is the selection
    // field.
    for (QLabel* label : window.statusBar()->findChildren<QLabel*>())
        if (label->text() == text) field = label;
    QVERIFY(field);
    // The label is resized once layout runs, so the width check is polled until the whole text
    // fits.
    QTRY_VERIFY(field->contentsRect().width() >= field->fontMetrics().horizontalAdvance(text));
    QCOMPARE(window.size(), windowSize);

    m_context->dispatch().run(kCmdMover);
    QCoreApplication::processEvents();
    QCOMPARE(window.statusText(kStatusFieldSelection), QString());
    // Revert restores the start-up picture for the next test.
    m_context->dispatch().run(kCmdRevert);
}

// The image commands reached through the real menu items: the working image
// changes, the change is recorded, and Undo brings the old image and size back.
void MainWindowTest::menuCommandsChangeTheImage() {
    Editor& editor = m_context->editor();
    MainWindow& window = m_context->window();
    // Searches only the top level of the named menu and returns false when no item matches, so a
    // renamed item fails the QVERIFY instead of doing nothing.
    auto trigger = [&](const QString& menuTitle, const QString& text) {
        for (QAction* title : window.menuBar()->actions()) {
            if (title->text() != menuTitle) continue;
            for (QAction* a : title->menu()->actions())
                if (a->text() == text) {
                    a->trigger();
                    return true;
                }
        }
        return false;
    };
    const Image original = editor.document().working();
    QVERIFY(trigger("Rotate", "Rotate Right"));
    // Rotate Right swaps width and height: 800 x 450 becomes 450 x 800.
    QCOMPARE(editor.document().working().width(), original.height());
    QCOMPARE(editor.document().working().height(), original.width());
    // The old top-left pixel ends up at the top-right, (449, 0) for the start-up picture.
    QCOMPARE(editor.document().working().pixel(original.height() - 1, 0), original.pixel(0, 0));
    QVERIFY(window.toolbarAction(kCmdUndo)->isEnabled());

    QVERIFY(trigger("Colors", "Negative"));
    // Only the colour bits are compared, since ~ also flips the top byte.
    QCOMPARE(editor.document().working().pixel(original.height() - 1, 0) & kColorMask,
             ~original.pixel(0, 0) & kColorMask);

    // Two recorded changes need two undos to reach the original.
    QTest::keyClick(canvas(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(canvas(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(editor.document().working(), original);
    // Undo brings back the old size, so the canvas is 800 x 450 again.
    QCOMPARE(canvas()->size(), QSize(800, 450));
    m_context->dispatch().run(kCmdRevert);
}

// The handler set for a tool window id receives that window's show, close and hide events.
void MainWindowTest::toolWindowEventsReachTheirHandler() {
    QList<WindowEvent> events;
    Dispatch& d = m_context->dispatch();
    d.setWindowHandler(kWindowHistogram, [&](WindowEvent e) { events << e; });
    // A new ToolWindow is parented to the main window and registered with the context under its
    // id.
    auto* tool = new ToolWindow(*m_context, kWindowHistogram);
    QCOMPARE(tool->parentWidget(), &m_context->window());
    QCOMPARE(m_context->toolWindow(kWindowHistogram), tool);
    tool->setFixedClientSize(200, 100);
    tool->show();
    QVERIFY(QTest::qWaitForWindowExposed(tool));
    tool->close();
    QVERIFY(events.contains(WindowEvent::Show));
    QVERIFY(events.contains(WindowEvent::Close));
    // Hide is the last event, arriving after Close.
    QCOMPARE(events.last(), WindowEvent::Hide);
    delete tool;
    // Deleting the window removes its registration from the context.
    QCOMPARE(m_context->toolWindow(kWindowHistogram), nullptr);
    // An empty function clears the handler, so later tests get no stray calls.
    d.setWindowHandler(kWindowHistogram, {});
    // The shortcuts work while the main window is the active one.
    m_context->window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_context->window()));
}

// way picks how the quit is asked for: 0 for Ctrl+Q, 1 for the close box, 2 for the menu item.
void MainWindowTest::quitAnsweredNo_data() {
    QTest::addColumn<int>("way");
    QTest::newRow("Ctrl+Q") << 0;
    QTest::newRow("close box") << 1;
    QTest::newRow("menu Quit") << 2;
}

void MainWindowTest::quitAnsweredNo() {
    QFETCH(int, way);
    MainWindow& window = m_context->window();
    // The count is taken before each row, since the questions add up across rows.
    const auto askedBefore = m_context->platform().asked().size();
    const Image before = m_context->editor().document().working();
    m_answer = MessageAnswer::No;
    if (way == 0) QTest::keyClick(canvas(), Qt::Key_Q, Qt::ControlModifier);
    if (way == 1) window.close();
    if (way == 2) {
        for (QAction* a : window.menuBar()->actions())
            if (a->text() == "File") a->menu()->actions().last()->trigger();
    }
    const auto& asked = m_context->platform().asked();
    // Exactly one question per attempt.
    QCOMPARE(asked.size(), askedBefore + 1);
    QCOMPARE(QString::fromStdString(asked.back().title), QStringLiteral("End Program"));
    QCOMPARE(QString::fromStdString(asked.back().text), QStringLiteral("Are you sure?"));
    QCOMPARE(asked.back().buttons, MessageButtons::YesNo);
    // With the answer No, the quit handler is never called and neither flag is set.
    QCOMPARE(m_quits, 0);
    QVERIFY(!m_context->quitFlag());
    QVERIFY(!m_context->quitConfirmed());
    QVERIFY(window.isVisible());
    // Answering No leaves the working image unchanged.
    QCOMPARE(m_context->editor().document().working(), before);
}

// With Yes the counting handler runs once; the earlier rows all answered No, so the count goes
// from 0 to 1.
void MainWindowTest::quitAnsweredYes() {
    m_answer = MessageAnswer::Yes;
    m_context->window().close();
    QCOMPARE(m_quits, 1);
    QVERIFY(m_context->quitConfirmed());
}

// With the real quit handler: No keeps the program running, Yes ends Qt's
// event loop at once, each after one question.
void MainWindowTest::quitEndsTheEventLoopAtTheFirstYes() {
    // A separate home folder and context keep the shared context untouched.
    QTemporaryDir home;
    AppContext second;
    test::prepareTestPlatform(second, home);
    QtPlatform& platform = second.platform();
    // The first question gets No and the second Yes; after that every answer is Yes.
    QList<MessageAnswer> answers = {MessageAnswer::No, MessageAnswer::Yes};
    platform.setMessageAnswerer([&answers](const QtPlatform::Question&) {
        return answers.isEmpty() ? MessageAnswer::Yes : answers.takeFirst();
    });
    QVERIFY(test::startAndActivate(second));

    // The key clicks are posted with a zero timer so they run inside the event loop that exec()
    // starts below.
    QTimer::singleShot(0, &second.window(), [&second] {
        QTest::keyClick(second.window().canvas(), Qt::Key_Q, Qt::ControlModifier);
        QTest::keyClick(second.window().canvas(), Qt::Key_Q, Qt::ControlModifier);
    });
    // After 5 seconds this timer ends the loop with code 1, so a missing Yes fails the test
    // instead of hanging it.
    QTimer hang;
    hang.setSingleShot(true);
    connect(&hang, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    hang.start(5000);
    // 0 means the quit ended the loop, while 1 means the timer did.
    QCOMPARE(QCoreApplication::exec(), 0);
    // Two Ctrl+Q presses ask two questions, one for each answer.
    QCOMPARE(platform.asked().size(), std::size_t(2));
    QVERIFY(second.window().isVisible());

    // The second context's window was active, so the shared window is made active again.
    m_context->window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_context->window()));
}

// Shuts the shared context down, so no test after this one may use it.
void MainWindowTest::preferencesWrittenAtShutdown() {
    m_context->shutdown();
    QFile file(m_home.filePath("Tarnel.prefs"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // The home folder's absolute path with a trailing slash begins the expected path.
    const QByteArray home = QDir(m_home.path()).absolutePath().toUtf8() + "/";
    // The folder under home is named with the system's own separator.
    const QByteArray pictures = home + "Pictures" + QDir::separator().toLatin1();
    // Two lines, each ending in CRLF; the window state is 0 because windowStateIsTracked left the
    // window normal.
    QCOMPARE(content, QByteArray("LastPath = " + pictures + "\r\nLastWindowState = 0\r\n"));
}

// A preferences file written by hand makes a new context start maximised.
void MainWindowTest::startsMaximisedFromPreferences() {
    QTemporaryDir home;
    QFile prefs(home.filePath("Tarnel.prefs"));
    QVERIFY(prefs.open(QIODevice::WriteOnly));
    // The stored window state value must be read as maximised, as the checks below show.
    prefs.write("LastPath = /pictures/\r\nLastWindowState = 16777216\r\n");
    prefs.close();
    AppContext second;
    test::prepareTestPlatform(second, home);
    // start() is used here instead of startAndActivate, since only the window state is checked.
    QVERIFY(second.start());
    QVERIFY(second.window().isMaximized());
    QCOMPARE(second.editor().view().windowState(), kWindowMaximised);
    QCOMPARE(second.window().statusText(kStatusFieldFile), QStringLiteral("no_image_loaded  |  (800 x 450)"));
    second.shutdown();
    QVERIFY(prefs.open(QIODevice::ReadOnly));
    // Shutting down writes the preferences back with the same bytes as they were read.
    QCOMPARE(prefs.readAll(), QByteArray("LastPath = /pictures/\r\nLastWindowState = 16777216\r\n"));
}

// QTEST_MAIN supplies main(), which creates the application object and runs this test object's
// slots.
QTEST_MAIN(MainWindowTest)
#include "main_window_uitest.moc"

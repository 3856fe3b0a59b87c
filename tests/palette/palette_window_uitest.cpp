// The palette window as the user meets it: the menu item and the toolbar
// toggle, the close box, a colour edit by a click on a swatch, and the
// window following the view.

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "app/app_context_qt.h"
#include "app/main_window.h"
#include "common/started_editor_qt.h"
#include "document/slots.h"
#include "palette/palette_window.h"

using namespace tarnel;

namespace {

// Red sits in the low byte, so the saved hex palette writes kRed as ff0000 and its negative as
// 00ffff.
constexpr Color kRed = 0x0000FF;
constexpr Color kBlue = 0xFF0000;

}  // namespace

class PaletteWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_context.reset(); }
    void init();
    void cleanup();

    void toggledByBothCommandsAndTheCloseBox();
    void keptEditIsOneUndoState();
    void followsANegativeCommand();
    void savePaletteFromTheRightClickMenu();

private:
    // Null when no palette window exists; cleanup waits for that, and verifyOpen treats it as
    // closed.
    PaletteWindow* window() const { return dynamic_cast<PaletteWindow*>(m_context->toolWindow(kWindowPalette)); }
    QAction* menuItem(const QString& menu, const QString& text) const;
    // The window, the menu item, the toolbar button and slots 9 and 10 agree.
    void verifyOpen(bool on);
    // Reads the window's rendered pixel and packs it with rgb(), so it compares directly with
    // Color values.
    Color shownAt(int x, int y) {
        const QColor c = window()->grab().toImage().pixelColor(x, y);
        return rgb(c.red(), c.green(), c.blue());
    }

    QTemporaryDir m_home;
    std::unique_ptr<AppContext> m_context;
};

void PaletteWindowTest::initTestCase() {
    QVERIFY(m_home.isValid());
    m_context = test::startEditor(m_home);
    QVERIFY(m_context);
}

// The working image: red with a blue square, two swatches of 176 pixels.
void PaletteWindowTest::init() {
    // Only red and blue, red first: y 100 shows the red swatch, and y 250 or 300 shows the blue
    // one.
    Image image(800, 450, 24, kRed);
    image.paste(Image(100, 100, 24, kBlue), 300, 100);
    m_context->editor().images().put(kSlotWorking, image);
    // Resetting leaves one history state, the count the save test expects before any edit and the
    // edit test expects to grow to two.
    m_context->editor().resetHistory();
    m_context->editor().redraw(kSlotWorking, false);
}

void PaletteWindowTest::cleanup() {
    // The toolbar check mirrors the open state, so only an open window is toggled shut;
    // QTRY_VERIFY keeps polling the event loop until the window is gone.
    if (m_context->window().toolbarAction(kCmdShowPalette)->isChecked()) m_context->dispatch().run(kCmdPalette);
    QTRY_VERIFY(!window());
}

QAction* PaletteWindowTest::menuItem(const QString& menu, const QString& text) const {
    for (QAction* title : m_context->window().menuBar()->actions())
        for (QAction* a : title->menu()->actions())
            if (title->text() == menu && a->text() == text) return a;
    return nullptr;
}

void PaletteWindowTest::verifyOpen(bool on) {
    QCOMPARE(window() && window()->isVisible(), on);
    QCOMPARE(menuItem("Tools", "Palette")->isChecked(), on);
    QCOMPARE(m_context->window().toolbarAction(kCmdShowPalette)->isChecked(), on);
    QCOMPARE(m_context->editor().images().exists(kSlotPaletteSwatches), on);
    QCOMPARE(m_context->editor().images().exists(kSlotPaletteBackground), on);
}

void PaletteWindowTest::toggledByBothCommandsAndTheCloseBox() {
    MainWindow& main = m_context->window();
    main.toolbarAction(kCmdShowPalette)->trigger();
    verifyOpen(true);
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    // Two colours make two 176-pixel cells stacked in a 176 by 352 tool window, placed 2 pixels in
    // from the main window's corner and 205 below the toolbar's height.
    QCOMPARE(window()->windowTitle(), QStringLiteral(" Palette = 2"));
    QCOMPARE(window()->size(), QSize(176, 352));
    QVERIFY(window()->windowFlags().testFlag(Qt::Tool));
    QCOMPARE(window()->pos(), main.geometry().topLeft() + QPoint(2, main.metrics().toolbarHeight + 205));
    QCOMPARE(shownAt(100, 100), kRed);
    QCOMPARE(shownAt(100, 300), kBlue);
    menuItem("Tools", "Palette")->trigger();
    verifyOpen(false);

    // The close box clears the flag: one toggle opens the window again.
    m_context->dispatch().run(kCmdPalette);
    // The close box must clear the open state; otherwise the following show command would close
    // instead of open.
    window()->close();
    verifyOpen(false);
    m_context->dispatch().run(kCmdShowPalette);
    verifyOpen(true);
}

void PaletteWindowTest::keptEditIsOneUndoState() {
    Editor& editor = m_context->editor();
    QtPlatform& platform = m_context->platform();
    const Image before = editor.document().working();
    m_context->dispatch().run(kCmdPalette);
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    // Only the blue swatch's requester gets green; any other initial colour gets 0, which the
    // pixel checks would catch.
    platform.setColorAnswerer([](Color initial) { return std::optional<Color>(initial == kBlue ? 0x00FF00 : 0); });
    platform.setMessageAnswerer([](const QtPlatform::Question&) { return MessageAnswer::Yes; });
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 250));
    // The answerers are removed right after the click so later tests meet the default prompts.
    platform.setColorAnswerer({});
    platform.setMessageAnswerer({});

    QCOMPARE(platform.asked().back().text, std::string("Do you wish to keep this color?"));
    // (350, 150) lies inside the blue square, now green; history grows by one state, and a single
    // undo restores both image and swatch.
    QCOMPARE(editor.document().working().pixel(350, 150), 0x00FF00u);
    QCOMPARE(editor.document().history().size(), 2);
    QCOMPARE(shownAt(50, 250), 0x00FF00u);
    m_context->dispatch().run(kCmdUndo);
    QCOMPARE(editor.document().working(), before);
    QCOMPARE(shownAt(50, 250), kBlue);
}

void PaletteWindowTest::followsANegativeCommand() {
    m_context->dispatch().run(kCmdShowPalette);
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    menuItem("Colors", "Negative")->trigger();
    // Negative inverts both swatches in place and the editor's current palette, keeping red before
    // blue.
    QCOMPARE(shownAt(100, 100), ~kRed & kColorMask);
    QCOMPARE(shownAt(100, 300), ~kBlue & kColorMask);
    QCOMPARE(m_context->editor().currentPalette(), (std::vector<Color>{~kRed & kColorMask, ~kBlue & kColorMask}));
}

// The right click's "Save palette...": the format follows the name's
// extension, else the filter; an existing file is kept unless the overwrite
// question is answered Yes.
void PaletteWindowTest::savePaletteFromTheRightClickMenu() {
    QtPlatform& platform = m_context->platform();
    m_context->dispatch().run(kCmdShowPalette);
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    const QPoint at(50, 250);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, window()->mapToGlobal(at));
    QApplication::sendEvent(window(), &event);
    QMenu* menu = window()->contextMenu();
    QTRY_VERIFY(menu->isVisible());
    // The menu offers only the save action, and opening it does not start a colour edit the way a
    // left click does.
    QCOMPARE(menu->actions().size(), 1);
    QAction* save = menu->actions().first();
    QCOMPARE(save->text(), QStringLiteral("Save palette..."));
    menu->hide();
    QCOMPARE(m_context->editor().document().history().size(), 1);  // no colour edit

    const QString base = QDir(m_home.path()).filePath(QStringLiteral("colours"));
    QString answer;
    platform.setFileAnswerer(
        [&](const QString& title) { return title == "Save palette" ? std::optional<QString>(answer) : std::nullopt; });
    MessageAnswer overwrite = MessageAnswer::No;
    platform.setMessageAnswerer([&](const QtPlatform::Question&) { return overwrite; });
    // A file that cannot be opened reads as a marker, so a missing file fails the prefix check.
    const auto contents = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    };
    // A name with an extension is written as given, case included, whatever the filter; without
    // one, filter 3 gives .hex and filter 2 gives .act.
    const struct {
        const char* name;
        int filter;
        const char* written;  // the file written
        QByteArray start;     // what it starts with
    } cases[] = {{"", 3, ".hex", "ff0000\n0000ff\n"},
                 {".pal", 3, ".pal", "JASC-PAL\r\n0100\r\n2\r\n255 0 0\r\n0 0 255\r\n"},
                 {".GPL", 1, ".GPL", "GIMP Palette\nName: colours\n"},
                 {"", 2, ".act", QByteArray("\xFF\0\0\0\0\xFF", 6)}};
    for (const auto& c : cases) {
        answer = base + QString::fromLatin1(c.name);
        platform.setFilterAnswer(c.filter);
        save->trigger();
        QVERIFY2(contents(base + QString::fromLatin1(c.written)).startsWith(c.start), c.written);
    }
    QCOMPARE(contents(base + ".act").size(), 772);

    // Existing: No keeps it, Yes replaces it.
    m_context->dispatch().run(kCmdNegative);
    answer = base + ".hex";
    save->trigger();
    QCOMPARE(platform.asked().back().title, std::string("File Exists!"));
    // With No, the File Exists! question is asked and the old hex content stays.
    QCOMPARE(contents(answer), QByteArray("ff0000\n0000ff\n"));
    overwrite = MessageAnswer::Yes;
    save->trigger();
    QCOMPARE(contents(answer), QByteArray("00ffff\nffff00\n"));
    platform.setFileAnswerer({});
    platform.setFilterAnswer(std::nullopt);
    platform.setMessageAnswerer({});
}

QTEST_MAIN(PaletteWindowTest)
#include "palette_window_uitest.moc"

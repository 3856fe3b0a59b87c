// The quantize window driven as a person would: open it from the menu, pick
// a method, type a limit, Test, Source, Apply, Undo, and close it.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include "app/app_context_qt.h"
#include "app/canvas_widget.h"
#include "app/command_ids.h"
#include "app/main_window.h"
#include "app/platform_qt.h"
#include "app/work_runner_qt.h"
#include "common/started_editor_qt.h"
#include "common/test_images.h"
#include "document/slots.h"
#include "quantize/color_count.h"
#include "quantize/quantize_method.h"
#include "quantize/quantize_window.h"

using namespace tarnel;

// Drives the real editor, started in a temporary home, by simulated keys and clicks on the
// quantize window. All tests share one AppContext and its working image. Any test that replaces
// the image or opens another window restores it at the end, and every test closes the quantize
// window before returning. The message answerer replies No to every question, so no dialog can
// block a test. open() reaches the window through the Colors menu, and window() finds it again
// through the context, giving null once it is closed.
class QuantizeWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void opensFromTheMenuOnce();
    void testSourceApplyAndUndo();
    void returnInTheLimitFieldTests();
    void aCommandAfterTestDisablesApply();
    void closeBoxEndsTheSessionAndReopeningKeepsSettings();
    void refinedOnATranslucentImage();
    void paletteFileEntry();
    void escStopsALongTestWithNothingChanged();

private:
    // Returns null, rather than failing, when the menu item is missing or the window never becomes
    // visible and active. Each caller then fails with QVERIFY(w).
    QuantizeWindow* open();
    // Refined, the last method, by the keyboard (End would reach the palette
    // file's entry after it).
    static void pickRefined(QuantizeWindow* w) {
        // Home first, so the count of Down presses starts from index 0 and lands on index
        // kQuantizeMethodCount - 1.
        QTest::keyClick(w->methodList(), Qt::Key_Home);
        for (int i = 0; i < kQuantizeMethodCount - 1; ++i) QTest::keyClick(w->methodList(), Qt::Key_Down);
    }
    // The context's lookup is null after close, which is what QTRY_VERIFY(!window()) waits for.
    QuantizeWindow* window() { return static_cast<QuantizeWindow*>(m_context->toolWindow(kWindowQuantize)); }
    Editor& editor() { return m_context->editor(); }

    QTemporaryDir m_home;
    std::unique_ptr<AppContext> m_context;
};

void QuantizeWindowTest::initTestCase() {
    QVERIFY(m_home.isValid());
    m_context = test::startEditor(m_home);
    QVERIFY(m_context);
    // Answering No to every question keeps message boxes from blocking the test thread.
    m_context->platform().setMessageAnswerer([](const QtPlatform::Question&) { return MessageAnswer::No; });
    // A photo-like working image, as after Load.
    test::openPicture(*m_context, test::photoLikeImage(320, 240));
}

void QuantizeWindowTest::cleanupTestCase() { m_context.reset(); }

QuantizeWindow* QuantizeWindowTest::open() {
    QAction* item = nullptr;
    for (QAction* menu : m_context->window().menuBar()->actions())
        if (menu->text() == "Colors") item = menu->menu()->actions().first();
    if (!item || item->text() != "Quantize...") return nullptr;
    item->trigger();
    QuantizeWindow* w = window();
    // Keys go to the active window: on Windows it becomes so a little later.
    if (!w || !QTest::qWaitFor([w] { return w->isVisible(); }) || !QTest::qWaitForWindowActive(w)) return nullptr;
    return w;
}

void QuantizeWindowTest::opensFromTheMenuOnce() {
    QuantizeWindow* w = open();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Quantize Colors"));
    // Same size as the one passed to show() in the session tests.
    QCOMPARE(w->size(), QSize(160, 245));
    QCOMPARE(w->methodList()->count(), 17);
    QCOMPARE(w->methodList()->itemText(7), QStringLiteral("Neuquant_256"));
    QCOMPARE(w->methodList()->itemText(14), QStringLiteral("Ocean_128"));
    QCOMPARE(w->methodList()->itemText(15), QStringLiteral("Refined"));
    QCOMPARE(w->methodList()->itemText(16), QStringLiteral("Palette file..."));
    QCOMPARE(w->limitField()->text(), QStringLiteral("27"));
    QVERIFY(!w->applyButton()->isEnabled());
    // On opening, the label already shows the working image's count, before any Test.
    QCOMPARE(w->countLabel()->text(), QString::number(countColors(editor().document().working())));
    QCOMPARE(editor().busy(), int(kBusyQuantize));
    // Running the menu command again while the window is open returns the same window and does not
    // open a second one.
    m_context->dispatch().run(kCmdQuantize);
    QCOMPARE(window(), w);
    w->close();
    // QTRY_VERIFY keeps processing events until the window is gone from the context.
    QTRY_VERIFY(!window());
    QCOMPARE(editor().busy(), 0);
}

void QuantizeWindowTest::testSourceApplyAndUndo() {
    QuantizeWindow* w = open();
    QVERIFY(w);
    const Image source = editor().document().working();
    // One Down from Uniform selects Popularity, whose starting limit is 32.
    QTest::keyClick(w->methodList(), Qt::Key_Down);  // Popularity
    QCOMPARE(w->limitField()->text(), QStringLiteral("32"));
    // The text is typed into the line edit inside the limit widget. selectAll makes "16" replace
    // the 32 instead of being added to it.
    QLineEdit* edit = w->limitField()->findChild<QLineEdit*>();
    edit->selectAll();
    QTest::keyClicks(edit, "16");
    QTest::mouseClick(w->ditherBox(), Qt::LeftButton);
    QTest::mouseClick(w->testButton(), Qt::LeftButton);
    QCOMPARE(editor().shownSlot(), kSlotPreview);
    const Image preview = *editor().images().find(kSlotPreview);
    QVERIFY(countColors(preview) <= 16);
    QCOMPARE(w->countLabel()->text(), QString::number(countColors(preview)));
    QVERIFY(w->applyButton()->isEnabled());
    QCOMPARE(editor().document().working(), source);

    QTest::mouseClick(w->sourceButton(), Qt::LeftButton);
    QCOMPARE(editor().shownSlot(), kSlotWorking);
    QVERIFY(!w->applyButton()->isEnabled());

    // Source disabled Apply, so a new Test is needed before Apply will act.
    QTest::mouseClick(w->testButton(), Qt::LeftButton);
    QTest::mouseClick(w->applyButton(), Qt::LeftButton);
    QCOMPARE(editor().document().working(), preview);
    QVERIFY(!w->applyButton()->isEnabled());
    m_context->dispatch().run(kCmdUndo);
    // One Undo restores the source image, so Apply made a single history step.
    QCOMPARE(editor().document().working(), source);
    w->close();
    QTRY_VERIFY(!window());
}

void QuantizeWindowTest::returnInTheLimitFieldTests() {
    QuantizeWindow* w = open();
    QVERIFY(w);
    w->activateWindow();
    w->limitField()->setFocus();
    // Return in the limit field runs Test.
    QTest::keyClick(w->limitField(), Qt::Key_Return);
    QCOMPARE(editor().shownSlot(), kSlotPreview);
    QVERIFY(w->applyButton()->isEnabled());
    QTest::mouseClick(w->sourceButton(), Qt::LeftButton);
    // Source has just shown the working image, so the slot shown afterwards proves that Return on
    // the dither box did not run Test.
    QTest::keyClick(w->ditherBox(), Qt::Key_Return);  // elsewhere: nothing
    QCOMPARE(editor().shownSlot(), kSlotWorking);
    w->close();
    QTRY_VERIFY(!window());
}

void QuantizeWindowTest::aCommandAfterTestDisablesApply() {
    QuantizeWindow* w = open();
    QVERIFY(w);
    const Image before = editor().document().working();
    QTest::mouseClick(w->testButton(), Qt::LeftButton);
    QVERIFY(w->applyButton()->isEnabled());
    m_context->dispatch().run(kCmdNegative);  // runs while the window is open
    QVERIFY(!w->applyButton()->isEnabled());
    // The command also switches the view back to the working image.
    QCOMPARE(editor().shownSlot(), kSlotWorking);
    m_context->dispatch().run(kCmdUndo);
    QCOMPARE(editor().document().working(), before);
    w->close();
    QTRY_VERIFY(!window());
}

void QuantizeWindowTest::closeBoxEndsTheSessionAndReopeningKeepsSettings() {
    QuantizeWindow* w = open();
    QVERIFY(w);
    pickRefined(w);
    // Up from Refined selects Ocean_128, a method with a fixed limit of 128.
    QTest::keyClick(w->methodList(), Qt::Key_Up);  // Ocean_128
    QTest::mouseClick(w->testButton(), Qt::LeftButton);
    // Moving the window gives a position that reopening has to restore.
    w->move(w->pos() + QPoint(40, 30));
    const QPoint moved = w->pos();
    w->close();  // the close box
    QTRY_VERIFY(!window());
    QCOMPARE(editor().busy(), 0);
    QVERIFY(!editor().images().exists(kSlotPreview));
    QCOMPARE(editor().shownSlot(), kSlotWorking);

    w = open();
    QVERIFY(w);
    QCOMPARE(w->methodList()->currentText(), QStringLiteral("Ocean_128"));
    QCOMPARE(w->limitField()->text(), QStringLiteral("128"));
    QVERIFY(!w->limitField()->isEnabled());
    QCOMPARE(w->pos(), moved);
    w->close();
    QTRY_VERIFY(!window());
}

// Refined on a 32-bit image whose alpha varies, with the palette window open:
// its limit comes back after another method, and Test, Apply and Undo work
// as with the other methods.
void QuantizeWindowTest::refinedOnATranslucentImage() {
    // The opaque image is kept so it can be put back at the end for the tests that follow.
    const Image opaque = editor().document().working();
    editor().images().put(kSlotWorking, test::photoLikeImage(320, 240, 32));
    // The history is reset, so that Undo returns to this translucent image and not to the opaque
    // one.
    editor().resetHistory();
    const Image source = editor().document().working();
    // The palette window is opened so that its title shows the palette's size.
    m_context->dispatch().run(kCmdShowPalette);
    QWidget* palette = m_context->toolWindow(kWindowPalette);
    QVERIFY(palette);

    QuantizeWindow* w = open();
    QVERIFY(w);
    pickRefined(w);
    QCOMPARE(w->methodList()->currentText(), QStringLiteral("Refined"));
    QVERIFY(w->limitField()->isEnabled());
    QCOMPARE(w->limitField()->text(), QStringLiteral("256"));
    QLineEdit* edit = w->limitField()->findChild<QLineEdit*>();
    edit->selectAll();
    QTest::keyClicks(edit, "12");
    // Home picks Uniform. Coming back to Refined must then bring back the 12.
    QTest::keyClick(w->methodList(), Qt::Key_Home);  // Uniform
    QCOMPARE(w->limitField()->text(), QStringLiteral("27"));
    pickRefined(w);
    QCOMPARE(w->limitField()->text(), QStringLiteral("12"));

    QTest::mouseClick(w->testButton(), Qt::LeftButton);
    QCOMPARE(editor().shownSlot(), kSlotPreview);
    const Image preview = *editor().images().find(kSlotPreview);
    const int colors = countColors(preview);
    QVERIFY(colors >= 2 && colors <= 12);
    QCOMPARE(w->countLabel()->text(), QString::number(colors));
    // The palette window's title tracks the palette Refined made, with the same count as the
    // preview.
    QCOMPARE(palette->windowTitle(), QStringLiteral(" Palette = %1").arg(colors));
    QCOMPARE(editor().document().working(), source);

    QTest::mouseClick(w->applyButton(), Qt::LeftButton);
    QCOMPARE(editor().document().working(), preview);
    m_context->dispatch().run(kCmdUndo);
    QCOMPARE(editor().document().working(), source);
    w->close();
    QTRY_VERIFY(!window());
    // The same command closes the palette window again.
    m_context->dispatch().run(kCmdShowPalette);
    QTRY_VERIFY(!m_context->toolWindow(kWindowPalette));
    editor().images().put(kSlotWorking, opaque);
    editor().resetHistory();
}

// The last entry asks for a palette file; Test maps to its colours, Apply
// and Undo work as with the methods; a cancelled or broken file changes
// nothing.
void QuantizeWindowTest::paletteFileEntry() {
    const QString good = m_home.filePath(QStringLiteral("four.hex"));
    const QString bad = m_home.filePath(QStringLiteral("bad.gpl"));
    {
        QFile file(good);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Four colours, one hex value per line.
        file.write("000000\nffffff\nff0000\n0000ff\n");
    }
    {
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("GIMP Palette\n1 2 3 name\n0 0\n");
    }
    QtPlatform& platform = m_context->platform();
    std::optional<QString> answer = good;
    QStringList titles;
    // Records each dialog title and returns whatever answer holds at that moment, so the loop
    // below can change the answer.
    platform.setFileAnswerer([&](const QString& title) {
        titles << title;
        return answer;
    });
    const Image source = editor().document().working();
    QuantizeWindow* w = open();
    QVERIFY(w);
    // Choosing the last entry opens the file dialog at once.
    QTest::keyClick(w->methodList(), Qt::Key_End);
    QCOMPARE(titles, QStringList{QStringLiteral("Select palette file")});
    QCOMPARE(w->methodList()->currentText(), QStringLiteral("Palette file..."));
    // The field shows the file's colour count, and it cannot be edited.
    QCOMPARE(w->limitField()->text(), QStringLiteral("4"));
    QVERIFY(!w->limitField()->isEnabled());

    QTest::mouseClick(w->testButton(), Qt::LeftButton);
    QCOMPARE(editor().shownSlot(), kSlotPreview);
    const Image preview = *editor().images().find(kSlotPreview);
    QCOMPARE(countColors(preview), 4);
    QCOMPARE(editor().document().working(), source);
    QTest::mouseClick(w->applyButton(), Qt::LeftButton);
    QCOMPARE(editor().document().working(), preview);
    m_context->dispatch().run(kCmdUndo);
    QCOMPARE(editor().document().working(), source);

    // From another method: cancelled, then a broken file; the method stays.
    QTest::keyClick(w->methodList(), Qt::Key_Home);
    // First the dialog is cancelled (empty optional), then the broken file is chosen. Only the
    // broken file adds a message.
    for (const std::optional<QString>& next : {std::optional<QString>(), std::optional<QString>(bad)}) {
        const std::size_t asked = platform.asked().size();
        answer = next;
        QTest::keyClick(w->methodList(), Qt::Key_End);
        // Neither failure moves the selection away from Uniform.
        QCOMPARE(w->methodList()->currentText(), QStringLiteral("Uniform"));
        QCOMPARE(w->limitField()->text(), QStringLiteral("27"));
        QCOMPARE(platform.asked().size(), asked + (next ? 1 : 0));
    }
    QCOMPARE(platform.asked().back().text, "Cannot use it: \"" + bad.toStdString() +
                                               "\": line 3: expected a colour \"R G B\" (0..255 each), got \"0 0\"");
    // Clears the answerer, whose lambda holds references to this function's locals.
    platform.setFileAnswerer({});
    w->close();
    QTRY_VERIFY(!window());
}

// Test on a large image runs while the window stays live and says so in the
// status bar; Esc stops it with the preview, the count, the palette and the
// controls as they were.
void QuantizeWindowTest::escStopsALongTestWithNothingChanged() {
    const Image opaque = editor().document().working();
    // A large image keeps the work running long enough for the timer to catch it.
    editor().images().put(kSlotWorking, test::photoLikeImage(1600, 1200));
    editor().resetHistory();
    QuantizeWindow* w = open();
    QVERIFY(w);
    pickRefined(w);
    if (!w->ditherBox()->isChecked()) QTest::mouseClick(w->ditherBox(), Qt::LeftButton);  // the longest work
    QVERIFY(w->ditherBox()->isChecked());
    const Image previewBefore = *editor().images().find(kSlotPreview);
    const std::vector<Color> paletteBefore = editor().currentPalette();
    const QString countBefore = w->countLabel()->text();
    // The state just before the long Test, which Esc must leave as it is.
    const int shownBefore = editor().shownSlot();

    // Esc once the work runs with the window live (its timers then fire).
    QString status;
    QTimer poll;
    // The timer fires in the event loop that keeps running while Test works. It reads the status
    // once, while work is running, and sends Esc only once, because status is then no longer
    // empty.
    QObject::connect(&poll, &QTimer::timeout, w, [&] {
        if (!m_context->platform().qtWorkRunner().running() || !status.isEmpty()) return;
        status = m_context->window().statusText(kWorkStatusField);
        QTest::keyClick(w->testButton(), Qt::Key_Escape);
    });
    poll.start(20);
    // The click returns only after the work has ended, here because Esc stopped it.
    QTest::mouseClick(w->testButton(), Qt::LeftButton);
    poll.stop();
    QVERIFY2(status.startsWith(QStringLiteral("Quantizing... ")), qPrintable(status));
    QCOMPARE(editor().shownSlot(), shownBefore);
    QVERIFY(*editor().images().find(kSlotPreview) == previewBefore);
    QCOMPARE(editor().currentPalette(), paletteBefore);
    QCOMPARE(w->countLabel()->text(), countBefore);
    QVERIFY(!w->applyButton()->isEnabled());
    // After the work ends, the status field no longer shows the progress text.
    QVERIFY(m_context->window().statusText(kWorkStatusField) != status);
    w->close();
    QTRY_VERIFY(!window());
    // Puts back the shared image and clears history for the tests that follow.
    editor().images().put(kSlotWorking, opaque);
    editor().resetHistory();
}

QTEST_MAIN(QuantizeWindowTest)
#include "quantize_window_uitest.moc"

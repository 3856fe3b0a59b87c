// Paste floating section and Add text through the real main window: keys,
// mouse, the inert menus and tool windows, and the close box while placing.

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "app/app_context_qt.h"
#include "app/canvas_widget.h"
#include "app/command_ids.h"
#include "app/main_window.h"
#include "common/started_editor_qt.h"
#include "common/test_images.h"

using namespace tarnel;

// Runs against a single editor started once for the whole class, so each test must leave the
// window ready for the next.
class FloatingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        m_context = test::startEditor(m_home);
        QVERIFY(m_context);
    }
    // Reopens the photo before each test, so each one starts with a history of one entry.
    void init() { test::openPicture(*m_context, m_photo); }
    void cleanupTestCase() { m_context.reset(); }

    void keysAndMouseDriveThePlacementAndNothingElseRuns();
    void closingTheWindowWhilePlacingAsksToQuit();
    void addTextFloatsItsBitmap();

private:
    Editor& editor() { return m_context->editor(); }
    MainWindow& window() { return m_context->window(); }
    // The selection field of the status bar, where the floating section's edges are shown.
    QString status() { return window().statusText(kStatusFieldSelection); }
    // Keys are sent to the canvas widget, the target of the editor's keyboard handling.
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window().canvas(), k, modifiers);
    }
    // Puts the image on the system clipboard, presses Ctrl+V and reports whether a section now
    // floats; a clipboard that refuses the image gives false without pressing anything.
    bool paste(const Image& image) {
        if (!m_context->platform().setClipboardImage(image)) return false;
        key(Qt::Key_V, Qt::ControlModifier);
        return editor().view().floating();
    }

    QTemporaryDir m_home;
    std::unique_ptr<AppContext> m_context;
    Image m_photo = test::photoLikeImage(300, 200);
};

void FloatingTest::keysAndMouseDriveThePlacementAndNothingElseRuns() {
    // The histogram window is opened first so the test can check that placing disables it too.
    m_context->dispatch().run(kCmdHistogram);
    QWidget* histogram = m_context->toolWindow(kWindowHistogram);
    QVERIFY(histogram);

    QVERIFY(paste(Image(40, 20, 24, 0x0000FF00u)));
    QCOMPARE(status(), QStringLiteral("xLeft = 380 | yTop = 215 | xRight = 419 | yBottom = 234"));
    // While a section floats, the menu bar and the tool windows are disabled.
    QVERIFY(!window().menuBar()->isEnabled());
    QVERIFY(!histogram->isEnabled());
    key(Qt::Key_Right);
    // A plain Right moves the box one pixel to 381-420 by 215-234; turning about its centre
    // (400.5, 224.5) into 20 x 40 gives 391-410 by 205-244.
    key(Qt::Key_Right, Qt::ControlModifier);  // turns about the centre
    QCOMPARE(status(), QStringLiteral("xLeft = 391 | yTop = 205 | xRight = 410 | yBottom = 244"));
    // Ctrl+N must not open a new image while placing, and the Shift+Left and Negative that follow
    // leave the photo unchanged as well.
    key(Qt::Key_N, Qt::ControlModifier);  // new image: not now
    key(Qt::Key_Left, Qt::ShiftModifier);
    m_context->dispatch().run(kCmdNegative);
    QVERIFY(!QApplication::activeModalWidget());
    key(Qt::Key_Escape);
    QVERIFY(!editor().view().floating());
    QCOMPARE(editor().document().working(), m_photo);
    // Escape drops the section without adding a history entry, and the menu bar, the tool window
    // and the status field come back.
    QCOMPARE(editor().document().history().size(), 1);
    QVERIFY(window().menuBar()->isEnabled());
    QVERIFY(histogram->isEnabled());
    QCOMPARE(status(), QString());

    // Enter places; so does a left click where the mouse took the section.
    QVERIFY(paste(Image(40, 20, 24, 0x0000FF00u)));
    // Return places the centred section at canvas (380, 215), which is image (130, 90), and adds
    // one entry.
    key(Qt::Key_Return);
    QVERIFY(!editor().view().floating());
    QCOMPARE(editor().document().history().size(), 2);
    QCOMPARE(editor().document().working().pixel(130, 90), 0x0000FF00u);
    // The pointer goes where the histogram window, over the canvas's top
    // left, leaves the canvas free: a window system gives a move to the
    // window on top (the offscreen platform ignores the stacking). Its moves
    // arrive when it sends them, and only from another place: the pointer
    // may be at the target already, left there before.
    QVERIFY(paste(Image(40, 20, 24, 0x00FF0000u)));
    const QPoint target(270, 250);
    // The target must lie outside the histogram window's frame, or a window system would deliver
    // the moves to that window instead.
    QVERIFY(!histogram->frameGeometry().contains(window().canvas()->mapToGlobal(target)));
    QTest::mouseMove(window().canvas(), target + QPoint(1, 1));
    QTest::mouseMove(window().canvas(), target);
    // The 40 x 20 section centred on (270, 250) spans 250-289 by 240-259; QTRY_COMPARE waits until
    // the status shows that.
    QTRY_COMPARE(status(), QStringLiteral("xLeft = 250 | yTop = 240 | xRight = 289 | yBottom = 259"));
    QTest::mouseClick(window().canvas(), Qt::LeftButton, {}, target);
    QVERIFY(!editor().view().floating());
    QCOMPARE(editor().document().history().size(), 3);
    QCOMPARE(editor().document().working().pixel(0, 115), 0x00FF0000u);  // canvas (250, 240) = image (0, 115)
    // The row just above the section keeps the photo's pixel.
    QCOMPARE(editor().document().working().pixel(0, 114), m_photo.pixel(0, 114));
    histogram->close();
}

void FloatingTest::closingTheWindowWhilePlacingAsksToQuit() {
    int asked = 0;
    // Every question is answered No, so the quit is declined.
    m_context->platform().setMessageAnswerer([&asked](const QtPlatform::Question&) {
        ++asked;
        return MessageAnswer::No;
    });
    QVERIFY(paste(Image(40, 20, 24, 0)));
    window().close();
    // One question is asked when the window is closed; the floating section is dropped without
    // placing, and the window stays visible.
    QCOMPARE(asked, 1);
    QVERIFY(!editor().view().floating());
    QCOMPARE(editor().document().working(), m_photo);
    QVERIFY(window().isVisible());
    // Removes the answerer so it cannot answer questions in later tests.
    m_context->platform().setMessageAnswerer({});
}

void FloatingTest::addTextFloatsItsBitmap() {
    int requested = 0;
    // Stands in for the font requester and counts its calls; it turns on bold and italic and sets
    // a colour that the dialog must show as red.
    m_context->platform().setTextFontAnswerer([&requested](const TextFont& initial) {
        ++requested;
        TextFont chosen = initial;
        chosen.styleFlags = kStyleBold | kStyleItalic;
        chosen.color = 0x0000FF;
        return std::optional<TextFont>(chosen);
    });
    key(Qt::Key_T, Qt::ControlModifier);
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog && QTest::qWaitForWindowExposed(dialog));
    // The Add text dialog opens at a fixed 280 x 310, with the sample text focused.
    QCOMPARE(dialog->size(), QSize(280, 310));
    auto* text = dialog->findChild<QPlainTextEdit*>(QStringLiteral("text"));
    QCOMPARE(text->toPlainText(), QStringLiteral("Enter text here."));
    QVERIFY(text->hasFocus());

    QTest::mouseClick(test::dialogField(dialog, "style"), Qt::LeftButton);
    // Clicking the style field asks for a font once; the test waits until focus is back in the
    // text and then briefly more, so the answer has been applied.
    QVERIFY(QTest::qWaitFor([text] { return text->hasFocus(); }));
    QTest::qWait(50);
    QCOMPARE(requested, 1);
    QCOMPARE(test::dialogField(dialog, "style")->text(), QStringLiteral("Bold Italic "));
    // The answerer's colour 0x0000FF shows as red in the text, so its lowest byte is read as red.
    QCOMPARE(text->palette().color(QPalette::Text), QColor(255, 0, 0));

    // Transparent background, and two text lines with an empty line between them.
    dialog->findChild<QCheckBox*>(QStringLiteral("transparent"))->setChecked(true);
    text->setPlainText(QStringLiteral("A\n\nB"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }));
    // After OK the dialog closes, no work is left running and the text bitmap floats.
    QCOMPARE(editor().busy(), 0);
    QVERIFY(editor().view().floating());
    const ClipboardImage copied = m_context->platform().clipboardImage();
    QCOMPARE(copied.image.depth(), 32);
    // The bitmap kept on the clipboard has 32 bits and is at least 10 rows high for each of the
    // three lines, the empty one included.
    QVERIFY(copied.image.height() >= 3 * 10);
    QVERIFY(QTest::qWaitForWindowActive(&window()));
    // The window must be active again before Return reaches the canvas and places the text as the
    // second history entry.
    key(Qt::Key_Return);
    QCOMPARE(editor().document().history().size(), 2);
    QVERIFY(editor().document().working() != m_photo);
}

QTEST_MAIN(FloatingTest)
#include "floating_uitest.moc"

// Load image and Save image in the running editor, driven through their
// shortcuts with the requesters and message boxes answered by the test.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

#include "app/app_context_qt.h"
#include "app/canvas_widget.h"
#include "app/main_window.h"
#include "common/started_editor_qt.h"
#include "common/test_images.h"
#include "document/slots.h"
#include "io/image_file.h"
#include "io/png_codec.h"

using namespace tarnel;

// Each slot gets a fresh AppContext from init(), which is destroyed in cleanup(). The file
// requester returns m_fileAnswer, and every message box returns m_answer. The test sets both
// before it presses a shortcut.
class FileCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadMakesTheFileTheNewSourceImage();
    void failedLoadKeepsEverythingAndSaysWhy();
    void saveWritesTheWorkingImage();
    void overwriteAnsweredNoLeavesTheFileUntouched();
    void cancelChangesNothing();
    void escStopsALongSaveOrLoad();

private:
    // Sends the key with Control to the canvas widget, so Key_L and Key_S reach the editor as its
    // Ctrl+L load and Ctrl+S save shortcuts.
    void press(Qt::Key key) { QTest::keyClick(m_context->window().canvas(), key, Qt::ControlModifier); }
    QString path(const QString& name) const { return QDir(m_files.path()).filePath(name); }

    // m_home becomes the platform's home folder. m_files holds the files the tests write and read,
    // and it lives as long as the fixture, so files from earlier slots stay in it.
    QTemporaryDir m_home;
    QTemporaryDir m_files;
    std::unique_ptr<AppContext> m_context;
    // An empty optional makes the requester act as if it was cancelled.
    std::optional<QString> m_fileAnswer;
    MessageAnswer m_answer = MessageAnswer::Yes;
};

void FileCommandsTest::init() {
    m_context = std::make_unique<AppContext>();
    test::prepareTestPlatform(*m_context, m_home);
    QtPlatform& platform = m_context->platform();
    // Both lambdas capture this and read the members at call time, so a test can change the
    // answers after init().
    platform.setMessageAnswerer([this](const QtPlatform::Question&) { return m_answer; });
    platform.setFileAnswerer([this](const QString&) { return m_fileAnswer; });
    m_context->setQuitHandler([] {});
    QVERIFY(test::startAndActivate(*m_context));
}

// Destroys the window and editor before the next slot's init() builds new ones.
void FileCommandsTest::cleanup() { m_context.reset(); }

void FileCommandsTest::loadMakesTheFileTheNewSourceImage() {
    Editor& editor = m_context->editor();
    // An undoable change first, so that the reset history shows.
    editor.document().working().fill(rgb(9, 9, 9));
    editor.recordChange();
    // The start-up state plus the one recorded change.
    QCOMPARE(editor.document().history().size(), 2);

    const Image picture = test::photoLikeImage(300, 200, 24, 5);
    // The name has a second dot, and the expected imageName "holiday.2016" shows that only the
    // last extension is dropped.
    QVERIFY(saveImageFile(path("holiday.2016.png").toStdString(), picture, ImageFormat::Png).ok);
    m_fileAnswer = path("holiday.2016.png");
    press(Qt::Key_L);

    QCOMPARE(editor.document().working(), picture);
    // Loading resets the history to a single state instead of adding one.
    QCOMPARE(editor.document().history().size(), 1);
    QCOMPARE(editor.view().cursorMode(), CursorMode::Mover);
    QCOMPARE(QString::fromStdString(editor.document().imageName()), QString("holiday.2016"));
    QCOMPARE(QString::fromStdString(editor.document().currentFilePath()), path("holiday.2016.png"));
    QCOMPARE(m_context->window().statusText(0), QString("holiday.2016.png  |  (300 x 200)"));
    // Fitted: the canvas keeps its minimum size for a small image.
    QCOMPARE(m_context->window().canvas()->size(), QSize(800, 450));
}

void FileCommandsTest::failedLoadKeepsEverythingAndSaysWhy() {
    Editor& editor = m_context->editor();
    const Image before = editor.document().working();
    QFile junk(path("notes.png"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("this is not an image at all");
    junk.close();
    m_fileAnswer = path("notes.png");
    // Counted first because start-up may already have asked questions; the load must add exactly
    // one.
    const std::size_t asked = m_context->platform().asked().size();
    press(Qt::Key_L);

    QCOMPARE(editor.document().working(), before);
    QCOMPARE(editor.document().history().size(), 1);
    QCOMPARE(m_context->platform().asked().size(), asked + 1);
    const QtPlatform::Question& q = m_context->platform().asked().back();
    QCOMPARE(QString::fromStdString(q.title), QString("Load image"));
    QVERIFY2(QString::fromStdString(q.text).contains("notes.png"), q.text.c_str());
}

void FileCommandsTest::saveWritesTheWorkingImage() {
    Editor& editor = m_context->editor();
    // The requester preselects the JPEG filter at start-up; the written name
    // takes the selected filter's extension.
    m_fileAnswer = path("out.bmp");
    press(Qt::Key_S);
    // The answer named .bmp, but the JPEG filter is selected, so the extension is replaced and no
    // .bmp file appears.
    QVERIFY(!QFile::exists(path("out.bmp")));
    const LoadResult saved = loadImageFile(path("out.jpg").toStdString());
    QVERIFY2(saved.ok(), saved.message.c_str());
    QCOMPARE(saved.image.width(), editor.document().working().width());
    QCOMPARE(saved.image.height(), editor.document().working().height());
    QCOMPARE(QString::fromStdString(editor.document().currentFilePath()), path("out.jpg"));
    // 800 x 450 is the size of the working image at start-up.
    QCOMPARE(m_context->window().statusText(0), QString("out.jpg  |  (800 x 450)"));
}

void FileCommandsTest::overwriteAnsweredNoLeavesTheFileUntouched() {
    QFile existing(path("keep.jpg"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("precious");
    existing.close();
    const std::string pathBefore = m_context->editor().document().currentFilePath();
    m_fileAnswer = path("keep.jpg");
    // No is the answer to the overwrite question.
    m_answer = MessageAnswer::No;
    press(Qt::Key_S);

    QVERIFY(!m_context->platform().asked().empty());
    const QtPlatform::Question& q = m_context->platform().asked().back();
    QCOMPARE(QString::fromStdString(q.title), QString("File Exists!"));
    QCOMPARE(QString::fromStdString(q.text), QString("Do you wish to overwrite?"));
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("precious"));
    QCOMPARE(m_context->editor().document().currentFilePath(), pathBefore);
}

void FileCommandsTest::cancelChangesNothing() {
    const Image before = m_context->editor().document().working();
    const std::size_t asked = m_context->platform().asked().size();
    // m_files keeps files from earlier slots, so the test compares counts instead of expecting an
    // empty folder.
    const qsizetype files = QDir(m_files.path()).entryList(QDir::Files).size();
    // Cancels both requesters, so neither Load nor Save should ask anything, write anything or
    // change the image.
    m_fileAnswer.reset();
    press(Qt::Key_L);
    press(Qt::Key_S);
    QCOMPARE(m_context->editor().document().working(), before);
    QCOMPARE(m_context->platform().asked().size(), asked);
    QCOMPARE(QDir(m_files.path()).entryList(QDir::Files).size(), files);
}

// A save or load that outlasts the quiet moment shows in the status bar
// and stops on Esc: no file, no temporary file, no change, no message.
void FileCommandsTest::escStopsALongSaveOrLoad() {
    QTimer esc;  // Esc as soon as the work runs with the window live
    connect(&esc, &QTimer::timeout, this, [this] {
        // Esc is sent only while the work runner is busy, so timer ticks before or after the work
        // do nothing.
        if (m_context->platform().qtWorkRunner().running())
            QTest::keyClick(m_context->window().canvas(), Qt::Key_Escape);
    });
    esc.start(10);
    Editor& editor = m_context->editor();
    QVERIFY(saveImageFile(path("small.png").toStdString(), Image(8, 8, 24, rgb(1, 2, 3)), ImageFormat::Png).ok);
    m_fileAnswer = path("small.png");
    press(Qt::Key_L);  // Save then offers PNG, the slowest to write
    const Image big = test::photoLikeImage(4096, 4096, 24, 8);
    // Puts the large image straight into the working slot, without loading, so that saving it as
    // PNG takes a long time.
    editor.images().put(kSlotWorking, big);
    const std::size_t asked = m_context->platform().asked().size();
    const QString status = m_context->window().statusText(0);
    // Hidden files are listed too, so a leftover temporary file from the stopped save would show
    // up.
    const QStringList files = QDir(m_files.path()).entryList(QDir::Files | QDir::Hidden);

    m_fileAnswer = path("big.png");
    press(Qt::Key_S);
    // The same listing means the stopped save left neither big.png nor a temporary file.
    QCOMPARE(QDir(m_files.path()).entryList(QDir::Files | QDir::Hidden), files);
    QCOMPARE(QString::fromStdString(editor.document().currentFilePath()), path("small.png"));

    MemorySink file;
    // Writes big.png outside the editor so the next load has a large file to read. The test goes
    // on only if encodePng returns an empty result.
    QVERIFY(encodePng(big, file, 1).empty());
    QFile out(path("big.png"));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<qint64>(file.bytes.size()));
    out.close();
    // A small working image again, so a stopped load must leave exactly this image in place.
    editor.images().put(kSlotWorking, Image(8, 8, 24, rgb(1, 2, 3)));
    press(Qt::Key_L);
    QCOMPARE(editor.document().working(), Image(8, 8, 24, rgb(1, 2, 3)));
    QCOMPARE(QString::fromStdString(editor.document().currentFilePath()), path("small.png"));
    QCOMPARE(m_context->window().statusText(0), status);
    // No new message box, so stopping with Esc is silent.
    QCOMPARE(m_context->platform().asked().size(), asked);
}

QTEST_MAIN(FileCommandsTest)
#include "file_commands_uitest.moc"

// New image, copy and paste new image in the running editor: the dialog
// driven through its widgets, the notice beside a working editor, and the
// real clipboard holding data as other programs offer it.

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <memory>

#include "app/app_context_qt.h"
#include "app/command_ids.h"
#include "app/main_window.h"
#include "common/started_editor_qt.h"
#include "common/test_images.h"
#include "io/clipboard_image.h"
#include "io/image_codec.h"
#include "io/png_codec.h"
#include "ui/color_swatch_widget.h"

using namespace tarnel;

// Every slot below works on the one editor and clipboard started in initTestCase, and QtTest runs
// the slots in the order they are declared. A slot therefore sees what earlier slots left behind,
// such as the dialog's remembered fields or the current working image.
class NewImageDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before any test slot. It starts the editor with the temporary folder as its home.
    void initTestCase() {
        QVERIFY(m_home.isValid());
        m_context = test::startEditor(m_home);
        QVERIFY(m_context);
        // Every message the editor raises is answered Ok at once, so no message box can block a
        // test while it waits for a click.
        m_context->platform().setMessageAnswerer([](const QtPlatform::Question&) { return MessageAnswer::Ok; });
    }
    void cleanupTestCase() { m_context.reset(); }

    void fieldsAndColourAreTakenAndRemembered();
    void cancelKeepsWhatWasTyped();
    void theCopyNoticeClosesOnItsOwnWhileCommandsRun();
    void alphaSurvivesCopyAndAnotherProgramsPng();
    void anOversizedClipboardImageIsRefused();
    void onlyTheDecodersImageTypesAreFetched();
    void escStopsALongPasteDecode();

private:
    // Runs the new-image command and then reads the active modal widget right away, so the command
    // has to return while its dialog is still open. The result is nullptr if no dialog came up or
    // it was never exposed, and each caller checks for that with QVERIFY.
    QDialog* openDialog() {
        m_context->dispatch().run(kCmdNewImage);
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        return dialog && QTest::qWaitForWindowExposed(dialog) ? dialog : nullptr;
    }
    static QLineEdit* field(QDialog* dialog, const char* name) { return test::dialogField(dialog, name); }
    static void type(QDialog* dialog, const char* name, const QString& text) { test::typeInto(dialog, name, text); }
    // Offers the bytes under a single MIME type, the way another program would put them on the
    // clipboard. QClipboard::setMimeData takes ownership of the new QMimeData, which is why it is
    // not deleted here.
    static void putOnClipboard(const std::vector<std::uint8_t>& bytes, const char* type) {
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(type),
                      QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
        QGuiApplication::clipboard()->setMimeData(data);
    }
    Editor& editor() { return m_context->editor(); }

    QTemporaryDir m_home;
    std::unique_ptr<AppContext> m_context;
};

// Answering every colour request with black lets a click on the swatch choose black without
// showing a real colour dialog.
void NewImageDialogTest::fieldsAndColourAreTakenAndRemembered() {
    m_context->platform().setColorAnswerer([](Color) { return std::optional<Color>(0x000000); });
    QDialog* dialog = openDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("New image"));
    QCOMPARE(dialog->size(), QSize(240, 130));
    // While the dialog is open the editor reports itself busy with this command, and that busy
    // state is why the resize command further down is refused.
    QCOMPARE(editor().busy(), int(kBusyNewImage));
    QCOMPARE(field(dialog, "width")->text(), QStringLiteral("768"));
    QCOMPARE(field(dialog, "height")->text(), QStringLiteral("512"));
    m_context->dispatch().run(kCmdResizeImage);  // refused while busy
    QCOMPARE(QApplication::activeModalWidget(), dialog);

    type(dialog, "width", "5000");
    type(dialog, "height", "3");
    QTest::mouseClick(dialog->findChild<ColorSwatchWidget*>(), Qt::LeftButton);
    QTest::keyClick(field(dialog, "height"), Qt::Key_Return);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(editor().busy(), 0);
    // The typed sizes are clamped to 16 through 4096: a width of 5000 becomes 4096 and a height of
    // 3 becomes 16.
    QCOMPARE(editor().document().working(), Image(4096, 16, 24, 0x000000));
    QCOMPARE(editor().document().imageName(), std::string("NewImage"));

    dialog = openDialog();
    QVERIFY(dialog);
    QCOMPARE(field(dialog, "width")->text(), QStringLiteral("4096"));
    QCOMPARE(field(dialog, "height")->text(), QStringLiteral("16"));
    QCOMPARE(dialog->findChild<ColorSwatchWidget*>()->color(), Color(0x000000));
    // "abc" reads as 0 and is clamped up to 16, while 99999999999 is clamped down to 4096, which
    // gives the 16 x 4096 checked below.
    type(dialog, "width", "abc");  // counts as 0
    type(dialog, "height", "99999999999");
    QTest::keyClick(dialog, Qt::Key_Return);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(editor().document().working().width(), 16);
    QCOMPARE(editor().document().working().height(), 4096);
    // Clearing the answerer means later slots get the default colour behaviour again.
    m_context->platform().setColorAnswerer(nullptr);
}

// Cancel leaves the working image alone but keeps the width that was typed. The second dialog is
// rejected so the next slot starts with no modal window open.
void NewImageDialogTest::cancelKeepsWhatWasTyped() {
    const Image before = editor().document().working();
    QDialog* dialog = openDialog();
    QVERIFY(dialog);
    type(dialog, "width", "1000");
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == "Cancel") QTest::mouseClick(b, Qt::LeftButton);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(editor().document().working(), before);
    dialog = openDialog();
    QVERIFY(dialog);
    QCOMPARE(field(dialog, "width")->text(), QStringLiteral("1000"));
    dialog->reject();
}

// The expected notice rectangle is the window frame's corner plus (180, 85), and it is 200 x 30.
// Those offsets are 150 + 30 and 100 - 15, where 150 and 100 are half the width and half the
// height of the 300 x 200 image the window was fitted to.
void NewImageDialogTest::theCopyNoticeClosesOnItsOwnWhileCommandsRun() {
    editor().images().put(kSlotWorking, test::photoLikeImage(300, 200));
    editor().view().fitWindowToImage(kSlotWorking);
    QElapsedTimer clock;
    clock.start();
    m_context->dispatch().run(kCmdCopy);
    auto* notice = m_context->window().findChild<QLabel*>(QStringLiteral("copyNotice"));
    QVERIFY(notice && notice->isVisible());
    QCOMPARE(notice->text(), QStringLiteral("copied to clipboard."));
    const QPoint frame = m_context->window().frameGeometry().topLeft();
    QCOMPARE(notice->geometry(), QRect(frame.x() + 150 + 30, frame.y() + 100 - 15, 200, 30));

    const Image before = editor().document().working();
    // A command run while the notice is showing takes effect at once, so the notice does not block
    // the editor.
    m_context->dispatch().run(kCmdNegative);  // runs at once
    QVERIFY(notice->isVisible());
    QVERIFY(editor().document().working() != before);
    // Once the notice closes it is no longer found as a child of the window. It has to go within 5
    // seconds, but no sooner than 1250 ms after the copy.
    QTRY_VERIFY_WITH_TIMEOUT(!m_context->window().findChild<QLabel*>(QStringLiteral("copyNotice")), 5000);
    QVERIFY(clock.elapsed() >= 1250);
    // The clipboard still holds the image as it was copied, from before the negative was applied.
    QCOMPARE(clipboardImageAtDepth(m_context->platform().clipboardImage().image, 24), before);
}

// With a 32-bit image, the 0x80 alpha comes back unchanged from the editor's own copy. It also
// comes back unchanged when the same pixels arrive as a PNG from another program.
void NewImageDialogTest::alphaSurvivesCopyAndAnotherProgramsPng() {
    const Image translucent(20, 10, 32, 0x80336699u);
    editor().images().put(kSlotWorking, translucent);
    m_context->dispatch().run(kCmdCopy);
    QCOMPARE(clipboardImageAtDepth(m_context->platform().clipboardImage().image, 32), translucent);

    // The same pixels as a PNG from another program.
    putOnClipboard(encodeImage(translucent, ImageFormat::Png).bytes, "image/png");
    QCOMPARE(clipboardImageAtDepth(m_context->platform().clipboardImage().image, 32), translucent);
}

void NewImageDialogTest::anOversizedClipboardImageIsRefused() {
    // A BMP whose header declares 20000 x 20000 pixels, with none following.
    std::vector<std::uint8_t> bmp = encodeImage(Image(4, 4, 24), ImageFormat::Bmp).bytes;
    const std::int32_t side = 20000;
    // In the standard BMP header, offsets 18 and 22 hold the width and the height. Only the header
    // is changed, so the file claims 20000 x 20000 pixels but carries the data of a 4 x 4 image.
    std::memcpy(&bmp[18], &side, 4);
    std::memcpy(&bmp[22], &side, 4);
    putOnClipboard(bmp, "image/bmp");
    const Image before = editor().document().working();
    const int history = editor().document().history().size();
    const std::size_t asked = m_context->platform().asked().size();
    m_context->dispatch().run(kCmdPasteNewImage);
    // A refused paste raises exactly one message, with the command's title and the declared size
    // in its text. Neither the document nor its history changes.
    QCOMPARE(m_context->platform().asked().size(), asked + 1);
    QCOMPARE(m_context->platform().asked().back().title, std::string("Paste new image"));
    QVERIFY(m_context->platform().asked().back().text.find("20000 x 20000") != std::string::npos);
    QCOMPARE(editor().document().working(), before);
    QCOMPARE(editor().document().history().size(), history);
}

namespace {

// Data offering thousands of image types, as a hostile clipboard owner may;
// counts what is fetched.
class ManyTypes final : public QMimeData {
public:
    // Lists 3000 junk image types ahead of the real ones. A reader that tried every offered type
    // in order would make thousands of fetches, and fetches counts each one. It is mutable because
    // retrieveData is const. A type with no real data is answered with the bytes "junk".
    explicit ManyTypes(QMap<QString, QByteArray> real) : m_real(std::move(real)) {
        for (int i = 0; i < 3000; ++i) m_types << QStringLiteral("image/x-junk-%1").arg(i);
        m_types << m_real.keys();
    }
    QStringList formats() const override { return m_types; }
    mutable int fetches = 0;

protected:
    QVariant retrieveData(const QString& type, QMetaType) const override {
        ++fetches;
        return m_real.value(type, QByteArray("junk"));
    }

private:
    QMap<QString, QByteArray> m_real;
    QStringList m_types;
};

// Copies the encoder's bytes into a QByteArray so they can be handed to QMimeData.
QByteArray bytesOf(const std::vector<std::uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

void NewImageDialogTest::onlyTheDecodersImageTypesAreFetched() {
    const Image image(6, 4, 24, 0x00336699u);
    // A PPM that only Qt's readers know is not decoded.
    const QByteArray ppm = QByteArray("P6\n6 4\n255\n") + QByteArray(6 * 4 * 3, '\x40');
    const struct {
        const char* name;
        QMap<QString, QByteArray> real;
        bool pasted;
    } cases[] = {
        {"junk only", {}, false},
        {"a JPEG 2000 among them", {{"image/jp2", bytesOf(encodeImage(image, ImageFormat::Jpeg2000).bytes)}}, true},
        {"a GIF among them", {{"image/gif", bytesOf(encodeImage(image, ImageFormat::Gif).bytes)}}, true},
        {"an image Qt alone reads", {{"image/x-portable-pixmap", ppm}}, false},
    };
    // In every case the reader may fetch at most 6 types. Only the JPEG 2000 and GIF cases produce
    // an image, and no case may leave a refusal message.
    for (const auto& c : cases) {
        // Each new ManyTypes replaces the clipboard's previous data, which the clipboard owns and
        // deletes.
        auto* data = new ManyTypes(c.real);
        QGuiApplication::clipboard()->setMimeData(data);
        const ClipboardImage read = m_context->platform().clipboardImage();
        QVERIFY2(data->fetches <= 6, c.name);
        QVERIFY2(read.image.isNull() != c.pasted, c.name);
        QVERIFY2(read.refusal.empty(), c.name);
    }
}

// Another program's large image decodes with the window live; Esc stops it
// and nothing is read, nor anything said.
void NewImageDialogTest::escStopsALongPasteDecode() {
    // Every 10 ms the timer presses Esc on the main window, but only while the work runner is
    // busy. It can only fire during clipboardImage() if that call keeps processing events while it
    // decodes.
    QTimer esc;
    connect(&esc, &QTimer::timeout, this, [this] {
        if (m_context->platform().qtWorkRunner().running()) QTest::keyClick(&m_context->window(), Qt::Key_Escape);
    });
    esc.start(10);
    // A 4096 x 4096 photo-like PNG encoded with setting 1, so decoding it takes long enough for an
    // Esc to land in the middle.
    putOnClipboard(encodePng(test::photoLikeImage(4096, 4096, 24, 4), 1).bytes, "image/png");
    const ClipboardImage read = m_context->platform().clipboardImage();
    // A stopped decode gives neither an image nor a refusal text, so nothing is pasted and no
    // message is shown.
    QVERIFY(read.image.isNull());
    QVERIFY(read.refusal.empty());
}

// QTEST_MAIN creates the application and runs the slots. The moc include is needed because a
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(NewImageDialogTest)
#include "new_image_dialog_uitest.moc"

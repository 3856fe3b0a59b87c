// The resize image and resize canvas dialogs driven through their widgets.

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "app/app_context_qt.h"
#include "app/command_ids.h"
#include "common/started_editor_qt.h"
#include "common/test_images.h"
#include "ui/color_swatch_widget.h"

using namespace tarnel;

// Both slots share one editor; each opens its dialog through openDialog, which also puts a fresh
// image and history in place.
class ResizeDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        m_context = test::startEditor(m_home);
        QVERIFY(m_context);
    }
    // Drops the editor at the end of the run, before m_home's directory is removed along with the
    // test object.
    void cleanupTestCase() { m_context.reset(); }

    void resizeImageTiesTheFieldsOnlyToTheUsersEdits();
    void resizeCanvasAnchorResetsAndBackgroundIsKept();

private:
    // The command must return with the dialog still open, because the dialog is then looked up as
    // the active modal widget. Null comes back when none is found or it is never exposed.
    // Resetting the history makes the counts below start from the same base each time.
    QDialog* openDialog(int command, const Image& image) {
        editor().images().put(kSlotWorking, image);
        editor().resetHistory();
        editor().view().fitWindowToImage(kSlotWorking);
        m_context->dispatch().run(command);
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        return dialog && QTest::qWaitForWindowExposed(dialog) ? dialog : nullptr;
    }
    static QLineEdit* field(QDialog* dialog, const char* name) { return test::dialogField(dialog, name); }
    static void type(QDialog* dialog, const char* name, const QString& text) { test::typeInto(dialog, name, text); }
    // Return triggers the dialog's default button. The result is true only if the modal dialog has
    // gone before qWaitFor's timeout.
    static bool pressEnter(QDialog* dialog) {
        QTest::keyClick(dialog, Qt::Key_Return);
        return QTest::qWaitFor([] { return !QApplication::activeModalWidget(); });
    }
    Editor& editor() { return m_context->editor(); }

    QTemporaryDir m_home;
    std::unique_ptr<AppContext> m_context;
};

void ResizeDialogTest::resizeImageTiesTheFieldsOnlyToTheUsersEdits() {
    const Image image = test::photoLikeImage(1000, 333);
    QDialog* dialog = openDialog(kCmdResizeImage, image);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("resize image"));
    QCOMPARE(dialog->size(), QSize(165, 130));
    // The editor stays busy with the resize while the dialog is open and is idle again after OK.
    QCOMPARE(editor().busy(), int(kBusyResizeImage));
    QVERIFY(dialog->findChild<QCheckBox*>()->isChecked());

    // Typing 1 sets the height to 1 × 333 / 1000 = 0.333, shown as 0, and that 0 does not rewrite
    // the width.
    type(dialog, "width", "1");
    QCOMPARE(field(dialog, "width")->text(), QStringLiteral("1"));  // the height's 0 does not tie back
    QCOMPARE(field(dialog, "height")->text(), QStringLiteral("0"));
    type(dialog, "width", "400");
    // 400 × 333 / 1000 = 133.2, shown as 133.
    QCOMPARE(field(dialog, "height")->text(), QStringLiteral("133"));
    // With the box unchecked the height is typed on its own and the width keeps 400.
    QTest::mouseClick(dialog->findChild<QCheckBox*>(), Qt::LeftButton);
    type(dialog, "height", "50");
    QCOMPARE(field(dialog, "width")->text(), QStringLiteral("400"));
    QVERIFY(pressEnter(dialog));
    QCOMPARE(editor().busy(), 0);
    QCOMPARE(editor().document().working().width(), 400);
    QCOMPARE(editor().document().working().height(), 50);
    // After resetHistory, 2 means exactly one entry was recorded for the OK.
    QCOMPARE(editor().document().history().size(), 2);

    // Checked again at the next opening; OK with the fields unchanged records.
    dialog = openDialog(kCmdResizeImage, image);
    QVERIFY(dialog);
    // The box was left unchecked last time but opens checked again.
    QVERIFY(dialog->findChild<QCheckBox*>()->isChecked());
    QVERIFY(pressEnter(dialog));
    // Fields left at 1000 x 333 give the same image back, yet the OK is still recorded.
    QCOMPARE(editor().document().working(), image);
    QCOMPARE(editor().document().history().size(), 2);
}

void ResizeDialogTest::resizeCanvasAnchorResetsAndBackgroundIsKept() {
    const Image image = test::photoLikeImage(100, 50);
    // Every colour question to the platform is answered with 0x0000FF, which the swatch click
    // below takes up.
    m_context->platform().setColorAnswerer([](Color) { return std::optional<Color>(0x0000FF); });
    QDialog* dialog = openDialog(kCmdResizeCanvas, image);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("resize canvas"));
    QCOMPARE(dialog->size(), QSize(240, 165));
    QCOMPARE(editor().busy(), int(kBusyResizeCanvas));
    QCOMPARE(dialog->findChild<ColorSwatchWidget*>()->color(), Color(0x000000));
    // anchor5 is selected at opening. anchor9 puts the image in the far corner, offset by the full
    // differences 20 and 30.
    QVERIFY(dialog->findChild<QRadioButton*>("anchor5")->isChecked());
    QTest::mouseClick(dialog->findChild<QRadioButton*>("anchor9"), Qt::LeftButton);
    QTest::mouseClick(dialog->findChild<ColorSwatchWidget*>(), Qt::LeftButton);
    // The 120 x 80 typed next is not the 2:1 ratio of the 100 x 50 image, and the result keeps it
    // exactly.
    QTest::mouseClick(dialog->findChild<QCheckBox*>(), Qt::LeftButton);
    type(dialog, "width", "120");
    type(dialog, "height", "80");
    QVERIFY(pressEnter(dialog));
    const Image& out = editor().document().working();
    QCOMPARE(out.width(), 120);
    QCOMPARE(out.height(), 80);
    QCOMPARE(out.depth(), 32);  // from a 24-bit image
    // The margin takes the chosen background 0x0000FF made opaque, and the image's first pixel
    // sits at (20, 30).
    QCOMPARE(out.pixel(0, 0), Color(0xFF0000FFu));
    QCOMPARE(out.pixel(20, 30), image.pixel(0, 0) | 0xFF000000u);
    QCOMPARE(editor().document().history().size(), 2);

    dialog = openDialog(kCmdResizeCanvas, image);
    QVERIFY(dialog);
    QVERIFY(dialog->findChild<QRadioButton*>("anchor5")->isChecked());
    // The anchor goes back to anchor5, but the background chosen last time is kept.
    QCOMPARE(dialog->findChild<ColorSwatchWidget*>()->color(), Color(0x0000FF));
    dialog->reject();
    // Cleared so that no later code gets the fixed answer.
    m_context->platform().setColorAnswerer(nullptr);
}

QTEST_MAIN(ResizeDialogTest)
#include "resize_dialog_uitest.moc"

// The Add text dialog's text box with what the clipboard may hold.

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "app/app_context_qt.h"
#include "app/command_ids.h"
#include "common/started_editor_qt.h"

using namespace tarnel;

class AddTextDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        m_context = test::startEditor(m_home);
        QVERIFY(m_context);
    }
    void cleanupTestCase() { m_context.reset(); }

    void pasteTakesOnlyText_data();
    void pasteTakesOnlyText();

private:
    QTemporaryDir m_home;
    std::unique_ptr<AppContext> m_context;
};

void AddTextDialogTest::pasteTakesOnlyText_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    // What the clipboard holds when no program owns it: data without text.
    QTest::newRow("nothing") << "nothing"
                             << "";
    QTest::newRow("an image") << "image"
                              << "";
    QTest::newRow("text") << "text"
                          << "pasted";
}

void AddTextDialogTest::pasteTakesOnlyText() {
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    auto* data = new QMimeData;
    if (kind == "text") data->setText(QStringLiteral("pasted"));
    if (kind == "image") data->setData(QStringLiteral("image/png"), QByteArray("\x89PNG", 4));
    QGuiApplication::clipboard()->setMimeData(data);

    m_context->dispatch().run(kCmdAddText);
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog && QTest::qWaitForWindowExposed(dialog));
    auto* box = dialog->findChild<QPlainTextEdit*>(QStringLiteral("text"));
    QVERIFY(box);
    box->clear();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box->toPlainText(), expected);
    dialog->reject();
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

QTEST_MAIN(AddTextDialogTest)
#include "add_text_dialog_uitest.moc"

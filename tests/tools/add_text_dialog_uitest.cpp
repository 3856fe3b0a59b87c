// The Add text dialog: its text box with what the clipboard may hold, its
// buttons and lines as drawn, and the font requester's family.

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFontInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <utility>

#include "app/app_context_qt.h"
#include "app/command_ids.h"
#include "common/started_editor_qt.h"
#include "ui/font_requester_dialog.h"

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
    void buttonsAndLinesAsDrawn();
    void fontRequesterKeepsAnInstalledFamily();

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

void AddTextDialogTest::buttonsAndLinesAsDrawn() {
    m_context->dispatch().run(kCmdAddText);
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog && QTest::qWaitForWindowExposed(dialog));
    for (const auto& [name, box] :
         {std::pair{"cancel", QRect(10, 275, 60, 30)}, std::pair{"ok", QRect(210, 275, 60, 30)}}) {
        auto* button = dialog->findChild<QPushButton*>(QLatin1String(name));
        QVERIFY(button);
        QCOMPARE(button->geometry(), box);
        // Drawn over the whole box: the bottom row is the button's, not the dialog's.
        const QImage drawn = button->grab().toImage();
        QCOMPARE(drawn.height(), 30);
        QVERIFY2(drawn.pixelColor(30, 29) != dialog->palette().color(QPalette::Window), name);
    }
    // A line longer than the box scrolls; it is not wrapped onto a second line.
    auto* box = dialog->findChild<QPlainTextEdit*>(QStringLiteral("text"));
    QVERIFY(box);
    box->setPlainText(QStringLiteral("Marigold, summer, Marigold, summer, Marigold, summer"));
    QCOMPARE(box->document()->documentLayout()->documentSize().height(), 1.0);
    dialog->reject();
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

// The requester shows the family that is drawn for the name it is given,
// refuses a name no installed family has (and stays open), and returns the
// installed spelling of one typed in another case.
void AddTextDialogTest::fontRequesterKeepsAnInstalledFamily() {
    const QString drawn = QFontInfo(QFont(QStringLiteral("Arial"))).family();
    QString shown;
    QStringList warnings;
    bool stayedOpen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        auto* family = dialog ? dialog->findChild<QFontComboBox*>(QStringLiteral("family")) : nullptr;
        auto* buttons = dialog ? dialog->findChild<QDialogButtonBox*>() : nullptr;
        if (!family || !buttons) return;
        shown = family->currentText();
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                warnings << box->text();
                box->accept();
            }
        });
        family->setEditText(QStringLiteral("#00c000"));
        buttons->button(QDialogButtonBox::Ok)->click();
        stayedOpen = dialog->isVisible();
        family->setEditText(drawn.toUpper());
        buttons->button(QDialogButtonBox::Ok)->click();
    });
    const std::optional<TextFont> chosen = runFontRequester(nullptr, TextFont{"Arial", 12, 0, 0}, {});
    QCOMPARE(shown, drawn);
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.front().contains(QStringLiteral("#00c000")), qPrintable(warnings.front()));
    QVERIFY(stayedOpen);
    QVERIFY(chosen);
    QCOMPARE(QString::fromStdString(chosen->name), drawn);
    QCOMPARE(chosen->size, 12);
}

QTEST_MAIN(AddTextDialogTest)
#include "add_text_dialog_uitest.moc"

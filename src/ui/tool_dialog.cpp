/*
 * Base of the application-modal dialogs. The constructor sets the owner, the fixed size, the
 * window colour and the editor's busy flag. The flag is cleared once, by done() or else by the
 * destructor, with m_open recording whether that has happened. The helpers place controls at
 * absolute boxes, and addButtons wires OK to accept and Cancel to reject.
 */
#include "ui/tool_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/app_context_qt.h"
#include "app/editor.h"
#include "ui/window_colors_qt.h"

namespace tarnel {

namespace {

// Red 0xA5, green 0xBF, blue 0xDA.
constexpr int kControlWidth = 60;
// Also the width of fields and buttons; the height applies to fields, while buttons take theirs
// from addButtons.
constexpr int kControlHeight = 25;

QWidget* ownerOf(AppContext& context) { return context.mainWidget(); }

}  // namespace

ToolDialog::ToolDialog(AppContext& context, const char* title, int clientWidth, int clientHeight, BusyFlag flag)
    : QDialog(ownerOf(context), Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_context(context),
      m_flag(flag) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QString::fromLatin1(title));
    // On a widget with a window frame, setFixedSize fixes the client area, excluding the title bar
    // and border.
    setFixedSize(clientWidth, clientHeight);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kMainWindowColour);
    setPalette(palette);
    setAutoFillBackground(true);
    // Set for the dialog's whole life. Whichever of done() and the destructor runs first clears
    // it, and m_open stops the other from clearing it again.
    m_context.editor().busyMask().set(m_flag);
}

ToolDialog::~ToolDialog() {
    // Covers a dialog deleted without done() having run.
    if (m_open) m_context.editor().busyMask().clear(m_flag);
}

void ToolDialog::done(int result) {
    if (m_open) m_context.editor().busyMask().clear(m_flag);
    m_open = false;
    QDialog::done(result);
}

void ToolDialog::place(QWidget* widget, Box box) { widget->setGeometry(box.x, box.y, box.w, box.h); }

QLineEdit* ToolDialog::addField(int x, int y, const std::string& text, const char* name) {
    auto* field = new QLineEdit(QString::fromStdString(text), this);
    field->setObjectName(QString::fromLatin1(name));
    place(field, {x, y, kControlWidth, kControlHeight});
    return field;
}

QLabel* ToolDialog::addLabel(const char* text, Box box) {
    auto* label = new QLabel(QString::fromLatin1(text), this);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);  // as static text: from the top of its box
    place(label, box);
    return label;
}

void ToolDialog::addButtons(int okX, int okY, int cancelX, int cancelY, int height) {
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setObjectName(QStringLiteral("ok"));
    cancel->setObjectName(QStringLiteral("cancel"));
    place(ok, {okX, okY, kControlWidth, height});
    place(cancel, {cancelX, cancelY, kControlWidth, height});
    // Enter always means OK, also with the focus on Cancel.
    cancel->setAutoDefault(false);
    // No button takes the default on focus, so setDefault leaves OK the only button Enter
    // triggers.
    ok->setAutoDefault(false);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

}  // namespace tarnel

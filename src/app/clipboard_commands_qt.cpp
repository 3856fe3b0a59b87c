#include "app/clipboard_commands_qt.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <memory>

#include "app/app_context_qt.h"
#include "app/command_ids.h"
#include "app/new_image_commands.h"

namespace tarnel {

namespace {

constexpr const char* kNoticeText = "copied to clipboard.";

// The notice: a frameless label over the main window that never takes the
// focus or input and closes itself.
void showCopyNotice(AppContext& context, QPointer<QLabel>& notice) {
    if (notice) notice->close();
    QWidget& window = *context.mainWidget();
    const Image& working = context.editor().document().working();
    const QPoint frame = window.frameGeometry().topLeft();
    const Rect r = copyNoticeRect(frame.x(), frame.y(), working.width(), working.height());
    auto* label = new QLabel(QString::fromLatin1(kNoticeText), &window,
                             Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                 Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
    label->setObjectName(QStringLiteral("copyNotice"));
    label->setAttribute(Qt::WA_DeleteOnClose);
    label->setAttribute(Qt::WA_ShowWithoutActivating);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    label->setPalette(window.palette());
    label->setGeometry(r.left, r.top, r.width(), r.height());
    notice = label;
    QTimer::singleShot(kCopyNoticeMs, label, &QWidget::close);
    label->show();
}

}  // namespace

void installClipboardCommands(AppContext& context) {
    AppContext& c = context;
    auto notice = std::make_shared<QPointer<QLabel>>();  // until the program ends
    c.dispatch().set(
        kCmdPasteNewImage, [&c](int) { pasteNewImageCommand(c.editor(), c.platform()); }, "paste new image");
    c.dispatch().set(
        kCmdCopy,
        [&c, notice](int) {
            if (copyCommand(c.editor(), c.platform()) == CopyResult::Copied && c.hasWindow())
                showCopyNotice(c, *notice);
        },
        "copy");
}

}  // namespace tarnel

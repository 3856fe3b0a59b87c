/*
 * Runs Copy and Paste as new image for the shell. Paste goes straight to the new-image command. A
 * copy that the clipboard took, while the main window exists, also shows a notice label. The
 * label's guarded pointer lives in a kept CopyNotice for the whole run, so each new copy first
 * closes the notice still showing before it places its own.
 */
#include "app/clipboard_commands_qt.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <memory>

#include "app/app_context_qt.h"
#include "app/command_ids.h"
#include "io/new_image_commands.h"

namespace tarnel {

namespace {

constexpr const char* kNoticeText = "copied to clipboard.";

// The notice showing, if any; kept until the program ends.
struct CopyNotice {
    QPointer<QLabel> label;
};

// The notice: a frameless label over the main window that never takes the
// focus or input and closes itself.
void showCopyNotice(AppContext& context, QPointer<QLabel>& notice) {
    // Closing the earlier notice here, with delete-on-close set below, frees it at once, so two
    // quick copies never stack two labels.
    if (notice) notice->close();
    QWidget& window = *context.mainWidget();
    const Image& working = context.editor().document().working();
    const QPoint frame = window.frameGeometry().topLeft();
    // The notice's place comes from the window frame's top-left corner and the working image's
    // size.
    const Rect r = copyNoticeRect(frame.x(), frame.y(), working.width(), working.height());
    auto* label = new QLabel(QString::fromLatin1(kNoticeText), &window,
                             Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                 Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
    label->setObjectName(QStringLiteral("copyNotice"));
    // With delete-on-close, the timer's close() frees the label, and the QPointer in CopyNotice
    // then reads null, so the next copy has nothing to close.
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

void copyToClipboard(AppContext& context, int) {
    // hasWindow() guards the notice, because it dereferences mainWidget(), which is null before
    // start().
    if (copyCommand(context.editor(), context.platform()) == CopyResult::Copied && context.hasWindow())
        showCopyNotice(context, context.kept<CopyNotice>()->label);
}

void pasteAsNewImage(AppContext& context, int) { pasteNewImageCommand(context.editor(), context.platform()); }

}  // namespace tarnel

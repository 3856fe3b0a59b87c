#include "io/new_image_commands.h"

#include <string>

#include "core/field_value.h"
#include "document/slots.h"
#include "io/clipboard_image.h"
#include "io/file_names.h"
#include "transform/resize.h"

namespace tarnel {

namespace {

constexpr int kCopyNoticeWidth = 200;
constexpr int kCopyNoticeHeight = 30;

void makeWorkingImage(Workspace& workspace, Image image) {
    workspace.images().put(kSlotWorking, std::move(image));
    const std::string name(kNewImageName);
    workspace.setCurrentFile(folderPart(workspace.currentFilePath()) + name, name);
    // Mover mode detaches the selection; the fit lays the view out afresh,
    // pan offsets 0.
    workspace.leaveSelectorMode();
    workspace.fitViewToImage();
    workspace.resetHistory();
}

}  // namespace

void newImageOk(Workspace& workspace, Platform& platform, NewImageSettings& settings) {
    LongWork busy(platform);
    makeWorkingImage(workspace, makeNewImage(settings));
}

bool pasteNewImageCommand(Workspace& workspace, Platform& platform) {
    ClipboardImage read;
    {
        LongWork busy(platform);
        read = platform.clipboardImage();
        if (!read.image.isNull()) {
            Image image = clipboardImageAtDepth(std::move(read.image), 24);
            if (image.width() < kDialogMinSide) image = smoothResize(image, kDialogMinSide, 0);
            if (image.height() < kDialogMinSide) image = smoothResize(image, 0, kDialogMinSide);
            makeWorkingImage(workspace, std::move(image));
            return true;
        }
    }
    if (!read.refusal.empty()) platform.messageBox(std::string(kPasteErrorTitle), read.refusal, MessageButtons::Ok);
    return false;
}

CopyResult copyCommand(Workspace& workspace, Platform& platform) {
    ImageTable& images = workspace.images();
    const Image* working = images.find(kSlotWorking);
    if (!working) return CopyResult::Nothing;
    bool written = false;
    if (workspace.selectionActive()) {
        const int slot = images.add(Image());
        if (workspace.grabSelection(slot)) written = platform.setClipboardImage(*images.find(slot));
        const bool grabbed = images.exists(slot);
        images.free(slot);
        if (!grabbed) return CopyResult::Nothing;
    } else {
        written = platform.setClipboardImage(*working);
    }
    if (written) return CopyResult::Copied;
    platform.messageBox(std::string(kCopyErrorTitle), std::string(kCopyErrorText), MessageButtons::Ok);
    return CopyResult::Failed;
}

Rect copyNoticeRect(int frameLeft, int frameTop, int imageWidth, int imageHeight) {
    const int left = frameLeft + imageWidth / 2 + 30;
    const int top = frameTop + imageHeight / 2 - 15;
    return Rect{left, top, left + kCopyNoticeWidth - 1, top + kCopyNoticeHeight - 1};
}

}  // namespace tarnel

/*
 * Makes a new working image, either from the New image dialog's settings or from the clipboard,
 * and copies the working image or its selection to the clipboard. Both ways of making an image end
 * in makeWorkingImage: it puts the image in the working slot, names it with the new-image name in
 * the current file's folder, switches to mover mode, fits the view and clears the history. Copy
 * borrows a temporary slot for the selection and frees it again.
 */
#include "app/new_image_commands.h"

#include <string>

#include "app/editor.h"
#include "core/field_value.h"
#include "io/clipboard_image.h"
#include "io/file_names.h"
#include "tools/resize.h"

namespace tarnel {

namespace {

constexpr int kCopyNoticeWidth = 200;
constexpr int kCopyNoticeHeight = 30;

void makeWorkingImage(Editor& editor, Image image) {
    editor.images().put(kSlotWorking, std::move(image));
    editor.document().setImageName(std::string(kNewImageName));
    editor.document().setCurrentFilePath(folderPart(editor.document().currentFilePath()) + std::string(kNewImageName));
    // Mover mode detaches the selection; the fit lays the view out afresh,
    // pan offsets 0.
    editor.view().setCursorMode(CursorMode::Mover);
    editor.view().fitWindowToImage(kSlotWorking);
    editor.resetHistory();
}

}  // namespace

void newImageOk(Editor& editor, NewImageSettings& settings) {
    LongWork busy(editor.platform());
    makeWorkingImage(editor, makeNewImage(settings));
}

bool pasteNewImageCommand(Editor& editor) {
    ClipboardImage read;
    {
        LongWork busy(editor.platform());
        read = editor.platform().clipboardImage();
        if (!read.image.isNull()) {
            Image image = clipboardImageAtDepth(std::move(read.image), 24);
            // A side shorter than kDialogMinSide is enlarged; the height is checked on the result
            // of the width's resize.
            if (image.width() < kDialogMinSide) image = smoothResize(image, kDialogMinSide, 0);
            if (image.height() < kDialogMinSide) image = smoothResize(image, 0, kDialogMinSide);
            makeWorkingImage(editor, std::move(image));
            return true;
        }
    }
    // This runs outside the block, so the wait cursor is gone before the refusal's message box
    // opens.
    if (!read.refusal.empty())
        editor.platform().messageBox(std::string(kPasteErrorTitle), read.refusal, MessageButtons::Ok);
    return false;
}

CopyResult copyCommand(Workspace& workspace, Platform& platform) {
    ImageTable& images = workspace.images();
    const Image* working = images.find(kSlotWorking);
    if (!working) return CopyResult::Nothing;
    bool written = false;
    if (workspace.selectionActive()) {
        // The selection is grabbed into an empty slot of its own, which is freed whether or not
        // the grab worked.
        const int slot = images.add(Image());
        if (workspace.grabSelection(slot)) written = platform.setClipboardImage(*images.find(slot));
        const bool grabbed = images.exists(slot);
        images.free(slot);
        // When the grab leaves no image in the slot, nothing is copied and no error is shown.
        if (!grabbed) return CopyResult::Nothing;
    } else {
        written = platform.setClipboardImage(*working);
    }
    if (written) return CopyResult::Copied;
    platform.messageBox(std::string(kCopyErrorTitle), std::string(kCopyErrorText), MessageButtons::Ok);
    return CopyResult::Failed;
}

Rect copyNoticeRect(int frameLeft, int frameTop, int imageWidth, int imageHeight) {
    // For example, frame (10, 20) and a 400 x 300 image give left 240 and top 155, so the
    // rectangle spans (240, 155) to (439, 184), with inclusive edges.
    const int left = frameLeft + imageWidth / 2 + 30;
    const int top = frameTop + imageHeight / 2 - 15;
    return Rect{left, top, left + kCopyNoticeWidth - 1, top + kCopyNoticeHeight - 1};
}

}  // namespace tarnel

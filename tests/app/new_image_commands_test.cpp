/*
 * Checks three things: commands that replace the editor's image with a fresh one, whether from
 * default settings or from the clipboard; what happens when a paste is refused; and copying a
 * selection to the clipboard. The fixture leaves a history longer than one entry before each test,
 * so a reset is visible. expectFreshNewImage checks the state every new image must leave: one
 * history entry, undo and redo off, the default name and path, the mover cursor, no selection and
 * a window resize.
 */
#include "io/new_image_commands.h"

#include <gtest/gtest.h>

#include "app/editor.h"
#include "app/editor_fixture.h"
#include "app/paths.h"
#include "common/test_images.h"
#include "io/clipboard_image.h"

namespace tarnel {
namespace {

struct NewImageCommands : test::EditorFixture {
    void SetUp() override {
        EditorFixture::SetUp();
        // Something to undo, so that a fresh history shows.
        editor.document().working().fill(0);
        // Recording the filled image makes the history two entries long; the refused paste below
        // expects that count to survive, and a new image must cut it back to one.
        editor.recordChange(kSlotWorking);
        // Resizes counted from here on show whether a command fitted the window.
        fitsBefore = platform.resizeCount;
    }

    void expectFreshNewImage() {
        EXPECT_EQ(editor.document().history().size(), 1);
        EXPECT_FALSE(platform.undoEnabled);
        EXPECT_FALSE(platform.redoEnabled);
        EXPECT_EQ(editor.document().imageName(), "NewImage");
        EXPECT_EQ(editor.document().currentFilePath(), home.folder() + "Pictures" + kFolderSeparator + "NewImage");
        EXPECT_EQ(editor.view().cursorMode(), CursorMode::Mover);
        EXPECT_FALSE(editor.selectionActive());
        EXPECT_GT(platform.resizeCount, fitsBefore);  // the window fitted to the image
        // Taking the new count lets the paste loop call this once per case and still see each
        // case's own resize.
        fitsBefore = platform.resizeCount;
    }

    int fitsBefore = 0;
};

TEST_F(NewImageCommands, NewImageWithTheDefaultsIsWhiteAndStartsAFreshHistory) {
    NewImageSettings settings;
    newImageOk(editor, platform, settings);
    EXPECT_EQ(editor.document().working(), Image(768, 512, 24, 0xFFFFFF));
    EXPECT_EQ(platform.status[0], "NewImage  |  (768 x 512)");
    expectFreshNewImage();
}

TEST_F(NewImageCommands, PasteStretchesNarrowImagesToSixteen) {
    // Sides under 16 grow to 16: a 10 x 300 source becomes 16 x 300 and a 3 x 3 one 16 x 16, while
    // 40 x 16 is kept.
    const struct { int w, h, expectedW, expectedH; } cases[] = {{10, 300, 16, 300}, {3, 3, 16, 16}, {40, 16, 40, 16}};
    for (const auto& c : cases) {
        const Image source = test::randomImage(c.w, c.h, 32, 3);
        platform.clipboard = ClipboardImage{source, {}};
        ASSERT_TRUE(pasteNewImageCommand(editor, platform));
        EXPECT_EQ(editor.document().working().width(), c.expectedW);
        EXPECT_EQ(editor.document().working().height(), c.expectedH);
        EXPECT_EQ(editor.document().working().depth(), 24);
        // Pixels are compared only when the width was kept, since a stretched image differs from
        // its source; the 32-bit source is compared at the 24-bit depth the new image takes.
        if (c.w == c.expectedW) {
            EXPECT_EQ(editor.document().working(), clipboardImageAtDepth(source, 24));
        }
        expectFreshNewImage();
    }
}

TEST_F(NewImageCommands, PasteWithoutAnImageChangesNothing) {
    const Image before = editor.document().working();
    // An empty clipboard with no refusal text gives false without showing anything.
    platform.clipboard = ClipboardImage{};
    EXPECT_FALSE(pasteNewImageCommand(editor, platform));
    EXPECT_TRUE(platform.messages.empty());  // silently

    platform.clipboard = ClipboardImage{Image(), "The clipboard image cannot be pasted: too large."};
    EXPECT_FALSE(pasteNewImageCommand(editor, platform));
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].title, "Paste new image");
    EXPECT_EQ(platform.messages[0].text, platform.clipboard.refusal);
    EXPECT_EQ(editor.document().working(), before);
    // Both failures leave the image and the two history entries from SetUp untouched.
    EXPECT_EQ(editor.document().history().size(), 2);
}

TEST_F(NewImageCommands, CopyWritesExactlyTheSelectedRectangle) {
    load(test::randomImage(1000, 700, 24, 6));  // fills the canvas from its top-left
    editor.view().setCursorMode(CursorMode::Selector);
    editor.view().mousePress(MouseButton::Left, 10, 5);
    editor.view().mouseMove(30, 25);
    editor.view().mouseRelease(MouseButton::Left, 30, 25);
    // The view's posted events must be handled before the finished drag counts as the selection.
    for (const CustomEvent& e : platform.takeEvents()) editor.view().handleCustomEvent(e);
    ASSERT_TRUE(editor.selectionActive());
    const int slots = editor.images().count();
    EXPECT_EQ(copyCommand(editor, platform), CopyResult::Copied);
    EXPECT_EQ(platform.clipboard.image, editor.document().working().copy(editor.operationArea()));
    // The drag ran from column 10 to column 30, both included, so 21 pixels.
    EXPECT_EQ(platform.clipboard.image.width(), 21);
    EXPECT_EQ(editor.images().count(), slots);  // the grab is freed
    EXPECT_EQ(editor.document().history().size(), 1);
}

TEST_F(NewImageCommands, AFailedCopyIsReportedNotNoticed) {
    platform.clipboardWritable = false;
    EXPECT_EQ(copyCommand(editor, platform), CopyResult::Failed);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].title, "Copy");
    EXPECT_EQ(platform.messages[0].text, "The image could not be put on the clipboard.");
}

}  // namespace
}  // namespace tarnel

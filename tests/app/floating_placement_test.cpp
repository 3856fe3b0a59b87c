/*
 * Drives FloatingPlacement against an EditorFixture holding a 300 x 200 photo, checking what
 * starting, moving, turning, placing, cancelling and pasting a floating section do to the working
 * image, its history, the view, the cursor and the second status field. Each test starts a section
 * with start or paste, then ends it by cancel, place, a left release or the place command, and
 * onEnd counts those ends in ended. Image coordinates are canvas coordinates minus the photo's
 * origin at (250, 125).
 */
#include "tools/floating_placement.h"

#include <gtest/gtest.h>

#include "app/command_ids.h"
#include "app/editor_fixture.h"
#include "app/floating_keys.h"
#include "common/test_images.h"
#include "core/alpha_blend.h"

namespace tarnel::test {
namespace {

// A 300 x 200 photo on the 800 x 450 canvas: shown at (250, 125).
struct Placement : EditorFixture {
    FloatingPlacement placement{editor};
    Image photo = photoLikeImage(300, 200);
    // Counts calls of onEnd: a cancel, a place and a placement done at once inside start each add
    // one.
    int ended = 0;

    void SetUp() override {
        EditorFixture::SetUp();
        load(photo);
        placement.onEnd = [this] { ++ended; };
    }
    // A 40 x 20 half-transparent blue section.
    static Image section() { return Image(40, 20, 32, 0x80FF0000u); }
};

TEST_F(Placement, EscLeavesImageHistoryAndViewAsTheyWere) {
    const int entries = editor.document().history().size();
    ASSERT_TRUE(placement.start(section()));
    EXPECT_TRUE(editor.view().floating());
    EXPECT_EQ(platform.cursor, CursorShape::SizeAll);
    // A 40 x 20 section starts centred on the 800 x 450 canvas: xLeft = (800 - 40) / 2 = 380, yTop
    // = (450 - 20) / 2 = 215, and the right and bottom edges are inclusive, 380 + 39 and 215 + 19.
    EXPECT_EQ(platform.status[1], "xLeft = 380 | yTop = 215 | xRight = 419 | yBottom = 234");
    // Undo and Quit are included: placement.command reports even those as handled, so nothing else
    // runs them.
    for (int id : {kCmdFloatRotateRight, kCmdFloatMirror, kCmdNudgeLeft, kCmdNegative, kCmdUndo, kCmdQuit})
        EXPECT_TRUE(placement.command(floatKeyOf(id))) << "every command is taken while placing";
    editor.view().mouseMove(300, 200);
    placement.cancel();
    EXPECT_FALSE(editor.view().floating());
    // Once cancelled, the placement no longer takes commands.
    EXPECT_FALSE(placement.command(floatKeyOf(kCmdNudgeLeft)));
    EXPECT_EQ(editor.document().working(), photo);
    EXPECT_EQ(editor.document().history().size(), entries);
    EXPECT_EQ(platform.status[1], "");
    EXPECT_EQ(platform.cursor, CursorShape::Arrow);
    // The canvas at the photo's origin shows the photo's own first pixel again, with no section
    // drawn over it.
    EXPECT_EQ(editor.view().canvasImage().pixel(250, 125), photo.pixel(0, 0));
    EXPECT_EQ(ended, 1);
}

TEST_F(Placement, EnterAndALeftClickPlaceAlikeWithOneHistoryEntry) {
    const int entries = editor.document().history().size();
    ASSERT_TRUE(placement.start(section()));
    editor.view().mousePress(MouseButton::Left, 300, 200);  // presses do nothing
    editor.view().mouseMove(300, 200);
    // Empties the event queue so the check below sees only what the right release posts.
    platform.takeEvents();
    editor.view().mouseRelease(MouseButton::Right, 300, 200);
    EXPECT_TRUE(platform.takeEvents().empty()) << "no popup while placing";
    // The left release at the mouse position places the section and ends the placement.
    editor.view().mouseRelease(MouseButton::Left, 300, 200);
    EXPECT_FALSE(placement.active());
    EXPECT_EQ(editor.document().history().size(), entries + 1);
    const Image clicked = editor.document().working();
    // The section's top-left: canvas (280, 190), image (30, 65).
    EXPECT_EQ(clicked.pixel(30, 65), blendOpaque(photo.pixel(30, 65), 0x80FF0000u));
    // Column 29 lies just left of the section, so it keeps the photo's pixel.
    EXPECT_EQ(clicked.pixel(29, 65), photo.pixel(29, 65));

    // Undo drops the one entry the placement added, so the second run starts from the same photo.
    editor.undo();
    EXPECT_EQ(editor.document().working(), photo);
    ASSERT_TRUE(placement.start(section()));
    editor.view().mouseMove(300, 200);
    // The place command at the same mouse position must give the same pixels as the click did.
    placement.command(floatKeyOf(kCmdPlaceFloating));
    EXPECT_EQ(editor.document().working(), clicked);
    EXPECT_EQ(ended, 2);
}

TEST_F(Placement, TurnsAreNotRecordedAndPlaceTheTurnedPixels) {
    const int entries = editor.document().history().size();
    Image pixels = test::randomImage(30, 10, 24, 5);
    ASSERT_TRUE(placement.start(pixels));  // 24-bit: opaque
    placement.command(floatKeyOf(kCmdFloatRotateRight));
    placement.command(floatKeyOf(kCmdFloatMirror));
    // Turned right, the 30 x 10 pixels become 10 x 30 and stay centred: xLeft = (800 - 10) / 2 =
    // 395, yTop = (450 - 30) / 2 = 210.
    EXPECT_EQ(platform.status[1], "xLeft = 395 | yTop = 210 | xRight = 404 | yBottom = 239");
    placement.command(floatKeyOf(kCmdPlaceFloating));
    EXPECT_EQ(editor.document().history().size(), entries + 1);
    // Turned right then mirrored: the new (x, y) is the old (y, x).
    EXPECT_EQ(editor.document().working().pixel(145, 85), pixels.pixel(0, 0));
    // Canvas (395, 210) is image (145, 85); one column right is old row 9, and 29 rows down is old
    // column 29.
    EXPECT_EQ(editor.document().working().pixel(154, 85), pixels.pixel(0, 9));
    EXPECT_EQ(editor.document().working().pixel(145, 114), pixels.pixel(29, 0));
}

TEST_F(Placement, AFullyTransparentSectionChangesNothing) {
    // Text of spaces on a transparent background: nothing to stamp.
    ASSERT_TRUE(placement.start(Image(30, 10, 32, 0x00000000u)));
    // Placing a section with no visible pixel must leave the working image equal to the photo.
    placement.place();
    EXPECT_EQ(editor.document().working(), photo);
}

TEST_F(Placement, ASectionCoveringTheImageIsPlacedAtOnce) {
    const Image big = test::randomImage(320, 240, 24, 9);
    ASSERT_TRUE(placement.start(big));
    // A 320 x 240 section is larger than the 300 x 200 photo, so start places it straight away,
    // leaves no placement active and fires onEnd once; the image becomes the section's top-left
    // 300 x 200.
    EXPECT_FALSE(placement.active());
    EXPECT_EQ(editor.document().working(), big.copy(Rect{0, 0, 299, 199}));
    EXPECT_EQ(ended, 1);
}

TEST_F(Placement, PasteFloatsTheClipboardOrSaysWhyNot) {
    EXPECT_FALSE(placement.paste()) << "empty clipboard: nothing, no message";
    EXPECT_TRUE(platform.messages.empty());
    // With a refusal text on the clipboard, paste fails and shows one message under the
    // paste-floating error title.
    platform.clipboard.refusal = "too large";
    EXPECT_FALSE(placement.paste());
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].title, kPasteFloatingErrorTitle);
    platform.clipboard = ClipboardImage{Image(10, 10, 24, 0x00010203u), {}};
    EXPECT_TRUE(placement.paste());
    // A second paste while one section floats is refused.
    EXPECT_FALSE(placement.paste()) << "one placement at a time";
    placement.place();
    // The 10 x 10 section is centred at canvas (395, 220), which is image (145, 95).
    EXPECT_EQ(editor.document().working().pixel(145, 95), 0x00010203u);
}

TEST_F(Placement, AResizeDuringPlacementIsLaidOutAfterwards) {
    ASSERT_TRUE(placement.start(section()));
    // Widening the window by 100 while placing leaves the canvas at 800 wide; the new layout is
    // applied only once the placement ends.
    platform.inner.width += 100;
    placement.windowResized();
    EXPECT_EQ(editor.view().canvasImage().width(), 800);
    placement.cancel();
    EXPECT_EQ(editor.view().canvasImage().width(), 900);
}

}  // namespace
}  // namespace tarnel::test

/*
 * Runs the image commands (rotate, negative, flip, mirror, grey scale, effects, Gaussian blur,
 * colour count and crop) against an editor fixture or a FakeWorkspace, and compares each result
 * with the plain algorithm applied to the same pixels. loadAndSelect loads a picture and drags a
 * selection so that commands act on kArea, and lastSnapshot reads the image stored for the newest
 * history entry. Other checks cover the window size after commands that change the image size,
 * undo and redo, whether the selection stays, which slots are freed or kept, refusal while a busy
 * flag is set, and failed allocations leaving image and history as before.
 */
#include "quantize/count_colors_command.h"

#include <functional>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/command_ids.h"
#include "app/editor.h"
#include "app/editor_fixture.h"
#include "common/fake_workspace.h"
#include "common/test_images.h"
#include "common/work_runners.h"
#include "core/pixel_memory.h"
#include "effects/effect_commands.h"
#include "effects/gaussian_blur.h"
#include "quantize/color_count.h"
#include "transform/colors.h"
#include "transform/flip.h"
#include "transform/rotate.h"
#include "transform/transform_commands.h"

namespace tarnel {
namespace {

// An editor after start-up with a loaded picture, driven as the window does.
struct ImageCommandsFixture : test::EditorFixture {
    // A 300 x 200 picture shown centred on the 800 x 450 canvas (image
    // origin at canvas (250, 125)), with canvas (260, 137)-(300, 170)
    // selected: image area (10, 12)-(50, 45), 41 x 34 pixels.
    static constexpr Rect kArea{10, 12, 50, 45};
    // Drags with the selector from canvas (260, 137) to (300, 170); minus the origin (250, 125),
    // that is image (10, 12)-(50, 45).
    void loadAndSelect(int depth = 24) {
        load(test::photoLikeImage(300, 200, depth, 7));
        editor.view().setCursorMode(CursorMode::Selector);
        editor.view().mousePress(MouseButton::Left, 260, 137);
        editor.view().mouseMove(300, 170);
        editor.view().mouseRelease(MouseButton::Left, 300, 170);
        // The fake platform only queues the events the view posts, so they are handed back to the
        // view here to complete the selection.
        for (const CustomEvent& e : platform.takeEvents()) editor.view().handleCustomEvent(e);
        ASSERT_EQ(editor.operationArea(), kArea);
    }

    const Image& lastSnapshot() const {
        const History& h = editor.document().history();
        // The last history entry names a slot in the image table, and that slot holds the
        // snapshot.
        return *editor.images().find(h.entrySlot(h.size() - 1));
    }

    // Pixels outside area are those of before.
    static void expectOutsideUnchanged(const Image& before, const Image& after, const Rect& area) {
        ASSERT_EQ(before.width(), after.width());
        ASSERT_EQ(before.height(), after.height());
        int differing = 0;
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x)
                if (!area.contains(x, y) && before.pixel(x, y) != after.pixel(x, y)) ++differing;
        EXPECT_EQ(differing, 0);
    }
};

TEST_F(ImageCommandsFixture, RotateRightRefitsAndUndoRestoresTheOldSizeAndWindow) {
    const Image picture = test::photoLikeImage(1000, 600, 32, 3);
    load(picture);
    const Size innerBefore = platform.inner;
    // A 1000 x 600 picture sets the window's inner size to the image plus 70 rows.
    ASSERT_EQ(innerBefore, (Size{1000, 600 + 70}));
    editor.view().setCursorMode(CursorMode::Selector);
    editor.view().mousePress(MouseButton::Left, 10, 10);
    editor.view().mouseMove(40, 40);
    editor.view().mouseRelease(MouseButton::Left, 40, 40);
    platform.takeEvents();

    ASSERT_TRUE(rotateRightCommand(editor));
    // Rotation turns the whole image even though a selection was dragged.
    EXPECT_EQ(editor.document().working(), rotate90(picture, RotateDirection::Clockwise)) << "the selection is ignored";
    EXPECT_EQ(platform.inner, (Size{800, 971 + 70})) << "fitted to 600 x 1000 within the desktop";
    EXPECT_FALSE(editor.view().selection().active()) << "the refit removes the selection";
    EXPECT_EQ(editor.document().history().size(), 2);
    EXPECT_EQ(lastSnapshot(), editor.document().working());
    EXPECT_TRUE(platform.undoEnabled);

    editor.undo();
    EXPECT_EQ(editor.document().working(), picture);
    EXPECT_EQ(platform.inner, innerBefore);

    // Redo brings back the turned image as entry 2; turning it left adds entry 3 and gives back
    // the original size and window.
    editor.redo();
    ASSERT_TRUE(rotateLeftCommand(editor));
    EXPECT_EQ(editor.document().working(), picture);
    EXPECT_EQ(platform.inner, innerBefore);
    EXPECT_EQ(editor.document().history().size(), 3);
}

TEST_F(ImageCommandsFixture, NegativeOnASelectionThenUndoKeepsWindowAndSelection) {
    loadAndSelect();
    const Image before = editor.document().working();
    const int resizes = platform.resizeCount;
    std::vector<int> historyAtPaletteRefresh;
    // The callback records the history size each time the palette is refreshed; a result of {2}
    // means once, after the entry was added.
    negativeCommand(editor, [&] { historyAtPaletteRefresh.push_back(editor.document().history().size()); });

    Image expected = before;
    negative(expected, kArea);
    EXPECT_EQ(editor.document().working(), expected);
    EXPECT_EQ(historyAtPaletteRefresh, std::vector<int>{2}) << "palette refreshed once, after recording";
    EXPECT_TRUE(editor.view().selection().active());
    // The snapshot is of the whole image, though only kArea changed.
    EXPECT_EQ(lastSnapshot(), expected) << "the snapshot holds the whole image";

    editor.undo();
    EXPECT_EQ(editor.document().working(), before) << "undo restores the whole image";
    EXPECT_EQ(platform.resizeCount, resizes);
    EXPECT_TRUE(editor.view().selection().active());
    EXPECT_EQ(editor.operationArea(), kArea);
    // After the undo there is nothing left to undo but one step to redo.
    EXPECT_FALSE(platform.undoEnabled);
    EXPECT_TRUE(platform.redoEnabled);
}

// Each in-place command on a selection equals its algorithm on the area, and
// records a snapshot of the whole image while keeping the selection.
TEST_F(ImageCommandsFixture, InPlaceCommandsWorkOnTheSelectedAreaOnly) {
    using Algorithm = void (*)(Image&, const Rect&);
    // Pairs each command with the algorithm it should apply to the selected area.
    const std::vector<std::pair<void (*)(Workspace&), Algorithm>> cases = {
        {rotate180Command, [](Image& i, const Rect& r) { rotate180(i, r); }},
        {flipCommand, [](Image& i, const Rect& r) { flip(i, r); }},
        {mirrorCommand, [](Image& i, const Rect& r) { mirror(i, r); }},
        {[](Workspace& w) { grayScaleCommand(w); }, [](Image& i, const Rect& r) { grayScale(i, r); }},
    };
    loadAndSelect(32);
    // Each command in turn adds exactly one entry on top of the previous one.
    int recorded = editor.document().history().size();
    for (const auto& [command, algorithm] : cases) {
        Image expected = editor.document().working();
        const Image before = expected;
        algorithm(expected, kArea);
        command(editor);
        EXPECT_EQ(editor.document().working(), expected);
        expectOutsideUnchanged(before, editor.document().working(), kArea);
        EXPECT_EQ(editor.document().history().size(), ++recorded);
        EXPECT_EQ(lastSnapshot(), expected);
        EXPECT_TRUE(editor.view().selection().active());
    }
}

// With the memory used up, a command changes nothing that stays: the image
// and its history are as before, for changes in place and of size alike.
TEST_F(ImageCommandsFixture, OutOfMemoryLeavesImageAndHistoryAsTheyWere) {
    load(test::photoLikeImage(1200, 700, 24, 3));  // 3.2 MB: large buffers
    // A first negative gives the history an entry that the undo at the end can take back.
    negativeCommand(editor);
    const Image before = editor.document().working();
    const int states = editor.document().history().size();
    // The threshold is the byte size of the whole picture's pixels, and every command below must
    // throw std::bad_alloc and leave image and history untouched.
    failPixelAllocationsFrom(before.pixelCount() * sizeof(Color));
    const std::function<void()> commands[] = {
        [&] { negativeCommand(editor); },     [&] { mirrorCommand(editor); },
        [&] { rotateRightCommand(editor); },  [&] { effectCommand(editor, Effect::Faded); },
        [&] { gaussianBlurCommand(editor); },
    };
    for (const auto& command : commands) {
        EXPECT_THROW(command(), std::bad_alloc);
        EXPECT_EQ(editor.document().working(), before);
        EXPECT_EQ(editor.document().history().size(), states);
    }
    // Zero lifts the failing, so the undo below works on the history that was kept.
    failPixelAllocationsFrom(0);
    editor.undo();  // the history is intact behind it
    EXPECT_NE(editor.document().working(), before);
}

TEST_F(ImageCommandsFixture, EffectIdsNameTheirMenuEntries) {
    // The menu command ids 50 to 64 and the text of each entry.
    const std::pair<int, const char*> menu[] = {
        {50, "scramble"}, {51, "unscramble"}, {52, "Pencil"}, {53, "Noise"}, {54, "Edge detect"},
        {55, "X-factor"}, {56, "Scratch"},    {57, "Glowie"}, {58, "Spacy"}, {59, "Phantom"},
        {60, "Blush"},    {61, "Spectrum"},   {62, "Demon"},  {63, "Faded"}, {64, "Artist"},
    };
    for (const auto& [id, text] : menu) {
        const std::optional<Effect> effect = effectForCommand(id);
        ASSERT_TRUE(effect.has_value()) << id;
        EXPECT_EQ(effectMenuText(*effect), text) << id;
    }
    // Gaussian blur has its own command and is not an effect; 49 and 65 lie just outside the
    // effect ids.
    EXPECT_FALSE(effectForCommand(kCmdGaussianBlur).has_value());
    EXPECT_FALSE(effectForCommand(49).has_value());
    EXPECT_FALSE(effectForCommand(65).has_value());
}

// With a selection every effect runs over the cut-out alone: its pixel
// orders span the selection's own size, and nothing outside changes.
TEST_F(ImageCommandsFixture, EffectOnASelectionEqualsTheEffectOfTheCutOut) {
    loadAndSelect(32);
    const int slotsBefore = editor.images().count();
    for (int id = kCmdFirstEffect; id <= kCmdLastEffect; ++id) {
        const Image before = editor.document().working();
        // The expected result: the effect run on a copy of the area alone, pasted back at the
        // area's top-left.
        Image part = before.copy(kArea);
        applyEffect(part, *effectForCommand(id));
        Image expected = before;
        expected.paste(part, kArea.left, kArea.top);

        effectCommand(editor, *effectForCommand(id));
        EXPECT_EQ(editor.document().working(), expected) << id;
        expectOutsideUnchanged(before, editor.document().working(), kArea);
        EXPECT_EQ(lastSnapshot(), expected) << id;
        EXPECT_TRUE(editor.view().selection().active());
        // After the n-th effect there are n more slots than at the start: one snapshot for each,
        // with no temporary copy left behind.
        EXPECT_EQ(editor.images().count(), slotsBefore + (id - kCmdFirstEffect + 1))
            << "only the new snapshot remains; the temporary copy is freed";
    }
}

TEST_F(ImageCommandsFixture, ScrambleAndUnscrambleOfTheSameSelectionRestoreIt) {
    loadAndSelect();
    const Image before = editor.document().working();
    effectCommand(editor, Effect::Scramble);
    EXPECT_NE(editor.document().working(), before);
    effectCommand(editor, Effect::Unscramble);
    EXPECT_EQ(editor.document().working(), before);
    // The load plus the two effects make three entries.
    EXPECT_EQ(editor.document().history().size(), 3);
}

TEST_F(ImageCommandsFixture, EffectWithoutSelectionCoversTheWholeImage) {
    const Image picture = test::photoLikeImage(120, 90, 24, 4);
    load(picture);
    Image expected = picture;
    applyEffect(expected, Effect::Spectrum);
    effectCommand(editor, Effect::Spectrum);
    EXPECT_EQ(editor.document().working(), expected);
    EXPECT_EQ(editor.document().history().size(), 2);
}

TEST_F(ImageCommandsFixture, BlurOnASelectionGoesThroughTheScratchSlot) {
    loadAndSelect();
    const Image before = editor.document().working();
    Image part = before.copy(kArea);
    // The expected result blurs a copy of the area with the menu's repeat count and pastes it
    // back.
    blurImage(part, kMenuBlurRepeatCount);
    Image expected = before;
    expected.paste(part, kArea.left, kArea.top);

    ASSERT_TRUE(gaussianBlurCommand(editor));
    EXPECT_EQ(editor.document().working(), expected);
    expectOutsideUnchanged(before, editor.document().working(), kArea);
    ASSERT_TRUE(editor.images().exists(kSlotScratch));
    // The scratch slot keeps the blurred area after the command.
    EXPECT_EQ(*editor.images().find(kSlotScratch), part);
    EXPECT_EQ(editor.document().history().size(), 2);
    EXPECT_TRUE(editor.view().selection().active());

    editor.undo();
    EXPECT_EQ(editor.document().working(), before);
}

TEST_F(ImageCommandsFixture, WhileQuantizeIsOpenBlurAndEffectsWaitButNegativeRuns) {
    const Image picture = test::photoLikeImage(200, 150, 24, 5);
    load(picture);
    // Marks the quantize tool as open, which blocks blur and the effects but not negative.
    editor.busyMask().set(kBusyQuantize);
    const int repaints = platform.repaintCount;

    EXPECT_FALSE(gaussianBlurCommand(editor));
    effectCommand(editor, Effect::Pencil);
    EXPECT_EQ(editor.document().working(), picture);
    EXPECT_EQ(editor.document().history().size(), 1);
    // A refused command draws nothing, adds no entry and leaves the image as it was.
    EXPECT_EQ(platform.repaintCount, repaints) << "a refused command does not redraw";

    negativeCommand(editor);
    Image expected = picture;
    negative(expected);
    EXPECT_EQ(editor.document().working(), expected);
    EXPECT_EQ(editor.document().history().size(), 2);

    editor.busyMask().clear(kBusyQuantize);
    EXPECT_TRUE(gaussianBlurCommand(editor));
    EXPECT_EQ(editor.document().history().size(), 3);
}

TEST_F(ImageCommandsFixture, CommandsWithoutAWorkingImageDoNothing) {
    // Removes the working image, so every command has nothing to act on.
    editor.images().free(kSlotWorking);
    EXPECT_FALSE(rotateRightCommand(editor));
    negativeCommand(editor);
    flipCommand(editor);
    effectCommand(editor, Effect::Artist);
    EXPECT_FALSE(gaussianBlurCommand(editor));
    // Counting without an image returns -1 and shows no message.
    EXPECT_EQ(countColorsCommand(editor, platform), -1);
    EXPECT_FALSE(editor.document().hasWorking());
    EXPECT_EQ(editor.document().history().size(), 1);
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(ImageCommandsFixture, CountColorsShowsTheNumberOfTheImageOrOfTheSelection) {
    // 30 x 20: left half white, right half 30 columns of distinct reds, and
    // one pixel differing from white only in its alpha.
    Image picture(30, 20, 32, 0xFFFFFFFF);
    for (int y = 0; y < 20; ++y)
        for (int x = 15; x < 30; ++x) picture.setPixel(x, y, rgba(x, 0, 0, 255));
    // Differs from white only in alpha; the whole-image count of 16, white plus the 15 reds of
    // columns 15 to 29, shows alpha is not counted.
    picture.setPixel(0, 0, 0x00FFFFFF);
    load(picture);

    EXPECT_EQ(countColorsCommand(editor, platform), 16);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].title, "Unique colors");
    EXPECT_EQ(platform.messages[0].text, "16");
    EXPECT_EQ(platform.messages[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(editor.document().history().size(), 1) << "counting changes nothing";

    // The 30 x 20 image sits at canvas (385, 215); select image columns
    // 10 .. 19 of rows 5 .. 9: white plus the reds 15 .. 19.
    editor.view().setCursorMode(CursorMode::Selector);
    // Canvas (395, 220) and (404, 224) minus the origin (385, 215) give image (10, 5) and (19, 9).
    editor.view().mousePress(MouseButton::Left, 395, 220);
    editor.view().mouseMove(404, 224);
    editor.view().mouseRelease(MouseButton::Left, 404, 224);
    platform.takeEvents();
    ASSERT_EQ(editor.operationArea(), (Rect{10, 5, 19, 9}));
    // White from columns 10 to 14 plus the five reds 15 to 19 gives 6.
    EXPECT_EQ(countColorsCommand(editor, platform), 6);
    EXPECT_EQ(platform.messages.back().text, "6");
}

// Counting a selection must not destroy the preview an open tool keeps in
// the scratch slot (count colors does not wait for modal tools).
TEST_F(ImageCommandsFixture, CountColorsOfASelectionKeepsTheScratchSlot) {
    loadAndSelect();
    const Image preview(7, 5, 24, 0x123456);
    editor.images().put(kSlotScratch, preview);
    // Another tool is marked open, and counting still runs while it is.
    editor.busyMask().set(kBusyBrightnessContrast);
    const int slots = editor.images().count();

    const int shown = countColorsCommand(editor, platform);
    EXPECT_EQ(shown, countColors(editor.document().working(), kArea));
    EXPECT_EQ(platform.messages.back().text, std::to_string(shown));
    ASSERT_TRUE(editor.images().exists(kSlotScratch));
    EXPECT_EQ(*editor.images().find(kSlotScratch), preview);
    // The copy of the selection made for counting is freed, so the slot count is as before.
    EXPECT_EQ(editor.images().count(), slots) << "the temporary copy is freed";
}

// The counting runs as long work; stopped, nothing is shown and the
// temporary copy of a selection is gone all the same.
TEST_F(ImageCommandsFixture, CountColorsRunsAsLongWorkAndStoppedShowsNothing) {
    // Records what it was asked to run and returns false without running the work, as a stopped
    // run would.
    struct StoppingRunner final : WorkRunner {
        bool run(const char* what, const std::function<void()>&) override {
            ran.emplace_back(what);
            return false;
        }
        std::vector<std::string> ran;
    };
    test::FakeWorkspace ws;
    const Image picture = test::photoLikeImage(40, 30, 24, 2);
    ws.table.put(kSlotWorking, picture);
    const int slots = ws.table.count();
    // Runs once with no selection, which counts the whole picture, and once with a selection.
    for (const std::optional<Rect> selection : {std::optional<Rect>{}, std::optional<Rect>{Rect{3, 4, 20, 17}}}) {
        ws.selection = selection;
        StoppingRunner stopping;
        ws.runner = &stopping;
        EXPECT_EQ(countColorsCommand(ws, platform), -1);
        EXPECT_TRUE(platform.messages.empty());
        EXPECT_EQ(stopping.ran, std::vector<std::string>{"Counting colors"});
        // Even when stopped, the temporary copy of the selection is freed.
        EXPECT_EQ(ws.table.count(), slots);

        test::RecordingRunner running;
        ws.runner = &running;
        // The expected count is over the selection, or over the whole picture if there is none.
        const int count = countColors(picture, selection.value_or(picture.rect()));
        EXPECT_EQ(countColorsCommand(ws, platform), count);
        ASSERT_EQ(platform.messages.size(), 1u);
        EXPECT_EQ(platform.messages[0].text, std::to_string(count));
        EXPECT_EQ(running.ran, std::vector<std::string>{"Counting colors"});
        EXPECT_EQ(ws.table.count(), slots);
        platform.messages.clear();
    }
}

TEST_F(ImageCommandsFixture, CropKeepsTheSelectedAreaAndUndoBringsTheWholeBack) {
    const Image picture = test::photoLikeImage(800, 600, 24, 11);
    load(picture);
    // Crop needs a selection: a plain cursor and a selector mode with no drag both return false
    // and change nothing.
    EXPECT_FALSE(cropCommand(editor)) << "no selection: nothing happens";
    editor.view().setCursorMode(CursorMode::Selector);
    EXPECT_FALSE(cropCommand(editor));
    EXPECT_EQ(editor.document().history().size(), 1);
    EXPECT_EQ(editor.document().working(), picture);

    // The 800 x 600 image fills the canvas from its top-left corner.
    editor.view().mousePress(MouseButton::Left, 100, 50);
    editor.view().mouseMove(109, 69);
    editor.view().mouseRelease(MouseButton::Left, 109, 69);
    platform.takeEvents();
    ASSERT_TRUE(cropCommand(editor));
    EXPECT_EQ(editor.document().working(), picture.copy(Rect{100, 50, 109, 69}));
    // After the crop the cursor goes back to the mover and no selection remains.
    EXPECT_EQ(editor.view().cursorMode(), CursorMode::Mover) << "and no selection";
    EXPECT_EQ(platform.inner, (Size{800, 450 + 70})) << "fitted to the 10 x 20 image";
    EXPECT_EQ(lastSnapshot(), editor.document().working());

    editor.undo();
    EXPECT_EQ(editor.document().working(), picture);
    // Undo brings back the whole picture and its window size.
    EXPECT_EQ(platform.inner, (Size{800, 600 + 70}));
}

// The pixels cropped are those inside the frame on screen, also after the
// large image was dragged.
TEST_F(ImageCommandsFixture, CropOfAPannedImageTakesThePixelsShownInTheFrame) {
    load(test::photoLikeImage(2500, 1600, 32, 5));
    // Dragging with the mover shifts the view by (290 - 500, 420 - 500), giving the pan of (-210,
    // -80).
    editor.view().mousePress(MouseButton::Left, 500, 500);
    editor.view().mouseMove(290, 420);
    editor.view().mouseRelease(MouseButton::Left, 290, 420);
    ASSERT_EQ(editor.view().state().panX, -210);
    ASSERT_EQ(editor.view().state().panY, -80);
    editor.view().setCursorMode(CursorMode::Selector);
    editor.view().mousePress(MouseButton::Left, 10, 10);
    editor.view().mouseMove(200, 150);
    editor.view().mouseRelease(MouseButton::Left, 200, 150);
    platform.takeEvents();
    // Copies what the frame covers on screen into a slot, to compare with what crop keeps.
    ASSERT_TRUE(editor.grabSelection(kSlotSelectedArea));
    const Image shown = *editor.images().find(kSlotSelectedArea);

    ASSERT_TRUE(cropCommand(editor));
    EXPECT_EQ(editor.document().working(), shown);
}

// A tool's preview on screen (another slot drawn into the view) is not what
// gets cropped: the working image is.
TEST_F(ImageCommandsFixture, CropWithAPreviewOnScreenCropsTheWorkingImage) {
    loadAndSelect(32);
    const Image before = editor.document().working();
    Image preview = before;
    negative(preview, preview.rect());
    editor.images().put(kSlotPreview, preview);
    // The preview slot is drawn in place of the working image.
    editor.redraw(kSlotPreview, true);
    ASSERT_EQ(editor.shownSlot(), kSlotPreview);

    ASSERT_TRUE(cropCommand(editor));
    EXPECT_EQ(editor.document().working(), before.copy(kArea));
}

}  // namespace
}  // namespace tarnel

// The Two Colors window's logic without a window, on a clock the test
// advances: the preview and its deferral, the colours, OK and closing.

#include "twocolors/two_colors_session.h"

#include <gtest/gtest.h>

#include "common/fake_workspace.h"
#include "common/test_images.h"
#include "common/work_runners.h"
#include "document/slots.h"
#include "quantize/dither.h"

namespace tarnel {
namespace {

// A non-default pair, so that a preview in these colours cannot be mistaken for one in the black
// and white defaults.
constexpr Color kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0x0000FF, kBlue = 0xFF0000;

// Stands in for the colour dialog. chooseColor ignores the current colour and returns answer,
// where std::nullopt plays a cancelled dialog.
struct Requester final : ColorRequester {
    std::optional<Color> answer;
    std::optional<Color> chooseColor(Color) override { return answer; }
};

// Reference result: converts a copy of the image outside the session, so each expectation is what
// convertTwoColors itself gives for that threshold, area, dither and pair of colours.
Image converted(Image image, Rect area, int threshold, TwoColorDither dither, Color c1 = kBlack, Color c2 = kWhite) {
    convertTwoColors(image, area, TwoColorOptions{threshold, c1, c2, dither});
    return image;
}

class TwoColorsSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ws.table.put(kSlotWorking, test::photoLikeImage(40, 30));
        // Counts redraws made while the scratch slot is shown, which is the number of previews put
        // up. The bool adds 0 or 1.
        ws.onRedraw = [this] { previews += ws.shown == kSlotScratch; };
        ASSERT_TRUE(session.open());
    }
    // Mirrors the window: time passes, then the event loop calls check, which is where a due
    // preview is computed.
    void after(std::int64_t ms) {  // time passes, then an event's check
        now += ms;
        session.check();
    }
    const Image& working() { return *ws.table.find(kSlotWorking); }
    const Image& preview() { return *ws.table.find(kSlotScratch); }

    test::FakeWorkspace ws;
    std::int64_t now = 1000;
    Requester requester;
    // Declared after ws, now and requester because members are initialised in declaration order.
    // The clock lambda reads now on each call, so after() moves the session's time.
    TwoColorsSession session{ws, [this] { return now; }, requester};
    int previews = 0;
};

// Opening marks the workspace busy but keeps showing the working image. The scratch slot is shown
// only once the first check has run.
TEST_F(TwoColorsSessionTest, OpensWithTheDefaultsAndSplitsBetweenLum127And128) {
    EXPECT_EQ(ws.busy(), int(kBusyTwoColors));
    EXPECT_EQ(session.thresholdCaption(), "Threshold 128");
    EXPECT_EQ(session.dither(), TwoColorDither::None);
    EXPECT_EQ(ws.shown, kSlotWorking);
    // At the default threshold of 128, luminance 127 is below it and gets colour 1 (black), while
    // 128 is not below it and gets colour 2 (white).
    Image grey(2, 1, 24, rgb(127, 127, 127));
    grey.setPixel(1, 0, rgb(128, 128, 128));
    ws.table.put(kSlotWorking, grey);
    session.check();  // the first event's check computes the first preview
    EXPECT_EQ(preview().pixel(0, 0), kBlack);
    EXPECT_EQ(preview().pixel(1, 0), kWhite);
    EXPECT_EQ(ws.shown, kSlotScratch);
    EXPECT_EQ(working(), grey);

    test::FakeWorkspace other;  // refused without a working image, or while busy
    TwoColorsSession second{other, [] { return 0; }, requester};
    EXPECT_FALSE(second.open());
    other.table.put(kSlotWorking, grey);
    other.mask.set(kBusyQuantize);
    EXPECT_FALSE(second.open());
}

TEST_F(TwoColorsSessionTest, PreviewFollowsSliderModeAndColoursUntilClosed) {
    const Image photo = working();
    const Image grey(4, 4, 24, rgb(128, 128, 128));
    Image pattern(4, 4, 24, kWhite);  // colour 1 where the matrix offset is negative
    for (int i = 0; i < 16; ++i)
        if (kDitherMatrix[i / 4][i % 4] < 0) pattern.setPixel(i % 4, i / 4, kBlack);
    struct Case {
        int slider;
        TwoColorDither dither;
        Color c1, c2;
        const Image* source;
        Image expected;
    };
    // The threshold is 256 minus the slider. Slider 0 gives 256, so every pixel gets colour 1.
    // Slider 256 gives 0, so every pixel gets colour 2, even with the ordered offsets. Slider 100
    // gives the 156 used in the last case.
    const Case cases[] = {
        {0, TwoColorDither::None, kBlack, kWhite, &photo, Image(40, 30, 24, kBlack)},
        {256, TwoColorDither::Ordered, kBlack, kWhite, &photo, Image(40, 30, 24, kWhite)},
        {128, TwoColorDither::Ordered, kBlack, kWhite, &grey, pattern},
        {100, TwoColorDither::SierraLite, kRed, kBlue, &photo,
         converted(photo, photo.rect(), 156, TwoColorDither::SierraLite, kRed, kBlue)},
    };
    for (const Case& c : cases) {
        ws.table.put(kSlotWorking, *c.source);
        ++ws.revision;
        session.moveSlider(c.slider);
        session.pickDither(c.dither);
        requester.answer = c.c1;
        session.pickColor(1);
        requester.answer = c.c2;
        session.pickColor(2);
        // One millisecond past the deferral, because a preview becomes due only strictly after the
        // deadline.
        after(kTwoColorsDeferralMs + 1);
        EXPECT_EQ(preview(), c.expected) << c.slider;
        // kSlotTwoColorsFirst holds a 25x25 swatch filled with colour 1, which follows each pick.
        EXPECT_EQ(*ws.table.find(kSlotTwoColorsFirst), Image(25, 25, 24, c.c1));
    }
    requester.answer = std::nullopt;  // a cancelled requester changes nothing
    EXPECT_FALSE(session.pickColor(1));
    // With nothing changed, no check is pending at all, so msUntilCheck gives std::nullopt rather
    // than a delay.
    EXPECT_EQ(session.msUntilCheck(), std::nullopt);

    session.close();  // reopening starts from the defaults
    ASSERT_TRUE(session.open());
    EXPECT_EQ(session.color(1), kBlack);
    EXPECT_EQ(session.dither(), TwoColorDither::None);
    EXPECT_EQ(session.sliderValue(), 128);
    EXPECT_EQ(*ws.table.find(kSlotTwoColorsFirst), Image(25, 25, 24, kBlack));
}

TEST_F(TwoColorsSessionTest, SierraLiteOnASelectionStartsAfreshAtItsEdges) {
    const Image source = working();
    // The corners are inclusive, so the area is 23x18 (27-5+1 by 21-4+1). The expected image
    // converts a 23x18 copy on Rect{0, 0, 22, 17} and pastes it back at (5, 4), so no diffused
    // error enters from outside the selection.
    const Rect area{5, 4, 27, 21};
    ws.selection = area;
    // A dither change needs no deferral: the next check, with the clock unmoved, computes the
    // preview.
    session.pickDither(TwoColorDither::SierraLite);
    session.check();
    Image expected = source;
    expected.paste(converted(source.copy(area), Rect{0, 0, 22, 17}, 128, TwoColorDither::SierraLite), 5, 4);
    EXPECT_EQ(preview(), expected);
    EXPECT_FALSE(ws.table.exists(kSlotTwoColorsWork));
}

TEST_F(TwoColorsSessionTest, OkCommitsTheSettingsShownAsOneUndoStateAndCloses) {
    const Image source = working();
    session.check();
    // Slider 60 means threshold 196. Only 100 ms pass, short of the deferral, so no preview of 196
    // exists when OK is pressed.
    session.moveSlider(60);
    after(100);  // OK within the deferral: the preview is brought up to date first
    session.ok();
    EXPECT_EQ(working(), converted(source, source.rect(), 196, TwoColorDither::None));
    // One undo record for the whole commit. Busy is then cleared, the working slot is shown again,
    // and the scratch slot and both swatch slots are freed.
    EXPECT_EQ(ws.records, 1);
    EXPECT_EQ(ws.busy(), 0);
    EXPECT_EQ(ws.shown, kSlotWorking);
    for (const int slot : {kSlotScratch, kSlotTwoColorsFirst, kSlotTwoColorsSecond})
        EXPECT_FALSE(ws.table.exists(slot)) << slot;

    ASSERT_TRUE(session.open());  // OK before any preview just closes
    session.ok();
    EXPECT_EQ(ws.records, 1);
    EXPECT_FALSE(session.isOpen());
}

TEST_F(TwoColorsSessionTest, AStoppedPreviewLeavesTheOneShownAndOkNeitherCommitsNorCloses) {
    const Image source = working();
    const Rect area{5, 4, 27, 21};
    for (const TwoColorDither dither : {TwoColorDither::None, TwoColorDither::Ordered, TwoColorDither::SierraLite}) {
        SCOPED_TRACE(static_cast<int>(dither));
        ws.runner = nullptr;
        ws.selection.reset();
        // After the previous iteration's OK the session is closed and is reopened here. The first
        // pass finds it still open from SetUp.
        ASSERT_TRUE(session.isOpen() || session.open());
        // With no selection, this check shows a whole-image preview, which is the one a stopped
        // run must leave in place.
        after(0);
        const Image shown = preview();
        const int records = ws.records;
        ws.selection = area;
        session.pickDither(dither);

        // Both the check that is due and the OK that follows run the conversion once and are
        // stopped, hence two entries.
        test::RecordingRunner stopping(true);
        ws.runner = &stopping;
        after(0);
        session.ok();
        EXPECT_EQ(stopping.ran, (std::vector<std::string>(2, "Reducing to two colors")));
        EXPECT_EQ(preview(), shown);
        EXPECT_EQ(working(), source);
        EXPECT_EQ(ws.records, records);
        EXPECT_TRUE(session.isOpen());
        EXPECT_FALSE(ws.table.exists(kSlotTwoColorsWork));

        test::RecordingRunner recording;
        ws.runner = &recording;
        session.ok();
        EXPECT_EQ(recording.ran, std::vector<std::string>{"Reducing to two colors"});
        EXPECT_EQ(recording.finishedAt, 1000);
        Image expected = source;
        // Sierra Lite restarts its error at the selection's edges, so it is checked by copy and
        // paste. None and Ordered act pixel by pixel in image coordinates, so converting the area
        // in place gives the same result.
        if (dither == TwoColorDither::SierraLite)
            expected.paste(converted(source.copy(area), Rect{0, 0, 22, 17}, 128, dither), area.left, area.top);
        else expected = converted(source, area, 128, dither);
        EXPECT_EQ(working(), expected);
        EXPECT_EQ(ws.records, records + 1);
        EXPECT_FALSE(session.isOpen());
        // Restores the source so the next dither mode starts from the same image.
        ws.table.put(kSlotWorking, source);
    }
}

TEST_F(TwoColorsSessionTest, ADragComputesNothingUntilItRestsThenTheLastValueOnce) {
    const Image source = working();
    session.check();
    // 100 moves, from 129 up to 228. Each one pushes the deadline back to the full deferral plus
    // one millisecond.
    for (int value = 129; value < 229; ++value) {  // one move every 10 ms for a second
        session.moveSlider(value);
        EXPECT_EQ(session.msUntilCheck(), kTwoColorsDeferralMs + 1);
        after(10);
    }
    // Only the preview from the initial check exists, because no move rested long enough.
    EXPECT_EQ(previews, 1);
    after(kTwoColorsDeferralMs - 10);  // the deadline itself: not yet
    EXPECT_EQ(previews, 1);
    EXPECT_FALSE(session.previewDue());
    EXPECT_EQ(session.msUntilCheck(), 1);  // due strictly after it
    now += *session.msUntilCheck();        // no further event: the window wakes up then
    EXPECT_TRUE(session.previewDue());
    session.check();
    EXPECT_EQ(previews, 2);
    // The last value, 228, gives threshold 256 - 228 = 28. None of the intermediate values was
    // ever computed.
    EXPECT_EQ(preview(), converted(source, source.rect(), 28, TwoColorDither::None));

    session.moveSlider(100);  // back to the threshold shown: nothing to compute
    session.moveSlider(228);
    // Slider 100 would mean threshold 156, but the value resting at the deadline is 228 again,
    // which matches the preview shown, so previews stays 2.
    after(kTwoColorsDeferralMs + 1);
    EXPECT_EQ(previews, 2);
}

TEST_F(TwoColorsSessionTest, AWorkingImageChangedBehindTheWindowIsPreviewedAfresh) {
    session.check();
    const Image undone = test::photoLikeImage(40, 30, 24, 7);  // an Undo while open
    ws.table.put(kSlotWorking, undone);
    ++ws.revision;
    // workspaceChanged makes a check due at once, with no deferral.
    session.workspaceChanged();
    EXPECT_EQ(session.msUntilCheck(), 0);
    session.check();
    EXPECT_EQ(preview(), converted(undone, undone.rect(), 128, TwoColorDither::None));

    const Image reverted = test::photoLikeImage(30, 20, 24, 9);  // again, then OK before any check
    ws.table.put(kSlotWorking, reverted);
    ++ws.revision;
    // OK still converts the new 30x20 image, although neither workspaceChanged nor a check
    // followed the change; only the revision was bumped.
    session.ok();
    EXPECT_EQ(working(), converted(reverted, reverted.rect(), 128, TwoColorDither::None));
}

}  // namespace
}  // namespace tarnel

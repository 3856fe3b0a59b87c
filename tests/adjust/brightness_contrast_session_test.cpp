// The brightness and contrast window's logic against a test clock: the
// deferral, slider switches, Apply, Reset, "Rfsh Brt", what closing commits,
// and a working image that changes under the open window.

#include "adjust/brightness_contrast_session.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/fake_workspace.h"
#include "common/test_images.h"
#include "document/slots.h"

namespace tarnel {
namespace {

// Shorthands for the two sliders, used by every test and by Rig::move to pick the slider centre.
constexpr ToneSlider B = ToneSlider::Brightness;
constexpr ToneSlider C = ToneSlider::Contrast;

// Returns a brightened copy of the whole image with BrightnessOptions defaults unless told
// otherwise; the expected image each preview is compared with.
Image brightened(Image image, int amount, const BrightnessOptions& options = {}) {
    adjustBrightness(image, image.rect(), amount, options);
    return image;
}
Image contrasted(Image image, int value) {
    adjustContrast(image, image.rect(), value);
    return image;
}

// An open window on a photo-like working image, with a clock the test moves.
struct Rig {
    // The working slot is filled before open(), so the window starts on a 24 by 16 image. previews
    // counts only the redraws made while the scratch slot is shown, which is how a preview is
    // detected.
    Rig() {
        ws.table.put(kSlotWorking, test::photoLikeImage(24, 16));
        ws.onRedraw = [this] { previews += ws.shown == kSlotScratch; };
        EXPECT_TRUE(session.open());
    }
    // A drag to offset: when the other slider (or none) was used last, the
    // drag's first step only switches sliders.
    void move(ToneSlider s, int offset) {
        // When the session's active slider is another one (or none), one step of a single unit in
        // the drag's direction goes first, since that step only switches. For example, move(C, 30)
        // with B active sends centre + 1 and then centre + 30 to C.
        const int centre = s == B ? kBrightnessSliderCentre : kContrastSliderCentre;
        if (session.activeSlider() != s) session.moveSlider(s, centre + (offset < 0 ? -1 : 1));
        session.moveSlider(s, centre + offset);
    }
    // What the window's timer does once the slider rested.
    void rest() {
        // Advances the clock by the wait the session reports (0 when nothing is pending), so one
        // tick is enough to reach a pending move's due time.
        now += session.nextCheckIn().value_or(0);
        session.tick();
    }
    // These dereference find() unchecked, so they are only called while the slot exists. base()
    // reads the preview slot, which holds the image the active slider works on. preview() reads
    // the scratch slot, which holds what is shown.
    const Image& working() { return *ws.table.find(kSlotWorking); }
    const Image& base() { return *ws.table.find(kSlotPreview); }
    const Image& preview() { return *ws.table.find(kSlotScratch); }

    test::FakeWorkspace ws;
    // The clock starts at 1000 and the tests move it by hand; the lambda reads it through this, so
    // later changes are seen.
    std::int64_t now = 1000;
    int previews = 0;
    // Declared after ws and now so that both exist before the session is built on them.
    BrightnessContrastSession session{ws, [this] { return now; }};
};

// Each test gets a fresh Rig with the window open. source is built with the same arguments as the
// Rig's working image, so it is the untouched start.
class BrightnessContrastSessionTest : public ::testing::Test, public Rig {
protected:
    const Image source = test::photoLikeImage(24, 16);
};

// Each move restarts the wait, so three moves 200 ms apart never come due. After the last one, 200
// ms have passed and 300 - 200 + 1 = 101 ms remain.
TEST_F(BrightnessContrastSessionTest, ADragIsPreviewedOnceWhenTheSliderRests) {
    for (int offset : {5, 12, 22}) {
        move(B, offset);
        now += 200;
        session.tick();
    }
    EXPECT_EQ(session.caption(B), "Brightness = 22");
    EXPECT_EQ(session.nextCheckIn(), 101);  // due strictly after 300 ms
    // At exactly 300 ms the move is not due yet.
    now += 100;
    session.tick();
    EXPECT_EQ(previews, 0);
    now += 1;
    session.tick();
    // A second tick at the same time draws nothing more: previews stays 1.
    session.tick();
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(preview(), brightened(source, 22));
    // With only one slider used, the base is still the untouched image.
    EXPECT_EQ(base(), source);
    EXPECT_TRUE(session.applyEnabled());
    EXPECT_FALSE(session.nextCheckIn().has_value());
}

// The switch folds brightness 20 into the base and puts B back at its centre. The contrast move is
// then computed from that base.
TEST_F(BrightnessContrastSessionTest, SwitchingSlidersKeepsTheWorkOfTheOther) {
    move(B, 20);
    rest();
    move(C, 30);
    EXPECT_EQ(base(), brightened(source, 20));
    EXPECT_EQ(session.position(B), kBrightnessSliderCentre);
    EXPECT_EQ(session.caption(B), "Brightness = 0");
    EXPECT_EQ(session.caption(C), "Contrast = 30");
    rest();
    const Image both = contrasted(brightened(source, 20), 30);
    EXPECT_EQ(preview(), both);
    // A move still waiting for its due time is not lost by a switch.
    move(B, -40);
    // B at -40 was never rested or previewed, yet the switch still folds it into the base.
    move(C, 10);
    EXPECT_EQ(base(), brightened(both, -40));
}

// Both orders are run, each on a fresh Rig. The first step on the other slider is kept as its
// position but counts as 0. The next step counts its full offset from the centre, 2 and not 1.
TEST_F(BrightnessContrastSessionTest, TheFirstStepAfterTheOtherSliderOnlySwitches) {
    for (const ToneSlider first : {B, C}) {
        Rig t;
        const ToneSlider second = first == B ? C : B;
        const int centre = second == B ? kBrightnessSliderCentre : kContrastSliderCentre;
        const std::string name = second == B ? "Brightness = " : "Contrast = ";
        t.move(first, 20);
        t.rest();
        const Image afterFirst = t.preview();
        t.session.moveSlider(second, centre + 1);
        EXPECT_EQ(t.session.position(second), centre + 1);  // the slider stays where it was put
        EXPECT_EQ(t.session.caption(second), name + "0");
        EXPECT_FALSE(t.session.nextCheckIn().has_value());
        EXPECT_EQ(t.base(), afterFirst);  // the first slider's work is kept
        t.session.moveSlider(second, centre + 2);
        EXPECT_EQ(t.session.caption(second), name + "2");
        t.rest();
        EXPECT_EQ(t.preview(), second == B ? brightened(afterFirst, 2) : contrasted(afterFirst, 2));
    }
}

// committed is the working image expected after close. Apply folds the slider's value into the
// base. A later move of the same slider is not committed. A switch folds that move into the base,
// and the base is what close commits.
TEST_F(BrightnessContrastSessionTest, ClosingCommitsTheBaseOnlyAfterApply) {
    struct Case {
        const char* name;
        std::function<void(Rig&)> steps;
        Image committed;
    };
    const std::vector<Case> cases = {
        {"no Apply",
         [](Rig& t) {
             t.move(B, 20);
             t.rest();
         },
         source},
        {"Apply within a move's deferral",
         [](Rig& t) {
             t.move(B, 20);
             t.rest();
             t.move(B, 45);
             t.session.apply();
         },
         brightened(source, 45)},
        {"later moves of the same slider",
         [](Rig& t) {
             t.move(B, 20);
             t.rest();
             t.session.apply();
             t.move(B, 10);
             t.rest();
         },
         brightened(source, 20)},
        {"a switch folds the later move in",
         [](Rig& t) {
             t.move(B, 20);
             t.rest();
             t.session.apply();
             t.move(B, 10);
             t.rest();
             t.move(C, 5);
             t.rest();
         },
         brightened(brightened(source, 20), 10)},
        {"Reset after Apply",
         [](Rig& t) {
             t.move(C, 50);
             t.rest();
             t.session.apply();
             t.session.reset();
         },
         source},
    };
    for (const Case& c : cases) {
        Rig t;
        c.steps(t);
        t.session.close();
        EXPECT_EQ(t.working(), c.committed) << c.name;
        // A commit that changes the working image adds exactly one record; a close that leaves it
        // equal to source adds none.
        EXPECT_EQ(t.ws.records, c.committed == source ? 0 : 1) << c.name;
        // Whatever happened, close clears the busy flag, shows the working slot again and removes
        // both temporary slots.
        EXPECT_EQ(t.ws.busy(), 0) << c.name;
        EXPECT_EQ(t.ws.shown, kSlotWorking) << c.name;
        EXPECT_FALSE(t.ws.table.exists(kSlotScratch) || t.ws.table.exists(kSlotPreview)) << c.name;
    }
}

// Reset drops the contrast adjustment. It shows the working slot but keeps the window's busy flag,
// and it disables Apply.
TEST_F(BrightnessContrastSessionTest, ResetStartsAgainFromTheWorkingImage) {
    move(C, -60);
    rest();
    session.reset();
    EXPECT_EQ(preview(), source);
    EXPECT_EQ(ws.shown, kSlotWorking);
    EXPECT_EQ(ws.busy(), int(kBusyBrightnessContrast));
    EXPECT_EQ(session.caption(C), "Contrast = 0");
    EXPECT_FALSE(session.applyEnabled());
    move(B, 10);  // nothing of the reset adjustment comes back through a switch
    EXPECT_EQ(base(), source);
}

// An options change waits for "Rfsh Brt" only when brightness is away from 0. Refreshing
// recomputes the preview with the new options and disables the button again.
TEST_F(BrightnessContrastSessionTest, RefreshBrightnessRecomputesWithTheNewOptions) {
    BrightnessOptions clampEqual;
    clampEqual.limit = BrightnessLimit::Clamp;
    clampEqual.ratio = false;
    session.changeOptions(clampEqual);  // brightness value 0: nothing to refresh
    EXPECT_FALSE(session.refreshEnabled());
    move(B, 30);
    rest();
    session.changeOptions(BrightnessOptions{});
    EXPECT_TRUE(session.refreshEnabled());
    EXPECT_EQ(preview(), brightened(source, 30, clampEqual));  // options wait for Rfsh Brt
    session.refreshBrightness();
    EXPECT_EQ(preview(), brightened(source, 30));
    EXPECT_FALSE(session.refreshEnabled());
}

// Brightness 20 was applied, then 10 was moved and rested. After the working image changes, only
// the unapplied 10 is redone on the new image and the applied 20 is dropped, so close records
// nothing.
TEST_F(BrightnessContrastSessionTest, AChangedWorkingImageRebasesThePreviewAndForgetsApply) {
    move(B, 20);
    rest();
    session.apply();
    move(B, 10);
    rest();
    const Image undone = test::photoLikeImage(24, 16, 24, 7);  // Undo while the window is open
    ws.table.put(kSlotWorking, undone);
    ++ws.revision;
    ASSERT_TRUE(session.workingImageChanged());
    session.workspaceChanged();
    EXPECT_EQ(preview(), brightened(undone, 10));
    EXPECT_EQ(ws.shown, kSlotScratch);
    session.close();
    EXPECT_EQ(working(), undone);
    EXPECT_EQ(ws.records, 0);
}

// Bumping the revision is enough here, with no workspaceChanged call, for close to leave the new
// working image as it is.
TEST_F(BrightnessContrastSessionTest, CloseAfterApplyCommitsNothingOnAWorkingImageChangedUnannounced) {
    move(B, 20);
    rest();
    session.apply();
    const Image undone = test::photoLikeImage(24, 16, 24, 7);  // the window has not been told yet
    ws.table.put(kSlotWorking, undone);
    ++ws.revision;
    session.close();
    EXPECT_EQ(working(), undone);
    EXPECT_EQ(ws.records, 0);
}

// The expected image applies the same contrast only inside the selection rectangle, so pixels
// outside must stay as in source.
TEST_F(BrightnessContrastSessionTest, WithASelectionOnlyTheAreaChanges) {
    ws.selection = Rect{4, 3, 13, 9};
    move(C, 80);
    rest();
    Image expected = source;
    adjustContrast(expected, *ws.selection, 80);
    EXPECT_EQ(preview(), expected);
}

// A second open() while the window is already open fails, and so does any open() while the
// Quantize flag is set. Reopening restores the default limit and the slider centres, keeps the
// last active slider, and shows no trace of the uncommitted contrast move.
TEST_F(BrightnessContrastSessionTest, OpeningRespectsTheBusyMaskAndRestoresTheDefaults) {
    EXPECT_FALSE(session.open());
    session.changeOptions(BrightnessOptions{.limit = BrightnessLimit::Wrap});
    move(C, 10);
    session.close();
    ws.mask.set(kBusyQuantize);
    EXPECT_FALSE(session.open());
    ws.mask.clear(kBusyQuantize);
    ASSERT_TRUE(session.open());
    EXPECT_EQ(session.options().limit, BrightnessLimit::HoldRatio);
    EXPECT_EQ(session.position(C), kContrastSliderCentre);
    EXPECT_EQ(session.activeSlider(), C);  // kept from the last opening
    EXPECT_EQ(preview(), source);
}

}  // namespace
}  // namespace tarnel

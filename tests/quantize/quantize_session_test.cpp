// The quantize window's logic without a window: the limit field's rules,
// the settings that survive closing, and what Test, Source and Apply do to
// the working image, the preview and the history.

#include "quantize/quantize_session.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "common/fake_workspace.h"
#include "common/test_images.h"
#include "common/work_runners.h"
#include "document/slots.h"
#include "quantize/color_count.h"
#include "quantize/palette_methods.h"
#include "quantize/refined.h"

namespace tarnel {
namespace {

using test::FakeWorkspace;

// Tests QuantizeSession against a FakeWorkspace, with no window. Each test starts with a 64x48
// photo-like image in the working slot and a session that is already opened and shown. Tests drive
// the session through its calls: method picks, limit edits and steps, dither, Test, Source, Apply,
// workspace changes, and close and reopen. They then check what the workspace holds: the preview
// and scratch slots, the shown slot, the palette, the record count and the busy mask. Setting
// ws.runner chooses how long work behaves: null, a RecordingRunner that stops it, or one that lets
// it finish. The session holds the workspace by reference, so ws must be declared before session.
class QuantizeSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The image has to be in place before open(), because opening counts the working image's
        // colours.
        ws.table.put(kSlotWorking, test::photoLikeImage(64, 48));
        // ASSERT in SetUp ends the test at once if the session cannot open, so no test body runs
        // on a closed session.
        ASSERT_TRUE(session.open());
        // In the reopening test, a saved position of {1900, 1070} comes back as x 1920-160=1760
        // and y 1080-245=835, plus the last argument 30.
        session.show({0, 0}, 1920, 1080, 160, 245, 30);
    }
    // Dereferenced without a check, because SetUp always puts the working slot.
    const Image& working() { return *ws.table.find(kSlotWorking); }
    // Returns null until a Test has made a preview, which is why tests assert non-null before
    // dereferencing it.
    const Image* preview() { return ws.table.find(kSlotPreview); }

    FakeWorkspace ws;
    QuantizeSession session{ws};
};

TEST_F(QuantizeSessionTest, LimitFieldFollowsTheMethodAndRemembersEachLimit) {
    // Fresh settings: Uniform, 3 levels shown as 27 colours.
    EXPECT_EQ(session.limitField().text, "27");
    // For Uniform, the maximum counts levels and not colours: 16 levels are shown as 16^3 = 4096.
    EXPECT_EQ(session.limitField().maximum, 16);
    session.pickMethod(1);
    session.editLimitText("200");
    session.pickMethod(0);
    EXPECT_EQ(session.limitField().text, "27");
    session.pickMethod(1);
    EXPECT_EQ(session.limitField().text, "200");
    EXPECT_EQ(session.limitField().maximum, 256);
    // Entry 11 has a fixed colour count, so its field shows 4096 and is disabled.
    session.pickMethod(11);
    EXPECT_EQ(session.limitField().text, "4096");
    EXPECT_FALSE(session.limitField().enabled);
    session.stepLimit(1);  // a disabled field does not step
    // The value stays at 200, the last limit that could be edited, because a disabled field
    // ignores steps.
    EXPECT_EQ(session.limitField().value, 200);
}

TEST_F(QuantizeSessionTest, RefinedIsTheLastEntryAndKeepsItsOwnLimit) {
    // Index 15 is the last method, and it is the last index pickMethod accepts.
    session.pickMethod(15);
    EXPECT_EQ(session.settings().method, QuantizeMethod::Refined);
    EXPECT_TRUE(session.limitField().enabled);
    EXPECT_EQ(session.limitField().maximum, 256);
    EXPECT_EQ(session.limitField().text, "256");
    session.pickMethod(16);  // past the end of the list: ignored
    EXPECT_EQ(session.settings().method, QuantizeMethod::Refined);

    // Each editable method gets back the limit last used with it.
    struct Case {
        int method;
        const char* typed;
    };
    // A different limit is typed for each of three editable methods, so that a mix-up between
    // their saved slots would show.
    for (const Case c : {Case{15, "12"}, Case{2, "40"}, Case{1, "7"}}) {
        session.pickMethod(c.method);
        session.editLimitText(c.typed);
    }
    // The checking order differs from the setting order, and it includes Uniform, which was never
    // edited and keeps its 27.
    for (const Case c : {Case{2, "40"}, Case{15, "12"}, Case{0, "27"}, Case{1, "7"}, Case{15, "12"}}) {
        session.pickMethod(c.method);
        EXPECT_EQ(session.limitField().text, c.typed) << c.method;
    }
    // One slot per editable method: Uniform's 3 levels, then 7, 40, and Refined's 12 last.
    EXPECT_EQ(session.settings().limits, (std::array<int, 4>{3, 7, 40, 12}));
    // A step of 300 from 12 is clamped to Refined's maximum of 256.
    session.stepLimit(300);
    EXPECT_EQ(session.limitField().text, "256");
    session.editLimitText("1");
    session.finishLimitEdit();
    // Finishing the edit raises the typed 1 to the minimum of 2.
    EXPECT_EQ(session.limitField().text, "2");
}

TEST_F(QuantizeSessionTest, RefinedTestAndApplyUseItsLimitAndReplaceThePalette) {
    // A single known colour is set first, so that replacing the palette can be seen.
    ws.palette = {0x123456};
    session.pickMethod(15);
    session.editLimitText("12");
    session.setDither(true);
    session.test();
    ASSERT_NE(preview(), nullptr);
    const Image quantized = *preview();
    // Dither does not push the colour count above the limit of 12.
    EXPECT_LE(countColors(quantized), 12);
    EXPECT_EQ(session.countText(), std::to_string(countColors(quantized)));
    EXPECT_NE(ws.palette, std::vector<Color>{0x123456});  // replaced by Refined's own
    EXPECT_TRUE(!ws.palette.empty() && ws.palette.size() <= 12u) << ws.palette.size();
    ASSERT_TRUE(session.applyEnabled());
    session.apply();
    EXPECT_EQ(working(), quantized);
    // A single Apply adds exactly one record.
    EXPECT_EQ(ws.records, 1);
}

TEST_F(QuantizeSessionTest, UniformShowsLevelsCubedAndIgnoresTypedDigits) {
    struct Case {
        int steps;
        const char* text;
    };
    // Steps add up from 3 levels: -1 gives 2 levels (8 colours), -5 is held at 2, +14 gives 16
    // levels (4096) and +30 is held at 16.
    for (const Case c : {Case{-1, "8"}, Case{-5, "8"}, Case{14, "4096"}, Case{30, "4096"}}) {
        session.stepLimit(c.steps);
        EXPECT_EQ(session.limitField().text, c.text) << c.steps;
    }
    // Typed text does not change Uniform's level count: the field stays at 4096 and limits[0]
    // stays at 16.
    session.editLimitText("5");
    EXPECT_EQ(session.limitField().text, "4096");
    EXPECT_EQ(session.settings().limits[0], 16);
}

TEST_F(QuantizeSessionTest, TypedLimitsAreCorrectedAndShownAsTheValueUsed) {
    session.pickMethod(2);
    struct Case {
        const char* typed;
        const char* whileTyping;
        int value;
        const char* finished;
    };
    // While typing, 999 is clamped to 256 at once, and 0 and empty show 2. "1" and "12x" stay as
    // typed while the value becomes 2 and 12. Finishing replaces the text with the value that is
    // used.
    for (const Case c : {Case{"999", "256", 256, "256"}, Case{"0", "2", 2, "2"}, Case{"1", "1", 2, "2"},
                         Case{"", "2", 2, "2"}, Case{"12x", "12x", 12, "12"}, Case{"64", "64", 64, "64"}}) {
        session.editLimitText(c.typed);
        EXPECT_EQ(session.limitField().text, c.whileTyping) << c.typed;
        EXPECT_EQ(session.limitField().value, c.value) << c.typed;
        session.finishLimitEdit();
        EXPECT_EQ(session.limitField().text, c.finished) << c.typed;
    }
    // The last finished value, 64, is the one kept in Adaptive's slot.
    EXPECT_EQ(session.settings().limits[2], 64);
}

TEST_F(QuantizeSessionTest, TestPreviewsWithoutTouchingTheWorkingImageAndRepeatsExactly) {
    const Image before = working();
    session.pickMethod(1);
    session.editLimitText("8");
    session.setDither(true);
    session.test();
    ASSERT_NE(preview(), nullptr);
    const Image first = *preview();
    // Test writes only to the preview slot and never to the working image.
    EXPECT_EQ(working(), before);
    EXPECT_EQ(ws.shown, kSlotPreview);
    EXPECT_LE(countColors(first), 8);
    EXPECT_EQ(session.countText(), std::to_string(countColors(first)));
    EXPECT_TRUE(session.applyEnabled());
    // Popularity's palette holds exactly the limit's count of entries, while the image may use
    // fewer.
    EXPECT_EQ(ws.palette.size(), 8u);  // Popularity replaces the current palette
    session.test();
    // A second Test with the same settings gives the identical preview, even with dither.
    EXPECT_EQ(*preview(), first);
}

TEST_F(QuantizeSessionTest, EveryChangeOfSettingsOrSourceDisablesApply) {
    const std::function<void()> changes[] = {
        [&] { session.pickMethod(3); },   [&] { session.stepLimit(1); }, [&] { session.editLimitText("4"); },
        [&] { session.setDither(true); }, [&] { session.source(); },
    };
    for (const auto& change : changes) {
        // Before each change, Uniform is picked and Test is run, so that Apply starts out enabled.
        session.pickMethod(0);
        session.test();
        ASSERT_TRUE(session.applyEnabled());
        change();
        EXPECT_FALSE(session.applyEnabled());
    }
    EXPECT_EQ(ws.shown, kSlotWorking);  // the last change was Source
    // After Source, the count label shows the working image's own count.
    EXPECT_EQ(session.countText(), std::to_string(countColors(working())));
}

TEST_F(QuantizeSessionTest, ApplyCommitsThePreviewAsOneUndoState) {
    session.pickMethod(3);  // CGA: the current palette stays
    ws.palette = {0x123456};
    // The palette is set after CGA is picked, so Test runs against {0x123456}, and the check after
    // Apply shows it was kept.
    session.test();
    const Image quantized = *preview();
    session.apply();
    EXPECT_EQ(working(), quantized);
    EXPECT_EQ(ws.records, 1);
    EXPECT_FALSE(session.applyEnabled());
    EXPECT_EQ(ws.palette, std::vector<Color>{0x123456});
    // A second Apply without a new Test is ignored and adds no record.
    session.apply();  // disabled: nothing more
    EXPECT_EQ(ws.records, 1);
}

TEST_F(QuantizeSessionTest, AStalePreviewNeverOverwritesTheWorkingImage) {
    for (const bool told : {true, false}) {  // Apply may come before the window hears of the change
        SCOPED_TRACE(told);
        // The same fixture serves both passes, so each pass takes a new preview before the working
        // image changes.
        session.test();
        // An Undo or a recorded command while the window is open.
        ws.table.find(kSlotWorking)->fill(0x336699);  // not a colour of the preview's palette
        // Raising the revision is what marks the preview as made from an older image, even when
        // workspaceChanged is never called.
        ++ws.revision;
        if (told) {
            session.workspaceChanged();
            EXPECT_FALSE(session.applyEnabled());
        }
        session.apply();
        // The fill colour is still there, so Apply wrote nothing over the changed image.
        EXPECT_EQ(working().pixel(3, 3), Color{0x336699});
        // ws.records stays 0 across both passes: neither Apply recorded anything.
        EXPECT_EQ(ws.records, 0);
    }
}

TEST_F(QuantizeSessionTest, WithASelectionOnlyTheAreaIsQuantizedAndCounted) {
    const Image before = working();
    ws.selection = Rect{8, 8, 23, 15};
    session.pickMethod(8);  // flat_8
    session.test();
    // Every pixel outside the selection must match the original. The loop uses ASSERT, so it stops
    // at the first mismatch.
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (!ws.selection->contains(x, y)) {
                ASSERT_EQ(preview()->pixel(x, y), before.pixel(x, y));
            }
    // The count covers only the selected area of the preview.
    EXPECT_EQ(session.countText(), std::to_string(countColors(preview()->copy(*ws.selection))));
    // The scratch slot used for the area is gone once Test ends.
    EXPECT_FALSE(ws.table.exists(kSlotScratch));
}

TEST_F(QuantizeSessionTest, ReopeningKeepsSettingsAndPositionAndRespectsTheBusyMask) {
    session.pickMethod(2);
    // Adaptive's starting limit is 32 (stepping by 3 gives the 35 checked after reopening).
    session.stepLimit(3);
    session.setDither(true);
    session.close({500, 400}, {100, 50}, 30);
    EXPECT_EQ(ws.busy(), 0);
    EXPECT_FALSE(ws.table.exists(kSlotPreview));
    EXPECT_EQ(ws.shown, kSlotWorking);

    // While another busy flag is set, open() refuses.
    ws.mask.set(kBusyTwoColors);
    EXPECT_FALSE(session.open());
    ws.mask.clear(kBusyTwoColors);
    ASSERT_TRUE(session.open());
    // Opening sets the session's own busy flag.
    EXPECT_EQ(ws.busy(), kBusyQuantize);
    EXPECT_EQ(session.show({200, 60}, 1920, 1080, 160, 245, 30), (ScreenPoint{600, 380 + 30}));
    EXPECT_EQ(session.settings().method, QuantizeMethod::Adaptive);
    EXPECT_EQ(session.limitField().text, "35");
    EXPECT_TRUE(session.settings().dither);
    // Positions are clamped to the desktop.
    session.close({1900, 1070}, {0, 0}, 0);
    ASSERT_TRUE(session.open());
    EXPECT_EQ(session.show({0, 0}, 1920, 1080, 160, 245, 30), (ScreenPoint{1760, 835 + 30}));
}

TEST_F(QuantizeSessionTest, StoppedWorkChangesNothingAndFinishedWorkGivesTheSameResult) {
    const std::vector<Color> file{0x000000, 0x3366CC, 0xFFFFFF};
    // Every entry of the list, each once with dither.
    for (int entry = 0; entry <= kPaletteFileEntry; ++entry)
        for (const bool dither : {false, true}) {
            SCOPED_TRACE(testing::Message() << entry << (dither ? " dither" : ""));
            session.pickMethod(0);
            // With no runner, the first Test finishes and leaves a preview, palette and count that
            // the stopped run must not disturb.
            ws.runner = nullptr;
            session.test();  // something to keep: a preview, a palette, a count
            if (entry == kPaletteFileEntry) session.pickPalette(file);
            else session.pickMethod(entry);
            session.setDither(dither);
            // Uniform is skipped because it ignores typed digits. Elsewhere "9 colours" is read as
            // 9, just as "12x" is read as 12.
            if (session.limitField().enabled && entry != 0) session.editLimitText("9 colours");
            const Image shownBefore = *preview();
            const std::vector<Color> paletteBefore = ws.palette;
            const std::string countBefore = session.countText(), fieldBefore = session.limitField().text;

            test::RecordingRunner stopping(true);
            ws.runner = &stopping;
            session.test();
            // Only the quantizing step runs: stopping it prevents the count from starting.
            EXPECT_EQ(stopping.ran, std::vector<std::string>{"Quantizing"});
            EXPECT_EQ(*preview(), shownBefore);
            EXPECT_EQ(ws.palette, paletteBefore);
            EXPECT_EQ(session.countText(), countBefore);
            EXPECT_EQ(session.limitField().text, fieldBefore);
            // Apply is off, both because the settings changed and because the run did not finish.
            EXPECT_FALSE(session.applyEnabled());
            session.apply();
            EXPECT_EQ(ws.records, 0);

            // Finished, the preview is what the method gives in place.
            Image expected = working();
            std::vector<Color> palette = paletteBefore;
            if (entry == kPaletteFileEntry) {
                refinedRemapColors(expected, expected.rect(), file, dither);
                palette = file;
            } else {
                const QuantizeOptions options{
                    hasEditableLimit(session.settings().method) ? session.limitField().value : 0, dither};
                palette = runMethod(expected, expected.rect(), session.settings().method, options, palette);
            }
            test::RecordingRunner recording;
            ws.runner = &recording;
            session.test();
            EXPECT_EQ(recording.ran, std::vector<std::string>{"Quantizing"});
            // The finished runner reports 1000 at the end.
            EXPECT_EQ(recording.finishedAt, 1000);
            EXPECT_EQ(*preview(), expected);
            EXPECT_EQ(ws.palette, palette);
            EXPECT_EQ(session.countText(), std::to_string(countColors(expected)));
            // A finished Test enables Apply again, even though the stopped run before it did not.
            EXPECT_TRUE(session.applyEnabled());
        }
}

TEST_F(QuantizeSessionTest, CountsRunAsWorkOfTheirOwnAndStoppedLeaveTheCountShown) {
    struct Case {
        const char* name;
        bool selection;
        std::function<void()> act;
        std::vector<std::string> ran;
    };
    // Each case lists the work labels it runs. A stopped run records only the first label, because
    // the stop ends everything after it.
    const Case cases[] = {
        {"source", false, [&] { session.source(); }, {"Counting colors"}},
        {"source of a selection", true, [&] { session.source(); }, {"Counting colors"}},
        {"test of a selection", true, [&] { session.test(); }, {"Quantizing", "Counting colors"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ws.runner = nullptr;
        ws.selection.reset();
        session.pickMethod(3);
        // CGA with Test gives a preview and count to compare against, and it leaves the palette as
        // it is.
        session.test();
        if (c.selection) ws.selection = Rect{8, 8, 23, 15};
        const std::string countBefore = session.countText();

        test::RecordingRunner stopping(true);
        ws.runner = &stopping;
        c.act();
        EXPECT_EQ(stopping.ran, std::vector<std::string>{c.ran.front()});
        // A stopped count leaves the previous count shown.
        EXPECT_EQ(session.countText(), countBefore);
        // The scratch slot is removed even when the count is stopped.
        EXPECT_FALSE(ws.table.exists(kSlotScratch));
        if (!c.selection) {  // counted before anything changes
            EXPECT_EQ(ws.shown, kSlotPreview);
            EXPECT_TRUE(session.applyEnabled());
        }

        test::RecordingRunner recording;
        ws.runner = &recording;
        c.act();
        EXPECT_EQ(recording.ran, c.ran);
        const Image& shown = *ws.table.find(ws.shown);
        // With a selection, the expected count is taken from the selected area of whatever slot is
        // shown.
        EXPECT_EQ(session.countText(), std::to_string(countColors(c.selection ? shown.copy(*ws.selection) : shown)));
        EXPECT_FALSE(ws.table.exists(kSlotScratch));
    }
}

TEST_F(QuantizeSessionTest, AnOpeningStoppedWhileCountingDoesNotOpen) {
    // The session is closed first, so that open() runs its colour count again under the stopping
    // runner.
    session.close({0, 0}, {0, 0}, 0);
    test::RecordingRunner stopping(true);
    ws.runner = &stopping;
    EXPECT_FALSE(session.open());
    EXPECT_EQ(stopping.ran, std::vector<std::string>{"Counting colors"});
    EXPECT_FALSE(session.isOpen());
    // A failed open leaves no busy flag and no preview.
    EXPECT_EQ(ws.busy(), 0);
    EXPECT_FALSE(ws.table.exists(kSlotPreview));
    test::RecordingRunner recording;
    ws.runner = &recording;
    ASSERT_TRUE(session.open());
    EXPECT_EQ(recording.ran, std::vector<std::string>{"Counting colors"});
    EXPECT_EQ(session.countText(), std::to_string(countColors(working())));
}

}  // namespace
}  // namespace tarnel

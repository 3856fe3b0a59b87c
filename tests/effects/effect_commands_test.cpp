// The Effects menu's commands against the fake workspace: the busy test, a
// selection worked on as an image of its own, the record and the redraw.

#include "effects/effect_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/fake_workspace.h"
#include "common/test_images.h"
#include "common/work_runners.h"
#include "core/parallel.h"
#include "effects/gaussian_blur.h"

namespace tarnel {
namespace {

// The area every selection test uses; it lies inside the picture, so part of the picture stays
// outside it and must come through unchanged.
constexpr Rect kArea{3, 2, 12, 9};

// gtest builds a fresh fixture for each test, so each test starts from its own workspace with the
// picture in the working slot, untouched by any earlier test.
struct EffectCommandsTest : ::testing::Test {
    test::FakeWorkspace ws;
    Image picture = test::photoLikeImage(21, 15, 24, 9);
    void SetUp() override { ws.table.put(kSlotWorking, picture); }

    // picture with work done on a copy of kArea, pasted back.
    template <typename Work>
    Image onArea(Work work) const {
        // The expected result of a command on kArea: the work runs on a copy of the area as an
        // image of its own, so anything that depends on the image size sees the area's size, and
        // the copy is pasted back at the area's top-left corner.
        Image expected = picture;
        Image part = picture.copy(kArea);
        work(part);
        expected.paste(part, kArea.left, kArea.top);
        return expected;
    }
};

TEST_F(EffectCommandsTest, ASelectionIsWorkedOnAsAnImageOfItsOwn) {
    ws.selection = kArea;
    // Counted before the command, so a temporary slot for the selection copy that stayed behind
    // would show as one slot more afterwards.
    const int slots = ws.table.count();
    effectCommand(ws, Effect::XFactor);
    EXPECT_EQ(*ws.table.find(kSlotWorking), onArea([](Image& part) { applyEffect(part, Effect::XFactor); }));
    EXPECT_EQ(ws.table.count(), slots) << "the temporary copy is freed";

    // The picture goes back before the blur, so the blur is checked against the original and not
    // against the X-factor result.
    ws.table.put(kSlotWorking, picture);
    EXPECT_TRUE(gaussianBlurCommand(ws));
    const Image blurred = onArea([](Image& part) { blurImage(part, kMenuBlurRepeatCount); });
    EXPECT_EQ(*ws.table.find(kSlotWorking), blurred);
    // One record for each command that changed the image; the selection stays set after both.
    EXPECT_EQ(ws.records, 2);
    EXPECT_TRUE(ws.selection.has_value());
}

TEST_F(EffectCommandsTest, BusyOrWithoutAnImageNothingHappens) {
    // With a busy bit set both commands refuse; the blur command's false return and the unchanged
    // picture show it.
    ws.mask.set(kBusyQuantize);
    effectCommand(ws, Effect::Pencil);
    EXPECT_FALSE(gaussianBlurCommand(ws));
    EXPECT_EQ(*ws.table.find(kSlotWorking), picture);
    ws.mask.clear(kBusyQuantize);
    // With no working image the commands also do nothing, and over both halves no change was
    // recorded.
    ws.table.free(kSlotWorking);
    effectCommand(ws, Effect::Pencil);
    EXPECT_FALSE(gaussianBlurCommand(ws));
    EXPECT_EQ(ws.records, 0);
}

// Every command as long work: the work runs under its text on a copy (the
// document is untouched when the work ends), the result is today's, and
// work stopped at its first checkpoint changes nothing at all.
TEST_F(EffectCommandsTest, CommandsRunAsLongWorkOnACopyAndStoppedChangeNothing) {
    // text is the one thing the runner must have been asked to run; work computes directly what
    // the command should leave behind.
    struct Case {
        std::string text;
        std::function<void(Workspace&)> command;
        std::function<void(Image&)> work;
    };
    std::vector<Case> cases{{"Blurring", [](Workspace& w) { gaussianBlurCommand(w); },
                             [](Image& image) { blurImage(image, kMenuBlurRepeatCount); }}};
    // Each effect adds a case whose runner text is built from its menu text, so a wrong text fails
    // the ran check below.
    for (const Effect effect : kAllEffects)
        cases.push_back({"Applying " + std::string(effectMenuText(effect)),
                         [effect](Workspace& w) { effectCommand(w, effect); },
                         [effect](Image& image) { applyEffect(image, effect); }});
    // The document as it is when the runner's work ends.
    struct WatchingRunner final : test::RecordingRunner {
        using RecordingRunner::RecordingRunner;
        // Checks the document right after the work returns, before the command can store its
        // result: equality with the original shows the work changed only a copy.
        bool run(const char* what, const std::function<void()>& work) override {
            const bool done = RecordingRunner::run(what, work);
            untouched = *watched->table.find(kSlotWorking) == original;
            return done;
        }
        test::FakeWorkspace* watched = nullptr;
        Image original;
        bool untouched = false;
    };
    for (const int threads : {1, 2}) {
        const ThreadingForTest threading(threads, 0);  // two threads: the parallel bands report too
        for (const bool selected : {false, true}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(c.text + (selected ? ", selection" : ", whole image") + ", threads " +
                             std::to_string(threads));
                // Each case resets the working image, the selection, the record count and the
                // redraw counter, because every case of these loops shares the one fixture.
                ws.table.put(kSlotWorking, picture);
                ws.selection.reset();
                if (selected) ws.selection = kArea;
                ws.records = 0;
                const int slots = ws.table.count();
                int redraws = 0;
                ws.onRedraw = [&redraws] { ++redraws; };

                // Per the comment above the test, this runner stops the work at its first
                // checkpoint: the picture, the record count, the redraw count and the slot count
                // must all stay as they were.
                test::RecordingRunner stopping(true);
                ws.runner = &stopping;
                c.command(ws);
                EXPECT_EQ(stopping.ran, std::vector<std::string>{c.text});
                EXPECT_EQ(*ws.table.find(kSlotWorking), picture);
                EXPECT_EQ(ws.records, 0);
                EXPECT_EQ(redraws, 0);
                EXPECT_EQ(ws.table.count(), slots);

                // This runner lets the work finish; the command runs again from the same reset
                // state.
                WatchingRunner running;
                running.watched = &ws;
                running.original = picture;
                ws.runner = &running;
                c.command(ws);
                EXPECT_EQ(running.ran, std::vector<std::string>{c.text});
                EXPECT_TRUE(running.untouched) << "the work changed the document";
                EXPECT_EQ(running.finishedAt, 1000) << "the progress ends at 100%";
                // The expected image comes from the work itself, on a copy of the area when a
                // selection is set and on the whole picture otherwise.
                Image expected = picture;
                if (selected) {
                    expected = onArea(c.work);
                } else {
                    c.work(expected);
                }
                EXPECT_EQ(*ws.table.find(kSlotWorking), expected);
                // A finished command records once and redraws once.
                EXPECT_EQ(ws.records, 1);
                EXPECT_EQ(redraws, 1);
            }
        }
    }
}

}  // namespace
}  // namespace tarnel

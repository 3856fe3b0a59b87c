// Crop and the rotations against the fake workspace: what they do to the
// working image and what they ask of the view.

#include "transform/transform_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/fake_workspace.h"
#include "common/test_images.h"
#include "common/work_runners.h"
#include "core/parallel.h"
#include "transform/colors.h"
#include "transform/rotate.h"

namespace tarnel {
namespace {

// With no selection, crop refuses. With one, the working image becomes the selected area and
// selector mode ends. The view is refitted once and the change recorded once.
TEST(TransformCommands, CropKeepsTheAreaLeavesSelectorModeAndRefits) {
    test::FakeWorkspace ws;
    const Image picture = test::photoLikeImage(9, 7, 32, 4);
    ws.table.put(kSlotWorking, picture);
    EXPECT_FALSE(cropCommand(ws)) << "no selection";
    ws.selection = Rect{2, 1, 6, 3};
    ASSERT_TRUE(cropCommand(ws));
    EXPECT_EQ(*ws.table.find(kSlotWorking), picture.copy(Rect{2, 1, 6, 3}));
    EXPECT_FALSE(ws.selectorMode);
    EXPECT_EQ(ws.fits, 1);
    EXPECT_EQ(ws.records, 1);
}

TEST(TransformCommands, RotationsTurnTheWholeImageAndRefit) {
    test::FakeWorkspace ws;
    const Image picture = test::photoLikeImage(5, 3, 24, 2);
    ws.table.put(kSlotWorking, picture);
    // The selection is ignored: both rotations turn the whole image, and right then left gives the
    // picture back. Each rotation refits and records once, and with no working image the command
    // fails.
    ws.selection = Rect{0, 0, 1, 1};
    ASSERT_TRUE(rotateRightCommand(ws));
    EXPECT_EQ(*ws.table.find(kSlotWorking), rotate90(picture, RotateDirection::Clockwise));
    ASSERT_TRUE(rotateLeftCommand(ws));
    EXPECT_EQ(*ws.table.find(kSlotWorking), picture);
    EXPECT_EQ(ws.fits, 2);
    EXPECT_EQ(ws.records, 2);
    ws.table.free(kSlotWorking);
    EXPECT_FALSE(rotateRightCommand(ws));
}

// Negative and gray scale run as long work: stopped at the first checkpoint
// they change nothing at all; run, they give today's pixels, and the palette
// refresh comes after the record.
TEST(TransformCommands, ConversionsRunAsLongWorkAndStoppedChangeNothing) {
    struct Case {
        const char* name;
        // Each command receives the palette refresh as a callback.
        void (*command)(Workspace&, const std::function<void()>&);
        void (*work)(Image&, const Rect&);
    };
    const Case cases[] = {
        {"negative", negativeCommand, [](Image& image, const Rect& area) { negative(image, area); }},
        {"gray scale", grayScaleCommand, [](Image& image, const Rect& area) { grayScale(image, area); }},
    };
    const Image picture = test::photoLikeImage(23, 17, 32, 6);
    // Two threads make the bands report progress as well.
    const ThreadingForTest threading(2, 0);  // the bands report too
    for (const Case& c : cases) {
        for (const std::optional<Rect> selection : {std::optional<Rect>{}, std::optional<Rect>{Rect{2, 3, 15, 11}}}) {
            SCOPED_TRACE(std::string(c.name) + (selection ? ", selection" : ", whole image"));
            test::FakeWorkspace ws;
            ws.table.put(kSlotWorking, picture);
            ws.selection = selection;
            int refreshed = 0, redraws = 0;
            ws.onRedraw = [&redraws] { ++redraws; };
            // Adds the record count at the moment of the call. refreshed reaches 1 only if the
            // refresh runs after the record; run before it, it adds 0.
            const auto refresh = [&] { refreshed += ws.records; };

            // Stopped at the first checkpoint, the command asks for "Converting". It then leaves
            // the image, the history, the palette and the view untouched.
            test::RecordingRunner stopping(true);
            ws.runner = &stopping;
            c.command(ws, refresh);
            EXPECT_EQ(stopping.ran, std::vector<std::string>{"Converting"});
            EXPECT_EQ(*ws.table.find(kSlotWorking), picture);
            EXPECT_EQ(ws.records + refreshed + redraws, 0);

            // The document as it is when the work ends: still untouched.
            struct WatchingRunner final : test::RecordingRunner {
                // Holds a reference into the table's working slot and snapshots it around the
                // work. untouched is false if the work wrote into the document's image before the
                // run returned.
                explicit WatchingRunner(const Image& watched) : watched(watched) {}
                bool run(const char* what, const std::function<void()>& work) override {
                    const Image before = watched;
                    const bool done = RecordingRunner::run(what, work);
                    untouched = watched == before;
                    return done;
                }
                const Image& watched;
                bool untouched = false;
            } running(*ws.table.find(kSlotWorking));
            ws.runner = &running;
            c.command(ws, refresh);
            EXPECT_TRUE(running.untouched) << "the work changed the document";
            Image expected = picture;
            // The expected pixels come from calling the conversion directly on the selection, or
            // on the whole picture when there is none.
            c.work(expected, selection.value_or(picture.rect()));
            EXPECT_EQ(*ws.table.find(kSlotWorking), expected);
            // Progress reached 1000, and one record was made, followed by one refresh and one
            // redraw.
            EXPECT_EQ(running.finishedAt, 1000);
            EXPECT_EQ(ws.records, 1);
            EXPECT_EQ(refreshed, 1) << "refreshed once, after the record";
            EXPECT_EQ(redraws, 1);
        }
    }
}

}  // namespace
}  // namespace tarnel

// Crop and the rotations against the fake workspace: what they do to the
// working image and what they ask of the view.

#include "transform/transform_commands.h"

#include <gtest/gtest.h>

#include "common/fake_workspace.h"
#include "common/test_images.h"
#include "transform/rotate.h"

namespace tarnel {
namespace {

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

}  // namespace
}  // namespace tarnel

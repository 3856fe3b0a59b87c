// The Effects menu's commands against the fake workspace: the busy test, a
// selection worked on as an image of its own, the record and the redraw.

#include "effects/effect_commands.h"

#include <gtest/gtest.h>

#include "common/fake_workspace.h"
#include "common/test_images.h"
#include "effects/gaussian_blur.h"

namespace tarnel {
namespace {

constexpr Rect kArea{3, 2, 12, 9};

struct EffectCommandsTest : ::testing::Test {
    test::FakeWorkspace ws;
    Image picture = test::photoLikeImage(21, 15, 24, 9);
    void SetUp() override { ws.table.put(kSlotWorking, picture); }

    // picture with work done on a copy of kArea, pasted back.
    template <typename Work>
    Image onArea(Work work) const {
        Image expected = picture;
        Image part = picture.copy(kArea);
        work(part);
        expected.paste(part, kArea.left, kArea.top);
        return expected;
    }
};

TEST_F(EffectCommandsTest, ASelectionIsWorkedOnAsAnImageOfItsOwn) {
    ws.selection = kArea;
    const int slots = ws.table.count();
    effectCommand(ws, Effect::XFactor);
    EXPECT_EQ(*ws.table.find(kSlotWorking), onArea([](Image& part) { applyEffect(part, Effect::XFactor); }));
    EXPECT_EQ(ws.table.count(), slots) << "the temporary copy is freed";

    ws.table.put(kSlotWorking, picture);
    EXPECT_TRUE(gaussianBlurCommand(ws));
    const Image blurred = onArea([](Image& part) { blurImage(part, kMenuBlurRepeatCount); });
    EXPECT_EQ(*ws.table.find(kSlotWorking), blurred);
    EXPECT_EQ(ws.records, 2);
    EXPECT_TRUE(ws.selection.has_value());
}

TEST_F(EffectCommandsTest, BusyOrWithoutAnImageNothingHappens) {
    ws.mask.set(kBusyQuantize);
    effectCommand(ws, Effect::Pencil);
    EXPECT_FALSE(gaussianBlurCommand(ws));
    EXPECT_EQ(*ws.table.find(kSlotWorking), picture);
    ws.mask.clear(kBusyQuantize);
    ws.table.free(kSlotWorking);
    effectCommand(ws, Effect::Pencil);
    EXPECT_FALSE(gaussianBlurCommand(ws));
    EXPECT_EQ(ws.records, 0);
}

}  // namespace
}  // namespace tarnel

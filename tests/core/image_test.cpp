/*
 * Tests Image: null results for empty or negative sizes, independent copies, copy and paste
 * clipped to the image, channel packing, reuse of freed pixel memory, and the PAM round trip of
 * the test helpers.
 */
#include "core/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "common/test_images.h"

namespace tarnel {
namespace {

TEST(Image, NullForEmptySizes) {
    EXPECT_TRUE(Image().isNull());
    EXPECT_TRUE(Image(0, 5).isNull());
    EXPECT_TRUE(Image(5, -1).isNull());
    EXPECT_EQ(Image(0, 5).width(), 0);
}

TEST(Image, CopiesAreIndependent) {
    Image a(3, 2, 32, 0x11223344u);
    Image b = a;
    b.setPixel(2, 1, 0);
    EXPECT_EQ(a.pixel(2, 1), 0x11223344u);
    EXPECT_FALSE(a == b);
    b = a;
    EXPECT_TRUE(a == b);
    Image moved = std::move(b);
    EXPECT_TRUE(moved == a);
    // A moved-from image is left null.
    EXPECT_TRUE(b.isNull());
}

TEST(Image, CopyAndPasteClipToTheImage) {
    const Image source = test::randomImage(7, 5, 32, 3);
    // A 7 x 5 image ends at column 6 and row 4, so Rect{5, 3, 9, 9} yields only the 2 x 2 block at
    // columns 5..6 and rows 3..4.
    const Image part = source.copy(Rect{5, 3, 9, 9});
    ASSERT_EQ(part.width(), 2);
    ASSERT_EQ(part.height(), 2);
    EXPECT_EQ(part.pixel(1, 1), source.pixel(6, 4));

    Image target(4, 4, 32, 0);
    target.paste(source, -5, -3);  // only source (5..6, 3..4) lands, at (0..1, 0..1)
    EXPECT_EQ(target.pixel(0, 0), source.pixel(5, 3));
    EXPECT_EQ(target.pixel(1, 1), source.pixel(6, 4));
    EXPECT_EQ(target.pixel(2, 2), 0u);
}

TEST(Image, ColourChannels) {
    const Color c = rgba(1, 2, 3, 4);
    // Red sits in the lowest byte and alpha in the highest.
    EXPECT_EQ(c, 0x04030201u);
    EXPECT_EQ(redOf(c), 1);
    EXPECT_EQ(greenOf(c), 2);
    EXPECT_EQ(blueOf(c), 3);
    EXPECT_EQ(alphaOf(c), 4);
}

// A large image's memory goes to the next image of the same size in bytes;
// a new image must still start with every pixel zero.
TEST(Image, ANewImageOnRecycledMemoryStartsAllZero) {
    // Emptying the pool first makes sure the block freed below is the one handed out next.
    releasePixelPool();
    // Both shapes have 1,048,576 pixels, so the second shape gets the same-sized block even though
    // its sides differ.
    for (const auto& [width, height] : {std::pair{1024, 1024}, std::pair{2048, 512}}) {  // 4 MiB each
        const void* freed = nullptr;
        {
            const Image used(1024, 1024, 32, 0xFFFFFFFFu);
            freed = used.data();
        }
        const Image fresh(width, height);
        ASSERT_EQ(static_cast<const void*>(fresh.data()), freed) << "the freed memory is reused";
        const Color* pixels = fresh.data();
        // The block was last filled with 0xFFFFFFFF, so any pixel that is not zero came from the
        // old image.
        EXPECT_EQ(std::count(pixels, pixels + fresh.pixelCount(), Color{0}), 1024 * 1024) << width;
    }
}

TEST(TestSupport, PamRoundTripKeepsAlphaOnlyFor32Bit) {
    const std::string path = ::testing::TempDir() + "/roundtrip.pam";
    const Image rgbaImage = test::randomImage(5, 3, 32, 9);
    ASSERT_TRUE(test::writePam(path, rgbaImage));
    EXPECT_TRUE(test::readPam(path) == rgbaImage);
    const Image rgbImage = test::randomImage(4, 4, 24, 9);
    ASSERT_TRUE(test::writePam(path, rgbImage));
    EXPECT_TRUE(test::readPam(path) == rgbImage);
}

}  // namespace
}  // namespace tarnel

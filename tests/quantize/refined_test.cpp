/*
 * Runs refinedQuantize, which maps an area of an image in place to at most a given number of
 * colours and returns the palette it used, and refinedRemap, which maps onto a given palette. Each
 * test builds an input, runs one of them and checks the result: exact cluster means, untouched
 * input when the colours already fit, colour counts, changes kept to the area, alpha kept, the
 * same output on any thread count, and how the dither looks. colorsOf counts the distinct colours
 * of a result, and withAlphaRamp adds a horizontal transparency ramp.
 */
#include "quantize/refined.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "common/test_images.h"
#include "common/thread_check.h"
#include "core/parallel.h"

namespace tarnel {
namespace {

std::set<Color> colorsOf(const Image& image) {
    // Only 32-bit images count their top byte as part of a colour; other depths are compared on
    // the bits kColorMask keeps.
    const Color mask = image.depth() == 32 ? 0xFFFFFFFFu : kColorMask;
    std::set<Color> colors;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) colors.insert(image.pixel(x, y) & mask);
    return colors;
}

// Alpha rising across the image, as in a soft shadow.
Image withAlphaRamp(Image image) {
    // Column x gets alpha x * 255 / (width - 1), so column 0 is 0 and the last column is 255; for
    // width 16, column 1 gets 17. The max(1, ...) keeps a one-pixel-wide image from dividing by
    // zero.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(
                x, y,
                (image.pixel(x, y) & kColorMask) | static_cast<Color>(x * 255 / std::max(1, image.width() - 1)) << 24);
    return image;
}

TEST(Refined, TwoSeparateClustersGiveTheirExactMeans) {
    // Left: three colours around (12, 22, 32); right: two around (202, 182, 162).
    Image image(6, 2, 24);
    const Color left[3] = {rgb(10, 20, 30), rgb(12, 22, 32), rgb(14, 24, 34)};
    // The right half reads right[(x + y) % 2], which only picks entries 0 and 1, three times each
    // over both rows, so its mean is exactly (202, 182, 162).
    const Color right[3] = {rgb(200, 180, 160), rgb(204, 184, 164), rgb(202, 182, 162)};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            image.setPixel(x, y, left[x]);
            image.setPixel(3 + x, y, right[(x + y) % 2]);
        }
    Palette palette = refinedQuantize(image, image.rect(), 2, false);
    std::sort(palette.begin(), palette.end());
    EXPECT_EQ(palette, (Palette{rgb(12, 22, 32), rgb(202, 182, 162)}));
    // Sorting puts the left mean first, since each of its channels is smaller, so columns 0..2
    // must read palette[0] and columns 3..5 palette[1].
    for (int x = 0; x < 6; ++x) EXPECT_EQ(image.pixel(x, 1), palette[x < 3 ? 0 : 1]) << x;
}

TEST(Refined, AnAreaOfNoMoreColoursThanTheLimitComesBackUnchanged) {
    struct Case {
        int limit;
        int width, height, depth;
        bool alpha;
    };
    // The pixel counts (2, 16, 256, 256) never exceed the limits, and every colour is distinct, so
    // no case needs merging.
    const Case cases[] = {
        {2, 2, 1, 24, false}, {16, 4, 4, 24, false}, {256, 16, 16, 32, true}, {256, 16, 16, 24, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        Image image = test::randomImage(c.width, c.height, c.depth, 7);  // all colours distinct
        if (c.alpha) image = withAlphaRamp(image);
        // Neither dither setting may change a pixel when nothing has to be merged.
        for (const bool dither : {false, true}) {
            Image result = image;
            const Palette palette = refinedQuantize(result, result.rect(), c.limit, dither);
            EXPECT_EQ(result, image);
            EXPECT_EQ(palette.size(), colorsOf(image).size());
        }
    }
}

TEST(Refined, TwoColoursOnAGreyGradientSplitAtTheMiddle) {
    Image image(256, 3, 24);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 256; ++x) image.setPixel(x, y, rgb(x, x, x));
    refinedQuantize(image, image.rect(), 2, false);
    // The means of the halves, 63.5 and 191.5, round to 64 and 192: 128 is as
    // near to one as to the other.
    for (int x = 0; x < 256; ++x) {
        // Grey 128 lies at the same distance from 64 and 192, so either answer is accepted.
        if (x == 128) continue;
        EXPECT_EQ(image.pixel(x, 1), x < 128 ? rgb(64, 64, 64) : rgb(192, 192, 192)) << x;
    }
}

TEST(Refined, NeverMoreColoursThanTheLimit) {
    struct Size {
        int width, height;
    };
    // The last size has more colours than are looked at one by one.
    const Size sizes[] = {{1, 1}, {1, 37}, {37, 1}, {5, 7}, {97, 61}, {260, 260}};
    for (const Size& size : sizes)
        for (const int depth : {24, 32})
            for (const int limit : {2, 3, 16, 256})
                for (const bool dither : {false, true}) {
                    // The 260 x 260 image (67,600 pixels) runs only at depth 24 with limit 16;
                    // every other combination of it is skipped.
                    if (size.width == 260 && (limit != 16 || depth != 24)) continue;
                    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " depth " << depth
                                                    << " limit " << limit << " dither " << dither);
                    Image image = test::randomImage(size.width, size.height, depth, 3);
                    if (depth == 32) image = withAlphaRamp(image);
                    const Image before = image;
                    const Palette palette = refinedQuantize(image, image.rect(), limit, dither);
                    const std::set<Color> colors = colorsOf(image);
                    EXPECT_LE(colors.size(), static_cast<std::size_t>(limit));
                    EXPECT_LE(palette.size(), static_cast<std::size_t>(limit));
                    // Each colour left in the image must be an entry of the returned palette.
                    for (const Color c : colors) EXPECT_NE(std::find(palette.begin(), palette.end(), c), palette.end());
                    if (depth == 24) {  // a 24-bit image's top bytes are kept
                        for (int y = 0; y < image.height(); ++y)
                            for (int x = 0; x < image.width(); ++x)
                                ASSERT_EQ(image.pixel(x, y) >> 24, before.pixel(x, y) >> 24);
                    }
                }
}

TEST(Refined, OnlyTheAreaChanges) {
    Image image = test::photoLikeImage(40, 30);
    const Image before = image;
    // Right and bottom are inclusive, so the area covers columns 5..30 and rows 4..20.
    const Rect area{5, 4, 30, 20};
    refinedQuantize(image, area, 8, true);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            if (!area.contains(x, y)) {
                // Outside the area, every pixel must match bit for bit, alpha included.
                ASSERT_EQ(image.pixel(x, y), before.pixel(x, y)) << x << "," << y;
            }
    EXPECT_LE(colorsOf(image.copy(area)).size(), 8u);
}

TEST(Refined, TransparencyIsKeptWithItsColours) {
    const Image image = withAlphaRamp(test::photoLikeImage(120, 40, 32));
    Image result = image;
    const Palette palette = refinedQuantize(result, result.rect(), 16, false);
    // Across the ramp, the palette must hold both a mostly transparent entry and a nearly opaque
    // one, so alpha is quantized together with the colour.
    EXPECT_TRUE(std::any_of(palette.begin(), palette.end(), [](Color c) { return alphaOf(c) < 128; }));
    EXPECT_TRUE(std::any_of(palette.begin(), palette.end(), [](Color c) { return alphaOf(c) > 200; }));
    // Each column's alpha stays close to what it was.
    for (int x = 0; x < 120; x += 7) EXPECT_NEAR(alphaOf(result.pixel(x, 20)), alphaOf(image.pixel(x, 20)), 48) << x;
}

TEST(Refined, TheSameOnAnyNumberOfThreads) {
    for (const bool dither : {false, true}) {
        test::expectThreadsMatchOneThread([&](Image image) {
            refinedQuantize(image, image.rect(), 16, dither);
            return image;
        });
        // Enough colours for the path through grouped colours.
        const Image big = test::randomImage(300, 230, 24, 11);
        // Both copies start from the same pixels; only the number of worker threads differs
        // between the two runs.
        Image one = big, three = big;
        {
            ThreadingForTest threads(1, 0);
            refinedQuantize(one, one.rect(), 64, dither);
        }
        {
            ThreadingForTest threads(3, 0);
            refinedQuantize(three, three.rect(), 64, dither);
        }
        // The outputs must match exactly, not just come close.
        EXPECT_EQ(one, three) << dither;
    }
}

// The dither: a solid fill stays one colour, and a gradient is rendered on
// average (no bands) with four colours, between the darkest and the
// lightest of them.
TEST(RefinedDither, FlatAreasStayFlatAndGradientsHaveNoBands) {
    Image image(256, 64, 24);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x) image.setPixel(x, y, y < 24 ? rgb(x, x, x) : rgb(50, 100, 150));
    // The limit of 4 must spend one entry on the solid fill, which is checked next, leaving three
    // for the gradient.
    const Palette palette = refinedQuantize(image, image.rect(), 4, true);
    ASSERT_NE(std::find(palette.begin(), palette.end(), rgb(50, 100, 150)), palette.end());
    // Rows 24..31 next to the gradient are not checked; from row 32 down, every pixel must be
    // exactly the fill.
    for (int y = 32; y < 64; ++y)
        for (int x = 0; x < 256; ++x) ASSERT_EQ(image.pixel(x, y), rgb(50, 100, 150)) << x << "," << y;
    int darkest = 255, lightest = 0;
    // Only the gradient's entries set the darkest and lightest green; the fill's green of 100 is
    // left out.
    for (const Color c : palette)
        if (c != rgb(50, 100, 150)) {
            darkest = std::min(darkest, greenOf(c));
            lightest = std::max(lightest, greenOf(c));
        }
    // Column means of the gradient rows, over runs of 8 columns.
    for (int x0 = darkest + 8; x0 + 8 < lightest - 8; x0 += 8) {
        double sum = 0;
        for (int y = 4; y < 20; ++y)
            for (int x = x0; x < x0 + 8; ++x) sum += greenOf(image.pixel(x, y));
        // Columns x0..x0+7 of a grey ramp average x0 + 3.5. Each run's mean over rows 4..19 (16 x
        // 8 pixels) must come within 6 of that.
        EXPECT_NEAR(sum / (16 * 8), x0 + 3.5, 6.0) << x0;
    }
}

// After the eye's blur, no row's error stands out from the rows near it as a
// line (where parts of the image were refined apart, say).
TEST(RefinedDither, NoRowStandsOutAsALine) {
    constexpr int kWidth = 512, kHeight = 320;
    Image image = test::photoLikeImage(kWidth, kHeight);
    const Image source = image;
    refinedRemap(image, image.rect(), {rgb(0, 0, 0), rgb(255, 255, 255), rgb(255, 0, 0), rgb(0, 80, 200)}, true);
    // The error, blurred over 7 x 7 (binomial), summed per row.
    std::vector<double> rowError(kHeight, 0.0);
    // Row 6 of Pascal's triangle. Its taps sum to 64, so the 7 x 7 weights sum to 64 * 64, which
    // the division below undoes.
    constexpr int kTaps[7] = {1, 6, 15, 20, 15, 6, 1};
    for (int channel = 0; channel < 3; ++channel)
        for (int y = 3; y < kHeight - 3; ++y)
            for (int x = 3; x < kWidth - 3; ++x) {
                double sum = 0;
                for (int dy = -3; dy <= 3; ++dy)
                    for (int dx = -3; dx <= 3; ++dx) {
                        // Channels 0, 1 and 2 read bits 16, 8 and 0 of each pixel.
                        const int shift = 16 - 8 * channel;
                        const int got = static_cast<int>(image.pixel(x + dx, y + dy) >> shift & 0xFF);
                        const int want = static_cast<int>(source.pixel(x + dx, y + dy) >> shift & 0xFF);
                        sum += kTaps[dy + 3] * kTaps[dx + 3] * (got - want);
                    }
                sum /= 64.0 * 64.0;
                // Squaring the blurred error makes rows where the error does not cancel out add
                // up, summed over all three channels.
                rowError[static_cast<std::size_t>(y)] += sum * sum;
            }
    // Each row against the rows a little above and below it.
    for (int y = 7; y < kHeight - 7; ++y) {
        const auto at = [&](int row) { return rowError[static_cast<std::size_t>(row)]; };
        // The rows 3 and 4 away on either side stand for the neighbourhood. Starting at y = 7 and
        // stopping before kHeight - 7 keeps them within rows 3..kHeight-4, the rows filled above.
        const double around = (at(y - 4) + at(y - 3) + at(y + 3) + at(y + 4)) / 4;
        // A row may reach at most 1.45 times the mean of those four rows.
        EXPECT_LT(at(y), 1.45 * around) << "row " << y;
    }
}

}  // namespace
}  // namespace tarnel

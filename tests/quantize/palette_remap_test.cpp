// Mapping an image to a given palette of colours (a palette file's): every
// result colour is an entry, colours already in the palette stay, the
// nearest entry wins on hand-worked cases, alpha and the outside of the area
// are kept.

#include <gtest/gtest.h>

#include <algorithm>

#include "common/test_images.h"
#include "quantize/refined.h"

namespace tarnel {
namespace {

const Palette kSeven = {rgb(0, 0, 0),     rgb(255, 255, 255), rgb(255, 0, 0),    rgb(0, 160, 0),
                        rgb(20, 40, 220), rgb(250, 220, 40),  rgb(128, 128, 128)};

bool inPalette(Color c, const Palette& palette) {
    return std::find(palette.begin(), palette.end(), c & kColorMask) != palette.end();
}

TEST(PaletteRemap, EveryResultIsAnEntryAndTheRestIsKept) {
    const Rect inner{5, 3, 40, 30};
    for (const int depth : {24, 32}) {
        const Image source = test::photoLikeImage(53, 37, depth, 4);
        for (const bool dither : {false, true}) {
            for (const Rect& area : {source.rect(), inner}) {
                Image image = source;
                refinedRemapColors(image, area, kSeven, dither);
                for (int y = 0; y < image.height(); ++y) {
                    for (int x = 0; x < image.width(); ++x) {
                        const Color before = source.pixel(x, y), after = image.pixel(x, y);
                        ASSERT_EQ(after >> 24, before >> 24) << x << "," << y;  // alpha (the top byte) kept
                        if (area.contains(x, y)) ASSERT_TRUE(inPalette(after, kSeven)) << x << "," << y;
                        else ASSERT_EQ(after, before) << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST(PaletteRemap, AnImageAlreadyInThePaletteIsUnchanged) {
    Image image(31, 17, 32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(
                x, y, kSeven[static_cast<std::size_t>((x * 7 + y * 3) % 7)] | (x % 3 == 0 ? 0x80000000u : kAlphaMask));
    for (const bool dither : {false, true}) {
        Image remapped = image;
        refinedRemapColors(remapped, remapped.rect(), kSeven, dither);
        EXPECT_EQ(remapped, image) << dither;
    }
}

TEST(PaletteRemap, NearestEntryOnWorkedCases) {
    // Each colour lies far nearer one entry than any other.
    struct Case {
        Color pixel;
        Color nearest;
    };
    const Case cases[] = {
        {rgb(30, 25, 20), rgb(0, 0, 0)},          {rgb(235, 240, 245), rgb(255, 255, 255)},
        {rgb(200, 40, 30), rgb(255, 0, 0)},       {rgb(10, 130, 30), rgb(0, 160, 0)},
        {rgb(40, 60, 190), rgb(20, 40, 220)},     {rgb(230, 200, 80), rgb(250, 220, 40)},
        {rgb(120, 135, 125), rgb(128, 128, 128)}, {rgb(255, 0, 0), rgb(255, 0, 0)},
    };
    Image image(static_cast<int>(std::size(cases)), 1, 24);
    for (int i = 0; i < image.width(); ++i) image.setPixel(i, 0, cases[i].pixel);
    refinedRemapColors(image, image.rect(), kSeven, false);
    for (int i = 0; i < image.width(); ++i) EXPECT_EQ(image.pixel(i, 0), cases[i].nearest) << i;

    // Entries' top bytes are ignored: a palette carries no alpha.
    Image gray(2, 1, 32, rgba(120, 130, 125, 77));
    refinedRemapColors(gray, gray.rect(), {rgba(128, 128, 128, 0), rgba(0, 0, 0, 0)}, false);
    EXPECT_EQ(gray.pixel(1, 0), rgba(128, 128, 128, 77));
}

}  // namespace
}  // namespace tarnel

/*
 * Encodes images with a chosen number of colours and kind of alpha as indexed PNGs, checks the
 * IHDR bit depth and colour type and the PLTE and tRNS chunks, then decodes each file and compares
 * it with its source. Helpers build images whose pixels cycle through n distinct colours and walk
 * a PNG's chunk list by type. Further tests fix indexPixels' palette order and index values, and
 * the depth pngBitDepthFor picks for each palette size.
 */
#include "io/png_indexed.h"

#include <gtest/gtest.h>

#include "io/png_codec.h"

namespace tarnel {
namespace {

enum class Alpha { None, Opaque, Partial };  // 24-bit; 32-bit all 255; 32-bit some below 255

// Colour i of n distinct ones; with Partial every third has alpha 128.
Color nthColor(int i, Alpha alpha) {
    // Red is the low byte of i, green the higher bits times 90 and blue i times 53 modulo 256, so
    // each i from 0 to 256 gets its own colour: i 256 wraps red and blue to 0 but has green 90,
    // unlike i 0.
    const Color c = rgb(i & 0xFF, (i >> 8) * 90, (i * 53) & 0xFF);
    if (alpha == Alpha::None) return c;
    // Opaque puts 255 in every top byte; Partial gives 128 to colours 0, 3, 6 and so on, so every
    // Partial image, even a one-colour one, has a translucent entry.
    return c | (static_cast<Color>(alpha == Alpha::Partial && i % 3 == 0 ? 128 : 255) << 24);
}

// width columns and enough rows for every colour to appear.
Image imageOfColors(int colors, int width, Alpha alpha) {
    // 17 colours at width 7 give 3 + 1 = 4 rows, 28 pixels, so every colour appears.
    const int height = (colors + width - 1) / width + 1;
    Image image(width, height, alpha == Alpha::None ? 24 : 32);
    for (std::size_t i = 0; i < image.pixelCount(); ++i)
        image.data()[i] = nthColor(static_cast<int>(i % static_cast<std::size_t>(colors)), alpha);
    return image;
}

// Each chunk is a 4-byte big-endian length, a 4-byte type, the data and a 4-byte CRC, hence the
// step of 12 plus the length.
bool hasChunk(const std::vector<std::uint8_t>& png, const char* type) {
    for (std::size_t at = 8; at + 8 <= png.size();) {
        const std::uint32_t length = (std::uint32_t{png[at]} << 24) | (std::uint32_t{png[at + 1]} << 16) |
                                     (std::uint32_t{png[at + 2]} << 8) | png[at + 3];
        if (std::equal(type, type + 4, png.begin() + static_cast<std::ptrdiff_t>(at + 4))) return true;
        at += 12 + std::size_t{length};
    }
    return false;
}

TEST(IndexedPng, RoundTripsUpTo256ColoursAndRefusesMore) {
    // 8 signature bytes, the IHDR length and type and its 4-byte width and height put the bit
    // depth at byte 24.
    constexpr int kIhdrBitDepth = 24, kIhdrColorType = 25;  // byte offsets in the file
    struct Case {
        int colors;
        int depth;
    };
    // A case's depth is read only when its colour count is within kMaxPaletteColors, so the 257
    // entry's 0 is never compared.
    for (const Case c :
         {Case{1, 1}, Case{2, 1}, Case{3, 2}, Case{4, 2}, Case{16, 4}, Case{17, 8}, Case{256, 8}, Case{257, 0}})
        for (const Alpha alpha : {Alpha::None, Alpha::Opaque, Alpha::Partial})
            for (const int width : {1, 7, 33}) {
                SCOPED_TRACE(testing::Message()
                             << c.colors << " colours, alpha " << static_cast<int>(alpha) << ", width " << width);
                const Image image = imageOfColors(c.colors, width, alpha);
                const EncodeResult png = encodeIndexedPng(image);
                if (c.colors > kMaxPaletteColors) {
                    EXPECT_EQ(png.error, kTooManyColorsForPalette);
                    EXPECT_FALSE(indexPixels(image));
                    continue;
                }
                ASSERT_TRUE(png.ok()) << png.error;
                EXPECT_EQ(png.bytes[kIhdrBitDepth], c.depth);
                EXPECT_EQ(png.bytes[kIhdrColorType], 3);
                EXPECT_TRUE(hasChunk(png.bytes, "PLTE"));
                const bool translucent = alpha == Alpha::Partial;
                EXPECT_EQ(hasChunk(png.bytes, "tRNS"), translucent);

                const DecodeResult back = decodePng(png.bytes);
                ASSERT_TRUE(back.ok()) << back.message;
                // Without tRNS the file reads as a 24-bit image of the same
                // (opaque) colours.
                EXPECT_EQ(back.image.depth(), translucent ? 32 : 24);
                Image expected = image;
                // An Opaque image reads back as 24-bit, so the expected image loses its alpha byte
                // and its depth drops to 24 before the comparison.
                if (alpha == Alpha::Opaque) {
                    for (std::size_t i = 0; i < expected.pixelCount(); ++i) expected.data()[i] &= kColorMask;
                    expected.setDepth(24);
                }
                EXPECT_TRUE(back.image == expected);
            }
}

TEST(IndexedPng, PaletteOrderIsTranslucentFirstThenByFrequency) {
    // 0 1 1 2 2 2 3 3 3 3 : colour 3 is most frequent, colour 0 translucent.
    Image image(10, 1, 32);
    const Color colors[4] = {rgba(9, 9, 9, 0), rgba(1, 0, 0, 255), rgba(0, 2, 0, 255), rgba(0, 0, 3, 255)};
    const int runs[4] = {1, 2, 3, 4};
    int x = 0;
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < runs[i]; ++k) image.setPixel(x++, 0, colors[i]);
    const auto indexed = indexPixels(image);
    ASSERT_TRUE(indexed);
    // Translucent colour 0 leads despite its single pixel; the opaque ones follow by count: colour
    // 3 with 4, colour 2 with 3, colour 1 with 2.
    EXPECT_EQ(indexed->palette, (std::vector<Color>{colors[0], colors[3], colors[2], colors[1]}));
    EXPECT_EQ(indexed->indices, (std::vector<std::uint8_t>{0, 3, 3, 2, 2, 2, 1, 1, 1, 1}));

    // A 24-bit image's top byte is ignored: two pixels differing only there
    // are one opaque entry.
    Image plain(2, 1, 24);
    plain.setPixel(0, 0, 0x00123456);
    plain.setPixel(1, 0, 0x7F123456);
    EXPECT_EQ(indexPixels(plain)->palette, (std::vector<Color>{0xFF123456}));
}

TEST(IndexedPng, BitDepthIsTheSmallestThatHoldsThePalette) {
    // Each depth is the smallest b with 2^b at least the size: 5 and 16 need 4 bits, 17 needs 8.
    const int depths[] = {1, 1, 2, 2, 4, 4, 4, 8, 8};
    const int sizes[] = {1, 2, 3, 4, 5, 15, 16, 17, 256};
    for (std::size_t i = 0; i < std::size(sizes); ++i) EXPECT_EQ(pngBitDepthFor(sizes[i]), depths[i]) << sizes[i];
}

}  // namespace
}  // namespace tarnel

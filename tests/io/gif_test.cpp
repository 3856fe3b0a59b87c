/*
 * Checks the GIF codec in both directions. Pictures of up to 256 colours round-trip through
 * encodeImage and decodeImage, and larger palettes are refused before any file is written. The
 * reader composes a file's first frame on its logical screen. Reader inputs come from two
 * builders: gifFile writes frames into memory through giflib's own encoder, and handCodedGif lays
 * out a one-column file byte by byte so a test can feed it exact LZW codes. Between them the tests
 * control offsets, local tables, transparency, interlacing, truncation and decode limits.
 */
#include "io/gif_codec.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "io/image_codec.h"
#include "io/image_file.h"

namespace tarnel {
namespace {

// Colour i of a set of distinct colours.
Color nthColor(int i) { return rgb(i & 0xFF, (i * 101 + 7) & 0xFF, (i >> 8) * 255); }

// colors distinct colours spread over a width x height image; with a
// transparent one (32-bit) colour 0 has alpha 0, the others 255.
Image imageOfColors(int width, int height, int colors, bool transparent) {
    Image image(width, height, transparent ? 32 : 24);
    for (std::size_t i = 0; i < image.pixelCount(); ++i) {
        // Pixel i takes colour (7 i) mod colors; with 16 colours, pixels 0 to 3 take 0, 7, 14 and
        // 5.
        const int k = static_cast<int>((i * 7) % static_cast<std::size_t>(colors));
        // The alpha bits are added only to colours other than 0, so colour 0 stays at alpha 0 in a
        // transparent image.
        image.data()[i] = nthColor(k) | (transparent && k != 0 ? kAlphaMask : 0);
    }
    return image;
}

// A GIF written with giflib itself, frame by frame, for the reader's cases.
struct Frame {
    Frame(int l, int t, int w, int h, std::vector<std::uint8_t> pixels, std::vector<Color> local = {},
          int transparentIndex = -1, bool interlace = false)
        : left(l),
          top(t),
          width(w),
          height(h),
          indices(std::move(pixels)),
          localColors(std::move(local)),
          transparent(transparentIndex),
          interlaced(interlace) {}
    int left, top, width, height;
    std::vector<std::uint8_t> indices;  // rows top down
    std::vector<Color> localColors;     // none: the global table
    // A value of -1 writes no graphics control block for the frame. Any other value is the index
    // that block marks as transparent.
    int transparent;
    bool interlaced;
};

ColorMapObject* colorMap(const std::vector<Color>& colors) {
    // The table size is the smallest power of two, at least 2, that holds every colour: 3 colours
    // give 4 entries and 1 gives 2. Any unused entries are black (0).
    int size = 2;
    while (size < static_cast<int>(colors.size())) size *= 2;
    ColorMapObject* map = GifMakeMapObject(size, nullptr);
    for (int i = 0; i < size; ++i) {
        const Color c = i < static_cast<int>(colors.size()) ? colors[static_cast<std::size_t>(i)] : 0;
        map->Colors[i] = {static_cast<GifByteType>(redOf(c)), static_cast<GifByteType>(greenOf(c)),
                          static_cast<GifByteType>(blueOf(c))};
    }
    return map;
}

std::vector<std::uint8_t> gifFile(int screenWidth, int screenHeight, const std::vector<Color>& global,
                                  const std::vector<Frame>& frames) {
    std::vector<std::uint8_t> bytes;
    // This is giflib's output callback. UserData is the vector passed to EGifOpen, each block is
    // appended to it, and returning length reports the whole block as written.
    auto write = [](GifFileType* gif, const GifByteType* data, int length) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
        out->insert(out->end(), data, data + length);
        return length;
    };
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, write, &error);
    // true selects the 89a version, the one that allows the graphics control extension.
    EGifSetGifVersion(gif, true);
    ColorMapObject* map = global.empty() ? nullptr : colorMap(global);
    // Writes a colour resolution of 8 and background index 0. With an empty global list, map is
    // null and no global table is written.
    EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, map);
    GifFreeMapObject(map);
    for (const Frame& f : frames) {
        if (f.transparent >= 0) {
            // Disposal to background and a delay of 10, packed into the 4-byte extension body
            // together with the transparent index.
            GraphicsControlBlock control{DISPOSE_BACKGROUND, false, 10, f.transparent};
            GifByteType extension[4];
            EGifGCBToExtension(&control, extension);
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
        }
        ColorMapObject* local = f.localColors.empty() ? nullptr : colorMap(f.localColors);
        EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, local);
        GifFreeMapObject(local);
        std::vector<int> order;  // rows in the order stored
        // Interlaced frames store their rows in four passes starting at rows 0, 4, 2 and 1 with
        // steps 8, 8, 4 and 2. For 11 rows the order is 0, 8, 4, 2, 6, 10, 1, 3, 5, 7, 9. indices
        // stays in top-down order either way.
        for (const auto& [start, step] : f.interlaced ? std::vector<std::pair<int, int>>{{0, 8}, {4, 8}, {2, 4}, {1, 2}}
                                                      : std::vector<std::pair<int, int>>{{0, 1}})
            for (int y = start; y < f.height; y += step) order.push_back(y);
        for (int y : order) {
            std::vector<GifPixelType> row(f.indices.begin() + y * f.width, f.indices.begin() + (y + 1) * f.width);
            EGifPutLine(gif, row.data(), f.width);
        }
    }
    EGifCloseFile(gif, &error);
    return bytes;
}

std::vector<std::uint8_t> ramp(int count, int modulo) {
    std::vector<std::uint8_t> v(static_cast<std::size_t>(count));
    // Values from 0 to modulo - 1, repeating: ramp(11, 4) is 0,1,2,3,0,1,2,3,0,1,2.
    for (int i = 0; i < count; ++i) v[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i % modulo);
    return v;
}

TEST(Gif, RoundTripsUpTo256ColoursWithAndWithoutTransparency) {
    struct Case {
        int width, height, colors;
        bool transparent;
    };
    // 1, 2, 16 and 256 colours, each with and without a transparent colour; 256 is the most a GIF
    // colour table holds.
    for (const Case c :
         {Case{1, 1, 1, false}, Case{1, 1, 1, true}, Case{37, 5, 2, false}, Case{37, 5, 2, true},
          Case{33, 9, 16, false}, Case{33, 9, 16, true}, Case{101, 7, 256, false}, Case{101, 7, 256, true}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", " + std::to_string(c.colors) +
                     (c.transparent ? " colours, one transparent" : " colours"));
        const Image image = imageOfColors(c.width, c.height, c.colors, c.transparent);
        const EncodeResult encoded = encodeImage(image, ImageFormat::Gif);
        ASSERT_TRUE(encoded.ok()) << encoded.error;
        EXPECT_EQ(std::string(encoded.bytes.begin(), encoded.bytes.begin() + 6), "GIF89a");
        EXPECT_EQ(detectFormat(encoded.bytes), ImageFormat::Gif);
        const DecodeResult back = decodeImage(encoded.bytes);
        ASSERT_TRUE(back.ok()) << back.message;
        EXPECT_TRUE(back.image == image);  // 24-bit stays 24-bit, transparency 32-bit
        EXPECT_EQ(back.note, "");
    }
}

TEST(Gif, TransparencyIsOnOrOffAtHalfAlpha) {
    // Alpha below 128 becomes transparent, and 128 or more becomes opaque with alpha 255, as the
    // values 127 and 128 show.
    Image image(5, 1, 32);
    const Color in[5] = {rgba(1, 2, 3, 0), rgba(4, 5, 6, 0), rgba(7, 8, 9, 127), rgba(10, 11, 12, 128),
                         rgba(13, 14, 15, 255)};
    for (int x = 0; x < 5; ++x) image.setPixel(x, 0, in[x]);
    const DecodeResult back = decodeGif(encodeGif(image).bytes);
    ASSERT_TRUE(back.ok()) << back.message;
    // Every transparent pixel takes the first alpha-0 pixel's colour.
    const Color want[5] = {rgba(1, 2, 3, 0), rgba(1, 2, 3, 0), rgba(1, 2, 3, 0), rgba(10, 11, 12, 255),
                           rgba(13, 14, 15, 255)};
    for (int x = 0; x < 5; ++x) EXPECT_EQ(back.image.pixel(x, 0), want[x]) << x;
}

TEST(Gif, MoreThan256ColoursAreRefusedAndNothingIsWritten) {
    // A folder of its own, so is_empty at the end shows that no file, not even a partial one, was
    // left.
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "gif_refusal";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "many.gif").string();
    for (const bool transparent : {false, true}) {
        // 257 colours; with alpha the transparent ones count as one, so 257 opaque.
        Image image = imageOfColors(40, 10, 257, false);
        if (transparent) {
            image.setDepth(32);
            for (std::size_t i = 0; i < image.pixelCount(); ++i) image.data()[i] |= kAlphaMask;
            image.setPixel(0, 0, rgba(1, 1, 1, 0));
            image.setPixel(1, 0, nthColor(256) | kAlphaMask);
        }
        EXPECT_EQ(encodeGif(image).error, kTooManyColorsForGif);
        // The refusal must also come through saveImageFile, with a message that carries
        // kTooManyColorsForGif and no file left on disk.
        const SaveResult saved = saveImageFile(path, image, ImageFormat::Gif);
        EXPECT_FALSE(saved.ok);
        EXPECT_NE(saved.message.find(kTooManyColorsForGif), std::string::npos) << saved.message;
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST(Gif, FirstFrameIsComposedOnTheScreen) {
    const std::vector<Color> global = {rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255), rgb(9, 9, 9)};
    const std::vector<Color> local = {rgb(1, 1, 1), rgb(2, 2, 2)};
    const Color none = 0;  // uncovered: transparent
    struct Case {
        const char* what;
        int screenWidth, screenHeight;
        Frame frame;
        int width, height, depth;
        std::vector<std::pair<std::pair<int, int>, Color>> pixels;  // (x, y) -> colour
    };
    // Depth is 24 when the frame covers the whole image and 32 when any of it is left uncovered.
    // The 2 x 2 screen with a 3-wide frame at x 1 grows to 4 x 2, and a 0 x 0 screen takes the
    // frame's 2 x 1 size. A pixel at the transparent index keeps its table colour with alpha 0.
    const Case cases[] = {
        {"covering the screen",
         3,
         2,
         Frame{0, 0, 3, 2, {0, 1, 2, 3, 2, 1}},
         3,
         2,
         24,
         {{{0, 0}, global[0]}, {{2, 0}, global[2]}, {{0, 1}, global[3]}}},
        {"at an offset",
         4,
         3,
         Frame{1, 2, 2, 1, {1, 2}},
         4,
         3,
         32,
         {{{0, 0}, none}, {{1, 2}, global[1] | kAlphaMask}, {{2, 2}, global[2] | kAlphaMask}, {{3, 2}, none}}},
        {"with a local table",
         2,
         1,
         Frame{0, 0, 2, 1, {1, 0}, local},
         2,
         1,
         24,
         {{{0, 0}, local[1]}, {{1, 0}, local[0]}}},
        {"with a transparent index",
         2,
         1,
         Frame{0, 0, 2, 1, {3, 0}, {}, 3},
         2,
         1,
         32,
         {{{0, 0}, global[3]}, {{1, 0}, global[0] | kAlphaMask}}},
        {"beyond the screen",
         2,
         2,
         Frame{1, 0, 3, 1, {0, 1, 2}},
         4,
         2,
         32,
         {{{3, 0}, global[2] | kAlphaMask}, {{0, 1}, none}}},
        {"on a screen of 0 x 0", 0, 0, Frame{0, 0, 2, 1, {2, 1}}, 2, 1, 24, {{{0, 0}, global[2]}}},
        {"interlaced",
         1,
         11,
         Frame{0, 0, 1, 11, ramp(11, 4), {}, -1, true},
         1,
         11,
         24,
         {{{0, 0}, global[0]}, {{0, 1}, global[1]}, {{0, 4}, global[0]}, {{0, 7}, global[3]}, {{0, 10}, global[2]}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case is written as a one-frame file by giflib and read back through decodeImage,
        // which detects the format.
        const DecodeResult result = decodeImage(gifFile(c.screenWidth, c.screenHeight, global, {c.frame}));
        ASSERT_TRUE(result.ok()) << result.message;
        EXPECT_EQ(result.image.width(), c.width);
        EXPECT_EQ(result.image.height(), c.height);
        EXPECT_EQ(result.image.depth(), c.depth);
        for (const auto& [at, color] : c.pixels)
            EXPECT_EQ(result.image.pixel(at.first, at.second), color) << at.first << ", " << at.second;
        EXPECT_EQ(result.note, "");
        EXPECT_EQ(result.damage, "");
    }
}

TEST(Gif, AnAnimationLoadsItsFirstFrameAndSaysSo) {
    const std::vector<Color> global = {rgb(10, 20, 30), rgb(40, 50, 60)};
    // The second frame marks index 0 as transparent and draws over (1, 1) and (2, 1); the third
    // repaints everything. Neither may reach the result.
    const std::vector<std::uint8_t> file =
        gifFile(3, 2, global,
                {Frame{0, 0, 3, 2, {0, 1, 0, 1, 0, 1}, {}, -1}, Frame{1, 1, 2, 1, {1, 1}, {}, 0},
                 Frame{0, 0, 3, 2, {1, 1, 1, 1, 1, 1}}});
    const DecodeResult result = decodeImage(file);
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(result.note, kGifFirstFrameOnly);
    // Stays 24-bit even though the second frame has a transparent index, because only the first
    // frame is composed.
    EXPECT_EQ(result.image.depth(), 24);
    EXPECT_EQ(result.image.pixel(1, 1), global[0]);  // the second frame would make it global[1]
    EXPECT_EQ(result.image.pixel(2, 1), global[1]);
}

TEST(Gif, ACutShortFileIsRefused) {
    const std::vector<std::uint8_t> file = encodeGif(imageOfColors(29, 13, 16, true)).bytes;
    ASSERT_EQ(file.back(), 0x3B);  // the trailer, which a reader does not need
    // So a file cut just before its last byte still decodes.
    EXPECT_TRUE(decodeGif({file.data(), file.size() - 1}).ok());
    // Every shorter cut, down to 0 bytes, must fail and give no image. Below 6 bytes the signature
    // is incomplete and the format is unknown; from 6 bytes on, the file counts as truncated.
    for (std::size_t size = 0; size + 2 < file.size(); ++size) {
        const DecodeResult result = decodeImage({file.data(), size});
        ASSERT_FALSE(result.ok()) << size;
        EXPECT_TRUE(result.image.isNull());
        EXPECT_EQ(result.error, size < 6 ? DecodeError::UnknownFormat : DecodeError::Truncated) << size;
    }
}

// A file with a 1 x height frame on a 4-colour table whose image data is
// the given codes (2-bit code size, so 3 bits each, none to make the code
// table grow past 8 entries), least significant bit first.
std::vector<std::uint8_t> handCodedGif(int height, const std::vector<int>& codes) {
    std::vector<std::uint8_t> data;
    std::uint32_t bits = 0;
    int count = 0;
    for (int code : codes) {
        // Codes are packed 3 bits each from the lowest bit up, and a byte is written whenever 8
        // bits are full. For example, {4, 1, 0, 1, 5} gives the bytes 12 and 82.
        bits |= static_cast<std::uint32_t>(code) << count;
        for (count += 3; count >= 8; count -= 8, bits >>= 8) data.push_back(static_cast<std::uint8_t>(bits));
    }
    if (count > 0) data.push_back(static_cast<std::uint8_t>(bits));
    const auto h = static_cast<std::uint8_t>(height);
    std::vector<std::uint8_t> file = {'G', 'I', 'F', '8', '9', 'a', 1, 0, h, 0, 0x81, 0, 0};  // screen, 4 colours
    // Colour 1 of this table is white, as the whole-file case checks.
    for (std::uint8_t v : {0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 255}) file.push_back(v);
    // The frame starts at byte 25, after 13 header bytes and 12 table bytes, which puts its height
    // field at byte 32.
    for (std::uint8_t v : {0x2C, 0, 0, 0, 0, 1, 0, int{h}, 0, 0, 2}) file.push_back(v);  // the frame, code size 2
    // Image data goes out in sub-blocks of at most 255 bytes, each led by its length. The single 0
    // after them ends the data.
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - at);
        file.push_back(static_cast<std::uint8_t>(n));
        file.insert(file.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                    data.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    file.push_back(0);
    file.push_back(0x3B);
    return file;
}

TEST(Gif, ImageDataEndingEarlyLoadsTheRowsItHas) {
    // With a code size of 2, code 4 clears the table and code 5 ends the data.
    constexpr int kClear = 4, kEnd = 5;
    const DecodeResult whole = decodeGif(handCodedGif(3, {kClear, 1, 0, 1, kEnd}));
    ASSERT_TRUE(whole.ok()) << whole.message;
    EXPECT_EQ(whole.damage, "");
    EXPECT_EQ(whole.image.pixel(0, 2), rgb(255, 255, 255));

    // Only one pixel code comes before the end, so row 0 is white and the rows not decoded are
    // left transparent. The image therefore turns 32-bit and damage is reported.
    const DecodeResult early = decodeGif(handCodedGif(3, {kClear, 1, kEnd}));
    ASSERT_TRUE(early.ok()) << early.message;
    EXPECT_NE(early.damage, "");
    EXPECT_EQ(early.image.depth(), 32);
    EXPECT_EQ(early.image.pixel(0, 0), rgba(255, 255, 255, 255));
    EXPECT_EQ(alphaOf(early.image.pixel(0, 1)), 0);

    // A frame of no rows (its height, at byte 32, set to 0) leaves the
    // screen transparent.
    std::vector<std::uint8_t> empty = handCodedGif(2, {kClear, kEnd});
    empty.at(32) = 0;
    const DecodeResult none = decodeGif(empty);
    ASSERT_TRUE(none.ok()) << none.message;
    EXPECT_EQ(none.damage, "");
    EXPECT_EQ(none.image.height(), 2);
    // 0 is a fully transparent black pixel.
    EXPECT_EQ(none.image.pixel(0, 1), 0u);
}

TEST(Gif, WorkAndSizeStayWithinTheBudget) {
    constexpr int kClear = 4, kEnd = 5;
    // 5000 clear codes come before the single pixel. The limit counts them, so a limit of 5000
    // passes and 4999 fails with TooLarge.
    std::vector<int> codes(5000, kClear);
    codes.push_back(0);
    codes.push_back(kEnd);
    const std::vector<std::uint8_t> file = handCodedGif(1, codes);
    DecodeLimits limits;
    limits.maxGifClearCodes = 5000;
    EXPECT_TRUE(decodeGif(file, limits).ok());
    limits.maxGifClearCodes = 4999;
    EXPECT_EQ(decodeGif(file, limits).error, DecodeError::TooLarge);

    // The screen, or a frame beyond it, larger than the budget.
    limits = {};
    // The 10 x 10 screen is 100 pixels, one over 99. The 5 x 5 screen fits, but its 20-wide frame
    // widens the image to 20 x 5 = 100, so only a limit of 100 accepts it.
    limits.maxPixels = 99;
    EXPECT_EQ(decodeGif(gifFile(10, 10, {0, 1}, {Frame{0, 0, 1, 1, {0}}}), limits).error, DecodeError::TooLarge);
    EXPECT_EQ(decodeGif(gifFile(5, 5, {0, 1}, {Frame{0, 0, 20, 5, ramp(100, 2)}}), limits).error,
              DecodeError::TooLarge);
    limits.maxPixels = 100;
    EXPECT_TRUE(decodeGif(gifFile(5, 5, {0, 1}, {Frame{0, 0, 20, 5, ramp(100, 2)}}), limits).ok());
}

}  // namespace
}  // namespace tarnel

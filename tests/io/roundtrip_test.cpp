// Every writer read back by our loader; PNG output also checked by libpng's
// simplified reader and by inflating its rows.

#include <gtest/gtest.h>
#include <openjpeg.h>
#include <png.h>
#include <zlib.h>

#include <cstring>

#include "common/test_images.h"
#include "core/parallel.h"
#include "io/bmp_codec.h"
#include "io/image_codec.h"
#include "io/jpeg_codec.h"
#include "io/parallel_deflate.h"

namespace tarnel {
namespace {

using test::photoLikeImage;
using test::randomImage;

struct Size {
    int width;
    int height;
};
// Sizes with a side of 1, odd sides and a width of 33, shared by the lossless, JPEG and JPEG 2000
// tests.
constexpr Size kAwkwardSizes[] = {{1, 1}, {7, 3}, {1, 9}, {33, 17}, {64, 1}};

// Averages the absolute red, green and blue differences over every pixel and channel, so the
// result is in 0 to 255 units per channel; alpha is ignored and b must be at least as large as a.
double meanAbsoluteError(const Image& a, const Image& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const Color p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(redOf(p) - redOf(q)) + std::abs(greenOf(p) - greenOf(q)) + std::abs(blueOf(p) - blueOf(q));
        }
    return sum / (3.0 * static_cast<double>(a.pixelCount()));
}

// A 32-bit image is blended onto white channel by channel with flattenOntoWhite and comes back
// 24-bit, the reference a JPEG, which keeps no alpha, is measured against.
Image flattenedOntoWhite(const Image& image) {
    if (image.depth() == 24) return image;
    Image out(image.width(), image.height(), 24);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const Color c = image.pixel(x, y);
            const int a = alphaOf(c);
            out.setPixel(
                x, y,
                rgb(flattenOntoWhite(redOf(c), a), flattenOntoWhite(greenOf(c), a), flattenOntoWhite(blueOf(c), a)));
        }
    return out;
}

DecodeResult roundTrip(const Image& image, ImageFormat format, int setting = kDefaultQualitySetting) {
    const EncodeResult encoded = encodeImage(image, format, setting);
    // EXPECT rather than ASSERT because gtest's ASSERT macros return from the function and so
    // compile only in functions returning void; the caller checks the decode result.
    EXPECT_TRUE(encoded.ok()) << encoded.error;
    return decodeImage(encoded.bytes);
}

// A libpng writer that appends the file to out.
png_structp pngWriterInto(std::vector<std::uint8_t>& out, png_infop& info) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    info = png_create_info_struct(png);
    // The write callback appends each block libpng hands it to the vector stored as the io
    // pointer; no flush function is given.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            bytes->insert(bytes->end(), data, data + n);
        },
        nullptr);
    return png;
}

// A one-row 16-bit PNG of the given colour type whose samples are written
// big-endian as they are given.
std::vector<std::uint8_t> png16(int colorType, const std::vector<std::uint16_t>& samples, int channels) {
    std::vector<std::uint8_t> out;
    png_infop info = nullptr;
    png_structp png = pngWriterInto(out, info);
    // One row, so the width is the sample count over the channels: the grey case has 3 pixels, the
    // rgb and rgba cases 1 each.
    const auto width = static_cast<png_uint_32>(samples.size() / static_cast<std::size_t>(channels));
    png_set_IHDR(png, info, width, 1, 16, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<std::uint8_t> row;
    for (const std::uint16_t v : samples) {
        // PNG stores 16-bit samples big-endian, high byte first.
        row.push_back(static_cast<std::uint8_t>(v >> 8));
        row.push_back(static_cast<std::uint8_t>(v & 0xFF));
    }
    png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// 16-bit samples are scaled to 8 bits with rounding, not cut to their high
// byte: 0xFF00 is 0xFE (cut: 0xFF), 0x01FF is 0x02 (cut: 0x01).
TEST(RoundTrip, SixteenBitPngSamplesAreScaled) {
    struct Case {
        const char* name;
        int colorType;
        int channels;
        std::vector<std::uint16_t> samples;
        std::vector<Color> pixels;
    };
    // Color holds red in the low byte, then green, blue and alpha, so the rgb case's red 0xFF00,
    // green 0x01FF and blue 0x8080 become 0x8002FE, blue 0x8080 scaling to exactly 0x80.
    const Case cases[] = {
        {"gray", PNG_COLOR_TYPE_GRAY, 1, {0xFF00, 0x01FF, 0xFFFF}, {0xFEFEFE, 0x020202, 0xFFFFFF}},
        {"rgb", PNG_COLOR_TYPE_RGB, 3, {0xFF00, 0x01FF, 0x8080}, {0x8002FE}},
        {"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 4, {0x01FF, 0xFF00, 0x0000, 0xFF00}, {0xFE00FE02}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodeResult decoded = decodeImage(png16(c.colorType, c.samples, c.channels));
        ASSERT_TRUE(decoded.ok()) << decoded.message;
        ASSERT_EQ(decoded.image.width(), static_cast<int>(c.pixels.size()));
        // Only a 32-bit result is compared with its alpha byte; a 24-bit one is masked to its
        // colour.
        const Color mask = decoded.image.depth() == 32 ? 0xFFFFFFFFu : kColorMask;
        for (std::size_t i = 0; i < c.pixels.size(); ++i)
            EXPECT_EQ(decoded.image.pixel(static_cast<int>(i), 0) & mask, c.pixels[i]) << i;
    }
}

// image (24-bit) as an interlaced RGB PNG, written by libpng.
std::vector<std::uint8_t> interlacedPng(const Image& image) {
    std::vector<std::uint8_t> out;
    png_infop info = nullptr;
    png_structp png = pngWriterInto(out, info);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()), static_cast<png_uint_32>(image.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The filler tells libpng each input pixel carries a fourth byte to drop, so the 32-bit Color
    // rows go in without repacking.
    png_set_filler(png, 0, PNG_FILLER_AFTER);  // the rows are R G B X
    std::vector<png_bytep> rows;
    // libpng takes non-const row pointers, so the const image's rows are cast.
    for (int y = 0; y < image.height(); ++y)
        rows.push_back(reinterpret_cast<png_bytep>(const_cast<Color*>(image.row(y))));
    // png_write_image writes each Adam7 pass from these full rows.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// An interlaced file is read pass by pass, a few rows at a time: each pass
// lands on its own rows, whatever the size.
TEST(RoundTrip, InterlacedPngGivesItsPixels) {
    // Adam7 works in 8 by 8 blocks: 1x1 leaves six of the seven passes empty, and the other sizes
    // mix full and partial blocks.
    for (const Size s : {Size{1, 1}, Size{7, 3}, Size{33, 17}, Size{5, 40}, Size{64, 33}}) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        // The seed changes with the height, so each size gets different pixels.
        const Image image = randomImage(s.width, s.height, 24, 5u + s.height);
        const DecodeResult back = decodeImage(interlacedPng(image));
        ASSERT_TRUE(back.ok()) << back.message;
        EXPECT_TRUE(back.image == image);
    }
}

TEST(RoundTrip, LosslessWritersGiveIdenticalPixels) {
    // PNG and BMP at both depths must give the image back exactly, alpha included at 32 bits.
    for (ImageFormat format : {ImageFormat::Png, ImageFormat::Bmp})
        for (int depth : {24, 32})
            for (const Size s : kAwkwardSizes) {
                SCOPED_TRACE(std::string(formatName(format)) + " depth " + std::to_string(depth) + " " +
                             std::to_string(s.width) + "x" + std::to_string(s.height));
                const Image image = randomImage(s.width, s.height, depth, 7u + s.width);
                const DecodeResult back = roundTrip(image, format);
                ASSERT_TRUE(back.ok()) << back.message;
                EXPECT_TRUE(back.image == image);  // depth and all four bytes
            }
}

TEST(RoundTrip, TransparentPixelsKeepTheirColour) {
    // Colour under alpha 0 and alpha 1 must survive; premultiplying or clearing transparent pixels
    // would change the first three.
    Image image(4, 1, 32);
    image.setPixel(0, 0, rgba(10, 20, 30, 0));
    image.setPixel(1, 0, rgba(255, 255, 255, 0));
    image.setPixel(2, 0, rgba(1, 2, 3, 1));
    image.setPixel(3, 0, rgba(200, 100, 50, 255));
    for (ImageFormat format : {ImageFormat::Png, ImageFormat::Bmp}) {
        const DecodeResult back = roundTrip(image, format);
        ASSERT_TRUE(back.ok());
        EXPECT_TRUE(back.image == image) << formatName(format);
    }
}

TEST(RoundTrip, JpegIsCloseToTheImageFlattenedOntoWhite) {
    for (int depth : {24, 32}) {
        SCOPED_TRACE(depth);
        Image image = photoLikeImage(96, 64, depth, 3);
        // Setting 8 is JPEG quality 80, per the table test below.
        const DecodeResult back = roundTrip(image, ImageFormat::Jpeg, 8);
        ASSERT_TRUE(back.ok()) << back.message;
        // JPEG output has no alpha, so a 32-bit source comes back 24-bit and is compared with its
        // flattened copy.
        EXPECT_EQ(back.image.depth(), 24);
        EXPECT_LT(meanAbsoluteError(back.image, flattenedOntoWhite(image)), 3.0);
    }
    // None of these sizes is a multiple of 8 on both sides, and the decoded image must still have
    // the source's exact dimensions.
    for (const Size s : kAwkwardSizes) {
        const DecodeResult back = roundTrip(photoLikeImage(s.width, s.height, 24, 5), ImageFormat::Jpeg, 8);
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(back.image.width(), s.width);
        EXPECT_EQ(back.image.height(), s.height);
    }
}

TEST(RoundTrip, JpegFlattensHalfTransparentRedTo255_127_127) {
    // Alpha 0 gives white and alpha 255 the colour itself; at 128, black becomes 127 and full red
    // stays 255.
    EXPECT_EQ(flattenOntoWhite(255, 128), 255);
    EXPECT_EQ(flattenOntoWhite(0, 128), 127);
    EXPECT_EQ(flattenOntoWhite(0, 0), 255);
    EXPECT_EQ(flattenOntoWhite(77, 255), 77);
    const Image red(16, 16, 32, rgba(255, 0, 0, 128));
    // The centre of a flat 16 by 16 image is read, away from its edges.
    const DecodeResult back = roundTrip(red, ImageFormat::Jpeg, 10);
    ASSERT_TRUE(back.ok());
    const Color c = back.image.pixel(8, 8);
    EXPECT_NEAR(redOf(c), 255, 2);
    EXPECT_NEAR(greenOf(c), 127, 2);
    EXPECT_NEAR(blueOf(c), 127, 2);
}

TEST(RoundTrip, Jpeg2000IsARawCodestreamCloseToTheImage) {
    for (int depth : {24, 32}) {
        SCOPED_TRACE(depth);
        const Image image = photoLikeImage(96, 64, depth, 4);
        const EncodeResult encoded = encodeImage(image, ImageFormat::Jpeg2000, 3);
        ASSERT_TRUE(encoded.ok()) << encoded.error;
        // FF 4F and FF 51 are the JPEG 2000 SOC and SIZ markers, so the output is a bare
        // codestream with no JP2 boxes around it.
        ASSERT_GE(encoded.bytes.size(), 4u);
        EXPECT_EQ(encoded.bytes[0], 0xFF);
        EXPECT_EQ(encoded.bytes[1], 0x4F);
        EXPECT_EQ(encoded.bytes[2], 0xFF);
        EXPECT_EQ(encoded.bytes[3], 0x51);
        // Rate 20: about a twentieth of the raw size.
        EXPECT_LT(encoded.bytes.size(), image.pixelCount() * (depth / 8) / 10);
        const DecodeResult back = decodeImage(encoded.bytes);
        ASSERT_TRUE(back.ok()) << back.message;
        EXPECT_EQ(back.image.depth(), depth);
        EXPECT_LT(meanAbsoluteError(back.image, image), 4.0);
        if (depth == 32) {
            // Alpha is compared on its own, as meanAbsoluteError ignores it, with the same average
            // bound of 4.
            double alphaError = 0;
            for (std::size_t i = 0; i < image.pixelCount(); ++i)
                alphaError += std::abs(alphaOf(image.data()[i]) - alphaOf(back.image.data()[i]));
            EXPECT_LT(alphaError / static_cast<double>(image.pixelCount()), 4.0);
        }
    }
    for (const Size s : kAwkwardSizes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        const DecodeResult back = roundTrip(photoLikeImage(s.width, s.height, 24, 5), ImageFormat::Jpeg2000, 3);
        ASSERT_TRUE(back.ok()) << back.message;
        EXPECT_EQ(back.image.width(), s.width);
        EXPECT_EQ(back.image.height(), s.height);
    }
    // Wider than a tile: written tile by tile, each in its place.
    const Image wide = photoLikeImage(2048 + 37, 9, 32, 6);
    const DecodeResult back = roundTrip(wide, ImageFormat::Jpeg2000, 10);
    ASSERT_TRUE(back.ok()) << back.message;
    // 2085 columns fill one 2048-wide tile and leave 37 for the next; the region from column 2048
    // is checked by itself so a misplaced last tile cannot hide in the whole-image average.
    EXPECT_LT(meanAbsoluteError(back.image.copy(Rect{2048, 0, 2048 + 36, 8}), wide.copy(Rect{2048, 0, 2048 + 36, 8})),
              4.0);
    EXPECT_LT(meanAbsoluteError(back.image, wide), 4.0);
}

// A lossless codestream from OpenJPEG itself whose components are all
// subsampled 2 x 3: the image has the components' size, not the reference
// grid's (1279 x 1198 here).
TEST(RoundTrip, Jpeg2000WithSubsampledComponentsHasTheirSize) {
    constexpr int kWidth = 640, kHeight = 400;
    opj_image_cmptparm_t parms[3];
    // Zeroing leaves the offsets at 0 and the samples unsigned.
    std::memset(parms, 0, sizeof parms);
    // Each component is 640 x 400 samples of 8 bits, every sample covering 2 by 3 points of the
    // reference grid.
    for (opj_image_cmptparm_t& p : parms) {
        p.dx = 2;
        p.dy = 3;
        p.w = kWidth;
        p.h = kHeight;
        p.prec = 8;
    }
    opj_image_t* image = opj_image_create(3, parms, OPJ_CLRSPC_SRGB);
    ASSERT_TRUE(image);
    // The grid's far corner maps back to exactly the component size: ceil(1279 / 2) = 640 and
    // ceil(1198 / 3) = 400.
    image->x1 = (kWidth - 1) * 2 + 1;
    image->y1 = (kHeight - 1) * 3 + 1;
    Image expected(kWidth, kHeight, 24);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int r = (x * 3 + y) & 255, g = (x ^ y) & 255, b = (y * 5) & 255;
            const std::size_t i = static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x);
            image->comps[0].data[i] = r;
            image->comps[1].data[i] = g;
            image->comps[2].data[i] = b;
            expected.setPixel(x, y, rgba(r, g, b, 0));
        }
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    // One quality layer with rate 0, which OpenJPEG treats as lossless, so the decoded pixels must
    // equal expected exactly.
    parameters.tcp_numlayers = 1;
    parameters.tcp_rates[0] = 0;  // lossless
    parameters.cp_disto_alloc = 1;
    std::vector<std::uint8_t> bytes;
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_J2K);
    // OPJ_FALSE makes this an output stream.
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
    opj_stream_set_user_data(stream, &bytes, nullptr);
    opj_stream_set_write_function(stream, [](void* data, OPJ_SIZE_T n, void* user) -> OPJ_SIZE_T {
        auto* out = static_cast<std::vector<std::uint8_t>*>(user);
        out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + n);
        // Returning n reports every byte as written.
        return n;
    });
    // The && chain stops at the first failing stage; cleanup runs before the ASSERT, which would
    // return from the test and leave the codec, stream and image undestroyed.
    const bool encoded = opj_setup_encoder(codec, &parameters, image) && opj_start_compress(codec, image, stream) &&
                         opj_encode(codec, stream) && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    ASSERT_TRUE(encoded);

    const DecodeResult decoded = decodeImage(bytes);
    ASSERT_TRUE(decoded.ok()) << decoded.message;
    EXPECT_EQ(decoded.image.width(), kWidth);
    EXPECT_EQ(decoded.image.height(), kHeight);
    EXPECT_TRUE(decoded.image == expected);
}

TEST(RoundTrip, QualitySettingTables) {
    // Setting 8 maps to 80, 12 to 100 and -1 to 0; the rate table covers settings 0 to 10, and
    // setting 3, used above, is rate 20.
    EXPECT_EQ(jpegQualityFor(8), 80);
    EXPECT_EQ(jpegQualityFor(12), 100);
    EXPECT_EQ(jpegQualityFor(-1), 0);
    const float rates[] = {100, 30, 25, 20, 15, 14, 12, 10, 9, 7, 3};
    for (int i = 0; i <= 10; ++i) EXPECT_EQ(jpeg2000RateFor(i), rates[i]);
}

// Reads the PNG's IHDR fields and inflates the IDAT data, checking that
// every row starts with filter byte 0 (None).
void checkPngLayout(const std::vector<std::uint8_t>& png, int width, int height, int colourType) {
    auto be32 = [&](std::size_t at) {
        return (std::uint32_t{png[at]} << 24) | (std::uint32_t{png[at + 1]} << 16) | (std::uint32_t{png[at + 2]} << 8) |
               png[at + 3];
    };
    // 8 signature bytes plus a 25-byte IHDR chunk make 33, the least a file must exceed before its
    // header fields are read.
    ASSERT_GT(png.size(), 33u);
    // Byte 12 is the first chunk's type, which PNG requires to be IHDR.
    EXPECT_EQ(std::memcmp(png.data() + 12, "IHDR", 4), 0);
    EXPECT_EQ(be32(16), static_cast<std::uint32_t>(width));
    EXPECT_EQ(be32(20), static_cast<std::uint32_t>(height));
    EXPECT_EQ(png[24], 8);           // bit depth
    EXPECT_EQ(png[25], colourType);  // 2 RGB, 6 RGBA
    EXPECT_EQ(png[28], 0);           // no interlace
    std::vector<std::uint8_t> idat;
    // The data of every IDAT chunk is joined, since one zlib stream may span several chunks; each
    // step skips 12 bytes of length, type and CRC plus the data.
    for (std::size_t at = 8; at + 8 <= png.size();) {
        const std::uint32_t length = be32(at);
        if (std::memcmp(png.data() + at + 4, "IDAT", 4) == 0)
            idat.insert(idat.end(), png.begin() + at + 8, png.begin() + at + 8 + length);
        at += 12 + length;
    }
    // Each row is a filter byte then 3 or 4 bytes a pixel; a 13-pixel RGB row is 40 bytes.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * (colourType == 6 ? 4 : 3) + 1;
    // The 16 spare bytes let inflated data longer than expected reach the size check below.
    std::vector<std::uint8_t> raw(rowBytes * height + 16);
    uLongf rawSize = raw.size();
    ASSERT_EQ(uncompress(raw.data(), &rawSize, idat.data(), idat.size()), Z_OK);
    ASSERT_EQ(rawSize, rowBytes * height);
    // Every row must use filter type 0.
    for (int y = 0; y < height; ++y) EXPECT_EQ(raw[rowBytes * y], 0) << "row " << y;
    // Level 9 sets the maximum-compression flag in the zlib header.
    EXPECT_EQ(idat[1] >> 6, 3);
}

// Small images, and 24-bit images of the widest size whose last row falls
// one before, on and one past a boundary of the compressor's bands; written
// on several threads, the files are those of one thread, and libpng's
// simplified reader and our loader both see the image.
TEST(RoundTrip, PngLayoutAndAnIndependentReader) {
    // A 24-bit row of the widest image is 3 bytes a pixel plus the filter byte, so band is the
    // number of such rows in one compressor band.
    const int band = deflateBandRows(1 + std::size_t{kMaxImageSide} * 3);
    const struct {
        int width, height, depth;
    } cases[] = {{13, 5, 24},
                 {13, 5, 32},
                 {kMaxImageSide, 1, 24},
                 {kMaxImageSide, 2, 24},
                 {kMaxImageSide, band - 1, 24},
                 {kMaxImageSide, band, 24},
                 {kMaxImageSide, band + 1, 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " x " << c.depth);
        const Image image = c.width < 100 ? randomImage(c.width, c.height, c.depth, 11)
                                          : photoLikeImage(c.width, c.height, c.depth, 11);
        // Each ThreadingForTest lives only within its braces, so the 3-thread and 1-thread encodes
        // run under their own settings, and their bytes must match.
        EncodeResult encoded;
        {
            const ThreadingForTest threads(3, 0);
            encoded = encodeImage(image, ImageFormat::Png);
        }
        ASSERT_TRUE(encoded.ok());
        {
            const ThreadingForTest threads(1, 0);
            EXPECT_TRUE(encodeImage(image, ImageFormat::Png).bytes == encoded.bytes);
        }
        // Colour type 6 (RGBA) for 32-bit, 2 (RGB) for 24-bit.
        checkPngLayout(encoded.bytes, c.width, c.height, c.depth == 32 ? 6 : 2);
        const DecodeResult ours = decodeImage(encoded.bytes);
        ASSERT_TRUE(ours.ok()) << ours.message;
        EXPECT_TRUE(ours.image == image);

        png_image reader;
        // The simplified API needs a zeroed struct with its version set before reading.
        std::memset(&reader, 0, sizeof reader);
        reader.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&reader, encoded.bytes.data(), encoded.bytes.size()));
        // Asking for RGBA makes libpng give 24-bit files alpha 255, which the check below expects.
        reader.format = PNG_FORMAT_RGBA;
        std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(reader));
        // A stride of 0 means rows packed one after another, matching the index arithmetic below.
        ASSERT_TRUE(png_image_finish_read(&reader, nullptr, pixels.data(), 0, nullptr));
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const std::uint8_t* p = pixels.data() + 4 * (std::size_t(y) * c.width + x);
                const Color want = image.pixel(x, y);
                ASSERT_EQ(p[0], redOf(want));
                ASSERT_EQ(p[1], greenOf(want));
                ASSERT_EQ(p[2], blueOf(want));
                ASSERT_EQ(p[3], c.depth == 32 ? alphaOf(want) : 255);
            }
    }
}

TEST(RoundTrip, BmpHeadersDeclareWhatTheyHold) {
    const EncodeResult rgb24 = encodeBmp(randomImage(3, 2, 24, 1));
    ASSERT_TRUE(rgb24.ok());
    // A 3-pixel 24-bit row is 9 bytes padded to 12: a 14-byte file header, a 40-byte info header
    // and 2 rows.
    EXPECT_EQ(rgb24.bytes.size(), 14u + 40u + 2u * 12u);  // rows padded to 4 bytes
    // Byte 14 is the info header's size and byte 28 its bit count.
    EXPECT_EQ(rgb24.bytes[14], 40);
    EXPECT_EQ(rgb24.bytes[28], 24);
    const EncodeResult rgba = encodeBmp(randomImage(3, 2, 32, 1));
    ASSERT_TRUE(rgba.ok());
    // A 32-bit image gets a 108-byte header with compression 3 at byte 30; the alpha mask at
    // header offset 52 is stored little-endian, so its 0xFF top byte sits at offset 3.
    EXPECT_EQ(rgba.bytes[14], 108);  // header with bit fields and an alpha mask
    EXPECT_EQ(rgba.bytes[28], 32);
    EXPECT_EQ(rgba.bytes[30], 3);              // bit fields
    EXPECT_EQ(rgba.bytes[14 + 52 + 3], 0xFF);  // alpha mask 0xFF000000
}

// A default-constructed Image is refused in every writable format, and Ico is refused even for a
// valid 2 x 2 image.
TEST(RoundTrip, NullImagesAreNotWritten) {
    for (ImageFormat format : {ImageFormat::Png, ImageFormat::Jpeg, ImageFormat::Jpeg2000, ImageFormat::Bmp})
        EXPECT_FALSE(encodeImage(Image(), format).ok());
    EXPECT_FALSE(encodeImage(Image(2, 2, 24), ImageFormat::Ico).ok());
}

}  // namespace
}  // namespace tarnel

/*
 * Tests the per-pixel brightness and contrast functions and their whole-image forms.
 * referenceBrightness, a long-double transcription of the brightness steps, is the reference:
 * random images run through each vector path via detail::adjustBrightnessWith, and a lattice over
 * the colour cube, must match it pixel for pixel. Worked examples pin exact numbers for rounding,
 * each limit mode, proportional scaling and contrast. Further tests check that disabled channels,
 * alpha and pixels outside the area keep their values. Goldens and a thread comparison cover whole
 * images.
 */
#include "adjust/brightness_contrast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "common/test_images.h"
#include "common/thread_check.h"
#include "core/rounding.h"

namespace tarnel {
namespace {

using Limit = BrightnessLimit;

// The fields not set here (the channel switches) keep their BrightnessOptions defaults.
BrightnessOptions opts(Limit limit, bool ratio, bool proportional = false) {
    BrightnessOptions o;
    o.limit = limit;
    o.ratio = ratio;
    o.proportional = proportional;
    return o;
}

// nearbyintl rounds in the current floating-point mode, by default to nearest with ties to even,
// which matches roundHalfEven.
long double roundEven(long double v) { return std::nearbyintl(v); }

// A plain transcription of the brightness steps, one pixel at a time, with
// products and quotients in long double: the reference the tables and
// templates of the real implementation must match.
Color referenceBrightness(Color c, int b, const BrightnessOptions& o) {
    // The channels are widened to long long so that they can leave 0..255 before wrapping or
    // clamping. L weights the channels 2, 4 and 1, so it peaks at 7 * 255 = 1785, the divisor of
    // the proportional steps.
    long long r = redOf(c), g = greenOf(c), bl = blueOf(c);
    const long long L = 2 * r + 4 * g + bl, S = r + g + bl;
    const long long M = std::max({r, g, bl}), m = std::min({r, g, bl});
    // The shares are taken in float, as single precision, and are 0 for black, where S is 0.
    const float fR = S ? static_cast<float>(r) / static_cast<float>(S) : 0.0f;
    const float fG = S ? static_cast<float>(g) / static_cast<float>(S) : 0.0f;
    const float fB = S ? static_cast<float>(bl) / static_cast<float>(S) : 0.0f;
    // a is the working amount. The proportional steps can scale it, and the HoldRatio limits can
    // cap it.
    long long a = b;
    // Ratio mode rescales the channel total S to T and gives each enabled channel its share of T.
    // Black is left alone. Equal mode adds a to each enabled channel.
    auto spread = [&] {
        if (o.ratio) {
            if (S == 0) return;
            const long long M2 = std::max(M, 16LL);
            const long long T = (S * (M2 + a)) / M2;
            if (o.red) r = static_cast<long long>(roundEven(static_cast<long double>(T) * fR));
            if (o.green) g = static_cast<long long>(roundEven(static_cast<long double>(T) * fG));
            if (o.blue) bl = static_cast<long long>(roundEven(static_cast<long double>(T) * fB));
        } else {
            if (o.red) r += a;
            if (o.green) g += a;
            if (o.blue) bl += a;
        }
    };
    // Brightening is scaled by (1785 - L) / 1785 and darkening by L / 1785, so white gets no
    // brightening and black no darkening.
    auto propUp = [&] { a = static_cast<long long>(roundEven(static_cast<long double>(a * (1785 - L)) / 1785)); };
    auto propDown = [&] { a = static_cast<long long>(roundEven(static_cast<long double>(a * L) / 1785)); };
    // In Wrap mode, the sign of the amount picks the proportional step, and each channel then
    // moves back by a single 256 at either end.
    if (o.limit == Limit::Wrap) {
        if (o.proportional) (a > 0) ? propUp() : propDown();
        spread();
        for (long long* v : {&r, &g, &bl}) {
            if (*v < 0) *v += 256;
            if (*v > 255) *v -= 256;
        }
    } else if (a > 0) {
        if (o.proportional) propUp();
        if (o.limit == Limit::HoldRatio) {
            if (M + a > 255) a = 255 - M;
            spread();
        } else {
            spread();
            for (long long* v : {&r, &g, &bl}) *v = std::clamp(*v, 0LL, 255LL);
        }
    } else if (a < 0) {
        if (o.proportional) propDown();
        if (o.limit == Limit::HoldRatio) {
            // When darkening, HoldRatio caps the amount so the smallest channel ends at 0.
            if (m + a < 0) a = -m;
            spread();
        } else {
            spread();
            for (long long* v : {&r, &g, &bl}) *v = std::clamp(*v, 0LL, 255LL);
        }
    }
    // An out-of-range channel is reported as a test failure instead of being hidden by the packing
    // below.
    if (r < 0 || r > 255 || g < 0 || g > 255 || bl < 0 || bl > 255)
        ADD_FAILURE() << "channel out of range for colour " << std::hex << c << std::dec << " amount " << b;
    // Red is packed in the low byte, then green, then blue. Alpha is left 0, and callers add the
    // input's alpha back.
    return static_cast<Color>(r | (g << 8) | (bl << 16));
}

// Ties go to the even neighbour in both signs; values that are not ties round normally.
TEST(Rounding, HalvesGoToEven) {
    EXPECT_EQ(roundHalfEven(0.5), 0);
    EXPECT_EQ(roundHalfEven(1.5), 2);
    EXPECT_EQ(roundHalfEven(2.5), 2);
    EXPECT_EQ(roundHalfEven(-0.5), 0);
    EXPECT_EQ(roundHalfEven(-1.5), -2);
    EXPECT_EQ(roundHalfEven(-2.5), -2);
    EXPECT_EQ(roundHalfEven(30.39), 30);
    EXPECT_EQ(roundHalfEven(-7.6), -8);
}

TEST(Brightness, WorkedExamplesFor200_100_50) {
    const Color c = rgb(200, 100, 50);
    EXPECT_EQ(brightnessOf(c, 100, opts(Limit::HoldRatio, true)), rgb(255, 127, 64));
    EXPECT_EQ(brightnessOf(c, 100, opts(Limit::Clamp, false)), rgb(255, 200, 150));
    EXPECT_EQ(brightnessOf(c, 100, opts(Limit::Wrap, false)), rgb(44, 200, 150));
    // HoldRatio in equal mode caps the amount at 55, so each channel rises by 55.
    EXPECT_EQ(brightnessOf(c, 100, opts(Limit::HoldRatio, false)), rgb(255, 155, 105));
}

// In ratio mode black has S = 0, so it stays black in every mode and direction. Equal mode does
// lift black.
TEST(Brightness, BlackWhiteAndSmallChannels) {
    for (Limit limit : {Limit::HoldRatio, Limit::Clamp, Limit::Wrap})
        for (bool proportional : {false, true})
            for (int b : {-128, -20, 20, 128}) EXPECT_EQ(brightnessOf(0, b, opts(limit, true, proportional)), 0u);
    EXPECT_EQ(brightnessOf(0, 20, opts(Limit::Clamp, false)), rgb(20, 20, 20));
    EXPECT_EQ(brightnessOf(0, 20, opts(Limit::HoldRatio, false)), rgb(20, 20, 20));

    // Proportional leaves white alone when brightening and black when darkening.
    for (bool ratio : {false, true}) {
        EXPECT_EQ(brightnessOf(0xFFFFFF, 90, opts(Limit::Clamp, ratio, true)), 0xFFFFFFu);
        EXPECT_EQ(brightnessOf(0xFFFFFF, 90, opts(Limit::Wrap, ratio, true)), 0xFFFFFFu);
        EXPECT_EQ(brightnessOf(0, -90, opts(Limit::Clamp, ratio, true)), 0u);
        EXPECT_EQ(brightnessOf(0, -90, opts(Limit::Wrap, ratio, true)), 0u);
    }
    // L = 700: a = round(50 * 1085 / 1785) = round(30.39) = 30.
    EXPECT_EQ(brightnessOf(rgb(100, 100, 100), 50, opts(Limit::Clamp, false, true)), rgb(130, 130, 130));
    // Largest channel below 16 counts as 16: T = 6 * 32 / 16 = 12.
    EXPECT_EQ(brightnessOf(rgb(4, 2, 0), 16, opts(Limit::Clamp, true)), rgb(8, 4, 0));
    // The result 8 is below 255, so HoldRatio applies no cap and matches Clamp.
    EXPECT_EQ(brightnessOf(rgb(4, 2, 0), 16, opts(Limit::HoldRatio, true)), rgb(8, 4, 0));
}

// With red off, two opposite adjustments in a row must leave every red byte as it was, in every
// mode.
TEST(Brightness, DisabledChannelsKeepTheirValues) {
    const Image source = test::randomImage(33, 9, 24, 5);
    for (Limit limit : {Limit::HoldRatio, Limit::Clamp, Limit::Wrap})
        for (bool ratio : {false, true})
            for (bool proportional : {false, true}) {
                BrightnessOptions o = opts(limit, ratio, proportional);
                o.red = false;
                Image image = source;
                adjustBrightness(image, image.rect(), 77, o);
                adjustBrightness(image, image.rect(), -31, o);
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        ASSERT_EQ(redOf(image.pixel(x, y)), redOf(source.pixel(x, y)));
            }
}

// Every option combination, every sign and size of amount, on random
// colours, along every vector path: each gives what the plain steps give.
TEST(Brightness, MatchesThePlainStepsOnRandomColours) {
    using detail::BrightnessPath;
    const Image source = test::randomImage(67, 45, 32, 11);  // odd width: the vector steps and the tail
    for (BrightnessPath path : {BrightnessPath::Plain, BrightnessPath::Sse2, BrightnessPath::Avx2})
        for (Limit limit : {Limit::HoldRatio, Limit::Clamp, Limit::Wrap})
            for (bool ratio : {false, true})
                for (bool proportional : {false, true})
                    for (int channels : {7, 5, 2})
                        for (int b : {-128, -100, -17, -1, 1, 3, 55, 128}) {
                            BrightnessOptions o = opts(limit, ratio, proportional);
                            // Bit 0 switches red, bit 1 green and bit 2 blue: 7 is all three, 5 is
                            // red and blue, 2 is green only.
                            o.red = channels & 1;
                            o.green = channels & 2;
                            o.blue = channels & 4;
                            Image image = source;
                            detail::adjustBrightnessWith(image, image.rect(), b, o, path);
                            for (int y = 0; y < image.height(); ++y)
                                for (int x = 0; x < image.width(); ++x) {
                                    const Color in = source.pixel(x, y);
                                    // Every path must keep each pixel's alpha byte.
                                    const Color want = referenceBrightness(in, b, o) | (in & 0xFF000000u);
                                    ASSERT_EQ(image.pixel(x, y), want)
                                        << "path " << int(path) << " limit " << int(limit) << " ratio " << ratio
                                        << " prop " << proportional << " channels " << channels << " b " << b << " at "
                                        << x << "," << y;
                                }
                        }
}

// Ratio mode over a lattice through the colour cube for a few amounts: the
// single-precision shares and the truncated total are where rounding slips
// would show.
TEST(Brightness, RatioModeMatchesAcrossTheColourCube) {
    // x gives red 0..255 and each row fixes green (steps of 5). Blue is row-based steps of 6 plus
    // red mod 6, so blue changes with red inside a row.
    Image cube(256, 52 * 42, 24);
    for (int g = 0; g < 52; ++g)
        for (int b = 0; b < 42; ++b)
            for (int r = 0; r < 256; ++r) cube.row(g * 42 + b)[r] = rgb(r, g * 5, b * 6 + r % 6);
    for (int b : {-128, -40, 37, 128}) {
        for (Limit limit : {Limit::HoldRatio, Limit::Clamp, Limit::Wrap}) {
            // Proportional is on only for the positive amounts.
            const BrightnessOptions o = opts(limit, true, b > 0);
            Image image = cube;
            adjustBrightness(image, image.rect(), b, o);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixel(x, y) != referenceBrightness(cube.pixel(x, y), b, o))
                        FAIL() << std::hex << cube.pixel(x, y) << std::dec << " b " << b << " limit " << int(limit);
            Image narrow = cube;
            // The SSE2 path must give the same image as the default path picked by
            // adjustBrightness.
            detail::adjustBrightnessWith(narrow, narrow.rect(), b, o, detail::BrightnessPath::Sse2);
            EXPECT_TRUE(narrow == image) << "b " << b << " limit " << int(limit);
        }
    }
}

TEST(Brightness, AreaLimitsTheChangeAndKeepsAlpha) {
    const Image source = test::randomImage(23, 17, 32, 3);
    Image whole = source, viaArea = source;
    adjustBrightness(whole, whole.rect(), 40);
    // An area reaching past every edge gives the same image as the whole rect.
    adjustBrightness(viaArea, Rect{-5, -5, 100, 100}, 40);  // clipped to the image
    EXPECT_TRUE(whole == viaArea);

    Image part = source;
    const Rect area{3, 4, 12, 10};
    adjustBrightness(part, area, -60, opts(Limit::Clamp, false));
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x) {
            EXPECT_EQ(alphaOf(part.pixel(x, y)), alphaOf(source.pixel(x, y)));
            if (!area.contains(x, y)) {
                ASSERT_EQ(part.pixel(x, y), source.pixel(x, y));
            }
        }

    Image unchanged = source;
    // A zero amount changes nothing, even in Wrap with ratio mode.
    adjustBrightness(unchanged, unchanged.rect(), 0, opts(Limit::Wrap, true));
    EXPECT_TRUE(unchanged == source);
}

TEST(Contrast, WorkedExamples) {
    // For v < 128 at 100 the loop's formula gives 2 * 100 - 127 = 73. At 200 the result is 2 * 200
    // - 128 = 272, which clamps to 255.
    EXPECT_EQ(contrastOf(100, 100), 73);
    EXPECT_EQ(contrastOf(200, 100), 255);
    EXPECT_EQ(contrastOf(0, 100), 0);
    EXPECT_EQ(contrastOf(0, -100), 127);
    EXPECT_EQ(contrastOf(255, -100), 128);
    for (int v = 0; v < 256; ++v) {
        EXPECT_EQ(contrastOf(v, 0), v);
        EXPECT_EQ(contrastOf(v, -100), v < 128 ? 127 : 128);
        EXPECT_EQ(contrastOf(v, 100), v < 128 ? std::max(2 * v - 127, 0) : std::min(2 * v - 128, 255));
    }
    // k = 0.5 exactly: 129 + 0.5 rounds to the even 130, 126 - 0.5 to 126.
    EXPECT_EQ(contrastOf(129, 50), 130);
    EXPECT_EQ(contrastOf(126, 50), 126);
}

// Inside the area, each channel goes through contrastOf and alpha is kept; outside, pixels are
// untouched.
TEST(Contrast, AreaAndChannels) {
    const Image source = test::randomImage(19, 13, 32, 8);
    Image image = source;
    const Rect area{2, 3, 9, 11};
    adjustContrast(image, area, 37);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const Color in = source.pixel(x, y);
            const Color want = area.contains(x, y)
                                   ? (in & 0xFF000000u) | rgb(contrastOf(redOf(in), 37), contrastOf(greenOf(in), 37),
                                                              contrastOf(blueOf(in), 37))
                                   : in;
            ASSERT_EQ(image.pixel(x, y), want);
        }
    Image whole = source;
    // Rect{0, 0, 18, 12} covers the whole 19 by 13 image, so the last two fields are the inclusive
    // far corner.
    adjustContrast(whole, Rect{0, 0, 18, 12}, -55);
    Image clipped = source;
    adjustContrast(clipped, Rect{-3, -3, 40, 40}, -55);
    EXPECT_TRUE(whole == clipped);
}

TEST(BrightnessContrast, Goldens) {
    const Image& photo = test::testPhoto();
    struct Case {
        const char* name;
        int amount;
        BrightnessOptions options;
    };
    const Case cases[] = {
        {"adjust_brightness_default_plus60", 60, BrightnessOptions{}},
        {"adjust_brightness_default_minus70", -70, BrightnessOptions{}},
        {"adjust_brightness_clamp_equal_plus45", 45, opts(Limit::Clamp, false)},
        {"adjust_brightness_wrap_ratio_prop_plus100", 100, opts(Limit::Wrap, true, true)},
        {"adjust_brightness_hold_equal_nogreen_minus50", -50,
         [&] {
             BrightnessOptions o = opts(Limit::HoldRatio, false);
             o.green = false;
             return o;
         }()},
    };
    for (const Case& c : cases) {
        Image image = photo;
        adjustBrightness(image, image.rect(), c.amount, c.options);
        // Each case is compared with the stored golden image of that name.
        test::expectGolden(c.name, image);
    }
    for (int value : {-60, 45}) {
        Image image = photo;
        adjustContrast(image, image.rect(), value);
        test::expectGolden(value < 0 ? "adjust_contrast_minus60" : "adjust_contrast_plus45", image);
    }
}

TEST(BrightnessContrast, ThreadsGiveTheOneThreadPixels) {
    BrightnessOptions added;  // the table path where vectors are off
    added.ratio = added.proportional = false;
    added.limit = BrightnessLimit::Clamp;
    for (const BrightnessOptions& options : {BrightnessOptions{}, added}) {
        // Running the adjustment on several threads must give the same pixels as one thread. The
        // comma expression returns the adjusted copy.
        test::expectThreadsMatchOneThread([&](Image im) { return adjustBrightness(im, im.rect(), 60, options), im; });
        test::expectThreadsMatchOneThread(
            [&](Image im) {
                return detail::adjustBrightnessWith(im, im.rect(), -40, options, detail::BrightnessPath::Plain), im;
            },
            32);
    }
    // Contrast has the same threaded check.
    test::expectThreadsMatchOneThread([](Image im) { return adjustContrast(im, im.rect(), 35), im; });
}

}  // namespace
}  // namespace tarnel

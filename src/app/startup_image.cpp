/*
 * Builds the start-up picture. makeStartupImage creates a 32-bit image of the start-up size,
 * blends a computed bit pattern into it, then draws the title lines and their shadows through the
 * platform's text calls, so how the title looks depends on the platform's text drawing.
 */
#include "app/startup_image.h"

#include <cstdint>

#include "app/view.h"
#include "core/alpha_blend.h"
#include "core/rounding.h"

namespace tarnel {

namespace {
constexpr int kShadowOffset = 4;
constexpr const char* kTitleLines[] = {"Tarnel 2.0", "by", "Hollendry"};
}  // namespace

FontSpec titleFont() {
    return FontSpec{.family = "Arial", .pointSize = 36, .bold = true, .italic = true, .highQuality = true};
}

void drawStartupPattern(Image& image) {
    // The accumulator runs on over every row: it is never reset.
    std::uint64_t b = 0;
    for (int y = 0; y < image.height(); ++y) {
        Color* row = image.row(y);
        for (int x = 0; x < image.width(); ++x) {
            // All arithmetic is unsigned 64-bit, so it wraps instead of overflowing; the cast to
            // Color keeps the low bits.
            const std::uint64_t a = (static_cast<std::uint64_t>(x) * static_cast<std::uint64_t>(y)) | 0x55u;
            // b is only ORed, so a bit once set stays set for every later pixel.
            b |= static_cast<std::uint64_t>(x + y);
            const std::uint64_t c = (a ^ b) + ((a | b) << 8) + ((a | b) << 16) + (a << 27);
            row[x] = alphaBlend(row[x], static_cast<Color>(c));
        }
    }
}

void drawStartupTitle(Image& image, Platform& platform) {
    const FontSpec font = titleFont();
    const int lineHeight = platform.textSize("Ag", font).height;
    // y = round(height / 2 - 1.5 L), the half height taken as an integer first.
    int y = roundHalfEvenOfHalf(2LL * (image.height() / 2) - 3LL * lineHeight);
    for (const char* line : kTitleLines) {
        // Integer division centres each line. A line wider than the image gets a negative x.
        const int x = (image.width() - platform.textSize(line, font).width) / 2;
        // The shadow is drawn first so the title covers it where they overlap.
        platform.drawText(image, line, font, kTitleShadowColor, x + kShadowOffset, y + kShadowOffset);
        platform.drawText(image, line, font, kTitleColor, x, y);
        y += lineHeight;
    }
}

Image makeStartupImage(Platform& platform) {
    Image image(kStartupWidth, kStartupHeight, 32, 0);
    drawStartupPattern(image);
    drawStartupTitle(image, platform);
    return image;
}

}  // namespace tarnel

/*
 * Converts an image to a clipboard depth: below 32 the alpha is cleared and the depth set to 24,
 * while at 32 the alpha is kept or filled in as opaque.
 */
#include "io/clipboard_image.h"

#include <algorithm>

namespace tarnel {

namespace {

constexpr Color kOpaque = kAlphaMask;

}  // namespace

Image clipboardImageAtDepth(Image image, int depth) {
    if (image.isNull()) return image;
    Color* const begin = image.data();
    Color* const end = begin + image.pixelCount();
    if (depth != 32) {
        std::for_each(begin, end, [](Color& c) { c &= kColorMask; });
        image.setDepth(24);
        return image;
    }
    // An image that is not 32-bit, or whose alpha is zero everywhere, becomes fully opaque instead
    // of invisible.
    const bool keepAlpha = image.depth() == 32 && std::any_of(begin, end, [](Color c) { return (c & kOpaque) != 0; });
    if (!keepAlpha) std::for_each(begin, end, [](Color& c) { c |= kOpaque; });
    image.setDepth(32);
    return image;
}

}  // namespace tarnel

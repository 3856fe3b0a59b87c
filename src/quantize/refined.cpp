#include "quantize/refined.h"

#include <algorithm>

#include "quantize/palette_methods.h"

namespace tarnel {

// First cut: the Adaptive palette and the shared remap; the real search
// replaces both.
Palette refinedPalette(const Image& image, const Rect& area, int limit) {
    return adaptivePalette(image, area, std::clamp(limit, kRefinedMinColors, kRefinedMaxColors));
}

void refinedRemap(Image& image, const Rect& area, const Palette& palette, bool dither) {
    remap(image, area, palette, RemapOptions{dither});
}

Palette refinedQuantize(Image& image, const Rect& area, int limit, bool dither) {
    Palette palette = refinedPalette(image, area, limit);
    refinedRemap(image, area, palette, dither);
    return palette;
}

}  // namespace tarnel

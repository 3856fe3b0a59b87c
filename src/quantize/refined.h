#pragma once
// Refined: the palette of at most `limit` colours that minimises the squared
// colour error of an area, then the map of every pixel to its nearest entry.
//
// The palette starts from a variance-based split of the area's colours and
// is improved by k-means passes, with distances in RGB blended with the
// colours' sensitivity in CIE Lab. In a 32-bit area with transparency alpha
// is a fourth channel: entries carry the alpha the area needs in their top
// byte; otherwise every pixel keeps its top byte.
//
// The results are the same on every run and any number of threads.

#include "core/image.h"
#include "quantize/remap.h"

namespace tarnel {

inline constexpr int kRefinedMinColors = 2;
inline constexpr int kRefinedMaxColors = 256;

// The palette for area (clipped to the image) of at most limit colours
// (clamped to 2..256); an area with no more distinct colours than limit
// gives exactly its colours. Entries are 0xAABBGGRR; for a 24-bit image the
// top byte is 0.
Palette refinedPalette(const Image& image, const Rect& area, int limit);

// Maps every pixel of area to its nearest entry of palette (at most 256
// entries; alpha in the top bytes when the area has transparency). With
// dither, an error diffusion that spreads less across edges and not at all
// inside an area of one colour, refined against a blurred model of the eye.
// An empty or larger palette leaves the image unchanged.
void refinedRemap(Image& image, const Rect& area, const Palette& palette, bool dither);

// The same for a palette of colours alone (a palette file's): red, green
// and blue are mapped and every pixel keeps its top byte, in an area with
// transparency too; the top bytes of the entries are ignored.
void refinedRemapColors(Image& image, const Rect& area, const Palette& palette, bool dither);

// Both: the palette, then the map. Returns the palette.
Palette refinedQuantize(Image& image, const Rect& area, int limit, bool dither);

}  // namespace tarnel

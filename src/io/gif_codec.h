#pragma once
// GIF files through giflib, which does the LZW coding.
//
// The reader gives the first frame of the file composed on the logical
// screen: the frame at its offset, in its local colour table or else the
// global one, interlaced rows put in order, its Graphic Control Extension's
// transparent index made alpha 0. A first frame that reaches beyond the
// screen (or a screen declared 0 x 0) widens the canvas to hold it. Screen
// pixels the frame does not cover are transparent; indices beyond the
// colour table are opaque black. The result is 32-bit when any pixel is
// transparent, else 24-bit. The frame's disposal method concerns only the
// frames after it, which are not read: a file with another frame decodes
// with a note saying that only the first was loaded. A file whose image
// data ends early (an end code before the last pixel) decodes with the
// missing rows transparent and says so as damage; a file cut short is
// refused as truncated.
//
// The writer produces GIF89a: one image covering the screen, one global
// colour table of the image's distinct colours (as io/png_indexed.h orders
// them, padded to a power of two), no interlacing. GIF transparency is on
// or off: pixels of alpha below 128 become the one transparent index (with
// the colour of the first pixel of alpha 0, or else of the first one below
// 128), the others are written opaque. More than 256 colours after that is
// refused, and nothing is written.

#include <cstdint>
#include <span>
#include <string>

#include "io/codec.h"

namespace tarnel {

// "GIF87a" or "GIF89a".
bool isGif(std::span<const std::uint8_t> data);

DecodeResult decodeGif(std::span<const std::uint8_t> data, const DecodeLimits& limits = {});

// The note of a file with more frames than the first.
inline constexpr const char* kGifFirstFrameOnly = "the file is an animation: only its first frame was loaded";

// The refusal of an image of too many colours.
inline constexpr const char* kTooManyColorsForGif = "the image has more than 256 colours, too many for a GIF";

// Writes the file as it goes; returns an empty string or the reason.
std::string encodeGif(const Image& image, ByteSink& out);
inline EncodeResult encodeGif(const Image& image) {
    return encodeToMemory([&](ByteSink& out) { return encodeGif(image, out); });
}

}  // namespace tarnel

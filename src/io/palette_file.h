#pragma once
// Palette files, read and written: GIMP palettes (.gpl), JASC palettes
// (.pal), Adobe colour tables (.act) and lists of hex colours (.hex); and
// the palette of an image, its distinct colours.
//
//   .gpl  "GIMP Palette", then optional "Name: ..." and "Columns: N" lines,
//         then one "R G B [entry name]" row per colour (decimal 0..255,
//         separated by blanks). Blank lines and lines starting with "#" are
//         skipped anywhere after the first line.
//   .pal  "JASC-PAL", "0100", the colour count, then that many "R G B"
//         rows. Lines after the last declared row are ignored.
//   .act  768 bytes: 256 R, G, B triples; or 772: the same followed by the
//         number of colours used and the transparent entry's index (0xFFFF
//         for none), each 16 bits big-endian. The entries past the count
//         are not colours of the palette.
//   .hex  one RRGGBB per line, upper or lower case, an optional "#" before
//         it; blank lines are skipped.
//
// Text files may use CR LF line ends and may start with a UTF-8 byte order
// mark. Every file is read whole, at most kMaxPaletteFileBytes of it, and a
// palette holds 1..kMaxPaletteFileColors colours: anything else is refused
// with a message that says why (and on which line), and nothing is kept.
// Colours are 0x00BBGGRR, the top byte 0; a palette carries no alpha.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/image.h"

namespace tarnel {

enum class PaletteFormat { Gimp, Jasc, Act, Hex };

inline constexpr int kMaxPaletteFileColors = 256;
inline constexpr std::uint64_t kMaxPaletteFileBytes = std::uint64_t{1} << 20;

struct PaletteFile {
    std::vector<Color> colors;  // in file order, duplicates kept
    std::string name;           // GIMP "Name:", empty when there is none
    int columns = 0;            // GIMP "Columns:", 0 when there is none
    int transparent = -1;       // the .act transparent entry, -1 for none
};

struct PaletteRead {
    PaletteFile palette;
    std::string error;  // empty on success

    bool ok() const { return error.empty(); }
};

// The format a file name's extension names (.gpl, .pal, .act or .hex, any
// case), or nothing.
std::optional<PaletteFormat> paletteFormatFor(std::string_view path);

// The extension of a format, with the dot.
std::string_view paletteExtension(PaletteFormat format);

// Reads a palette from the bytes of a file of the given format. Messages do
// not name the file ("line 4: ...").
PaletteRead parsePalette(std::span<const std::uint8_t> bytes, PaletteFormat format);

// The file's bytes for a palette of 1..256 colours (nothing for any other
// count). A GIMP palette without a name is named "Tarnel". A colour table
// is written as 772 bytes with the count (and the transparent index or
// 0xFFFF) unless it holds 256 colours and no transparent entry, then as 768.
std::vector<std::uint8_t> encodePalette(const PaletteFile& palette, PaletteFormat format);

// The palette of an image: its distinct colours (red, green and blue; the
// pixels of alpha 0 in a 32-bit image are left out, as no colour of them
// shows), by falling pixel count, ties by rising 0x00BBGGRR value. More than
// 256 colours are refused with a message that says how many there are.
PaletteRead imagePalette(const Image& image);

// A palette file by its extension, or any other file as an image
// (imagePalette of what loads). Messages name the file.
PaletteRead readPaletteFile(const std::string& path);

// Writes the palette in the format of path's extension, atomically (see
// io/image_file.h). Returns an empty string, or why nothing was written.
std::string writePaletteFile(const std::string& path, const PaletteFile& palette);

// The file a save requester's answer names: the chosen name when its
// extension is a palette format's, else the name with the extension of the
// chosen filter's format appended.
std::string palettePathFor(const std::string& chosen, PaletteFormat filterFormat);

// The colours to map to: the palette's colours without its transparent
// entry.
std::vector<Color> paletteColors(const PaletteFile& palette);

}  // namespace tarnel

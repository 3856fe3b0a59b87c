// Palette file parsers, the format chosen by the first byte; whatever reads
// must also survive a write and read back with the same colours.
#include <cstddef>
#include <cstdint>
#include <span>

#include "io/palette_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarnel;
    if (size == 0) return 0;
    const auto format = static_cast<PaletteFormat>(data[0] % 4);
    const PaletteRead read = parsePalette(std::span<const std::uint8_t>(data + 1, size - 1), format);
    if (!read.ok()) {
        if (read.error.empty() || !read.palette.colors.empty()) __builtin_trap();
        return 0;
    }
    const std::vector<Color>& colors = read.palette.colors;
    if (colors.empty() || colors.size() > static_cast<std::size_t>(kMaxPaletteFileColors)) __builtin_trap();
    for (const Color c : colors)
        if (c >> 24) __builtin_trap();
    const PaletteRead again = parsePalette(encodePalette(read.palette, format), format);
    if (!again.ok() || again.palette.colors != colors || again.palette.transparent != read.palette.transparent)
        __builtin_trap();
    return 0;
}

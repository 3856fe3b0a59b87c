/*
 * Defines the fixed-palette tables as compile-time constants. CGA and Human are written out in
 * full. EGA and TruColor are built by constexpr lambdas when the program is compiled, so an error
 * in how those two tables are built shows up as a build failure rather than at run time. All
 * entries stay in RRGGBB order until fromRgbHex converts them, and fromRgbHex is the only place
 * where the channel order is swapped.
 */
#pragma once
// The built-in palettes of the fixed-palette methods, written RRGGBB (red
// first) as they are usually listed; fromRgbHex() turns an entry into a
// Color (0x00BBGGRR).

#include <array>
#include <cstdint>

#include "core/image.h"

namespace tarnel {

// Each channel is masked to one byte and passed to rgb; for example, 0xFF8000 becomes rgb(255,
// 128, 0).
constexpr Color fromRgbHex(std::uint32_t rrggbb) {
    return rgb(static_cast<int>((rrggbb >> 16) & 0xFFu), static_cast<int>((rrggbb >> 8) & 0xFFu),
               static_cast<int>(rrggbb & 0xFFu));
}

// The 16 colours of the CGA palette.
inline constexpr std::array<std::uint32_t, 16> kCgaPaletteHex = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The 64-colour EGA palette: every combination of the levels 00, 55, AA and
// FF in the three channels, the 16 CGA colours first, then the others in
// ascending RRGGBB order.
inline constexpr std::array<std::uint32_t, 64> kEgaPaletteHex = [] {
    // The four levels are 0x55 apart, so every CGA entry is also one of the 64 level combinations.
    constexpr std::uint32_t levels[4] = {0x00, 0x55, 0xAA, 0xFF};
    std::array<std::uint32_t, 64> table{};
    std::size_t n = 0;
    // The CGA entries go first and keep their order, so the first 16 EGA entries match the CGA
    // palette index for index.
    for (std::uint32_t c : kCgaPaletteHex) table[n++] = c;
    for (std::uint32_t r : levels)
        for (std::uint32_t g : levels)
            for (std::uint32_t b : levels) {
                // r is the outermost loop and b the innermost, so the remaining colours come out
                // in ascending RRGGBB order.
                const std::uint32_t c = (r << 16) | (g << 8) | b;
                bool isCga = false;
                // Each candidate is checked against all 16 CGA entries. Since all 16 appear among
                // the combinations, 48 colours are added, and n ends at exactly 64.
                for (std::uint32_t cga : kCgaPaletteHex) isCga = isCga || cga == c;
                if (!isCga) table[n++] = c;
            }
    return table;
}();

// TruColor 256: blue in four levels (outer), red and green in eight levels
// each (red middle, green inner).
inline constexpr std::array<std::uint32_t, 256> kTruColorPaletteHex = [] {
    constexpr std::uint32_t blues[4] = {0, 85, 170, 255};
    // The red and green levels start at 2 and are 36 apart, ending at 254. Blue uses four levels
    // that are 85 apart.
    constexpr std::uint32_t steps[8] = {2, 38, 74, 110, 146, 182, 218, 254};
    std::array<std::uint32_t, 256> table{};
    std::size_t n = 0;
    for (std::uint32_t b : blues)
        for (std::uint32_t r : steps)
            for (std::uint32_t g : steps) table[n++] = (r << 16) | (g << 8) | b;
    return table;
}();

// Human 256: sixteen ramps of sixteen colours, each from light to dark.
inline constexpr std::array<std::uint32_t, 256> kHumanPaletteHex = {
    // ramp 0
    0xF01B1B,
    0xE51919,
    0xD91818,
    0xCE1717,
    0xC21515,
    0xB71414,
    0xAB1313,
    0xA01212,
    0x951010,
    0x890F0F,
    0x7E0E0E,
    0x720D0D,
    0x670B0B,
    0x5B0A0A,
    0x500909,
    0x450808,
    // ramp 1
    0x3FF33F,
    0x3CE73C,
    0x38DA38,
    0x35CE35,
    0x32C132,
    0x2FB52F,
    0x2BA82B,
    0x289C28,
    0x258F25,
    0x228322,
    0x1F761F,
    0x1B6A1B,
    0x185D18,
    0x155115,
    0x124512,
    0x0E380E,
    // ramp 2
    0x0247FF,
    0x0244F3,
    0x0240E7,
    0x023DDB,
    0x023ACE,
    0x0236C2,
    0x0133B6,
    0x012FAA,
    0x012C9E,
    0x012992,
    0x012586,
    0x012279,
    0x011F6D,
    0x011B61,
    0x011855,
    0x011449,
    // ramp 3
    0xF1EF1D,
    0xE5E41C,
    0xDAD81B,
    0xCECD19,
    0xC3C218,
    0xB7B616,
    0xACAB15,
    0xA09F14,
    0x959412,
    0x8A8911,
    0x7E7D0F,
    0x73720E,
    0x67670D,
    0x5C5B0B,
    0x50500A,
    0x444408,
    // ramp 4
    0x36F1F1,
    0x33E5E5,
    0x30D9D9,
    0x2DCCCC,
    0x2BC0C0,
    0x28B4B4,
    0x25A7A7,
    0x229B9B,
    0x208E8E,
    0x1D8282,
    0x1A7676,
    0x176969,
    0x155D5D,
    0x125050,
    0x0F4444,
    0x0C3838,
    // ramp 5
    0xEF2CEE,
    0xE52AE4,
    0xDA28D9,
    0xCF26CF,
    0xC524C4,
    0xBA22B9,
    0xAF20AF,
    0xA51EA4,
    0x9A1C9A,
    0x901A8F,
    0x851984,
    0x7A177A,
    0x70156F,
    0x651365,
    0x5A115A,
    0x500F4F,
    // ramp 6
    0xFFFFFF,
    0xEEEEEE,
    0xDEDEDE,
    0xCDCDCD,
    0xBCBCBC,
    0xACACAC,
    0x9B9B9B,
    0x8A8A8A,
    0x7A7A7A,
    0x696969,
    0x585858,
    0x484848,
    0x373737,
    0x262626,
    0x161616,
    0x050505,
    // ramp 7
    0xF19D0E,
    0xE3940D,
    0xD68B0D,
    0xC9820C,
    0xBB7A0B,
    0xAE710A,
    0xA0680A,
    0x936009,
    0x865708,
    0x784E07,
    0x6B4606,
    0x5E3D06,
    0x503405,
    0x432B04,
    0x352303,
    0x281A02,
    // ramp 8
    0xFFB6A3,
    0xF2AD9A,
    0xE5A492,
    0xD89A8A,
    0xCB9181,
    0xBE8879,
    0xB17E71,
    0xA37568,
    0x966C60,
    0x896258,
    0x7C594F,
    0x6F5047,
    0x62463F,
    0x553D36,
    0x48332E,
    0x3B2A26,
    // ramp 9
    0xDF6653,
    0xD3604F,
    0xC65B4A,
    0xBA5545,
    0xAD4F41,
    0xA14A3C,
    0x954438,
    0x883E33,
    0x7C392E,
    0x6F332A,
    0x632D25,
    0x572820,
    0x4A221C,
    0x3E1C17,
    0x321713,
    0x25110E,
    // ramp 10
    0xFFC1A2,
    0xF1B799,
    0xE3AC90,
    0xD5A187,
    0xC6967E,
    0xB88C75,
    0xAA816C,
    0x9C7663,
    0x8E6B5A,
    0x7F6151,
    0x715648,
    0x634B3F,
    0x554036,
    0x47362D,
    0x392B24,
    0x2A201B,
    // ramp 11
    0xF0AE88,
    0xE4A581,
    0xD79C7A,
    0xCB9373,
    0xBF8A6C,
    0xB28165,
    0xA6785E,
    0x9A6F57,
    0x8E6650,
    0x815D49,
    0x755542,
    0x694C3B,
    0x5C4334,
    0x503A2D,
    0x443126,
    0x37281F,
    // ramp 12
    0xF54D04,
    0xE04704,
    0xCB4003,
    0xB73A03,
    0xA23303,
    0x8E2D02,
    0x792602,
    0x652002,
    0xF5B602,
    0xE0A702,
    0xCB9702,
    0xB78802,
    0xA27902,
    0x8E6901,
    0x795A01,
    0x654B01,
    // ramp 13
    0xD0F327,
    0xBBDA23,
    0xA5C11F,
    0x90A91B,
    0x7B9017,
    0x667713,
    0x515E0F,
    0x3B450B,
    0xAFF5AE,
    0x9CDA9B,
    0x89BF88,
    0x76A475,
    0x628961,
    0x4F6E4E,
    0x3C533B,
    0x283828,
    // ramp 14
    0x04A9F0,
    0x0498D7,
    0x0387BF,
    0x0375A6,
    0x02648E,
    0x025376,
    0x02425D,
    0x013045,
    0x9FDFFF,
    0x8EC7E3,
    0x7CAEC7,
    0x6B96AB,
    0x597D8F,
    0x486573,
    0x364C57,
    0x25333B,
    // ramp 15
    0xAA00FF,
    0x9800E5,
    0x8700CB,
    0x7600B1,
    0x640097,
    0x53007D,
    0x420063,
    0x300049,
    0xF4ADF4,
    0xDD9DDD,
    0xC58CC5,
    0xAE7CAE,
    0x976B97,
    0x805B80,
    0x684A68,
    0x513A51,
};

}  // namespace tarnel

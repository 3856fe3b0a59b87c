#pragma once
// The quantization methods, numbered as the quantize window's method list.

#include <array>
#include <cstddef>
#include <string_view>

namespace tarnel {

enum class QuantizeMethod {
    Uniform = 0,
    Popularity = 1,
    Adaptive = 2,
    Cga16 = 3,
    Ega64 = 4,
    TruColor256 = 5,
    Human256 = 6,
    Neuquant256 = 7,
    Flat8 = 8,
    Flat64 = 9,
    Flat512 = 10,
    Flat4096 = 11,
    Lemon128 = 12,
    Berry128 = 13,
    Ocean128 = 14,
    Refined = 15,
};

inline constexpr int kQuantizeMethodCount = 16;

// One row per method, indexed by method number: the entry of the quantize
// window's method list, the name the batch tool's command line takes, and
// the colour count of a method with a fixed number of colours (0 for the
// four whose limit is editable: Uniform, Popularity, Adaptive, Refined).
struct QuantizeMethodRow {
    std::string_view listName;
    std::string_view commandName;
    int colors;
};

inline constexpr std::array<QuantizeMethodRow, kQuantizeMethodCount> kQuantizeMethods = {{
    {"Uniform", "uniform", 0},
    {"Popularity", "popularity", 0},
    {"Adaptive", "adaptive", 0},
    {"CGA (16)", "cga", 16},
    {"EGA (64)", "ega", 64},
    {"TruColor 256", "trucolor", 256},
    {"Human 256", "human", 256},
    {"Neuquant_256", "neuquant", 256},
    {"flat_8", "flat8", 8},
    {"flat_64", "flat64", 64},
    {"flat_512", "flat512", 512},
    {"flat_4096", "flat4096", 4096},
    {"Lemon_128", "lemon", 128},
    {"Berry_128", "berry", 128},
    {"Ocean_128", "ocean", 128},
    {"Refined", "refined", 0},
}};

constexpr const QuantizeMethodRow& methodRow(QuantizeMethod method) {
    return kQuantizeMethods[static_cast<std::size_t>(method)];
}

constexpr int fixedColorCount(QuantizeMethod method) { return methodRow(method).colors; }

constexpr bool hasEditableLimit(QuantizeMethod method) { return fixedColorCount(method) == 0; }

// Limits of the editable methods: levels per channel for Uniform, colours
// for Popularity, Adaptive and Refined.
inline constexpr int kUniformMinLevels = 2;
inline constexpr int kUniformMaxLevels = 16;
inline constexpr int kPaletteMinColors = 2;
inline constexpr int kMethodMaxColors = 256;

// The limit field's first value: levels per channel for Uniform, colours
// for the others with an editable limit.
inline constexpr int kUniformLevelsDefault = 3;
inline constexpr int kPaletteLimitDefault = 32;  // Popularity and Adaptive
inline constexpr int kRefinedLimitDefault = 256;

constexpr int defaultLimit(QuantizeMethod method) {
    return method == QuantizeMethod::Uniform   ? kUniformLevelsDefault
           : method == QuantizeMethod::Refined ? kRefinedLimitDefault
                                               : kPaletteLimitDefault;
}

constexpr std::string_view quantizeMethodName(QuantizeMethod method) { return methodRow(method).listName; }

}  // namespace tarnel

#pragma once
// Rounding to the nearest integer, a half going to the even neighbour: of a
// floating-point value, and of a half given exactly as twice its value.

namespace tarnel {

// Valid for |x| < 2^31. Adding and removing 1.5 * 2^52 leaves the value in
// the range where a double's step is 1, so the default rounding mode (to
// nearest, ties to even) does the rounding; unlike std::nearbyint this
// compiles to two additions. Needs strict IEEE double arithmetic (no
// fast-math reassociation).
inline int roundHalfEven(double x) {
    constexpr double kShift = 6755399441055744.0;  // 1.5 * 2^52
    return static_cast<int>((x + kShift) - kShift);
}

// twice / 2 rounded, for exact integer halves: floor(twice / 2), then a tie
// goes to the even neighbour (327 gives 164, 321 gives 160, -3 gives -2).
constexpr int roundHalfEvenOfHalf(long long twice) {
    long long down = twice >= 0 ? twice / 2 : -((-twice + 1) / 2);
    if (twice - 2 * down == 1 && (down & 1) != 0) ++down;
    return static_cast<int>(down);
}

}  // namespace tarnel

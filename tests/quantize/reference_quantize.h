/*
 * Straightforward versions of the nearest-colour search and of the remap pass, used as a yardstick
 * for the faster ones. ReferenceSearch sorts the palette by green and then red. It finds where a
 * colour's green falls among the entries and walks outward in both directions, stopping a
 * direction once the green term alone can no longer improve on the best match. referenceRemap uses
 * that search for every pixel, either plainly or with error carried from the pixel to the left and
 * from the row above. bruteForceDistance gives the true smallest distance for comparison.
 */
#pragma once
// Slow, plainly written versions of the nearest-colour search and the remap
// pass, transcribed step by step, for checking the optimised ones.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/image.h"
#include "quantize/remap.h"

namespace tarnel::test {

struct ReferenceSearch {
    // Every palette entry has its top byte forced to 0xFF, so no entry can equal the sentinel 0 at
    // either end that ends a walk.
    std::vector<Color> entries;  // 0, sorted palette with top byte 0xFF, 0
    // For each green value, the position the search starts from.
    int index[256] = {};

    explicit ReferenceSearch(const Palette& palette) {
        const int count = static_cast<int>(palette.size());
        entries.assign(palette.size() + 2, 0);
        for (int i = 1; i <= count; ++i) entries[i] = palette[i - 1] | 0xFF000000u;
        // The key is the low 16 bits, so green (bits 8-15) decides the order first and red (bits
        // 0-7) breaks ties.
        std::stable_sort(entries.begin() + 1, entries.end() - 1,
                         [](Color a, Color b) { return (a & 0xFFFF) < (b & 0xFFFF); });
        int k = 1;
        // index[g] is the middle of the run of entries with green g. With greens {10, 10, 20} at
        // positions 1 to 3: g=10 gives (1+3)>>1=2, g=20 gives 3, and any g above 20 gives 4, which
        // is the end sentinel.
        for (int g = 0; g < 256; ++g) {
            const int start = k;
            while (entries[k] != 0 && static_cast<int>((entries[k] >> 8) & 0xFF) == g) k = k + 1;
            index[g] = (start + k) >> 1;
        }
    }

    Color nearest(Color c) const {
        // Channel 0 is named R, channel 1 G and channel 2 B. The top byte of c is ignored.
        const int R = c & 0xFF, G = (c >> 8) & 0xFF, B = (c >> 16) & 0xFF;
        std::uint32_t best = 0x12000000;
        Color result = 0;
        // Entries below index[G] have green at most G, and entries above have green at least G.
        // The green gap can only grow as a walk moves outward.
        int up = index[G];
        int down = up - 1;
        bool downRunning = true, upRunning = true;
        auto step = [&](int& position, int direction, bool& running) {
            const Color entry = entries[position];
            // A walk stops when it reaches a sentinel. With an empty palette both walks stop at
            // once, and the result is 0.
            if (entry == 0) {
                running = false;
                return;
            }
            const int er = entry & 0xFF, eg = (entry >> 8) & 0xFF, eb = (entry >> 16) & 0xFF;
            const std::uint32_t a = static_cast<std::uint32_t>((G - eg) * (G - eg)) * 2048u;
            // The red and blue terms are never negative for channels 0..255 (s is at most 510), so
            // once the green term alone reaches best, no entry further out can win.
            if (a >= best) {
                running = false;
                return;
            }
            const int s = R + er;
            const std::uint32_t distance = a + static_cast<std::uint32_t>((R - er) * (R - er) * (s + 1024)) +
                                           static_cast<std::uint32_t>((B - eb) * (B - eb) * (1534 - s));
            // Only a strictly smaller distance replaces the best, so on a tie the entry visited
            // first is kept. Each round steps down before up.
            if (distance < best) {
                best = distance;
                result = entry;
            }
            position += direction;
        };
        while (downRunning || upRunning) {
            if (downRunning) step(down, -1, downRunning);
            if (upRunning) step(up, +1, upRunning);
        }
        return result;
    }
};

// The smallest distance from c to any palette colour, by trying them all.
inline std::uint32_t bruteForceDistance(const Palette& palette, Color c) {
    // Returns 0xFFFFFFFF for an empty palette.
    std::uint32_t best = 0xFFFFFFFFu;
    for (Color p : palette) best = std::min(best, colorDistance(c, p));
    return best;
}

// The remap pass on a whole image: a copy is mapped pixel by pixel; the
// alpha byte of each source pixel is kept.
inline Image referenceRemap(const Image& source, const Palette& palette, int strength) {
    const ReferenceSearch search(palette);
    Image image = source;
    const int W = image.width(), H = image.height();
    auto channel = [](Color c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
    // With strength 0 nothing is diffused, and each pixel simply takes its nearest colour.
    if (strength == 0) {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const Color c = image.pixel(x, y);
                image.setPixel(x, y, (c & 0xFF000000u) | (search.nearest(c) & 0xFFFFFF));
            }
        return image;
    }
    struct Error {
        int e[3] = {0, 0, 0};
    };
    // errorRow[x] holds the error that the row above left for column x.
    std::vector<Error> errorRow(static_cast<std::size_t>(W) + 1);
    for (int y = 0; y < H; ++y) {
        // The left error is reset at the start of every row, so no error carries from the right
        // edge to the next row.
        Error left;
        for (int x = 0; x < W; ++x) {
            const Color c = image.pixel(x, y);
            // The row above's error is copied out before errorRow[x] is overwritten below for the
            // next row.
            const Error up = errorRow[x];
            int t[3];
            for (int ch = 0; ch < 3; ++ch) {
                const int sum = up.e[ch] + left.e[ch];
                // floor((up + left) * s / 256)
                const int diffused = static_cast<int>(std::floor(sum * strength / 256.0));
                // The diffused value is added to the pixel's own channel, and the target is
                // clamped to 0..255 before the search.
                t[ch] = std::clamp(channel(c, 8 * ch) + diffused, 0, 255);
            }
            const Color q = search.nearest(rgb(t[0], t[1], t[2]));
            // Only the colour comes from the palette entry. The source pixel's alpha byte is kept.
            image.setPixel(x, y, (c & 0xFF000000u) | (q & 0xFFFFFF));
            Error e;
            for (int ch = 0; ch < 3; ++ch) {
                // Half of the quantisation error, rounded down: a target of 100 mapped to 90 gives
                // 5.
                e.e[ch] = static_cast<int>(std::floor((t[ch] - channel(q, 8 * ch)) / 2.0));
                // What goes down to the next row averages this pixel's error with the left one's:
                // 5 and 3 give 4.
                errorRow[x].e[ch] = static_cast<int>(std::floor((e.e[ch] + left.e[ch]) / 2.0));
            }
            left = e;
        }
    }
    return image;
}

}  // namespace tarnel::test

/*
 * Turns a TextSettings into an image: splitLines breaks the text into lines, the drawer's widths
 * and heights size the bitmap, and the drawer paints every line onto it. Transparent text gets a
 * 32-bit bitmap of all-zero pixels with no margin; otherwise it is 24-bit in the back colour with
 * kTextMargin on each side. styleName separately spells out a set of style flags.
 */
#include "tools/text_bitmap.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "io/codec.h"

namespace tarnel {

namespace {

constexpr Color kOpaqueText = kAlphaMask;
constexpr const char* kLineHeightSample = "A1g";
constexpr const char* kSpace = " ";

struct StyleName {
    int flag;
    const char* name;
};
constexpr StyleName kStyleNames[] = {
    {kStyleUnderline, "Underline "},      {kStyleBold, "Bold "},     {kStyleStrikeOut, "Strike Out "},
    {kStyleHighQuality, "High Quality "}, {kStyleItalic, "Italic "},
};

// Always returns at least one line: empty text gives one empty line, a trailing '\n' adds an empty
// last line, and '\r' is dropped anywhere, so "a\r\nb" gives "a" and "b".
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines(1);
    for (const char c : text) {
        if (c == '\n') {
            lines.emplace_back();
        } else if (c != '\r') {
            lines.back() += c;
        }
    }
    return lines;
}

}  // namespace

std::string styleName(int styleFlags) {
    std::string name;
    for (const StyleName& s : kStyleNames) {
        if (styleFlags & s.flag) name += s.name;
    }
    // Names follow kStyleNames' order, each ending in a space, so bold plus italic gives "Bold
    // Italic "; no matching flag gives "Normal".
    return name.empty() ? "Normal" : name;
}

std::optional<Image> renderTextBitmap(const TextSettings& settings, TextDrawer& drawer) {
    const std::vector<std::string> lines = splitLines(settings.text);
    const int margin = settings.transparent ? 0 : kTextMargin;
    const std::int64_t lineHeight = drawer.textHeight(kLineHeightSample);
    // Starting from a space's width keeps the bitmap that wide even when every line is empty.
    std::int64_t width = drawer.textWidth(kSpace);
    for (const std::string& line : lines) width = std::max<std::int64_t>(width, drawer.textWidth(line));
    const std::int64_t fullWidth = width + 2 * margin;
    const std::int64_t fullHeight = lineHeight * static_cast<std::int64_t>(lines.size()) + 2 * margin;
    // The side checks come first, so the product is only formed from bounded sides; any size out
    // of range yields nullopt.
    if (fullWidth < 1 || fullHeight < 1 || fullWidth > kMaxImageSide || fullHeight > kMaxImageSide ||
        static_cast<std::uint64_t>(fullWidth * fullHeight) > kMaxImagePixels)
        return std::nullopt;

    Image bitmap = settings.transparent ? Image(static_cast<int>(fullWidth), static_cast<int>(fullHeight), 32, 0)
                                        : Image(static_cast<int>(fullWidth), static_cast<int>(fullHeight), 24,
                                                settings.back & kColorMask);
    // On the opaque background the glyphs' cells are the back colour already.
    const Color color = (settings.front & kColorMask) | kOpaqueText;
    std::vector<TextDrawer::Line> placed;
    int y = margin;
    for (const std::string& line : lines) {
        // An empty line is handed to the drawer as a single space.
        placed.push_back({line.empty() ? std::string(kSpace) : line, margin, y});
        y += drawer.textHeight(placed.back().text);
    }
    drawer.drawLines(bitmap, placed, color);
    return bitmap;
}

}  // namespace tarnel

/*
 * Reads and writes palette files in four formats and derives a palette from an image's distinct
 * colours. Text formats go through Lines, which splits the bytes into lines, and small parsers
 * (takeNumber, takeRgb, hexDigit) that each consume the front of a line; parse errors come back as
 * a PaletteRead whose error names the line. GIMP and hex readers count every colour through
 * addColor, so the message for an oversized palette can give the true total. imagePalette groups
 * pixels into runs of one colour and tallies them in a fixed-size CountTable, falling back to an
 * exact bit-set count only to word its refusal. readPaletteFile and writePaletteFile pick the
 * format from the extension and prefix messages with the quoted path.
 */
#include "io/palette_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "core/zeroed_memory.h"
#include "io/codec.h"
#include "io/file_names.h"
#include "io/image_file.h"

namespace tarnel {

namespace {

// Headers are compared after trimming blanks, so "GIMP Palette  " with trailing spaces or a CR
// still matches.
constexpr std::string_view kGimpHeader = "GIMP Palette";
constexpr std::string_view kJascHeader = "JASC-PAL";
constexpr std::string_view kJascVersion = "0100";
// 256 colours times 3 bytes; the counted form adds two 16-bit big-endian fields, giving 772.
constexpr std::size_t kActTableBytes = 768;
constexpr std::size_t kActCountedBytes = 772;
constexpr unsigned kActNoTransparent = 0xFFFF;
// A line quoted in a message is cut to this many characters.
constexpr std::size_t kQuotedLineChars = 40;

// '\n' is left out because Lines already splits on it; the others count as blanks.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The lines of a text file, without their ends (LF or CR LF) and without a
// leading UTF-8 byte order mark.
class Lines {
public:
    // The view points into bytes, so the span's storage must outlive this object and every line it
    // hands out.
    explicit Lines(std::span<const std::uint8_t> bytes)
        : m_text(reinterpret_cast<const char*>(bytes.data()), bytes.size()) {
        if (startsWith(m_text, "\xEF\xBB\xBF")) m_text.remove_prefix(3);
    }
    // The next line, or nothing at the end of the text.
    std::optional<std::string_view> next() {
        if (m_text.empty()) return std::nullopt;
        // When there is no '\n', substr(0, npos) gives the rest of the text as the last line. A
        // final "\n" leaves the text empty, so no extra empty line is produced: "a\r\nb\n" yields
        // "a" then "b", with number() 2 after the second.
        const std::size_t end = m_text.find('\n');
        std::string_view line = m_text.substr(0, end);
        m_text.remove_prefix(end == std::string_view::npos ? m_text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ++m_number;
        return line;
    }
    // The number of the line next() gave last, from 1.
    int number() const { return m_number; }

private:
    std::string_view m_text;
    int m_number = 0;
};

// Example: a 50-character line is shown as its first 40 characters followed by ...", so messages
// stay short.
std::string quoted(std::string_view line) {
    const std::string_view shown = trimmed(line);
    std::string text = "\"";
    text.append(shown.substr(0, kQuotedLineChars));
    text.append(shown.size() > kQuotedLineChars ? "...\"" : "\"");
    return text;
}

std::string lineError(int number, const std::string& what) { return "line " + std::to_string(number) + ": " + what; }

// A whole decimal number at the start of text (after blanks); moves text
// past it.
std::optional<int> takeNumber(std::string_view& text) {
    // std::from_chars accepts a leading '-' but not '+', so "-3" parses to -3 for callers to
    // reject by range, and "+3" is no number. A value beyond int sets ec to result_out_of_range
    // and is refused here.
    text = trimmed(text);
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end == text.data()) return std::nullopt;
    const std::size_t used = static_cast<std::size_t>(end - text.data());
    // "12abc" is no number; a blank must follow.
    if (used < text.size() && !isBlank(text[used])) return std::nullopt;
    text.remove_prefix(used);
    return value;
}

// "R G B" at the start of the line, each 0..255; the rest of the line is
// left in text (a GIMP entry's name).
std::optional<Color> takeRgb(std::string_view& text) {
    // Example: " 7 200 3 Dark" yields rgb(7, 200, 3) and leaves " Dark" in text. "7 256 3" fails
    // on the second channel.
    int channel[3];
    for (int& value : channel) {
        const auto number = takeNumber(text);
        if (!number || *number < 0 || *number > 255) return std::nullopt;
        value = *number;
    }
    return rgb(channel[0], channel[1], channel[2]);
}

std::string tooManyColors(std::size_t count) {
    return "the palette has " + std::to_string(count) + " colours, more than the " +
           std::to_string(kMaxPaletteFileColors) + " a palette may hold";
}

PaletteRead failed(std::string message) {
    PaletteRead read;
    read.error = std::move(message);
    return read;
}

// Adds a colour, counting those past the limit without keeping them.
void addColor(PaletteFile& palette, std::size_t& count, Color c) {
    // count keeps rising past the limit so finished can report the real number, e.g. 300 rows give
    // "the palette has 300 colours", while only the first 256 are stored.
    if (count++ < static_cast<std::size_t>(kMaxPaletteFileColors)) palette.colors.push_back(c);
}

PaletteRead finished(PaletteRead read, std::size_t count) {
    // count, not colors.size(), is checked because colors stops growing at the limit.
    if (count == 0) return failed("the palette has no colours");
    if (count > static_cast<std::size_t>(kMaxPaletteFileColors)) return failed(tooManyColors(count));
    return read;
}

PaletteRead parseGimp(std::span<const std::uint8_t> bytes) {
    Lines lines(bytes);
    const auto first = lines.next();
    if (!first || trimmed(*first) != kGimpHeader)
        return failed("not a GIMP palette: the first line is not \"" + std::string(kGimpHeader) + "\"");
    PaletteRead read;
    std::size_t count = 0;
    while (const auto next = lines.next()) {
        std::string_view line = trimmed(*next);
        // Comment lines are skipped anywhere after the header, including between colour rows.
        if (line.empty() || line.front() == '#') continue;
        if (startsWith(line, "Name:")) {
            // substr(5) drops "Name:"; a later Name: line replaces an earlier one.
            read.palette.name = std::string(trimmed(line.substr(5)));
            continue;
        }
        if (startsWith(line, "Columns:")) {
            std::string_view value = line.substr(8);
            const auto columns = takeNumber(value);
            // trimmed(value) must be empty, so "Columns: 8 x" is refused; 0 is allowed and means
            // no column count.
            if (!columns || !trimmed(value).empty() || *columns < 0 || *columns > kMaxPaletteFileColors)
                return failed(lineError(lines.number(), "the column count must be 0..256, got " + quoted(line)));
            read.palette.columns = *columns;
            continue;
        }
        // Text after the three numbers is the entry's name and is not kept.
        const auto color = takeRgb(line);
        if (!color)
            return failed(lineError(lines.number(), "expected a colour \"R G B\" (0..255 each), got " + quoted(*next)));
        addColor(read.palette, count, *color);
    }
    return finished(std::move(read), count);
}

PaletteRead parseJasc(std::span<const std::uint8_t> bytes) {
    Lines lines(bytes);
    const auto first = lines.next();
    if (!first || trimmed(*first) != kJascHeader)
        return failed("not a JASC palette: the first line is not \"" + std::string(kJascHeader) + "\"");
    const auto version = lines.next();
    if (!version || trimmed(*version) != kJascVersion)
        return failed("line 2: expected the version \"" + std::string(kJascVersion) + "\"" +
                      (version ? ", got " + quoted(*version) : std::string(", the file ends")));
    const auto countLine = lines.next();
    // A missing third line becomes an empty view so takeNumber fails and the message reports the
    // file's end.
    std::string_view countText = countLine ? *countLine : std::string_view();
    const auto declared = takeNumber(countText);
    if (!countLine || !declared || !trimmed(countText).empty() || *declared < 1)
        return failed("line 3: expected the number of colours" +
                      (countLine ? ", got " + quoted(*countLine) : std::string(", the file ends")));
    // Checked before reading rows, so a huge declared count fails at once without reading the rest
    // of the file.
    if (*declared > kMaxPaletteFileColors) return failed(tooManyColors(static_cast<std::size_t>(*declared)));
    PaletteRead read;
    for (int i = 0; i < *declared; ++i) {
        const auto next = lines.next();
        if (!next)
            return failed("the file ends after " + std::to_string(i) + " of the " + std::to_string(*declared) +
                          " colours it declares");
        std::string_view line = *next;
        const auto color = takeRgb(line);
        // Unlike GIMP rows, a JASC row may hold nothing after its three numbers.
        if (!color || !trimmed(line).empty())
            return failed(lineError(lines.number(), "expected a colour \"R G B\" (0..255 each), got " + quoted(*next)));
        read.palette.colors.push_back(*color);
    }
    // Lines after the declared rows are never read, so trailing text is ignored.
    return read;
}

PaletteRead parseAct(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kActTableBytes && bytes.size() != kActCountedBytes)
        return failed("a colour table has 768 or 772 bytes, this file has " + std::to_string(bytes.size()));
    // A 768-byte table has no count field and holds all 256 entries.
    std::size_t count = kMaxPaletteFileColors;
    PaletteRead read;
    if (bytes.size() == kActCountedBytes) {
        // Big-endian: bytes 0x00 0x10 give 16 colours; only the first 16 triples are then read,
        // the rest of the table is ignored.
        count = static_cast<std::size_t>(bytes[768] << 8 | bytes[769]);
        const unsigned transparent = static_cast<unsigned>(bytes[770] << 8 | bytes[771]);
        if (count < 1 || count > static_cast<std::size_t>(kMaxPaletteFileColors))
            return failed("the colour table declares " + std::to_string(count) + " colours (1..256 expected)");
        // 0xFFFF means no transparent entry; any other index must name one of the counted colours,
        // e.g. index 16 with 16 colours is refused.
        if (transparent != kActNoTransparent && transparent >= count)
            return failed("the colour table's transparent entry " + std::to_string(transparent) +
                          " is not one of its " + std::to_string(count) + " colours");
        if (transparent != kActNoTransparent) read.palette.transparent = static_cast<int>(transparent);
    }
    for (std::size_t i = 0; i < count; ++i)
        read.palette.colors.push_back(rgb(bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]));
    return read;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

PaletteRead parseHex(std::span<const std::uint8_t> bytes) {
    Lines lines(bytes);
    PaletteRead read;
    std::size_t count = 0;
    while (const auto next = lines.next()) {
        std::string_view line = trimmed(*next);
        if (line.empty()) continue;
        // Only one '#' is dropped, so a line such as "# note" fails the six-digit check instead of
        // being skipped as a comment.
        if (line.front() == '#') line.remove_prefix(1);
        int digits[6];
        bool good = line.size() == 6;
        // Stops at the first non-hex digit. Example: "#1a2B3c" gives digits 1,a,2,b,3,c and so
        // rgb(0x1a, 0x2b, 0x3c).
        for (std::size_t i = 0; good && i < 6; ++i) good = (digits[i] = hexDigit(line[i])) >= 0;
        if (!good) return failed(lineError(lines.number(), "expected a colour RRGGBB, got " + quoted(*next)));
        addColor(read.palette, count,
                 rgb(digits[0] * 16 + digits[1], digits[2] * 16 + digits[3], digits[4] * 16 + digits[5]));
    }
    return finished(std::move(read), count);
}

void append(std::vector<std::uint8_t>& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

std::string rgbRow(Color c, const char* format) {
    // 32 bytes hold three values of up to three digits each with any of the separators the formats
    // use.
    char row[32];
    std::snprintf(row, sizeof row, format, redOf(c), greenOf(c), blueOf(c));
    return row;
}

// The file part of a path without its extension.
// Distinct colours with their pixel counts: open addressing over four times
// the palette limit, so that probe sequences stay short when it is full.
class CountTable {
public:
    // 2^10 = 1024 slots, four times the 256-colour limit; at most 256 slots are ever filled, so
    // the probe loop in add always reaches an empty slot.
    static constexpr std::uint32_t kBits = 10;
    static constexpr std::uint32_t kSize = 1u << kBits;
    // Colours reach add masked to 24 bits, so this key never equals a real colour.
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;  // no 24-bit colour

    CountTable() { m_key.fill(kEmpty); }

    // Adds n pixels of colour c; false when c is new and the table is full.
    bool add(Color c, std::uint64_t n) {
        // Multiplies the colour by a fixed odd constant and keeps the top kBits bits of the 32-bit
        // product as the first slot; collisions probe linearly, wrapping at kSize.
        std::uint32_t slot = (c * 0x9E3779B1u) >> (32 - kBits);
        while (m_key[slot] != kEmpty) {
            if (m_key[slot] == c) {
                m_count[slot] += n;
                return true;
            }
            slot = (slot + 1) & (kSize - 1);
        }
        // A colour already present still merges its count when the table holds 256 keys; only a
        // 257th distinct colour fails.
        if (m_size == kMaxPaletteFileColors) return false;
        m_key[slot] = c;
        m_count[slot] = n;
        ++m_size;
        return true;
    }

    // The colours by falling count, ties by rising value.
    std::vector<Color> sorted() const {
        std::vector<std::pair<std::uint64_t, Color>> entries;
        for (std::uint32_t slot = 0; slot < kSize; ++slot)
            if (m_key[slot] != kEmpty) entries.emplace_back(m_count[slot], m_key[slot]);
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first > b.first : a.second < b.second;
        });
        std::vector<Color> colors;
        for (const auto& entry : entries) colors.push_back(entry.second);
        return colors;
    }

private:
    // Parallel arrays indexed by slot: a colour and its pixel count.
    std::array<Color, kSize> m_key;
    std::array<std::uint64_t, kSize> m_count{};
    int m_size = 0;
};

// Calls visit(colour, run length) for each run of one visible colour along
// the rows (top byte dropped); stops when visit returns false.
template <typename Visit>
bool forEachVisibleRun(const Image& image, Visit&& visit) {
    // Only a 32-bit image carries meaningful alpha; in other depths no pixel is skipped.
    const bool alpha = image.depth() == 32;
    for (int y = 0; y < image.height(); ++y) {
        const Color* row = image.row(y);
        int x = 0;
        while (x < image.width()) {
            if (alpha && alphaOf(row[x]) == 0) {
                ++x;
                continue;
            }
            const Color c = row[x] & kColorMask;
            int end = x + 1;
            while (end < image.width() && (row[end] & kColorMask) == c && !(alpha && alphaOf(row[end]) == 0)) ++end;
            if (!visit(c, static_cast<std::uint64_t>(end - x))) return false;
            x = end;
        }
    }
    return true;
}

// The number of distinct visible colours, exactly, in a bit set of all
// 2^24 colours.
std::size_t countVisibleColors(const Image& image) {
    // 2^24 bits is 2 MiB, one bit per possible colour. Example: colour 0x0000FF0A sets bit 2 of
    // byte 0x1FE1.
    constexpr std::size_t kSetBytes = (std::size_t{1} << 24) / 8;
    const ZeroedMemory memory = allocateZeroed(kSetBytes);
    auto* bits = static_cast<std::uint8_t*>(memory.get());
    std::size_t count = 0;
    forEachVisibleRun(image, [&](Color c, std::uint64_t) {
        std::uint8_t& byte = bits[c >> 3];
        const auto bit = static_cast<std::uint8_t>(1u << (c & 7u));
        if (!(byte & bit)) ++count;
        byte |= bit;
        return true;
    });
    return count;
}

}  // namespace

// Lower-cases the extension so ".GPL" matches; an empty extension never matches.
std::optional<PaletteFormat> paletteFormatFor(std::string_view path) {
    const std::string ext = toLowerAscii(pathExtension(path));  // without its dot
    for (const PaletteFormat format :
         {PaletteFormat::Gimp, PaletteFormat::Jasc, PaletteFormat::Act, PaletteFormat::Hex})
        if (!ext.empty() && ext == paletteExtension(format).substr(1)) return format;
    return std::nullopt;
}

std::string_view paletteExtension(PaletteFormat format) {
    switch (format) {
    case PaletteFormat::Gimp: return ".gpl";
    case PaletteFormat::Jasc: return ".pal";
    case PaletteFormat::Act: return ".act";
    case PaletteFormat::Hex: return ".hex";
    }
    // Reached only for a value outside the enumeration.
    return "";
}

PaletteRead parsePalette(std::span<const std::uint8_t> bytes, PaletteFormat format) {
    switch (format) {
    case PaletteFormat::Gimp: return parseGimp(bytes);
    case PaletteFormat::Jasc: return parseJasc(bytes);
    case PaletteFormat::Act: return parseAct(bytes);
    case PaletteFormat::Hex: return parseHex(bytes);
    }
    return failed("unknown palette format");
}

std::vector<std::uint8_t> encodePalette(const PaletteFile& palette, PaletteFormat format) {
    const std::size_t count = palette.colors.size();
    std::vector<std::uint8_t> out;
    // An empty vector signals a count outside 1..256; writePaletteFile checks the count first so
    // it never writes an empty file for that reason.
    if (count < 1 || count > static_cast<std::size_t>(kMaxPaletteFileColors)) return out;
    switch (format) {
    case PaletteFormat::Gimp: {
        append(out, std::string(kGimpHeader) + "\n");
        // A name or count with a line break would end the line early.
        std::string name = palette.name;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
        if (!name.empty()) append(out, "Name: " + name + "\n");
        if (palette.columns > 0) append(out, "Columns: " + std::to_string(palette.columns) + "\n");
        append(out, "#\n");
        for (const Color c : palette.colors) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%02x%02x%02x", redOf(c), greenOf(c), blueOf(c));
            // Each row's entry name is its hex value: red 255, green 128, blue 0 becomes "255 128
            // 0\tff8000".
            append(out, rgbRow(c, "%3d %3d %3d\t") + hex + "\n");
        }
        break;
    }
    case PaletteFormat::Jasc:
        append(out,
               std::string(kJascHeader) + "\r\n" + std::string(kJascVersion) + "\r\n" + std::to_string(count) + "\r\n");
        for (const Color c : palette.colors) append(out, rgbRow(c, "%d %d %d\r\n"));
        break;
    case PaletteFormat::Act: {
        // Example: 16 colours, or 256 with a transparent entry, give 772 bytes; 256 colours with
        // transparent -1 give 768. Unused triples stay zero.
        const bool counted = count < static_cast<std::size_t>(kMaxPaletteFileColors) || palette.transparent >= 0;
        out.assign(counted ? kActCountedBytes : kActTableBytes, 0);
        for (std::size_t i = 0; i < count; ++i) {
            out[3 * i] = static_cast<std::uint8_t>(redOf(palette.colors[i]));
            out[3 * i + 1] = static_cast<std::uint8_t>(greenOf(palette.colors[i]));
            out[3 * i + 2] = static_cast<std::uint8_t>(blueOf(palette.colors[i]));
        }
        if (counted) {
            // An index at or past the count is written as 0xFFFF, so the file always passes
            // parseAct's transparent check.
            const bool hasTransparent =
                palette.transparent >= 0 && static_cast<std::size_t>(palette.transparent) < count;
            const unsigned transparent =
                hasTransparent ? static_cast<unsigned>(palette.transparent) : kActNoTransparent;
            out[768] = static_cast<std::uint8_t>(count >> 8);
            out[769] = static_cast<std::uint8_t>(count);
            out[770] = static_cast<std::uint8_t>(transparent >> 8);
            out[771] = static_cast<std::uint8_t>(transparent);
        }
        break;
    }
    case PaletteFormat::Hex:
        for (const Color c : palette.colors) {
            char row[16];
            std::snprintf(row, sizeof row, "%02x%02x%02x\n", redOf(c), greenOf(c), blueOf(c));
            append(out, row);
        }
        break;
    }
    return out;
}

PaletteRead imagePalette(const Image& image) {
    if (image.isNull()) return failed("there is no image");
    // On the heap: the two arrays take about 12 KB.
    auto table = std::make_unique<CountTable>();
    const bool fits = forEachVisibleRun(image, [&](Color c, std::uint64_t n) { return table->add(c, n); });
    if (!fits)
        return failed("the image has " + std::to_string(countVisibleColors(image)) + " colours, more than the " +
                      std::to_string(kMaxPaletteFileColors) + " a palette may hold");
    PaletteRead read;
    read.palette.colors = table->sorted();
    // Reached when every pixel of a 32-bit image has alpha 0, or the image has no pixels.
    if (read.palette.colors.empty()) return failed("the image has no visible colour");
    return read;
}

PaletteRead readPaletteFile(const std::string& path) {
    const std::string name = "\"" + path + "\"";
    const std::optional<PaletteFormat> format = paletteFormatFor(path);
    if (!format) {
        // Any unrecognised extension is treated as an image, including files with no extension.
        LoadResult loaded = loadImageFile(path);
        if (!loaded.ok())
            return failed(loaded.message.empty() ? name + ": " + decodeErrorName(loaded.error) : loaded.message);
        PaletteRead read = imagePalette(loaded.image);
        if (!read.ok()) read.error = name + ": " + read.error;
        return read;
    }
    // The file is read whole, up to the 1 MiB limit, before parsing.
    FileBytes file = readFileBytes(path, kMaxPaletteFileBytes);
    if (file.error != DecodeError::None) return failed(file.message);
    PaletteRead read = parsePalette(file.bytes, *format);
    if (!read.ok()) read.error = name + ": " + read.error;
    return read;
}

std::string writePaletteFile(const std::string& path, const PaletteFile& palette) {
    const std::optional<PaletteFormat> format = paletteFormatFor(path);
    if (!format) return "cannot tell the palette format of \"" + path + "\" (use .gpl, .pal, .act or .hex)";
    // Checked here because encodePalette would return no bytes for these counts.
    if (palette.colors.empty()) return "the palette has no colours";
    if (palette.colors.size() > static_cast<std::size_t>(kMaxPaletteFileColors))
        return tooManyColors(palette.colors.size());
    PaletteFile named = palette;
    // An unnamed palette takes the file's name without its extension; only the GIMP format writes
    // it.
    if (named.name.empty()) named.name = filePartWithoutExtension(path);
    const std::vector<std::uint8_t> bytes = encodePalette(named, *format);
    // writeFileReplacing runs the callback to fill the new file; a non-empty string returned from
    // it is the failure reason.
    const std::string error = writeFileReplacing(path, [&](ByteSink& out) {
        return out.write(bytes.data(), bytes.size()) ? std::string() : std::string("the file could not be written");
    });
    return error.empty() ? error : "cannot save \"" + path + "\": " + error;
}

std::string palettePathFor(const std::string& chosen, PaletteFormat filterFormat) {
    // Example: "colours" with the JASC filter becomes "colours.pal", while "sunset.GPL" is kept as
    // chosen.
    if (paletteFormatFor(chosen)) return chosen;
    return chosen + std::string(paletteExtension(filterFormat));
}

std::vector<Color> paletteColors(const PaletteFile& palette) {
    std::vector<Color> colors;
    for (std::size_t i = 0; i < palette.colors.size(); ++i)
        if (static_cast<int>(i) != palette.transparent) colors.push_back(palette.colors[i] & kColorMask);
    return colors;
}

}  // namespace tarnel

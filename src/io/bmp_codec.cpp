/*
 * Decodes BMP files and the bitmap part of icons into an Image, and encodes images as uncompressed
 * BMP files. Decoding first runs parseDib, which reads the header fields, checks the format and
 * size against the limits, finds the channel masks and places the palette, all into a DibInfo.
 * decodeDib then allocates the image only after those checks and fills it from either a run-length
 * stream or plain rows. decodeIconDib halves the declared height and then applies the 1-bit
 * transparency mask, unless a 32-bit bitmap has some nonzero alpha. encodeBmp writes the headers
 * and then the rows bottom-up through a ByteSink, reporting progress per row.
 */
#include "io/bmp_codec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

#include "core/progress.h"
#include "io/byte_reader.h"

namespace tarnel {
namespace {

using bytes::has;
using bytes::i32;
using bytes::u16;
using bytes::u32;

// The file header holds 'BM' at bytes 0 and 1, the file size at byte 2 and the pixel data offset
// at byte 10.
constexpr std::size_t kFileHeaderSize = 14;
// The encoder writes a 40-byte header for 24-bit output and a 108-byte header for 32-bit output;
// readDibMasks also uses 40 to decide whether the masks follow the header.
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kV4HeaderSize = 108;

// Compression codes as stored at header byte 16; checkDibFormat accepts each one only with certain
// bit counts.
enum Compression : std::uint32_t {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitFields = 3,
    kAlphaBitFields = 6,
};

// One colour channel declared by a bit mask: the value is (pixel & mask) >>
// shift, `bits` wide, scaled to 0..255.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    // shift counts the mask's trailing zeros and bits spans its lowest to highest set bit, so
    // 0x03E0 gives shift 5 and bits 5; any zero bits inside a mask are counted too.
    explicit Channel(std::uint32_t m = 0) : mask(m) {
        if (m == 0) return;
        shift = std::countr_zero(m);
        bits = 32 - std::countl_zero(m >> shift);
    }
    // Wider channels keep their top 8 bits, so a 10-bit value of 1023 becomes 1023 >> 2 = 255.
    // Narrower channels are scaled with rounding, so a 5-bit value of 16 gives (16*255 + 15) / 31
    // = 132. An empty mask reads as 0.
    int value(std::uint32_t pixel) const {
        if (bits == 0) return 0;
        const std::uint64_t v = (pixel & mask) >> shift;
        if (bits >= 8) return static_cast<int>(v >> (bits - 8));
        const std::uint64_t maxValue = (std::uint64_t{1} << bits) - 1;
        return static_cast<int>((v * 255 + maxValue / 2) / maxValue);
    }
};

// What parseDib learns about a bitmap. height is already positive and divided for icons, and
// topDown keeps the sign it had. Palette entries are 4 bytes, or 3 for the OS/2 1.x header.
struct DibInfo {
    std::uint32_t headerSize = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool topDown = false;
    int bits = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
    std::size_t paletteOffset = 0;
    std::size_t paletteEnd = 0;
    int paletteEntrySize = 4;
    int paletteCount = 0;
};

// error None means success, and message is set only with an error.
struct Failure {
    DecodeError error = DecodeError::None;
    std::string message;
};

// Rows are padded to whole 4-byte words: width 5 at 24 bits is 120 bits, and (120 + 31) / 32 * 4
// gives 16 bytes.
std::uint64_t rowBytes(std::int64_t width, int bits) {
    return ((static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bits) + 31) / 32) * 4;
}

// The OS/2 1.x header (12 bytes): 16-bit sides, palette entries of 3 bytes.
bool isOs2v1(std::uint32_t headerSize) { return headerSize == 12; }
// The OS/2 2.x headers, whose compression 3 is not bit fields.
bool isOs2v2(std::uint32_t headerSize) { return headerSize == 16 || headerSize == 64; }

// Reads the header's size, sides, bit count and compression.
Failure readDibFields(std::span<const std::uint8_t> data, std::size_t at, int heightDivisor, DibInfo& info) {
    // The header's first 4 bytes give its own size, which is checked against the known sizes
    // before the whole header is required to be present.
    if (!has(data, at, 4)) return {DecodeError::Truncated, "the bitmap header is cut short"};
    info.headerSize = u32(data, at);
    const std::uint32_t hs = info.headerSize;
    if (!(isOs2v1(hs) || isOs2v2(hs) || hs == 40 || hs == 52 || hs == 56 || hs == 108 || hs == 124))
        return {DecodeError::Corrupt, "unsupported bitmap header size " + std::to_string(hs)};
    if (!has(data, at, hs)) return {DecodeError::Truncated, "the bitmap header is cut short"};

    std::int64_t height = 0;
    // OS/2 1.x stores unsigned 16-bit sides and has no compression field. The other headers use
    // signed 32-bit sides, and only those of at least 20 bytes carry compression, so a 16-byte
    // header stays kRgb.
    if (isOs2v1(hs)) {
        info.width = u16(data, at + 4);
        height = u16(data, at + 6);
        info.bits = u16(data, at + 10);
        info.paletteEntrySize = 3;
    } else {
        info.width = i32(data, at + 4);
        height = i32(data, at + 8);
        info.bits = u16(data, at + 14);
        if (hs >= 20) info.compression = u32(data, at + 16);
    }
    // A negative height means the rows are stored top first: -10 gives a height of 10 with topDown
    // set. Negating in 64 bits cannot overflow.
    if (height < 0) {
        info.topDown = true;
        height = -height;
    }
    // For icons the declared height covers the colour rows and the mask rows, so a declared 64
    // gives 32 image rows.
    if (heightDivisor > 1) height /= heightDivisor;
    info.height = height;
    return {};
}

// Whether the bit count, the compression and the size can be decoded.
Failure checkDibFormat(const DibInfo& info, const DecodeLimits& limits) {
    // RLE8 is accepted only at 8 bits and RLE4 only at 4 bits. Bit fields are accepted only at 16
    // or 32 bits and not with OS/2 2.x headers. A non-positive side is reported as Corrupt and an
    // oversized one as TooLarge.
    const int b = info.bits;
    if (b != 1 && b != 2 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32)
        return {DecodeError::Corrupt, "unsupported bit count " + std::to_string(b)};
    const std::uint32_t c = info.compression;
    const bool valid = (c == kRgb) || (c == kRle8 && b == 8) || (c == kRle4 && b == 4) ||
                       (!isOs2v2(info.headerSize) && (c == kBitFields || c == kAlphaBitFields) && (b == 16 || b == 32));
    if (!valid)
        return {DecodeError::Corrupt,
                "unsupported compression " + std::to_string(c) + " for " + std::to_string(b) + " bits per pixel"};

    if (std::string why = checkImageSize(info.width, info.height, limits); !why.empty())
        return {info.width <= 0 || info.height <= 0 ? DecodeError::Corrupt : DecodeError::TooLarge, why};
    return {};
}

// Reads the channel masks, declared or implied by the bit count; `next` is
// where the header ends and becomes where the masks do.
Failure readDibMasks(std::span<const std::uint8_t> data, std::size_t at, DibInfo& info, std::size_t& next) {
    const std::uint32_t hs = info.headerSize, c = info.compression;
    // With a 40-byte header the masks (three, or four with alpha) come right after it, and next
    // moves past them. Larger headers hold the masks from their byte 40 on, as many as fit: 52
    // bytes give three and 56 or more give four.
    if (c == kBitFields || c == kAlphaBitFields) {
        const int count = c == kAlphaBitFields ? 4 : 3;
        if (hs == kInfoHeaderSize) {  // the masks follow the header
            if (!has(data, next, 4u * count)) return {DecodeError::Truncated, "the bit fields are cut short"};
            for (int i = 0; i < count; ++i) info.masks[i] = u32(data, next + 4u * i);
            next += 4u * count;
        } else {  // the masks are part of the header
            for (int i = 0; i < 4 && 40u + 4u * i + 4u <= hs; ++i) info.masks[i] = u32(data, at + 40 + 4u * i);
            // Plain bit fields with a header shorter than 56 bytes never use an alpha mask.
            if (c == kBitFields && hs < 56) info.masks[3] = 0;
        }
    } else if (info.bits == 16) {
        info.masks[0] = 0x7C00;
        info.masks[1] = 0x03E0;
        info.masks[2] = 0x001F;
    } else if (info.bits == 32) {
        info.masks[0] = 0x00FF0000;
        info.masks[1] = 0x0000FF00;
        info.masks[2] = 0x000000FF;
    }
    return {};
}

// Places the palette at `offset`: as many entries as the bit count allows,
// fewer if the header says so, ending at paletteLimit at the latest.
Failure placeDibPalette(std::span<const std::uint8_t> data, std::size_t at, std::size_t offset,
                        std::size_t paletteLimit, DibInfo& info) {
    info.paletteOffset = offset;
    // Only bit counts up to 8 get a palette. Its size starts at 2^bits, is cut to the colours-used
    // field at header byte 32 when that is nonzero and smaller, and then to the whole entries that
    // fit before paletteLimit. An 8-bit bitmap declaring 16 colours gets 16 entries. For deeper
    // bitmaps the count is 0 and paletteEnd equals offset.
    if (info.bits <= 8) {
        std::uint32_t count = 1u << info.bits;
        if (!isOs2v1(info.headerSize) && info.headerSize >= 36) {
            const std::uint32_t used = u32(data, at + 32);
            if (used != 0 && used < count) count = used;
        }
        if (paletteLimit > offset)
            count = std::min<std::uint32_t>(
                count, static_cast<std::uint32_t>((paletteLimit - offset) / info.paletteEntrySize));
        info.paletteCount = static_cast<int>(count);
    }
    info.paletteEnd = offset + static_cast<std::size_t>(info.paletteCount) * info.paletteEntrySize;
    // paletteEnd is also where icon pixels start, so it must lie inside the data.
    if (info.paletteEnd > data.size()) return {DecodeError::Truncated, "the palette is cut short"};
    return {};
}

// Reads the header at `at`. `heightDivisor` is 2 for icon bitmaps, whose
// height counts the mask rows too.
// The palette ends at paletteLimit at the latest (a BMP file's pixel offset),
// whatever count the header declares.
Failure parseDib(std::span<const std::uint8_t> data, std::size_t at, int heightDivisor, std::size_t paletteLimit,
                 const DecodeLimits& limits, DibInfo& info) {
    // The order matters: the format check needs the fields, the masks need the compression, and
    // the palette starts where the masks end.
    if (Failure f = readDibFields(data, at, heightDivisor, info); f.error != DecodeError::None) return f;
    if (Failure f = checkDibFormat(info, limits); f.error != DecodeError::None) return f;
    std::size_t next = at + info.headerSize;
    if (Failure f = readDibMasks(data, at, info, next); f.error != DecodeError::None) return f;
    return placeDibPalette(data, at, next, paletteLimit, info);
}

// Palette as colour values, padded to 256 entries with black so that any
// index is safe.
std::array<Color, 256> readPalette(std::span<const std::uint8_t> data, const DibInfo& info) {
    // Entries are stored as blue, green, red and, for 4-byte entries, an ignored fourth byte.
    // Index values are masked to 8 bits before lookup, so unused entries stay zero.
    std::array<Color, 256> palette{};
    for (int i = 0; i < info.paletteCount; ++i) {
        const std::size_t p = info.paletteOffset + static_cast<std::size_t>(i) * info.paletteEntrySize;
        palette[i] = rgb(data[p + 2], data[p + 1], data[p]);
    }
    return palette;
}

int fileRowOf(const DibInfo& info, std::int64_t imageRow) {
    // Maps between file row order and image row order: in a bottom-up file, row 0 is image row
    // height - 1. The mapping is its own inverse.
    return static_cast<int>(info.topDown ? imageRow : info.height - 1 - imageRow);
}

void decodeUncompressed(std::span<const std::uint8_t> data, std::size_t pixelOffset, const DibInfo& info,
                        const std::array<Color, 256>& palette, bool alphaFromTopByte, Image& image) {
    // Each file row starts at pixelOffset + stride * row, and decodeDib has already checked that
    // the data holds those rows.
    const std::uint64_t stride = rowBytes(info.width, info.bits);
    const int width = image.width();
    const Channel red(info.masks[0]), green(info.masks[1]), blue(info.masks[2]), alpha(info.masks[3]);
    for (int fileRow = 0; fileRow < image.height(); ++fileRow) {
        const std::uint8_t* src = data.data() + pixelOffset + stride * static_cast<std::uint64_t>(fileRow);
        Color* dst = image.row(fileRowOf(info, fileRow));
        switch (info.bits) {
        case 1:
        case 2:
        case 4:
        case 8: {
            const int bits = info.bits;
            // Indices are packed with the most significant bits first: at 4 bits, x = 3 gives
            // shift 8 - 4*2 = 0, the low nibble of byte 1.
            const int perByte = 8 / bits;
            const unsigned mask = (1u << bits) - 1;
            for (int x = 0; x < width; ++x) {
                const int shift = 8 - bits * (x % perByte + 1);
                dst[x] = palette[(src[x / perByte] >> shift) & mask];
            }
            break;
        }
        case 24:
            for (int x = 0; x < width; ++x, src += 3) dst[x] = rgb(src[2], src[1], src[0]);
            break;
        case 16:
        case 32: {
            const bool wide = info.bits == 32;
            const bool hasAlpha = alpha.bits > 0;
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* s = src + (wide ? 4 * x : 2 * x);
                // Pixels are little-endian. With alphaFromTopByte the bytes are read directly as
                // blue, green, red and alpha, and the masks are not used.
                const std::uint32_t p = wide ? (s[0] | (s[1] << 8) | (s[2] << 16) | (std::uint32_t{s[3]} << 24))
                                             : static_cast<std::uint32_t>(s[0] | (s[1] << 8));
                if (alphaFromTopByte) dst[x] = rgba(s[2], s[1], s[0], s[3]);
                else dst[x] = rgba(red.value(p), green.value(p), blue.value(p), hasAlpha ? alpha.value(p) : 0);
            }
            break;
        }
        }
        reportProgress(fileRow + 1, image.height());
    }
}

// Run-length streams: pixels are written only inside the image; the stream
// may end early (the rest stays black), and each step consumes at least two
// bytes, so hostile streams cost time proportional to their size.
void decodeRle(std::span<const std::uint8_t> data, std::size_t pos, const DibInfo& info,
               const std::array<Color, 256>& palette, Image& image) {
    // x and y count in file order. put writes only inside the image but always advances x, so
    // pixels past the edge still move the position.
    const bool four = info.compression == kRle4;
    const std::int64_t width = info.width;
    const std::int64_t height = info.height;
    std::int64_t x = 0;
    std::int64_t y = 0;  // file row
    auto put = [&](unsigned index) {
        if (x < width && y < height) image.row(fileRowOf(info, y))[x] = palette[index & 0xFF];
        ++x;
    };
    while (y < height && has(data, pos, 2)) {
        const unsigned count = data[pos];
        const unsigned value = data[pos + 1];
        pos += 2;
        // An encoded run repeats value count times; in RLE4 value holds two indices, used high
        // nibble first and then low. Only the part inside the row is written and the rest just
        // advances x: with width 10, x 8 and count 5, two pixels are written and x ends at 13.
        if (count > 0) {
            const unsigned n =
                static_cast<unsigned>(std::min<std::int64_t>(count, std::max<std::int64_t>(width - x, 0)));
            for (unsigned i = 0; i < n; ++i) put(four ? ((i & 1) ? value & 0x0F : value >> 4) : value);
            x += count - n;
            continue;
        }
        // A count of 0 introduces an escape, chosen by the second byte.
        if (value == 0) {  // end of line
            x = 0;
            ++y;
            reportProgress(y, height);
        } else if (value == 1) {  // end of bitmap
            break;
        } else if (value == 2) {  // delta
            // A delta moves right by its first byte and down by its second.
            if (!has(data, pos, 2)) break;
            x += data[pos];
            y += data[pos + 1];
            pos += 2;
            reportProgress(y, height);
        } else {  // absolute run of `value` pixels, padded to a 16-bit boundary
            // RLE4 packs two indices per byte, so a run of 5 takes 3 bytes and is padded to 4.
            // Reading stops at the end of the data or of the row, and the stream stops when the
            // padded run would pass the end of the data.
            const std::size_t runBytes = four ? (value + 1) / 2 : value;
            const std::size_t padded = (runBytes + 1) & ~std::size_t{1};
            const std::size_t available = std::min(runBytes, data.size() - pos);
            for (unsigned i = 0; i < value; ++i) {
                const std::size_t byteIndex = four ? i / 2 : i;
                if (byteIndex >= available || x >= width) break;
                const unsigned b = data[pos + byteIndex];
                put(four ? ((i & 1) ? b & 0x0F : b >> 4) : b);
            }
            if (!has(data, pos, padded)) break;
            pos += padded;
        }
    }
}

// Shared by BMP files and icons: decodes the bitmap described by info whose
// pixels start at pixelOffset.
DecodeResult decodeDib(std::span<const std::uint8_t> data, std::size_t pixelOffset, const DibInfo& info,
                       bool alphaFromTopByte, Image& image) {
    // The depth is 32 only when a 16- or 32-bit bitmap has an alpha mask or the caller reads alpha
    // from the top byte.
    const std::array<Color, 256> palette = readPalette(data, info);
    const bool alphaMask = (info.bits == 16 || info.bits == 32) && info.masks[3] != 0;
    const int depth = (alphaMask || alphaFromTopByte) ? 32 : 24;
    if (info.compression == kRle8 || info.compression == kRle4) {
        // A run-length stream needs at least one byte; the image starts filled with 0, which is
        // what stays wherever the stream writes nothing.
        if (pixelOffset >= data.size()) return decodeFailure(DecodeError::Truncated, "no pixel data");
        image = Image(static_cast<int>(info.width), static_cast<int>(info.height), depth, 0);
        decodeRle(data, pixelOffset, info, palette, image);
        return {};
    }
    // Every row but the last needs its full stride, while the last may lack its padding: width 5
    // at 24 bits and height 2 need 16 + 15 = 31 bytes.
    const std::uint64_t stride = rowBytes(info.width, info.bits);
    const std::uint64_t lastRow = (static_cast<std::uint64_t>(info.width) * info.bits + 7) / 8;
    const std::uint64_t needed = stride * static_cast<std::uint64_t>(info.height - 1) + lastRow;
    // Checking pixelOffset first keeps the subtraction from wrapping.
    if (pixelOffset > data.size() || needed > data.size() - pixelOffset)
        return decodeFailure(DecodeError::Truncated, "the pixel data is cut short");
    image = Image(static_cast<int>(info.width), static_cast<int>(info.height), depth, 0);
    decodeUncompressed(data, pixelOffset, info, palette, alphaFromTopByte, image);
    return {};
}

}  // namespace

bool isBmp(std::span<const std::uint8_t> data) {
    // The 14-byte minimum keeps the read of the pixel offset at byte 10 inside the data.
    return data.size() >= kFileHeaderSize && data[0] == 'B' && data[1] == 'M';
}

DecodeResult decodeBmp(std::span<const std::uint8_t> data, const DecodeLimits& limits) {
    if (!isBmp(data)) return decodeFailure(DecodeError::UnknownFormat, "not a BMP file");
    DibInfo info;
    // The pixel offset also bounds the palette, and it must lie past both headers.
    const std::uint32_t offBits = u32(data, 10);
    if (Failure f = parseDib(data, kFileHeaderSize, 1, offBits, limits, info); f.error != DecodeError::None)
        return decodeFailure(f.error, std::move(f.message));
    if (offBits < kFileHeaderSize + info.headerSize)
        return decodeFailure(DecodeError::Corrupt, "the pixel data offset points into the header");
    DecodeResult result;
    // Decodes into result.image; on failure r is returned, so the caller never receives a partial
    // image.
    DecodeResult r = decodeDib(data, offBits, info, false, result.image);
    if (!r.ok()) return r;
    return result;
}

DecodeResult decodeIconDib(std::span<const std::uint8_t> dib, const DecodeLimits& limits) {
    DibInfo info;
    // An icon bitmap has no file header: its header starts at byte 0, its palette may run to the
    // end of the data, and its pixels start right after the palette or masks.
    if (Failure f = parseDib(dib, 0, 2, dib.size(), limits, info); f.error != DecodeError::None)
        return decodeFailure(f.error, std::move(f.message));
    if (info.compression == kRle8 || info.compression == kRle4)
        return decodeFailure(DecodeError::Corrupt, "compressed icon bitmaps are not supported");
    // Plain 32-bit icons take alpha from each pixel's fourth byte.
    const bool topByteAlpha = info.bits == 32 && info.compression == kRgb;
    DecodeResult result;
    DecodeResult r = decodeDib(dib, info.paletteEnd, info, topByteAlpha, result.image);
    if (!r.ok()) return r;
    Image& image = result.image;
    // Depth is always 32 here, since the mask or the alpha byte gives transparency.
    image.setDepth(32);

    bool useMask = true;
    // A 32-bit icon whose alpha is zero everywhere is treated as having no alpha, and its mask
    // decides transparency instead.
    if (info.bits == 32) {
        const Color* p = image.data();
        useMask = std::all_of(p, p + image.pixelCount(), [](Color c) { return alphaOf(c) == 0; });
    }
    if (!useMask) return result;

    // The mask follows the colour rows; when it is missing the icon is opaque.
    const std::uint64_t maskOffset =
        info.paletteEnd + rowBytes(info.width, info.bits) * static_cast<std::uint64_t>(info.height);
    const std::uint64_t maskStride = rowBytes(info.width, 1);
    // The mask is used only if all its rows fit in the data; otherwise every pixel is made opaque.
    const bool haveMask =
        maskOffset <= dib.size() && maskStride * static_cast<std::uint64_t>(info.height) <= dib.size() - maskOffset;
    for (int fileRow = 0; fileRow < image.height(); ++fileRow) {
        Color* dst = image.row(fileRowOf(info, fileRow));
        const std::uint8_t* mask = haveMask ? dib.data() + maskOffset + maskStride * fileRow : nullptr;
        for (int x = 0; x < image.width(); ++x) {
            // A set bit, most significant first, means transparent. The colour bits are kept and
            // alpha is set to full or to zero.
            const bool transparent = mask && ((mask[x >> 3] >> (7 - (x & 7))) & 1);
            dst[x] = (dst[x] & kColorMask) | (transparent ? 0u : kAlphaMask);
        }
    }
    return result;
}

namespace {

// The file header and the bitmap header of an uncompressed BMP file: 24-bit,
// or 32-bit with bit fields and alpha in the version 4 header.
std::vector<std::uint8_t> bmpHeaders(const Image& image, bool alpha, std::uint64_t pixelBytes) {
    // The height is written positive, which marks the rows as bottom-up to match the order
    // encodeBmp writes them. The file size, pixel offset and pixel byte count come from the
    // caller's already-checked total.
    const int bits = alpha ? 32 : 24;
    const std::uint32_t headerSize = alpha ? kV4HeaderSize : kInfoHeaderSize;
    const std::uint64_t offset = kFileHeaderSize + headerSize;
    std::vector<std::uint8_t> header(static_cast<std::size_t>(offset), 0);
    std::uint8_t* p = header.data();
    p[0] = 'B';
    p[1] = 'M';
    bytes::put32(p + 2, static_cast<std::uint32_t>(offset + pixelBytes));
    bytes::put32(p + 10, static_cast<std::uint32_t>(offset));
    std::uint8_t* h = p + kFileHeaderSize;
    constexpr std::uint32_t kPixelsPerMetre = 2835;  // 72 dots per inch
    bytes::put32(h, headerSize);
    bytes::put32(h + 4, static_cast<std::uint32_t>(image.width()));
    bytes::put32(h + 8, static_cast<std::uint32_t>(image.height()));
    bytes::put16(h + 12, 1);
    bytes::put16(h + 14, static_cast<std::uint32_t>(bits));
    bytes::put32(h + 16, alpha ? kBitFields : kRgb);
    bytes::put32(h + 20, static_cast<std::uint32_t>(pixelBytes));
    bytes::put32(h + 24, kPixelsPerMetre);
    bytes::put32(h + 28, kPixelsPerMetre);
    // The version 4 fields are the four masks at bytes 40 to 52, followed by the colour space type
    // at byte 56.
    if (alpha) {
        constexpr std::uint32_t kSrgbColourSpace = 0x73524742;  // 'sRGB'
        bytes::put32(h + 40, 0x00FF0000);
        bytes::put32(h + 44, 0x0000FF00);
        bytes::put32(h + 48, 0x000000FF);
        bytes::put32(h + 52, kAlphaMask);
        bytes::put32(h + 56, kSrgbColourSpace);
    }
    return header;
}

// One row's pixels as the file stores them: blue, green, red and with
// alpha the alpha byte.
void packBmpRow(const Color* src, int width, bool alpha, std::uint8_t* dst) {
    // Only pixel bytes are written, so the caller's row padding keeps whatever it holds.
    if (alpha) {
        for (int x = 0; x < width; ++x, dst += 4) {
            const Color c = src[x];
            dst[0] = static_cast<std::uint8_t>(blueOf(c));
            dst[1] = static_cast<std::uint8_t>(greenOf(c));
            dst[2] = static_cast<std::uint8_t>(redOf(c));
            dst[3] = static_cast<std::uint8_t>(alphaOf(c));
        }
    } else {
        for (int x = 0; x < width; ++x, dst += 3) {
            const Color c = src[x];
            dst[0] = static_cast<std::uint8_t>(blueOf(c));
            dst[1] = static_cast<std::uint8_t>(greenOf(c));
            dst[2] = static_cast<std::uint8_t>(redOf(c));
        }
    }
}

}  // namespace

std::string encodeBmp(const Image& image, ByteSink& out) {
    if (image.isNull()) return "there is no image to write";
    // Only 32-bit images keep alpha, and all others are written as 24-bit.
    const bool alpha = image.depth() == 32;
    const std::uint32_t headerSize = alpha ? kV4HeaderSize : kInfoHeaderSize;
    const std::uint64_t stride = rowBytes(image.width(), alpha ? 32 : 24);
    const std::uint64_t pixelBytes = stride * static_cast<std::uint64_t>(image.height());
    const std::uint64_t offset = kFileHeaderSize + headerSize;
    // The file size and pixel offset are 32-bit fields, so the whole file must fit in 32 bits.
    if (offset + pixelBytes > std::numeric_limits<std::uint32_t>::max()) return "the image is too large for a BMP file";
    const std::vector<std::uint8_t> header = bmpHeaders(image, alpha, pixelBytes);
    if (!out.write(header.data(), header.size())) return "writing failed";
    // Bottom-up rows; the padding bytes stay zero.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(stride), 0);
    // One row buffer is reused for every row, and progress counts the rows written so far.
    for (int y = image.height() - 1; y >= 0; --y) {
        packBmpRow(image.row(y), image.width(), alpha, row.data());
        if (!out.write(row.data(), row.size())) return "writing failed";
        reportProgress(image.height() - y, image.height());
    }
    return {};
}

}  // namespace tarnel

#include "io/gif_codec.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "core/progress.h"
#include "io/byte_reader.h"
#include "io/png_indexed.h"

namespace tarnel {
namespace {

constexpr int kGraphicControlCode = 0xF9;
constexpr int kMaxLzwBits = 12;
constexpr int kMaxGifSide = 65535;

// Follows a frame's LZW data as giflib reads it, sub-block lengths
// included, and counts its clear codes: each one makes giflib reset its
// whole code table, so a stream of nothing else costs thousands of steps
// per byte. The code width follows giflib's own rule.
class ClearCodeCounter {
public:
    void start(int codeSize) {
        m_codeSize = codeSize;
        m_clear = 1 << codeSize;
        restart();
        m_active = true;
    }
    void stop() { m_active = false; }
    std::uint64_t clears() const { return m_clears; }

    void feed(const std::uint8_t* data, std::size_t size) {
        for (std::size_t i = 0; i < size && m_active; ++i) {
            const std::uint32_t byte = data[i];
            if (m_blockLeft == 0) {
                // A sub-block's length; zero ends the data.
                m_blockLeft = static_cast<int>(byte);
                if (byte == 0) m_active = false;
                continue;
            }
            --m_blockLeft;
            m_bits |= byte << m_bitCount;
            m_bitCount += 8;
            while (m_active && m_bitCount >= m_width) {
                const int code = static_cast<int>(m_bits & ((1u << m_width) - 1));
                m_bits >>= m_width;
                m_bitCount -= m_width;
                if (m_nextCode < (1 << kMaxLzwBits) + 1 && ++m_nextCode > m_limit && m_width < kMaxLzwBits) {
                    m_limit <<= 1;
                    ++m_width;
                }
                if (code == m_clear) {
                    ++m_clears;
                    restart();
                } else if (code == m_clear + 1) {
                    m_active = false;  // the end code: giflib reads no further code
                }
            }
        }
    }

private:
    void restart() {
        m_nextCode = m_clear + 2;
        m_width = m_codeSize + 1;
        m_limit = 1 << m_width;
    }

    bool m_active = false;
    int m_codeSize = 0;
    int m_clear = 0;
    int m_nextCode = 0;
    int m_width = 0;
    int m_limit = 0;
    int m_blockLeft = 0;
    std::uint32_t m_bits = 0;
    int m_bitCount = 0;
    std::uint64_t m_clears = 0;
};

struct ReadState {
    std::span<const std::uint8_t> data;
    std::size_t pos = 0;
    bool ranOut = false;
    ClearCodeCounter counter;
    std::uint64_t maxClears = 0;
    bool tooMuchWork = false;
};

int readFromMemory(GifFileType* gif, GifByteType* out, int length) {
    auto* state = static_cast<ReadState*>(gif->UserData);
    const auto n = static_cast<std::size_t>(std::max(length, 0));
    if (n > state->data.size() - state->pos) {
        state->ranOut = true;
        return 0;
    }
    const std::uint8_t* from = state->data.data() + state->pos;
    state->counter.feed(from, n);
    if (state->counter.clears() > state->maxClears) {
        state->tooMuchWork = true;
        return 0;
    }
    std::memcpy(out, from, n);
    state->pos += n;
    return length;
}

struct DecoderCloser {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using Decoder = std::unique_ptr<GifFileType, DecoderCloser>;

// Skips the rest of an extension whose first sub-block was read.
bool skipExtension(GifFileType* gif, GifByteType* block) {
    while (block)
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
    return true;
}

// The row that the stored row `index` of an interlaced frame is: the rows
// come in four passes, every 8th from 0, every 8th from 4, every 4th from
// 2, every 2nd from 1.
int interlacedRow(int index, int height) {
    constexpr int kStart[4] = {0, 4, 2, 1};
    constexpr int kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        const int rows = height > kStart[pass] ? (height - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
        if (index < rows) return kStart[pass] + index * kStep[pass];
        index -= rows;
    }
    return 0;
}

// Whether another frame follows, skipping extensions on the way; a file
// that ends or breaks off here has none.
bool anotherFrameFollows(GifFileType* gif) {
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
        if (type == IMAGE_DESC_RECORD_TYPE) return true;
        if (type != EXTENSION_RECORD_TYPE) return false;
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR || !skipExtension(gif, block)) return false;
    }
}

// The failure of a read that stopped: too much work and data that ran out
// say so; anything else is `what`.
DecodeResult readFailure(const ReadState& state, const std::string& what) {
    if (state.tooMuchWork)
        return decodeFailure(DecodeError::TooLarge, "the GIF image data restarts its code table more than " +
                                                        std::to_string(state.maxClears) + " times");
    return decodeFailure(state.ranOut ? DecodeError::Truncated : DecodeError::Corrupt,
                         state.ranOut ? "the GIF data ends too soon" : what);
}

// Reads the records before the first image: the last Graphic Control
// Extension among them says which index is transparent (-1: none).
std::optional<DecodeResult> readToFirstImage(GifFileType* gif, const ReadState& state, int& transparent) {
    transparent = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return readFailure(state, "unknown GIF record");
        if (type == IMAGE_DESC_RECORD_TYPE) return std::nullopt;
        if (type == TERMINATE_RECORD_TYPE) return decodeFailure(DecodeError::Corrupt, "the GIF file holds no image");
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return readFailure(state, "damaged GIF extension");
        if (code == kGraphicControlCode && block && block[0] >= 4) transparent = (block[1] & 1) ? block[4] : -1;
        if (!skipExtension(gif, block)) return readFailure(state, "damaged GIF extension");
    }
}

// A frame's place on the canvas.
struct FramePlace {
    int left = 0, top = 0, width = 0, height = 0;
};

// The colours of a frame's table, opaque black beyond it.
std::array<Color, 256> framePalette(const ColorMapObject& map, int transparent) {
    std::array<Color, 256> palette;
    palette.fill(kAlphaMask);
    for (int i = 0; i < std::min(map.ColorCount, 256); ++i) {
        const GifColorType& c = map.Colors[i];
        palette[static_cast<std::size_t>(i)] = rgba(c.Red, c.Green, c.Blue, 255);
    }
    if (transparent >= 0) palette[static_cast<std::size_t>(transparent)] &= kColorMask;
    return palette;
}

// Decodes a frame's rows into the image until the data fails; returns how
// many were read, and notes any pixel that is not opaque.
int readFrameRows(GifFileType* gif, const FramePlace& frame, const std::array<Color, 256>& palette, Image& image,
                  bool& anyTransparent) {
    std::vector<GifPixelType> line(static_cast<std::size_t>(frame.width));
    int rowsRead = 0;
    for (; rowsRead < frame.height; ++rowsRead) {
        if (DGifGetLine(gif, line.data(), frame.width) == GIF_ERROR) break;
        const int y = gif->Image.Interlace ? interlacedRow(rowsRead, frame.height) : rowsRead;
        Color* out = image.row(frame.top + y) + frame.left;
        for (int x = 0; x < frame.width; ++x) {
            const Color c = palette[line[static_cast<std::size_t>(x)]];
            out[x] = c;
            anyTransparent |= c < kAlphaMask;
        }
        reportProgress(rowsRead + 1, frame.height);
    }
    return rowsRead;
}

// Skips the data of a frame without pixels unread.
std::optional<DecodeResult> skipFrameData(GifFileType* gif, const ReadState& state) {
    GifByteType* block = nullptr;
    int codeSize = 0;
    if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR) return readFailure(state, "damaged GIF image data");
    while (block)
        if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return readFailure(state, "damaged GIF image data");
    return std::nullopt;
}

}  // namespace

bool isGif(std::span<const std::uint8_t> data) {
    return data.size() >= 6 &&
           (std::memcmp(data.data(), "GIF87a", 6) == 0 || std::memcmp(data.data(), "GIF89a", 6) == 0);
}

DecodeResult decodeGif(std::span<const std::uint8_t> data, const DecodeLimits& limits) {
    if (!isGif(data)) return decodeFailure(DecodeError::Corrupt, "not a GIF file");
    ReadState state;
    state.data = data;
    state.maxClears = limits.maxGifClearCodes;
    int error = 0;
    const Decoder gif(DGifOpen(&state, readFromMemory, &error));
    if (!gif) return readFailure(state, "the GIF header is damaged");
    int transparent = -1;
    if (auto failed = readToFirstImage(gif.get(), state, transparent)) return std::move(*failed);

    // The frame's place, read before giflib sees it: its size decides the
    // canvas, which is checked against the budget before anything is
    // decoded (and before giflib multiplies the frame's sides in a long,
    // 32 bits on Windows).
    if (!bytes::has(data, state.pos, 9)) {
        state.ranOut = true;
        return readFailure(state, "");
    }
    const FramePlace frame{bytes::u16(data, state.pos), bytes::u16(data, state.pos + 2),
                           bytes::u16(data, state.pos + 4), bytes::u16(data, state.pos + 6)};
    const int width = std::max(gif->SWidth, frame.left + frame.width);
    const int height = std::max(gif->SHeight, frame.top + frame.height);
    if (std::string why = checkImageSize(width, height, limits); !why.empty())
        return decodeFailure(width <= 0 || height <= 0 ? DecodeError::Corrupt : DecodeError::TooLarge, why);

    if (DGifGetImageHeader(gif.get()) == GIF_ERROR) return readFailure(state, "damaged GIF image descriptor");
    const ColorMapObject* map = gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap;
    if (!map) return decodeFailure(DecodeError::Corrupt, "the GIF image has no colour table");
    const std::array<Color, 256> palette = framePalette(*map, transparent);

    // giflib has read the LZW code size, the byte before the data.
    state.counter.start(data[state.pos - 1]);
    Image image(width, height, 32, 0);
    bool anyTransparent = frame.width < width || frame.height < height;
    const bool emptyFrame = frame.width == 0 || frame.height == 0;
    const int rowsRead = emptyFrame ? 0 : readFrameRows(gif.get(), frame, palette, image, anyTransparent);
    state.counter.stop();

    DecodeResult result;
    if (emptyFrame) {
        if (auto failed = skipFrameData(gif.get(), state)) return std::move(*failed);
    } else if (rowsRead < frame.height) {
        // An end code before the last pixel leaves the rest of the frame
        // transparent; anything else refuses the file.
        if (gif->Error != D_GIF_ERR_EOF_TOO_SOON || state.ranOut || state.tooMuchWork)
            return readFailure(state, "damaged GIF image data");
        anyTransparent = true;
        result.damage = "the GIF image data ends after " + std::to_string(rowsRead) + " of " +
                        std::to_string(frame.height) + " rows";
    }
    if (result.damage.empty() && anotherFrameFollows(gif.get())) result.note = kGifFirstFrameOnly;
    if (!anyTransparent) {
        for (std::size_t i = 0; i < image.pixelCount(); ++i) image.data()[i] &= kColorMask;
        image.setDepth(24);
    }
    result.image = std::move(image);
    return result;
}

namespace {

int writeToSink(GifFileType* gif, const GifByteType* data, int length) {
    auto* sink = static_cast<ByteSink*>(gif->UserData);
    return length <= 0 || sink->write(data, static_cast<std::size_t>(length)) ? length : 0;
}

// The image with every pixel either opaque or transparent: alpha below 128
// becomes one transparent colour, the rest opaque. Nothing when the image
// is opaque already.
std::optional<Image> onOffTransparency(const Image& image) {
    if (image.depth() != 32) return std::nullopt;
    const Color* pixels = image.data();
    const std::size_t count = image.pixelCount();
    std::optional<Color> clear;
    bool translucent = false;
    for (std::size_t i = 0; i < count; ++i) {
        const int alpha = alphaOf(pixels[i]);
        if (alpha == 255) continue;
        translucent = true;
        if (alpha == 0) {
            clear = pixels[i] & kColorMask;
            break;
        }
        if (alpha < 128 && !clear) clear = pixels[i] & kColorMask;
    }
    if (!translucent) return std::nullopt;
    Image out(image.width(), image.height(), 32);
    Color* to = out.data();
    const Color clearColor = clear.value_or(0);
    for (std::size_t i = 0; i < count; ++i) to[i] = alphaOf(pixels[i]) < 128 ? clearColor : pixels[i] | kAlphaMask;
    return out;
}

struct EncoderCloser {
    void operator()(GifFileType* gif) const { EGifCloseFile(gif, nullptr); }
};

}  // namespace

std::string encodeGif(const Image& image, ByteSink& out) {
    if (image.isNull()) return "there is no image to write";
    if (image.width() > kMaxGifSide || image.height() > kMaxGifSide)
        return "a GIF image is at most " + std::to_string(kMaxGifSide) + " pixels wide and high";
    const std::optional<Image> onOff = onOffTransparency(image);
    std::optional<IndexedPixels> pixels = indexPixels(onOff ? *onOff : image);
    if (!pixels) return kTooManyColorsForGif;

    // The table's size is a power of two, 2 at least.
    const int count = static_cast<int>(pixels->palette.size());
    int bits = 1;
    while ((1 << bits) < count) ++bits;
    std::array<GifColorType, 256> colors{};
    int transparent = -1;
    for (int i = 0; i < count; ++i) {
        const Color c = pixels->palette[static_cast<std::size_t>(i)];
        colors[static_cast<std::size_t>(i)] = {static_cast<GifByteType>(redOf(c)), static_cast<GifByteType>(greenOf(c)),
                                               static_cast<GifByteType>(blueOf(c))};
        if (image.depth() == 32 && alphaOf(c) == 0) transparent = i;
    }
    const std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map(GifMakeMapObject(1 << bits, colors.data()),
                                                                         GifFreeMapObject);
    if (!map) return "not enough memory to encode the image";

    int error = 0;
    std::unique_ptr<GifFileType, EncoderCloser> gif(EGifOpen(&out, writeToSink, &error));
    if (!gif) return "not enough memory to encode the image";
    EGifSetGifVersion(gif.get(), true);
    const char* failed = "writing the GIF failed";
    if (EGifPutScreenDesc(gif.get(), image.width(), image.height(), 8, 0, map.get()) == GIF_ERROR) return failed;
    if (transparent >= 0) {
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, transparent};
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        if (EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_ERROR) return failed;
    }
    if (EGifPutImageDesc(gif.get(), 0, 0, image.width(), image.height(), false, nullptr) == GIF_ERROR) return failed;
    GifPixelType* row = pixels->indices.data();
    for (int y = 0; y < image.height(); ++y, row += image.width()) {
        if (EGifPutLine(gif.get(), row, image.width()) == GIF_ERROR) return failed;
        reportProgress(y + 1, image.height());
    }
    if (EGifCloseFile(gif.release(), &error) == GIF_ERROR) return failed;
    return {};
}

}  // namespace tarnel

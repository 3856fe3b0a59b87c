/*
 * Implements the shared codec helpers: names for formats and errors, the memory sink, the reporter
 * that passes progress on without throwing, and the size check that decoders apply before
 * allocating.
 */
#include "io/codec.h"

#include <algorithm>
#include <new>

namespace tarnel {

// Values outside the listed cases fall through to "unknown".
const char* formatName(ImageFormat format) {
    switch (format) {
    case ImageFormat::Png: return "PNG";
    case ImageFormat::Jpeg: return "JPEG";
    case ImageFormat::Jpeg2000: return "JPEG 2000";
    case ImageFormat::Bmp: return "BMP";
    case ImageFormat::Ico: return "ICO";
    case ImageFormat::PngIndexed: return "palette PNG";
    case ImageFormat::Gif: return "GIF";
    }
    return "unknown";
}

const char* decodeErrorName(DecodeError error) {
    switch (error) {
    case DecodeError::None: return "no error";
    case DecodeError::Unreadable: return "unreadable";
    case DecodeError::UnknownFormat: return "unknown format";
    case DecodeError::Truncated: return "truncated";
    case DecodeError::TooLarge: return "too large";
    case DecodeError::Corrupt: return "corrupt";
    }
    return "error";
}

// An allocation failure is turned into false, which makes the encoder stop.
bool MemorySink::write(const std::uint8_t* data, std::size_t size) {
    // Called from inside C libraries: no exception may leave.
    try {
        bytes.insert(bytes.end(), data, data + size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The ProgressScope narrows the current range only while it lives; the frame captured inside it
// keeps the narrowed range for this object afterwards.
QuietProgress::QuietProgress(double from, double to) {
    const ProgressScope part(from, to);
    m_frame = currentProgressFrame();
}

// Without a progress object the work never stops. Once cancelled, every later call returns true
// without moving the figure. done is clamped to total, so over 0.2 to 0.6, 3 of 4 moves to 0.5. A
// total of 0 or less moves nothing.
bool QuietProgress::advance(std::int64_t done, std::int64_t total) {
    if (!m_frame.progress) return false;
    if (m_frame.progress->cancelled()) m_stopped = true;
    if (m_stopped) return true;
    if (total > 0) {
        const double share = static_cast<double>(std::clamp<std::int64_t>(done, 0, total)) / static_cast<double>(total);
        m_frame.progress->advanceTo(m_frame.from + (m_frame.to - m_frame.from) * share);
    }
    return false;
}

DecodeResult decodeFailure(DecodeError error, std::string message) {
    DecodeResult result;
    result.error = error;
    result.message = std::move(message);
    return result;
}

// Non-positive sides are reported first, then a side or pixel count over the limit. The product is
// taken in 64 bits, so 20000 x 10 fails on the side limit of 16384.
std::string checkImageSize(std::int64_t width, std::int64_t height, const DecodeLimits& limits) {
    if (width <= 0 || height <= 0)
        return "invalid image size " + std::to_string(width) + " x " + std::to_string(height);
    if (width > limits.maxSide || height > limits.maxSide ||
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > limits.maxPixels)
        return "image size " + std::to_string(width) + " x " + std::to_string(height) + " exceeds the limit of " +
               std::to_string(limits.maxSide) + " pixels per side and " + std::to_string(limits.maxPixels) + " pixels";
    return {};
}

}  // namespace tarnel

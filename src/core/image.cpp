/*
 * Implements Image storage and copying. Construction allocates PixelMemory for width x height
 * colours. Copy assignment reuses the existing memory when the pixel counts match and otherwise
 * copies, then moves. A move leaves the source with size 0. copy and paste clip through
 * intersected and transfer one packed row per memcpy.
 */
#include "core/image.h"

#include <algorithm>
#include <cstring>

namespace tarnel {

// No overlap gives an empty result: {0,0,9,9} and {20,0,29,9} give left 20 and right 9.
Rect intersected(const Rect& a, const Rect& b) {
    return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

Image::Image(int width, int height, int depth, Color fill) : m_depth(depth) {
    // A null image keeps size 0 but still records the depth.
    if (width <= 0 || height <= 0) return;
    m_width = width;
    m_height = height;
    m_pixels = allocatePixels(pixelCount() * sizeof(Color), true);
    // A zero fill is skipped, so a fill of 0 relies on what the allocation holds.
    if (fill != 0) this->fill(fill);
}

Image::Image(const Image& other) : m_width(other.m_width), m_height(other.m_height), m_depth(other.m_depth) {
    if (other.m_pixels) {
        m_pixels = allocatePixels(pixelCount() * sizeof(Color), false);
        std::memcpy(data(), other.data(), pixelCount() * sizeof(Color));
    }
}

Image& Image::operator=(const Image& other) {
    if (this == &other) return *this;
    // Same size: a copy into the memory this image already has.
    if (m_pixels && other.m_pixels && pixelCount() == other.pixelCount()) {
        m_width = other.m_width;
        m_height = other.m_height;
        m_depth = other.m_depth;
        std::memcpy(data(), other.data(), pixelCount() * sizeof(Color));
        return *this;
    }
    {
        // The copy is built before anything changes, so if it throws, this image keeps its old
        // content.
        Image copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Image::Image(Image&& other) noexcept
    : m_width(other.m_width), m_height(other.m_height), m_depth(other.m_depth), m_pixels(std::move(other.m_pixels)) {
    // The source's size is zeroed, so its pixelCount is 0.
    other.m_width = other.m_height = 0;
}

Image& Image::operator=(Image&& other) noexcept {
    m_width = other.m_width;
    m_height = other.m_height;
    m_depth = other.m_depth;
    m_pixels = std::move(other.m_pixels);
    other.m_width = other.m_height = 0;
    return *this;
}

void Image::fill(Color c) { std::fill_n(data(), pixelCount(), c); }

Image Image::copy(const Rect& r) const {
    const Rect clip = intersected(r, rect());
    // An area entirely off the image gives a null Image.
    if (clip.isEmpty()) return Image();
    Image out(clip.width(), clip.height(), m_depth);
    for (int y = 0; y < out.height(); ++y)
        std::memcpy(out.row(y), row(clip.top + y) + clip.left, sizeof(Color) * static_cast<std::size_t>(out.width()));
    return out;
}

void Image::paste(const Image& src, int x, int y) {
    // The part of src that lands inside this image. The source column is target.left - x: pasting
    // at (-3, 2) starts at source column 3.
    const Rect target = intersected(Rect{x, y, x + src.width() - 1, y + src.height() - 1}, rect());
    if (target.isEmpty()) return;
    for (int ty = target.top; ty <= target.bottom; ++ty)
        std::memcpy(row(ty) + target.left, src.row(ty - y) + (target.left - x),
                    sizeof(Color) * static_cast<std::size_t>(target.width()));
}

bool Image::operator==(const Image& other) const {
    if (m_width != other.m_width || m_height != other.m_height || m_depth != other.m_depth) return false;
    // The sizes are already equal here, so the images are equal only if both are null or neither
    // is.
    if (isNull() || other.isNull()) return isNull() == other.isNull();
    return std::memcmp(data(), other.data(), pixelCount() * sizeof(Color)) == 0;
}

}  // namespace tarnel

/*
 * Holds a floating section's pixels and its canvas position. The constructor centres the section,
 * or pins it when it covers the image. turn, step and follow move it, each with its own limits,
 * and statusText, drawOnCanvas and placeInto report, show and stamp it. The view captured at
 * construction supplies every limit and the canvas-to-image conversion.
 */
#include "tools/floating_section.h"

#include "core/alpha_blend.h"
#include "transform/flip.h"
#include "transform/rotate.h"

namespace tarnel {

namespace {

// The limits of one axis while following the pointer: the section's near
// edge at or after low, its far edge at or before high, low winning.
int followAxis(int pos, int size, int low, int high) {
    // Example: pos 90, size 20, low 0, high 99 gives 80, far edge 99. With size 150 the first test
    // gives -50, and low then raises it to 0.
    if (pos + size > high) pos = high - size + 1;
    if (pos < low) pos = low;
    return pos;
}

}  // namespace

FloatingSection::FloatingSection(Image section, const FloatingView& view) : m_image(std::move(section)), m_view(view) {
    m_halfWidth = m_image.width() / 2;
    m_halfHeight = m_image.height() / 2;
    // Example: canvas width 800, pan 0 and a section 300 wide (half 150) give x 250, putting the
    // section's centre at the canvas centre.
    const int centreX = view.panX + view.canvasWidth / 2 - m_halfWidth;
    const int centreY = view.panY + view.canvasHeight / 2 - m_halfHeight;
    m_x = centreX;
    m_y = centreY;
    if (m_image.width() > view.imageWidth || m_image.height() > view.imageHeight) {
        // The half sizes stay those of the uncut section.
        m_image = m_image.copy(Rect{0, 0, std::min(m_image.width(), view.imageWidth) - 1,
                                    std::min(m_image.height(), view.imageHeight) - 1});
        if (m_image.width() >= view.imageWidth && m_image.height() >= view.imageHeight) {
            m_coversImage = true;
            m_x = view.offsetX();
            m_y = view.offsetY();
        }
    }
}

void FloatingSection::turn(FloatTurn how) {
    switch (how) {
    // If a rotation throws, the assignment never happens and the position lines below are not
    // reached, so nothing changes.
    case FloatTurn::Left: m_image = rotate90(m_image, RotateDirection::CounterClockwise); break;
    case FloatTurn::Right: m_image = rotate90(m_image, RotateDirection::Clockwise); break;
    case FloatTurn::Mirror: mirror(m_image); break;
    case FloatTurn::Flip: flip(m_image); break;
    }
    // The centre stays where it was.
    m_x += m_halfWidth;
    m_y += m_halfHeight;
    // Example: a 30x11 section at (100, 50) has its centre at (115, 55). Turned to 11x30 (halves 5
    // and 15), it moves to (110, 40). Mirror and flip keep the size, so for them the position
    // stays the same.
    m_halfWidth = m_image.width() / 2;
    m_halfHeight = m_image.height() / 2;
    m_x -= m_halfWidth;
    m_y -= m_halfHeight;
}

void FloatingSection::step(FloatStep direction) {
    switch (direction) {
    case FloatStep::Left:
        if (m_x >= 1) --m_x;
        break;
    case FloatStep::Right:
        // Example: for a section 100 wide on an 800-wide canvas, x stops at 700, with the far edge
        // at 799. A section wider than the canvas never moves right.
        if (m_x < m_view.canvasWidth - m_image.width()) ++m_x;
        break;
    case FloatStep::Up:
        if (m_y >= 1) --m_y;
        break;
    case FloatStep::Down:
        if (m_y < m_view.canvasHeight - m_image.height()) ++m_y;
        break;
    }
}

void FloatingSection::follow(int pointerX, int pointerY) {
    const FloatingView& v = m_view;
    // A centred image smaller than the canvas: the bounds are relative to
    // the view offsets.
    const int shiftX = v.canvasWidth > v.imageWidth ? v.viewX : 0;
    const int shiftY = v.canvasHeight > v.imageHeight ? v.viewY : 0;
    // Subtracting the half sizes, which are those of the uncut section, makes the pointer the
    // section's centre.
    m_x = followAxis(pointerX - m_halfWidth, m_image.width(), shiftX + v.bounds.left, shiftX + v.bounds.right);
    m_y = followAxis(pointerY - m_halfHeight, m_image.height(), shiftY + v.bounds.top, shiftY + v.bounds.bottom);
}

std::string FloatingSection::statusText() const {
    // Right and bottom are inclusive: x 10 with width 20 gives xRight 29. All four values are
    // canvas positions, not image positions.
    return "xLeft = " + std::to_string(m_x) + " | yTop = " + std::to_string(m_y) +
           " | xRight = " + std::to_string(m_x + m_image.width() - 1) +
           " | yBottom = " + std::to_string(m_y + m_image.height() - 1);
}

void FloatingSection::drawOnCanvas(Image& canvas) const { blendImage(canvas, m_image, m_x, m_y, BlendOnto::Opaque); }

Rect FloatingSection::placeInto(Image& working) const {
    // Canvas to image: with a canvas 800 wide, an image 600 wide (offset 100) and pan 0, canvas x
    // 250 becomes image x 150.
    return blendImage(working, m_image, m_x - m_view.panX - m_view.offsetX(), m_y - m_view.panY - m_view.offsetY());
}

}  // namespace tarnel

/*
 * Tracks one selection rectangle on an attached canvas and draws it by inverting pixels, turning
 * left-button press, move and release into record changes plus a Notice for the caller. attach
 * resets the record and sets the bounds. press either grabs the existing rectangle, to move it or
 * to resize it from its handle, or starts a new one at the clamped anchor. Each move erases the
 * previous outline by inverting it again, then recomputes the anchor and the signed size and draws
 * the new outline. release normalises a leftward or upward drag, then either clears a click or
 * empty result or draws the handle. Inversion undoes itself only when the erase repeats the
 * earlier draw exactly, so drawnX, drawnY, width and height must always describe the outline now
 * on the canvas.
 */
#include "canvas/selection.h"

#include <cstdlib>
#include <utility>

#include "canvas/invert_draw.h"
#include "canvas/selection_events.h"

namespace tarnel {

Selection::AttachResult Selection::attach(int canvasNumber, const Image* canvas, int scrollArea, bool scrollAreaExists,
                                          bool* newlyAttached) {
    // Both checks run before any field changes, so a failed attach leaves the record untouched.
    if (scrollArea != -1 && !scrollAreaExists) return AttachResult::BadScrollArea;
    if (!canvas) return AttachResult::BadCanvas;
    // Compared before m_rec.canvas is overwritten; attaching the same number again reports false.
    if (newlyAttached) *newlyAttached = canvasNumber != m_rec.canvas;
    m_rec.canvas = canvasNumber;
    m_rec.active = false;
    m_rec.x1 = m_rec.x2 = m_rec.y1 = m_rec.y2 = 0;
    m_rec.boundsLeft = m_rec.boundsTop = 0;
    // The bounds become the whole canvas: a 640 x 480 canvas gives 0..639 by 0..479.
    m_rec.boundsRight = canvas->width() - 1;
    m_rec.boundsBottom = canvas->height() - 1;
    m_rec.buttonDown = false;
    m_rec.moving = false;
    m_rec.handleShown = false;
    return AttachResult::Ok;
}

Selection::Notice Selection::detach(Image& canvas, bool* wasAttached) {
    if (wasAttached) *wasAttached = attached();
    if (!attached()) return {};
    // remove erases while the canvas number is still set, and the notice it returns is empty when
    // nothing was active.
    Notice notice = remove(canvas);
    m_rec.buttonDown = false;
    m_rec.moving = false;
    m_rec.canvas = -1;
    return notice;
}

Selection::Notice Selection::press(Image& canvas, int x, int y) {
    SelectionRecord& r = m_rec;
    Notice notice;
    r.buttonDown = true;
    // A press beyond the right or bottom edge anchors one pixel outside, so
    // that dragging back in includes the last column or row.
    if (x < r.boundsLeft) x = r.boundsLeft;
    // Example: with bounds 0..99, a press at x = 150 anchors at x = 100.
    if (x > r.boundsRight) x = r.boundsRight + 1;
    if (y < r.boundsTop) y = r.boundsTop;
    if (y > r.boundsBottom) y = r.boundsBottom + 1;
    r.anchorX = x;
    r.anchorY = y;

    if (r.active) {
        // Strict comparisons with a margin of kHandleSize + 1: with x2 = 100 and y2 = 80, a hit
        // needs x in 92..99 and y in 72..79, which is exactly the filled handle.
        const bool onHandle =
            r.handleShown && r.x2 - (kHandleSize + 1) < x && x < r.x2 && r.y2 - (kHandleSize + 1) < y && y < r.y2;
        // Strictly inside, so a press on the outline itself starts a new rectangle.
        const bool inside = r.x1 < x && x < r.x2 && r.y1 < y && y < r.y2;
        if (onHandle || inside) {
            // Resize keeps the top-left corner; a move drags the whole rectangle.
            r.drawnX = r.x1;
            r.drawnY = r.y1;
            // The size of the frame now drawn, so that the first move erases exactly that frame.
            r.width = r.x2 - r.x1 + 1;
            r.height = r.y2 - r.y1 + 1;
            // Handle: anchoring at the top-left with moving false makes move redraw from x1/y1 to
            // the pointer, which is a resize.
            r.moving = !onHandle;
            if (onHandle) {
                r.anchorX = r.x1;
                r.anchorY = r.y1;
            } else {
                notice.warp = true;
                // Example: x1 = 10 and width 21 give 41, so the centre is 20.5, the middle of
                // column 20. Move then computes the anchor as 20 - (21 >> 1) = 10, so the
                // rectangle does not jump.
                notice.warpTwiceX = 2 * r.x1 + std::abs(r.width);
                notice.warpTwiceY = 2 * r.y1 + std::abs(r.height);
            }
            return notice;
        }
        // Press outside the selection: erase the old frame and handle, then start afresh at the
        // press point.
        toggleFrame(canvas);
        r.active = false;
    }
    // active stays false until the first move, so a plain click draws nothing.
    r.x1 = r.x2 = x;
    r.y1 = r.y2 = y;
    return notice;
}

Selection::Notice Selection::move(Image& canvas, int x, int y) {
    SelectionRecord& r = m_rec;
    if (!r.buttonDown) return {};
    if (r.active) {
        // Erase the outline left by the previous move, or the grabbed frame on the first move. The
        // handle is erased here and redrawn only at release.
        invertOutline(canvas, r.drawnX, r.drawnY, r.width, r.height);
        if (r.handleShown) {
            r.handleShown = false;
            invertFill(canvas, r.x2 - kHandleSize, r.y2 - kHandleSize, kHandleSize, kHandleSize);
        }
    } else {
        // First move of a new drag: nothing is on the canvas yet, so nothing is erased.
        r.active = true;
        r.drawnX = r.anchorX;
        r.drawnY = r.anchorY;
        r.handleShown = false;
    }

    // Clamped inside the bounds, unlike press, which may anchor one pixel past the right or bottom
    // edge.
    x = std::max(r.boundsLeft, std::min(x, r.boundsRight));
    y = std::max(r.boundsTop, std::min(y, r.boundsBottom));
    int flags = 0;
    if (!r.moving) {
        if (x == r.boundsLeft) flags |= kEdgeLeft;
        if (x == r.boundsRight) flags |= kEdgeRight;
        if (y == r.boundsTop) flags |= kEdgeTop;
        if (y == r.boundsBottom) flags |= kEdgeBottom;
        // Signed size: a drag right or down adds 1 to include the pointer's column. Example:
        // anchor 10 and x = 14 give width 5 (columns 10..14). Anchor 10 and x = 6 give width -4,
        // so x1 = 10 and x2 = 5.
        r.width = x - r.anchorX + (x > r.anchorX ? 1 : 0);
        r.height = y - r.anchorY + (y > r.anchorY ? 1 : 0);
    } else {
        // Centre the rectangle on the pointer, then push it back inside the bounds. Example: width
        // 21, bounds 0..99 and x = 95 give 85, which is above 99 - 21 + 1 = 79, so the anchor
        // becomes 79 and kEdgeRight is set.
        r.anchorX = x - (r.width >> 1);
        r.anchorY = y - (r.height >> 1);
        if (r.anchorX < r.boundsLeft) {
            r.anchorX = r.boundsLeft;
            flags |= kEdgeLeft;
        }
        if (r.anchorY < r.boundsTop) {
            r.anchorY = r.boundsTop;
            flags |= kEdgeTop;
        }
        if (r.anchorX > r.boundsRight - r.width + 1) {
            r.anchorX = r.boundsRight - r.width + 1;
            flags |= kEdgeRight;
        }
        if (r.anchorY > r.boundsBottom - r.height + 1) {
            r.anchorY = r.boundsBottom - r.height + 1;
            flags |= kEdgeBottom;
        }
    }
    // Store the position of the outline just drawn, so that the next move or release erases this
    // one.
    invertOutline(canvas, r.anchorX, r.anchorY, r.width, r.height);
    r.drawnX = r.anchorX;
    r.drawnY = r.anchorY;
    r.x1 = r.anchorX;
    r.y1 = r.anchorY;
    r.x2 = r.anchorX + r.width - 1;
    r.y2 = r.anchorY + r.height - 1;

    Notice notice;
    notice.event = kEventSelectionChanging;
    notice.edgeFlags = flags;
    return notice;
}

Selection::Notice Selection::release(Image& canvas) {
    SelectionRecord& r = m_rec;
    r.buttonDown = false;
    r.moving = false;
    // A rectangle dragged to the left covers the columns from the pointer up
    // to the one before the anchor; normalise it to x1 <= x2.
    if (r.x1 > r.x2) {
        std::swap(r.x1, r.x2);
        r.x1 += 1;
        r.x2 -= 1;
        r.anchorX += r.width;
        r.drawnX = r.anchorX;
        r.width = -r.width;
    }
    if (r.y1 > r.y2) {
        std::swap(r.y1, r.y2);
        r.y1 += 1;
        r.y2 -= 1;
        r.anchorY += r.height;
        r.drawnY = r.anchorY;
        r.height = -r.height;
    }

    Notice notice;
    // A one-pixel rectangle counts as a click.
    const bool click = r.x1 == r.x2 && r.y1 == r.y2;
    // A drag that returned to the anchor's column or row leaves a rectangle of
    // zero width or height: no selection, as for a click.
    const bool empty = r.x2 < r.x1 || r.y2 < r.y1;
    if (click || empty) {
        // Erase whatever outline the drag left (a one-pixel rectangle is drawn
        // but counts as a click).
        if (r.active) invertOutline(canvas, r.drawnX, r.drawnY, r.width, r.height);
        r.active = false;
        r.handleShown = false;
        // Collapse to a point, so that x2 < x1 does not survive the release.
        if (empty) {
            r.x2 = r.x1;
            r.y2 = r.y1;
        }
        notice.event = kEventSelectionCleared;
        return notice;
    }
    if (!r.handleShown) {
        // The handle is drawn only here, once per release, at the normalised bottom-right corner.
        invertFill(canvas, r.x2 - kHandleSize, r.y2 - kHandleSize, kHandleSize, kHandleSize);
        r.handleShown = true;
    }
    notice.event = kEventSelectionFinished;
    return notice;
}

Selection::Notice Selection::remove(Image& canvas) {
    if (!m_rec.active) return {};
    // Runs before active is cleared, because toggleFrame does nothing on an inactive record.
    toggleFrame(canvas);
    m_rec.active = false;
    m_rec.handleShown = false;
    // Collapses to the bottom-right corner.
    m_rec.x1 = m_rec.x2;
    m_rec.y1 = m_rec.y2;
    Notice notice;
    notice.event = kEventSelectionCleared;
    return notice;
}

void Selection::toggleFrame(Image& canvas) const {
    if (!m_rec.active) return;
    // Uses x1..x2 rather than drawnX and width, so it matches the canvas only once the record is
    // normalised, after release or nudge.
    invertOutline(canvas, m_rec.x1, m_rec.y1, m_rec.x2 - m_rec.x1 + 1, m_rec.y2 - m_rec.y1 + 1);
    if (m_rec.handleShown) toggleHandle(canvas);
}

void Selection::toggleHandle(Image& canvas) const {
    invertFill(canvas, m_rec.x2 - kHandleSize, m_rec.y2 - kHandleSize, kHandleSize, kHandleSize);
}

bool Selection::nudge(Nudge direction) {
    SelectionRecord& r = m_rec;
    if (!r.active) return false;
    switch (direction) {
    case Nudge::Left:
        if (r.x1 <= r.boundsLeft) return false;
        --r.x1, --r.x2;
        return true;
    case Nudge::Right:
        if (r.x2 >= r.boundsRight) return false;
        ++r.x1, ++r.x2;
        return true;
    case Nudge::Up:
        if (r.y1 <= r.boundsTop) return false;
        --r.y1, --r.y2;
        return true;
    case Nudge::Down:
        if (r.y2 >= r.boundsBottom) return false;
        ++r.y1, ++r.y2;
        return true;
    case Nudge::Narrower:
        // Refused when x2 = x1 + 1, so the width never falls below 2: columns 10..11 stay as they
        // are.
        if (r.x2 <= r.x1 + 1) return false;
        --r.x2;
        return true;
    case Nudge::Wider:
        if (r.x2 >= r.boundsRight) return false;
        ++r.x2;
        return true;
    case Nudge::Shorter:
        if (r.y2 <= r.y1 + 1) return false;
        --r.y2;
        return true;
    case Nudge::Taller:
        if (r.y2 >= r.boundsBottom) return false;
        ++r.y2;
        return true;
    }
    // Reached only for a value outside the eight enumerators, such as a cast from an out-of-range
    // command id.
    return false;
}

void Selection::setBoundsToVisibleImage(int cw, int ch, int iw, int ih, int panX, int panY) {
    if (iw < cw) {
        // An image narrower than the canvas is centred, then shifted by the pan. Example: cw 800,
        // iw 600 and panX 0 give 100..699.
        m_rec.boundsLeft = panX + (cw - iw) / 2;
        m_rec.boundsRight = iw + panX + (cw - iw) / 2 - 1;
    } else {
        // The image fills the canvas width, so the whole width is selectable and the pan does not
        // matter.
        m_rec.boundsLeft = 0;
        m_rec.boundsRight = cw - 1;
    }
    if (ih < ch) {
        m_rec.boundsTop = panY + (ch - ih) / 2;
        m_rec.boundsBottom = ih + panY + (ch - ih) / 2 - 1;
    } else {
        m_rec.boundsTop = 0;
        m_rec.boundsBottom = ch - 1;
    }
}

}  // namespace tarnel

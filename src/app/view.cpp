/*
 * Places the working image on a canvas buffer and turns mouse input into panning or selection.
 * Free functions compute layout, window fit, coordinate mapping and status texts, and View ties
 * them to the document's images, the Selection object and the Platform. layout() measures the
 * window, sizes the canvas, resets the pan and stores the image's canvas bounds in the selection
 * record before redraw() paints the slot. Selection outcomes are posted as custom events that come
 * back through handleCustomEvent. Pan and view offsets in m_state feed canvasToImage, so they must
 * match what was last drawn.
 */
#include "app/view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "canvas/selection_events.h"
#include "core/rounding.h"
#include "io/file_names.h"

namespace tarnel {

// The bounds are the canvas area the image covers, centred in the W x Hc client; an image wider
// than the canvas is limited to the canvas width. Example: W 800, cw 800, iw 1000 gives left 0,
// right 799 and viewX 100. imageLarger compares with W x Hc, not with the canvas size.
ViewLayout computeLayout(int W, int Hc, int cw, int ch, int iw, int ih) {
    ViewLayout out;
    if (iw > cw) {
        out.bounds.left = (W - cw) / 2;
        out.bounds.right = out.bounds.left + cw - 1;
    } else {
        out.bounds.left = (W - iw) / 2;
        out.bounds.right = out.bounds.left + iw - 1;
    }
    if (ih > ch) {
        out.bounds.top = (Hc - ch) / 2;
        out.bounds.bottom = out.bounds.top + ch - 1;
    } else {
        out.bounds.top = (Hc - ih) / 2;
        out.bounds.bottom = out.bounds.top + ih - 1;
    }
    out.imageLarger = iw > W || ih > Hc;
    out.viewX = iw > cw ? (iw - cw) / 2 : 0;
    out.viewY = ih > ch ? (ih - ch) / 2 : 0;
    return out;
}

Point imagePosition(int cw, int ch, int iw, int ih, int panX, int panY) {
    // The pan shifts the centred position. Example: iw 1000, cw 800 and no pan put the image at x
    // -100, so its middle shows.
    return Point{panX + (cw - iw) / 2, panY + (ch - ih) / 2};
}

void drawImageOnCanvas(Image& canvas, const Image& image, Point pos) {
    // The whole canvas is refilled, so the parts the image no longer covers after a pan lose their
    // old pixels.
    canvas.fill(kCanvasBackground);
    canvas.paste(image, pos.x, pos.y);
}

FitGeometry computeFit(int iw, int ih, const WindowMetrics& m, Size desktop) {
    // Example, with the minimums left aside: frame 16 x 39, bars of 60 in all, desktop 1920 x 1080
    // and image 3000 x 500. Then w = 1904, h = 500 and H = 560, and the window's outer top left is
    // (0, 240), centred on the desktop.
    const int maxInnerWidth = desktop.width - m.frameWidth;
    const int maxCanvasHeight = desktop.height - m.frameHeight - m.menuBarHeight - m.toolbarHeight - m.statusBarHeight;
    const int w = std::max(std::min(iw, maxInnerWidth), kMinInnerWidth);
    const int h = std::max(std::min(ih, maxCanvasHeight), kMinCanvasHeight);
    const int H = h + m.menuBarHeight + m.statusBarHeight + m.toolbarHeight;
    FitGeometry fit;
    fit.inner = Size{w, H};
    fit.outerTopLeft = Point{(desktop.width - w - m.frameWidth) / 2, (desktop.height - H - m.frameHeight) / 2};
    return fit;
}

Rect canvasToImage(const Rect& r, int boundsLeft, int boundsTop, int viewX, int viewY, int panX, int panY) {
    // Example: bounds left 0, viewX 100 and pan 0 map canvas column 10 to image column 110.
    const int dx = -boundsLeft + viewX - panX;
    const int dy = -boundsTop + viewY - panY;
    return Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

std::string sizeStatusText(const std::string& fileName, int width, int height) {
    return fileName + "  |  (" + std::to_string(width) + " x " + std::to_string(height) + ")";
}

std::string selectionStatusText(int w, int h, const Rect& e) {
    // updateSelectionStatus calls this only with h > 0. The ratio is a float printed to five
    // places, so 300 x 200 gives 1.50000.
    const float ratio = static_cast<float>(w) / static_cast<float>(h);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.5f", static_cast<double>(ratio));
    return "Size = " + std::to_string(w) + " x " + std::to_string(h) + " | x/y ratio = " + buffer +
           " | xLeft = " + std::to_string(e.left) + " | yTop = " + std::to_string(e.top) +
           " | xRight = " + std::to_string(e.right) + " | yBottom = " + std::to_string(e.bottom);
}

void MoverDrag::start(int x, int y, int imageW, int imageH, int canvasW, int canvasH) {
    dragging = true;
    lastX = x;
    lastY = y;
    iw = imageW;
    ih = imageH;
    cw = canvasW;
    ch = canvasH;
    // The min and max are the allowed range of the image's left edge. For iw 1000 and cw 800 it is
    // -200..0, so the image never leaves a gap at either side. For an image that fits, say 600
    // wide, it is 0..200, anywhere inside the canvas.
    minX = std::min(cw - iw, 0);
    maxX = std::max(cw - iw, 0);
    minY = std::min(ch - ih, 0);
    maxY = std::max(ch - ih, 0);
}

Point MoverDrag::move(int x, int y, int& panX, int& panY) {
    // The pointer's change is added to the pan, and any clamp is pushed back into the pan, so
    // dragging past an edge builds up no pan that would have to be undone. Example: range -200..0
    // and position -190; a move of -20 gives -210, clamped to -200, and the pan is raised by 10.
    panX += x - lastX;
    lastX = x;
    panY += y - lastY;
    lastY = y;
    Point p = imagePosition(cw, ch, iw, ih, panX, panY);
    if (p.x < minX) {
        panX += minX - p.x;
        p.x = minX;
    }
    if (p.x > maxX) {
        panX -= p.x - maxX;
        p.x = maxX;
    }
    if (p.y < minY) {
        panY += minY - p.y;
        p.y = minY;
    }
    if (p.y > maxY) {
        panY -= p.y - maxY;
        p.y = maxY;
    }
    return p;
}

void MoverDrag::finish(int panX, int panY, int& viewX, int& viewY) {
    dragging = false;
    // A larger dimension keeps the centred offset, a smaller one takes the pan, and an equal one
    // gives 0.
    viewX = iw > cw ? (iw - cw) / 2 : (iw < cw ? panX : 0);
    viewY = ih > ch ? (ih - ch) / 2 : (ih < ch ? panY : 0);
}

// --- view -------------------------------------------------------------------

void View::layout() {
    m_metrics = m_platform.windowMetrics();
    const Size inner = m_platform.innerSize();
    const int W = inner.width;
    // Hc is the client height left for the canvas after the status, menu and toolbar heights.
    const int Hc = inner.height - m_metrics.statusBarHeight - m_metrics.menuBarHeight - m_metrics.toolbarHeight;
    const Image* image = m_document.images().find(kSlotWorking);
    const int iw = image ? image->width() : 0;
    const int ih = image ? image->height() : 0;

    const Size canvas = m_platform.placeCanvas(0, m_metrics.toolbarHeight, W, Hc);
    // The buffer follows the size placeCanvas returns and is reallocated only when that size
    // changes.
    if (canvas.width != m_canvas.width() || canvas.height != m_canvas.height())
        m_canvas = Image(canvas.width, canvas.height, 32, kCanvasBackground);
    // Any pan is dropped, since the bounds and view offsets below are for a centred image.
    m_state.panX = m_state.panY = 0;

    const ViewLayout l = computeLayout(W, Hc, canvas.width, canvas.height, iw, ih);
    SelectionRecord& rec = m_selection.record();
    rec.boundsLeft = l.bounds.left;
    rec.boundsRight = l.bounds.right;
    rec.boundsTop = l.bounds.top;
    rec.boundsBottom = l.bounds.bottom;
    m_state.imageLarger = l.imageLarger;
    m_state.viewX = l.viewX;
    m_state.viewY = l.viewY;

    resetCanvasCursor();
    // With keepSelection false, redraw removes any selection, since its canvas coordinates belong
    // to the old layout.
    redraw(kSlotWorking, false);
}

void View::redraw(int slot, bool keepSelection) {
    if (m_selection.active() && !keepSelection) {
        removeSelection();
        updateSelectionStatus();
    }
    const Image* image = m_document.images().find(slot);
    // With no image in the slot or no canvas yet it only repaints, and m_shownSlot keeps its old
    // value.
    if (!image || m_canvas.isNull()) {
        repaintAll();
        return;
    }
    m_shownSlot = slot;
    drawAt(*image);
    updateSelectionStatus();
    m_platform.setStatusText(0,
                             sizeStatusText(filePart(m_document.currentFilePath()), image->width(), image->height()));
    // The image was just drawn over the old frame, so toggling it once puts the frame back.
    if (keepSelection) m_selection.toggleFrame(m_canvas);
    repaintAll();
    refreshTools();
}

void View::fitWindowToImage(int slot) {
    const Image* image = m_document.images().find(slot);
    // A maximised window keeps its size, but layout still runs so the canvas matches the image.
    if (image && m_windowState != kWindowMaximised) {
        m_metrics = m_platform.windowMetrics();
        const FitGeometry fit = computeFit(image->width(), image->height(), m_metrics, m_platform.desktopSize());
        m_platform.setInnerSize(fit.inner);
        m_platform.moveWindow(fit.outerTopLeft);
    }
    layout();
}

void View::drawOverWorking(const std::function<void(Image& canvas)>& draw) {
    const Image* image = m_document.images().find(kSlotWorking);
    if (!image || m_canvas.isNull()) return;
    // What the caller draws lies on the canvas only until the next drawAt refills it.
    m_shownSlot = kSlotWorking;
    drawAt(*image);
    draw(m_canvas);
    repaintAll();
}

void View::updateSelectionStatus() {
    // In mover mode field 1 stays as setCursorMode cleared it.
    if (m_mode == CursorMode::Mover) return;
    const SelectionRecord& r = m_selection.record();
    if (!r.active) {
        m_platform.setStatusText(1, std::string());
        return;
    }
    // Mid-drag to the left or upwards the edges are still reversed; show the
    // columns and rows the rectangle will cover.
    Rect c{r.x1, r.y1, r.x2, r.y2};
    // Example: x1 10 and x2 4, dragged to the left, become columns 5..9.
    if (c.left > c.right) c = Rect{c.right + 1, c.top, c.left - 1, c.bottom};
    if (c.top > c.bottom) c = Rect{c.left, c.bottom + 1, c.right, c.top - 1};
    // A rectangle with no area gets size 0, and h 0 clears the field.
    const int w = std::max(c.width(), 0);
    const int h = std::max(c.height(), 0);
    const Rect edges =
        canvasToImage(c, r.boundsLeft, r.boundsTop, m_state.viewX, m_state.viewY, m_state.panX, m_state.panY);
    m_platform.setStatusText(1, h > 0 ? selectionStatusText(w, h, edges) : std::string());
}

// --- canvas input -------------------------------------------------------------

void View::mousePress(MouseButton button, int x, int y) {
    // While a grab is set, presses are ignored and moves and releases go to the grab.
    if (m_grab) return;
    if (button != MouseButton::Left) return;
    if (m_mode == CursorMode::Mover) {
        const Image* image = m_document.images().find(kSlotWorking);
        // A drag starts only when the image exceeds the client area; otherwise there is nothing to
        // pan.
        if (m_state.imageLarger && image)
            m_state.drag.start(x, y, image->width(), image->height(), m_canvas.width(), m_canvas.height());
        return;
    }
    if (!m_selection.attached()) return;
    const Selection::Notice notice = m_selection.press(m_canvas, x, y);
    if (notice.warp) {
        // The centre may lie on a half pixel; it is rounded on the screen.
        const Point origin = m_platform.canvasScreenOrigin();
        // The notice gives the point doubled. Adding twice the origin and halving rounds the
        // screen position, and the origin is then taken off again because setPointerPosition takes
        // canvas coordinates.
        const int sx = roundHalfEvenOfHalf(notice.warpTwiceX + 2LL * origin.x);
        const int sy = roundHalfEvenOfHalf(notice.warpTwiceY + 2LL * origin.y);
        m_platform.setPointerPosition(Point{sx - origin.x, sy - origin.y});
    }
    postNotice(notice);
    repaintAll();
}

void View::mouseMove(int x, int y) {
    if (m_grab) {
        m_grab->grabMove(x, y);
        return;
    }
    if (m_mode == CursorMode::Mover) {
        // Moves with no drag started by mousePress are ignored.
        if (!m_state.drag.dragging || m_canvas.isNull()) return;
        const Point pos = m_state.drag.move(x, y, m_state.panX, m_state.panY);
        const Image* shown = m_document.images().find(m_shownSlot);
        if (shown) {
            // The shown slot, which need not be the working image, is painted at the clamped
            // position.
            drawImageOnCanvas(m_canvas, *shown, pos);
        } else {
            m_canvas.fill(kCanvasBackground);
        }
        repaintAll();
        return;
    }
    if (!m_selection.attached()) return;
    // Throttles the move events while the selector is active.
    m_platform.sleepMs(kSelectionMoveSleepMs);
    const Selection::Notice notice = m_selection.move(m_canvas, x, y);
    // Only moves that the selection reports as an event are posted and repainted.
    if (notice.event != 0) {
        postNotice(notice);
        repaintAll();
    }
}

void View::mouseRelease(MouseButton button, int x, int y) {
    if (m_grab) {
        m_grab->grabRelease(button, x, y);
        return;
    }
    if (button == MouseButton::Right) {
        // A right release only asks for the popup; the drag and the selection are left as they
        // are.
        m_platform.postEvent(CustomEvent{kEventPopupRequest, kViewCanvas, 0});
        return;
    }
    if (button != MouseButton::Left) return;
    // Any left release ends a drag, in either mode.
    if (m_state.drag.dragging) m_state.drag.finish(m_state.panX, m_state.panY, m_state.viewX, m_state.viewY);
    if (m_mode == CursorMode::Selector && m_selection.attached()) {
        postNotice(m_selection.release(m_canvas));
        repaintAll();
    }
}

// --- cursor modes and selection ---------------------------------------------------

void View::setCursorMode(CursorMode mode) {
    if (mode == CursorMode::Mover) {
        bool wasAttached = false;
        postNotice(m_selection.detach(m_canvas, &wasAttached));
        // Only a selector that was attached had its cursor saved by attach, so only then is that
        // cursor put back.
        if (wasAttached && m_cursorSaved) {
            m_cursor = m_savedCursor;
            m_platform.setCanvasCursor(m_cursor);
            m_cursorSaved = false;
        }
        m_mode = CursorMode::Mover;
        // Without a selection its geometry goes too (mover mode does not
        // update the field).
        m_platform.setStatusText(1, std::string());
        resetCanvasCursor();
        repaintAll();
        return;
    }

    // Choosing the selector again starts afresh: a frame still drawn is
    // erased first rather than left on the canvas.
    if (m_selection.attached()) removeSelection();
    bool newlyAttached = false;
    // A null canvas is passed when none exists yet. When attach fails a message box tells of it,
    // but the mode still becomes Selector below.
    const auto result =
        m_selection.attach(kViewCanvas, m_canvas.isNull() ? nullptr : &m_canvas, -1, false, &newlyAttached);
    if (result == Selection::AttachResult::Ok) {
        if (newlyAttached) {
            m_savedCursor = m_cursor;
            m_cursorSaved = true;
            m_cursor = CursorShape::Cross;
            m_platform.setCanvasCursor(m_cursor);
        }
    } else {
        m_platform.messageBox(
            kAttachErrorTitle,
            result == Selection::AttachResult::BadScrollArea ? kAttachErrorScrollArea : kAttachErrorCanvas,
            MessageButtons::Ok);
    }
    m_mode = CursorMode::Selector;
    const Image* image = m_document.images().find(kSlotWorking);
    // The selection is limited to the image as it is visible at the current pan.
    m_selection.setBoundsToVisibleImage(m_canvas.width(), m_canvas.height(), image ? image->width() : 0,
                                        image ? image->height() : 0, m_state.panX, m_state.panY);
    repaintAll();
}

void View::toggleCursorMode() { setCursorMode(m_mode == CursorMode::Mover ? CursorMode::Selector : CursorMode::Mover); }

void View::nudge(Nudge direction) {
    if (!m_selection.active()) return;
    m_selection.nudge(direction);
    updateSelectionStatus();
    // The redraw erases the old frame with the image and draws the new one;
    // it also refreshes the histogram and palette windows.
    redraw(kSlotWorking, true);
}

bool View::handleCustomEvent(const CustomEvent& event) {
    // Other codes give false and are left to the caller.
    switch (event.code) {
    case kEventSelectionFinished:
    case kEventSelectionCleared:
        updateSelectionStatus();
        refreshTools();
        return true;
    case kEventSelectionChanging: updateSelectionStatus(); return true;
    default: return false;
    }
}

void View::toggleSelectionFrame() {
    m_selection.toggleFrame(m_canvas);
    repaintAll();
}

void View::removeSelection() {
    postNotice(m_selection.remove(m_canvas));
    repaintAll();
}

// --- operation area -------------------------------------------------------------

Rect View::operationArea() const {
    const Image* image = m_document.images().find(kSlotWorking);
    if (!image) return Rect{};
    // With no selection the whole working image is the area.
    if (!m_selection.active()) return image->rect();
    const SelectionRecord& r = m_selection.record();
    const Rect mapped =
        canvasToImage(r.rect(), r.boundsLeft, r.boundsTop, m_state.viewX, m_state.viewY, m_state.panX, m_state.panY);
    // The bounds keep a selection on the visible image; clipping guards the
    // pixel loops all the same.
    return intersected(mapped, image->rect());
}

bool View::grabSelection(int slot) {
    if (!m_selection.active()) return false;
    const Rect r = m_selection.record().rect();
    if (r.isEmpty()) return false;
    // The frame is toggled off around the copy so its pixels stay out of the grabbed image, then
    // toggled back on.
    m_selection.toggleFrame(m_canvas);
    // The copy comes from the canvas, so it holds what is shown there rather than the document's
    // pixels.
    Image copy = m_canvas.copy(r);
    m_selection.toggleFrame(m_canvas);
    if (copy.isNull()) return false;
    // The copy takes the depth of the shown image rather than the canvas's 32 bits.
    if (const Image* shown = m_document.images().find(m_shownSlot)) copy.setDepth(shown->depth());
    m_document.images().put(slot, std::move(copy));
    return true;
}

// --- helpers ----------------------------------------------------------------------

void View::resetCanvasCursor() {
    CursorShape shape = CursorShape::Arrow;
    // Mover mode shows SizeAll only when there is something to pan; otherwise the cursor is an
    // arrow.
    if (m_state.imageLarger && m_mode == CursorMode::Mover) {
        shape = CursorShape::SizeAll;
    } else if (m_mode == CursorMode::Selector) {
        shape = CursorShape::Cross;
    }
    m_cursor = shape;
    m_platform.setCanvasCursor(shape);
}

void View::drawAt(const Image& image) {
    drawImageOnCanvas(
        m_canvas, image,
        imagePosition(m_canvas.width(), m_canvas.height(), image.width(), image.height(), m_state.panX, m_state.panY));
}

void View::postNotice(const Selection::Notice& notice) {
    // Event 0 means nothing happened, so nothing is posted.
    if (notice.event == 0) return;
    m_platform.postEvent(CustomEvent{notice.event, kViewCanvas, notice.edgeFlags});
}

void View::refreshTools() {
    if (m_refreshHook) m_refreshHook();
}

void View::repaintAll() {
    if (!m_canvas.isNull()) m_platform.updateCanvas(m_canvas.rect());
}

}  // namespace tarnel

/*
 * Runs one floating section from its start until it is placed or cancelled. paste and start build
 * the FloatingSection from the view's geometry, register the placement with the view as the
 * floating grab and show the move cursor. While a section is active, command maps the nudge, turn
 * and place ids onto it and swallows every other id, and mouse moves make it follow the pointer.
 * Each change redraws the section over the working image and writes its coordinates to status
 * field 1. place writes the section into the working image and records it, while cancel drops it;
 * both end in finish, which detaches the view, resets the cursor, refreshes the canvas and calls
 * onEnd.
 */
#include "app/floating_placement.h"

#include <new>

#include "app/command_ids.h"
#include "io/clipboard_image.h"

namespace tarnel {

namespace {

constexpr int kStatusField = 1;

}  // namespace

FloatingPlacement::~FloatingPlacement() {
    // A placement destroyed while the view still points to it detaches the view, so the view holds
    // no pointer to a dead object.
    if (m_editor.view().floating()) m_editor.view().setFloating(nullptr);
}

bool FloatingPlacement::paste() {
    // A second paste is refused while a section floats.
    if (active()) return false;
    ClipboardImage read;
    {
        // The busy cursor covers the clipboard read and, on success, start; it ends before any
        // refusal message is shown.
        LongWork busy(m_editor.platform());
        read = m_editor.platform().clipboardImage();
        // Bitmaps stored without alpha arrive with every alpha 0: opaque.
        if (!read.image.isNull()) return start(clipboardImageAtDepth(std::move(read.image), 32));
    }
    // A null image with an empty refusal fails without showing a message.
    if (!read.refusal.empty())
        m_editor.platform().messageBox(kPasteFloatingErrorTitle, read.refusal, MessageButtons::Ok);
    return false;
}

bool FloatingPlacement::start(Image section) {
    // A section also needs a working image to be placed into.
    if (active() || section.isNull() || !m_editor.document().hasWorking()) return false;
    if (section.depth() != 32) {
        // A section of any other depth gets every pixel's alpha bits set, so all of its pixels
        // become opaque, and it then counts as 32-bit.
        for (std::size_t i = 0, n = section.pixelCount(); i < n; ++i) section.data()[i] |= kAlphaMask;
        section.setDepth(32);
    }
    // The selection is removed before its record is read, so the bounds passed to the section come
    // from the record after that removal.
    if (m_editor.selectionActive()) {
        m_editor.view().removeSelection();
        m_editor.view().updateSelectionStatus();
    }
    const ViewState& v = m_editor.view().state();
    const SelectionRecord& r = m_editor.view().selection().record();
    const Image& canvas = m_editor.view().canvasImage();
    const Image& working = m_editor.document().working();
    const FloatingView view{.canvasWidth = canvas.width(),
                            .canvasHeight = canvas.height(),
                            .imageWidth = working.width(),
                            .imageHeight = working.height(),
                            .panX = v.panX,
                            .panY = v.panY,
                            .viewX = v.viewX,
                            .viewY = v.viewY,
                            .bounds = Rect{r.boundsLeft, r.boundsTop, r.boundsRight, r.boundsBottom}};
    m_section.emplace(std::move(section), view);
    m_layoutPending = false;
    redraw();
    m_editor.platform().setCanvasCursor(CursorShape::SizeAll);
    m_editor.view().setFloating(this);
    // A section that covers the whole image is placed at once, so when start returns true, finish
    // may already have run.
    if (m_section->coversImage()) place();
    return true;
}

bool FloatingPlacement::command(int id) {
    // With no section, every id goes on to the dispatcher's table; while a section is active,
    // every id returns true, so unknown ids are swallowed without a redraw.
    if (!active()) return false;
    try {
        switch (id) {
        case kCmdNudgeLeft: m_section->step(FloatStep::Left); break;
        case kCmdNudgeRight: m_section->step(FloatStep::Right); break;
        case kCmdNudgeUp: m_section->step(FloatStep::Up); break;
        case kCmdNudgeDown: m_section->step(FloatStep::Down); break;
        case kCmdFloatRotateLeft: m_section->turn(FloatTurn::Left); break;
        case kCmdFloatRotateRight: m_section->turn(FloatTurn::Right); break;
        case kCmdFloatMirror: m_section->turn(FloatTurn::Mirror); break;
        case kCmdFloatFlip: m_section->turn(FloatTurn::Flip); break;
        // Placing resets the section, so this returns before the redraw below, which would
        // dereference the empty m_section.
        case kCmdPlaceFloating: place(); return true;
        default: return true;
        }
    } catch (const std::bad_alloc&) {
        // A turn that found no memory left the section as it was.
        m_editor.platform().messageBox(kOutOfMemoryTitle, kOutOfMemoryText, MessageButtons::Ok);
    }
    // This is reached after a move or a turn, and also after a turn that ran out of memory, so the
    // unchanged section is shown again.
    redraw();
    return true;
}

void FloatingPlacement::place() {
    if (!active()) return;
    m_section->placeInto(m_editor.document().working());
    m_editor.platform().setStatusText(kStatusField, std::string());
    // If recording runs out of memory, the placement still finishes, and the message comes only
    // after the canvas has been refreshed.
    bool recorded = true;
    try {
        // Puts the working image back when the history cannot keep it.
        m_editor.recordChange(kSlotWorking);
    } catch (const std::bad_alloc&) {
        recorded = false;
    }
    finish();
    if (!recorded) m_editor.platform().messageBox(kOutOfMemoryTitle, kOutOfMemoryText, MessageButtons::Ok);
}

void FloatingPlacement::cancel() {
    if (!active()) return;
    // The coordinates of a dropped section would stay behind otherwise.
    m_editor.platform().setStatusText(kStatusField, std::string());
    finish();
}

void FloatingPlacement::grabMove(int x, int y) {
    if (!active()) return;
    m_section->follow(x, y);
    redraw();
}

// Only a left-button release places the section; other buttons leave it floating.
void FloatingPlacement::grabRelease(MouseButton button, int, int) {
    if (button == MouseButton::Left) place();
}

void FloatingPlacement::redraw() {
    // Every caller has already checked that a section exists, since m_section must hold one here.
    const FloatingSection& section = *m_section;
    m_editor.view().drawOverWorking([&section](Image& canvas) { section.drawOnCanvas(canvas); });
    m_editor.platform().setStatusText(kStatusField, section.statusText());
}

void FloatingPlacement::finish() {
    // The view is detached before the section is reset, so it never draws a section that is gone.
    m_editor.view().setFloating(nullptr);
    m_section.reset();
    m_editor.view().resetCanvasCursor();
    // m_layoutPending chooses a full layout over a plain redraw of the working slot.
    if (m_layoutPending) {
        m_layoutPending = false;
        m_editor.view().layout();
    } else {
        m_editor.redraw(kSlotWorking, false);
    }
    // onEnd runs last, after the canvas has been refreshed, and may be empty.
    if (onEnd) onEnd();
}

}  // namespace tarnel

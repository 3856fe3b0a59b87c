/*
 * Runs one placement of a floating section at a time on a PlacementHost. paste reads the clipboard
 * and hands the image to start, which builds the FloatingSection, draws it, sets the cursor and
 * takes the canvas grab. While the placement is active, command and grabMove change the section
 * and redraw it. place, or a left release, stamps the section into the image; cancel drops it.
 * Both end through finish, which releases the grab, clears the section and reports the end to the
 * host and then to onEnd.
 */
#include "tools/floating_placement.h"

#include <new>

#include "io/clipboard_image.h"

namespace tarnel {

// Hands canvas events back to the view, so the host never routes them to a destroyed grab.
FloatingPlacement::~FloatingPlacement() { m_host.grabCanvas(nullptr); }

bool FloatingPlacement::paste() {
    if (active()) return false;
    std::string refusal;
    bool read = false;
    bool started = false;
    m_host.whileBusy([&] {
        Image image = m_host.clipboardImage(refusal);
        if (image.isNull()) return;
        read = true;
        // Bitmaps stored without alpha arrive with every alpha 0: opaque.
        started = start(clipboardImageAtDepth(std::move(image), 32));
    });
    if (read) return started;
    // Reached only when no image was read. The box is shown after whileBusy returns, so it does
    // not appear under the busy cursor.
    if (!refusal.empty()) m_host.messageBox(kPasteFloatingErrorTitle, refusal);
    return false;
}

bool FloatingPlacement::start(Image section) {
    if (active() || section.isNull() || !m_host.placementImage()) return false;
    if (section.depth() != 32) {
        // FloatingSection expects 32 bits. Or-ing the alpha mask into every pixel makes a section
        // that has no alpha fully opaque.
        for (std::size_t i = 0, n = section.pixelCount(); i < n; ++i) section.data()[i] |= kAlphaMask;
        section.setDepth(32);
    }
    const FloatingView view = m_host.placementView();
    m_section.emplace(std::move(section), view);
    m_layoutPending = false;
    redraw();
    m_host.setPlacementCursor(true);
    m_host.grabCanvas(this);
    // A covering section is stamped at once. start then returns true with the placement already
    // ended and onEnd, if set, already called.
    if (m_section->coversImage()) place();
    return true;
}

bool FloatingPlacement::command(FloatKey key) {
    if (!active()) return false;
    try {
        switch (key) {
        case FloatKey::Left: m_section->step(FloatStep::Left); break;
        case FloatKey::Right: m_section->step(FloatStep::Right); break;
        case FloatKey::Up: m_section->step(FloatStep::Up); break;
        case FloatKey::Down: m_section->step(FloatStep::Down); break;
        case FloatKey::RotateLeft: m_section->turn(FloatTurn::Left); break;
        case FloatKey::RotateRight: m_section->turn(FloatTurn::Right); break;
        case FloatKey::Mirror: m_section->turn(FloatTurn::Mirror); break;
        case FloatKey::Flip: m_section->turn(FloatTurn::Flip); break;
        // place ends the placement and empties m_section. So it returns here, before redraw, which
        // would read the section.
        case FloatKey::Place: place(); return true;
        case FloatKey::None: return true;
        }
    } catch (const std::bad_alloc&) {
        // A turn that found no memory left the section as it was.
        m_host.sayOutOfMemory();
    }
    // Also reached after a turn ran out of memory; the unchanged section is redrawn.
    redraw();
    return true;
}

void FloatingPlacement::place() {
    if (!active()) return;
    // The working image is changed before recording, so the new undo state holds the stamped
    // pixels.
    m_section->placeInto(*m_host.placementImage());
    m_host.setPlacementStatus(std::string());
    bool recorded = true;
    try {
        // Puts the working image back when the history cannot keep it.
        m_host.recordPlacement();
    } catch (const std::bad_alloc&) {
        recorded = false;
    }
    finish();
    // Shown after finish, so the message appears once the placement has ended and the grab is
    // released.
    if (!recorded) m_host.sayOutOfMemory();
}

void FloatingPlacement::cancel() {
    if (!active()) return;
    // The coordinates of a dropped section would stay behind otherwise.
    m_host.setPlacementStatus(std::string());
    finish();
}

void FloatingPlacement::grabMove(int x, int y) {
    if (!active()) return;
    m_section->follow(x, y);
    redraw();
}

void FloatingPlacement::grabRelease(MouseButton button, int, int) {
    // Other buttons are ignored and the release position is unused: the section stays where the
    // last grabMove put it.
    if (button == MouseButton::Left) place();
}

void FloatingPlacement::redraw() {
    const FloatingSection& section = *m_section;
    m_host.drawOverWorking([&section](Image& canvas) { section.drawOnCanvas(canvas); });
    m_host.setPlacementStatus(section.statusText());
}

void FloatingPlacement::finish() {
    m_host.grabCanvas(nullptr);
    m_section.reset();
    m_host.setPlacementCursor(false);
    // Read and cleared before endPlacement, so a relayout request is passed on once.
    const bool relayout = m_layoutPending;
    m_layoutPending = false;
    m_host.endPlacement(relayout);
    // Called last, so the handler sees the placement inactive and the host already ended.
    if (onEnd) onEnd();
}

}  // namespace tarnel

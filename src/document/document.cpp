/*
 * Wraps the history and the image table so that changes to slot 4 move the revision, and retries
 * recording once when memory runs short.
 */
#include "document/document.h"

#include <new>

#include "core/pixel_memory.h"
#include "core/system_memory.h"

namespace tarnel {

Document::Document() { m_history.setMemoryBudget(usableMemoryBytes() / 2); }

void Document::setWorking(Image image) {
    m_images.put(kSlotWorking, std::move(image));
    ++m_revision;
}

History::Step Document::undo() {
    const History::Step step = m_history.undo(m_images, kSlotWorking);
    if (step.ran) ++m_revision;
    return step;
}

History::Step Document::redo() {
    const History::Step step = m_history.redo(m_images, kSlotWorking);
    if (step.ran) ++m_revision;
    return step;
}

bool Document::restoreSource() {
    if (!m_history.restoreBase(m_images, kSlotWorking)) return false;
    ++m_revision;
    return true;
}

void Document::recordRestoredSource() {
    m_history.record(m_images, kSlotWorking);
    // record sets undo available; clearing the flags leaves both buttons off, since restoreBase
    // emptied the list and the restored source is now its only entry.
    m_history.clearFlags();
}

bool Document::resetHistory() {
    if (!m_history.reset(m_images, kSlotWorking)) return false;
    ++m_revision;
    return true;
}

void Document::recordChange(int slot) {
    // The inner try retries once after freeing old states. The outer one catches any bad_alloc
    // that is left, including the retry's, and puts slot 4 back to the cursor's state before
    // rethrowing.
    try {
        try {
            m_history.record(m_images, slot);
        } catch (const std::bad_alloc&) {
            // Once more with the oldest states gone.
            if (!m_history.releaseOldest(m_images)) throw;
            m_history.record(m_images, slot);
        }
    } catch (const std::bad_alloc&) {
        if (slot == kSlotWorking) m_history.restoreCursor(m_images, kSlotWorking);
        throw;
    }
    if (slot == kSlotWorking) ++m_revision;
}

bool Document::releaseOldStates() { return m_history.releaseOldest(m_images); }

void Document::prepareNextSnapshot() const {
    const Image* image = m_images.find(kSlotWorking);
    if (!image) return;
    preparePixelsInBackground(image->pixelCount() * sizeof(Color));
}

}  // namespace tarnel

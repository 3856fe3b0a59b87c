#pragma once
// The document the editor works on: the image table (the working image in
// slot 4), the undo history, the tool-busy mask, the working image's
// revision, the current palette and the file the image came from (its path
// and name). It knows no view and no window: what a change must show is the
// caller's to show (app/editor.h ties the document to the view).
//
// The revision changes whenever slot 4 gets new pixels through the calls
// below (see document/workspace.h for what it is for).

#include <cstdint>
#include <string>
#include <vector>

#include "core/image.h"
#include "document/busy_mask.h"
#include "document/history.h"
#include "document/image_table.h"
#include "document/slots.h"

namespace tarnel {

class Document {
public:
    // Undo states may take half the memory the program may use (see
    // History::setMemoryBudget).
    Document();

    ImageTable& images() { return m_images; }
    const ImageTable& images() const { return m_images; }
    // Slot 4; call only when it exists (hasWorking()).
    Image& working() { return *m_images.find(kSlotWorking); }
    bool hasWorking() const { return m_images.exists(kSlotWorking); }
    // Puts image into slot 4 as new pixels (the revision changes).
    void setWorking(Image image);

    BusyMask& busyMask() { return m_busy; }
    // Non-zero while a modal tool is open.
    int busy() const { return m_busy.test(); }

    std::uint64_t workingRevision() const { return m_revision; }
    // The palette the last palette-producing method, palette refresh or
    // colour edit left (any length).
    std::vector<Color>& currentPalette() { return m_currentPalette; }

    // --- file identity -------------------------------------------------------
    const std::string& currentFilePath() const { return m_currentFilePath; }
    void setCurrentFilePath(const std::string& path) { m_currentFilePath = path; }
    // File name without extension ("NewImage" after New image / Paste as new).
    const std::string& imageName() const { return m_imageName; }
    void setImageName(const std::string& name) { m_imageName = name; }

    // --- history -------------------------------------------------------------
    const History& history() const { return m_history; }
    History::Step undo();
    History::Step redo();
    // Puts the source image back into slot 4; false when there is none.
    bool restoreSource();
    // After restoreSource() (and what it has to show): the restored image
    // becomes the newest state, with the flags cleared.
    void recordRestoredSource();
    // Starts a new history from slot 4; false without a working image.
    bool resetHistory();
    // Records the state of slot (after an operation changed it). Short of
    // memory, the oldest states after the source go and it tries once more;
    // when even that fails slot 4 goes back to the state the history holds,
    // so that what is shown is what Undo knows, and std::bad_alloc is thrown.
    void recordChange(int slot);
    // Lets the oldest states after the source go, for a command that ran
    // short of memory to try once more; false when there were none.
    bool releaseOldStates();
    // Makes memory ready, in the background, for the snapshot the next
    // change will record, so that recording is a plain copy.
    void prepareNextSnapshot() const;

private:
    ImageTable m_images;
    History m_history;
    BusyMask m_busy;
    std::uint64_t m_revision = 0;
    std::vector<Color> m_currentPalette;
    std::string m_currentFilePath;
    std::string m_imageName;
};

}  // namespace tarnel

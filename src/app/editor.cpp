/*
 * Editor ties one Document and the View that shows it to a Platform. It reads the preferences file
 * before the window opens and writes it back at shutdown, draws the start-up picture, and turns
 * each history step into either a refit or a redraw. Every history change ends in
 * updateHistoryButtons, which refreshes the Undo and Redo buttons, gives focus back to the canvas
 * and prepares the document's next snapshot. The PlacementHost methods give a floating placement
 * the view's geometry, the canvas cursor, status field 1 and the platform's message boxes.
 */
#include "app/editor.h"

#include <algorithm>

#include "app/paths.h"
#include "app/preferences.h"
#include "app/startup_image.h"
#include "io/file_names.h"

namespace tarnel {

namespace {

constexpr const char* kNoImageName = "no_image_loaded";
constexpr const char* kPicturesFolder = "Pictures";
constexpr const char* kQuitTitle = "End Program";
constexpr const char* kQuitText = "Are you sure?";
// The status field of a floating section's coordinates.
constexpr int kPlacementStatusField = 1;

}  // namespace

// m_view is built from m_document, so m_document must be declared before m_view in the class, as
// it is.
Editor::Editor(Platform& platform) : m_platform(platform), m_view(platform, m_document) {}

// --- start-up and shutdown ------------------------------------------------

std::string Editor::preferencesPath() const {
    // loadPreferences fills m_preferencesPath; before it has run, the same path is built from the
    // home folder on each call.
    if (!m_preferencesPath.empty()) return m_preferencesPath;
    return withTrailingSeparator(m_platform.homeFolder()) + kPreferencesFileName;
}

void Editor::loadPreferences() {
    const std::string home = withTrailingSeparator(m_platform.homeFolder());
    m_preferencesPath = home + kPreferencesFileName;
    PreferencesFile prefs;
    prefs.load(m_preferencesPath);
    // The fallback is the Pictures folder under home, ending in the separator so that the
    // placeholder name below joins it as a file name.
    const std::string lastPath = prefs.readText(kKeyLastPath, home + kPicturesFolder + kFolderSeparator);
    m_view.setWindowState(prefs.readInteger(kKeyLastWindowState, kWindowNormal));
    // The path is a placeholder file in the remembered folder; shutdown writes its folder part
    // back through rememberedFolder, so a run that loads nothing keeps the same folder.
    m_document.setCurrentFilePath(lastPath + kNoImageName);
}

Point Editor::initialWindowPosition() const {
    const Size desktop = m_platform.desktopSize();
    // If kStartupWidth and kStartupHeight are 800 and 450, a 1920 x 1080 desktop gives (560, 315);
    // a desktop smaller than the start-up size gives negative coordinates.
    return Point{(desktop.width - kStartupWidth) / 2, (desktop.height - kStartupHeight) / 2};
}

void Editor::drawStartupImage() { m_document.setWorking(makeStartupImage(m_platform)); }

void Editor::finishStartUp() {
    // The window is fitted first and the history seeded after, so the first recorded state is the
    // start-up image.
    m_view.fitWindowToImage(kSlotWorking);
    m_document.resetHistory();
    updateHistoryButtons();
}

bool Editor::confirmQuit() {
    return m_platform.messageBox(kQuitTitle, kQuitText, MessageButtons::YesNo) == MessageAnswer::Yes;
}

void Editor::shutdown() {
    // A minimised window is saved as normal, so the next start never opens minimised.
    if (m_view.windowState() == kWindowMinimised) m_view.setWindowState(kWindowNormal);
    const std::string path = preferencesPath();
    PreferencesFile prefs;
    // When the load fails, nothing is written, but the window state set above stays changed.
    if (!prefs.load(path)) return;  // not ours to replace
    prefs.writeText(kKeyLastPath, rememberedFolder(m_document.currentFilePath()));
    prefs.writeInteger(kKeyLastWindowState, m_view.windowState());
    prefs.save(path);
}

// --- history -------------------------------------------------------------------

void Editor::undo() { showHistoryStep(m_document.undo()); }

void Editor::redo() { showHistoryStep(m_document.redo()); }

// After Undo or Redo: a new size refits the window; the same size redraws
// keeping the selection.
void Editor::showHistoryStep(const History::Step& step) {
    // A step that did not run changes neither the view nor the buttons.
    if (!step.ran) return;
    if (step.sizeChanged) {
        m_view.fitWindowToImage(kSlotWorking);
    } else {
        m_view.redraw(kSlotWorking, true);
    }
    updateHistoryButtons();
}

void Editor::revert() {
    // When restoreSource fails nothing changes; otherwise the window is refitted before the
    // restored source is recorded.
    if (!m_document.restoreSource()) return;
    m_view.fitWindowToImage(kSlotWorking);
    m_document.recordRestoredSource();
    updateHistoryButtons();
}

void Editor::resetHistory() {
    // The buttons are refreshed only when the document reports that it reset its history.
    if (!m_document.resetHistory()) return;
    updateHistoryButtons();
}

bool Editor::releaseOldStates() {
    if (!m_document.releaseOldStates()) return false;
    updateHistoryButtons();
    return true;
}

void Editor::recordChange(int slot) {
    // Every recorded change, recordPlacement's included, goes through here so that the buttons
    // follow the history.
    m_document.recordChange(slot);
    updateHistoryButtons();
}

// --- PlacementHost ----------------------------------------------------------------

FloatingView Editor::placementView() {
    // The selection is removed before the record is read, so the bounds returned below come from
    // the record after that removal.
    if (selectionActive()) {
        m_view.removeSelection();
        m_view.updateSelectionStatus();
    }
    const ViewState& v = m_view.state();
    const SelectionRecord& r = m_view.selection().record();
    const Image& canvas = m_view.canvasImage();
    const Image& working = m_document.working();
    return FloatingView{.canvasWidth = canvas.width(),
                        .canvasHeight = canvas.height(),
                        .imageWidth = working.width(),
                        .imageHeight = working.height(),
                        .panX = v.panX,
                        .panY = v.panY,
                        .viewX = v.viewX,
                        .viewY = v.viewY,
                        .bounds = Rect{r.boundsLeft, r.boundsTop, r.boundsRight, r.boundsBottom}};
}

// sizeAll asks for the move cursor; false hands the cursor back to the view.
void Editor::setPlacementCursor(bool sizeAll) {
    if (sizeAll) {
        m_platform.setCanvasCursor(CursorShape::SizeAll);
    } else {
        m_view.resetCanvasCursor();
    }
}

void Editor::setPlacementStatus(const std::string& text) { m_platform.setStatusText(kPlacementStatusField, text); }

// relayout lays the whole view out again; otherwise only the working slot is redrawn, and the
// selection is not kept.
void Editor::endPlacement(bool relayout) {
    if (relayout) {
        m_view.layout();
    } else {
        m_view.redraw(kSlotWorking, false);
    }
}

void Editor::whileBusy(const std::function<void()>& work) {
    // busy lasts for the call of work and ends with this scope, whether work returns or throws.
    LongWork busy(m_platform);
    work();
}

Image Editor::clipboardImage(std::string& refusal) {
    ClipboardImage read = m_platform.clipboardImage();
    // refusal always receives the platform's refusal text, replacing whatever it held before.
    refusal = std::move(read.refusal);
    return std::move(read.image);
}

void Editor::messageBox(const std::string& title, const std::string& text) {
    m_platform.messageBox(title, text, MessageButtons::Ok);
}

void Editor::sayOutOfMemory() { m_platform.messageBox(kOutOfMemoryTitle, kOutOfMemoryText, MessageButtons::Ok); }

// --- helpers ----------------------------------------------------------------------

void Editor::updateHistoryButtons() {
    const History& history = m_document.history();
    m_platform.setHistoryButtons(history.undoAvailable(), history.redoAvailable());
    m_platform.focusCanvas();
    m_document.prepareNextSnapshot();
}

}  // namespace tarnel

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

}  // namespace

Editor::Editor(Platform& platform) : m_platform(platform), m_view(platform, m_document) {}

// --- start-up and shutdown ------------------------------------------------

std::string Editor::preferencesPath() const {
    if (!m_preferencesPath.empty()) return m_preferencesPath;
    return withTrailingSeparator(m_platform.homeFolder()) + kPreferencesFileName;
}

void Editor::loadPreferences() {
    const std::string home = withTrailingSeparator(m_platform.homeFolder());
    m_preferencesPath = home + kPreferencesFileName;
    PreferencesFile prefs;
    prefs.load(m_preferencesPath);
    const std::string lastPath = prefs.readText(kKeyLastPath, home + kPicturesFolder + kFolderSeparator);
    m_view.setWindowState(prefs.readInteger(kKeyLastWindowState, kWindowNormal));
    m_document.setCurrentFilePath(lastPath + kNoImageName);
}

Point Editor::initialWindowPosition() const {
    const Size desktop = m_platform.desktopSize();
    return Point{(desktop.width - kStartupWidth) / 2, (desktop.height - kStartupHeight) / 2};
}

void Editor::drawStartupImage() { m_document.setWorking(makeStartupImage(m_platform)); }

void Editor::finishStartUp() {
    m_view.fitWindowToImage(kSlotWorking);
    m_document.resetHistory();
    updateHistoryButtons();
}

bool Editor::confirmQuit() {
    return m_platform.messageBox(kQuitTitle, kQuitText, MessageButtons::YesNo) == MessageAnswer::Yes;
}

void Editor::shutdown() {
    if (m_view.windowState() == kWindowMinimised) m_view.setWindowState(kWindowNormal);
    const std::string path = preferencesPath();
    PreferencesFile prefs;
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
    if (!step.ran) return;
    if (step.sizeChanged) {
        m_view.fitWindowToImage(kSlotWorking);
    } else {
        m_view.redraw(kSlotWorking, true);
    }
    updateHistoryButtons();
}

void Editor::revert() {
    if (!m_document.restoreSource()) return;
    m_view.fitWindowToImage(kSlotWorking);
    m_document.recordRestoredSource();
    updateHistoryButtons();
}

void Editor::resetHistory() {
    if (!m_document.resetHistory()) return;
    updateHistoryButtons();
}

bool Editor::releaseOldStates() {
    if (!m_document.releaseOldStates()) return false;
    updateHistoryButtons();
    return true;
}

void Editor::recordChange(int slot) {
    m_document.recordChange(slot);
    updateHistoryButtons();
}

// --- helpers ----------------------------------------------------------------------

void Editor::updateHistoryButtons() {
    const History& history = m_document.history();
    m_platform.setHistoryButtons(history.undoAvailable(), history.redoAvailable());
    m_platform.focusCanvas();
    m_document.prepareNextSnapshot();
}

}  // namespace tarnel

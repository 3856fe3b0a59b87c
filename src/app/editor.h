#pragma once
// The running editor without its windows: the document (document/
// document.h) and its view (app/view.h) on one Platform, the program's start
// and end, and the history commands, which change the document and show the
// result. It is the Workspace the commands and tool windows work on, and the
// host of a floating section's placement.
//
// Start-up order for the Qt layer:
//   Editor editor(platform);
//   editor.loadPreferences();
//   ... open the main window hidden at initialWindowPosition(), inner size
//       800 x 450, build menus, toolbar, status bar, canvas ...
//   editor.drawStartupImage();
//   ... apply editor.view().windowState() (normal / maximised /
//       minimised), show ...
//   editor.finishStartUp();          // fits the window and seeds the history
//   ... event loop; on quit request: if (editor.confirmQuit()) leave ...
//   editor.shutdown();               // writes the preferences file

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/view.h"
#include "core/image.h"
#include "document/document.h"
#include "document/platform.h"
#include "document/workspace.h"
#include "tools/floating_placement.h"

namespace tarnel {

class Editor final : public Workspace, public PlacementHost {
public:
    explicit Editor(Platform& platform);

    Document& document() { return m_document; }
    const Document& document() const { return m_document; }
    View& view() { return m_view; }
    const View& view() const { return m_view; }
    Platform& platform() { return m_platform; }

    // --- start-up and shutdown -------------------------------------------
    // Reads LastPath and LastWindowState from home folder + "Tarnel.prefs";
    // sets the current file path to LastPath + "no_image_loaded".
    void loadPreferences();
    std::string preferencesPath() const;
    // Outer top-left that centres an 800 x 450 inner window on the desktop.
    Point initialWindowPosition() const;
    // Creates the working image (slot 4) and draws the start-up picture.
    void drawStartupImage();
    // Fits the window to the working image and seeds the undo history.
    void finishStartUp();
    // Shows "Are you sure?" (title "End Program", Yes/No); true on Yes.
    bool confirmQuit();
    // Writes the preferences file (LastPath from the current file path,
    // LastWindowState with minimised written as 0). Silently skips a file
    // that cannot be written.
    void shutdown();

    // --- history -------------------------------------------------------------
    // Each updates the Undo and Redo buttons.
    void undo();
    void redo();
    // Restores the source image; no confirmation, no busy test.
    void revert();
    // Starts a new history from slot 4 (after load, new image, paste as new).
    void resetHistory() override;
    // Records the state of slot (after an operation changed it); see
    // Document::recordChange.
    void recordChange(int slot = kSlotWorking) override;
    // Lets the oldest states after the source go, for a command that ran
    // short of memory to try once more; false when there were none.
    bool releaseOldStates();

    // --- the rest of the Workspace ------------------------------------------------
    ImageTable& images() override { return m_document.images(); }
    const ImageTable& images() const { return m_document.images(); }
    BusyMask& busyMask() override { return m_document.busyMask(); }
    int busy() const override { return m_document.busy(); }
    std::uint64_t workingRevision() const override { return m_document.workingRevision(); }
    std::vector<Color>& currentPalette() override { return m_document.currentPalette(); }
    const std::string& currentFilePath() const override { return m_document.currentFilePath(); }
    void setCurrentFile(const std::string& path, const std::string& name) override {
        m_document.setCurrentFilePath(path);
        m_document.setImageName(name);
    }
    void redraw(int slot = kSlotWorking, bool keepSelection = false) override { m_view.redraw(slot, keepSelection); }
    int shownSlot() const override { return m_view.shownSlot(); }
    bool selectionActive() const override { return m_view.selectionActive(); }
    bool grabSelection(int slot) override { return m_view.grabSelection(slot); }
    Rect operationArea() const override { return m_view.operationArea(); }
    void fitViewToImage() override { m_view.fitWindowToImage(kSlotWorking); }
    void leaveSelectorMode() override { m_view.setCursorMode(CursorMode::Mover); }
    WorkRunner& workRunner() override { return m_platform.workRunner(); }

    // --- PlacementHost ---------------------------------------------------------
    Image* placementImage() override { return m_document.hasWorking() ? &m_document.working() : nullptr; }
    FloatingView placementView() override;
    void grabCanvas(CanvasGrab* grab) override { m_view.setFloating(grab); }
    void setPlacementCursor(bool sizeAll) override;
    void drawOverWorking(const std::function<void(Image&)>& draw) override { m_view.drawOverWorking(draw); }
    void setPlacementStatus(const std::string& text) override;
    void recordPlacement() override { recordChange(kSlotWorking); }
    void endPlacement(bool relayout) override;
    void whileBusy(const std::function<void()>& work) override;
    Image clipboardImage(std::string& refusal) override;
    void messageBox(const std::string& title, const std::string& text) override;
    void sayOutOfMemory() override;

private:
    void updateHistoryButtons();
    void showHistoryStep(const History::Step& step);

    Platform& m_platform;
    Document m_document;
    View m_view;
    std::string m_preferencesPath;
};

}  // namespace tarnel

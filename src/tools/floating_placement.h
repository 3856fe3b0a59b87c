#pragma once
// Placing a floating section (Paste floating section, Add text): the section
// floats above the working image; the mouse and the arrow keys move it,
// Ctrl+arrows turn, mirror and flip it, Enter or a left click stamps it into
// the working image (one history entry) and Esc drops it, leaving image and
// history as they were. While it runs every other command is ignored and
// canvas presses do nothing.
//
// It works on a PlacementHost, which the editor implements (app/editor.h).
// The Qt layer (app/floating_placement_qt.h) binds Enter and Esc for the
// duration, routes every command here first (as a FloatKey, see
// app/floating_keys.h) and hears about the end through onEnd.

#include <functional>
#include <optional>
#include <string>

#include "core/image.h"
#include "tools/canvas_grab.h"
#include "tools/floating_section.h"

namespace tarnel {

inline constexpr const char* kPasteFloatingErrorTitle = "Paste floating section";

// What a placement asks of the editor it runs in.
class PlacementHost {
public:
    virtual ~PlacementHost() = default;

    // The working image; null without one.
    virtual Image* placementImage() = 0;
    // Removes an active selection (and its status) and tells where a
    // section floats: the canvas, the image and the view's offsets.
    virtual FloatingView placementView() = 0;
    // Routes every canvas mouse event to grab, or back to the view (null).
    virtual void grabCanvas(CanvasGrab* grab) = 0;
    // The size-all cursor over the canvas, or the view's own (false).
    virtual void setPlacementCursor(bool sizeAll) = 0;
    // Shows the working image with draw applied to the canvas over it.
    virtual void drawOverWorking(const std::function<void(Image&)>& draw) = 0;
    // The status field of the section's coordinates.
    virtual void setPlacementStatus(const std::string& text) = 0;
    // Records the working image as a new undo state; short of memory it
    // puts the image back and throws std::bad_alloc.
    virtual void recordPlacement() = 0;
    // After the placement: the view laid out afresh (relayout) or the
    // working image redrawn.
    virtual void endPlacement(bool relayout) = 0;
    // Runs work with the busy cursor shown.
    virtual void whileBusy(const std::function<void()>& work) = 0;
    // The clipboard's image; null without one, with refusal set when an
    // image was refused (too large).
    virtual Image clipboardImage(std::string& refusal) = 0;
    virtual void messageBox(const std::string& title, const std::string& text) = 0;
    // "Not enough memory" in a message box.
    virtual void sayOutOfMemory() = 0;
};

// A command while placing: the arrows, Ctrl+arrows and Enter; None for any
// other command.
enum class FloatKey { None, Left, Right, Up, Down, RotateLeft, RotateRight, Mirror, Flip, Place };

class FloatingPlacement final : public CanvasGrab {
public:
    explicit FloatingPlacement(PlacementHost& host) : m_host(host) {}
    ~FloatingPlacement() override;
    FloatingPlacement(const FloatingPlacement&) = delete;
    FloatingPlacement& operator=(const FloatingPlacement&) = delete;

    // Paste floating section: floats the clipboard's image. An empty
    // clipboard, or one without an image, does nothing; an image refused as
    // too large is said in a message box. True when a placement started.
    bool paste();
    // Floats section: a 32-bit one by its alpha, a 24-bit one opaque.
    // False, changing nothing, without a section or a working image. A
    // section covering the whole image is placed at once.
    bool start(Image section);
    bool active() const { return m_section.has_value(); }
    const FloatingSection* section() const { return m_section ? &*m_section : nullptr; }

    // A command while placing: arrows move, Ctrl+arrows turn, Enter places;
    // any other command (None) is swallowed. False when not placing.
    bool command(FloatKey key);
    // Stamps the section into the working image and ends. Out of memory is
    // said in a message and changes nothing (the section is dropped).
    void place();
    // Ends without placing (Esc, the main window closed).
    void cancel();
    // The window was resized while placing: the view is laid out afresh
    // once the placement ends.
    void windowResized() { m_layoutPending = true; }

    // Called after the placement ended, placed or dropped.
    std::function<void()> onEnd;

    void grabMove(int x, int y) override;
    void grabRelease(MouseButton button, int x, int y) override;

private:
    void redraw();
    void finish();

    PlacementHost& m_host;
    std::optional<FloatingSection> m_section;
    bool m_layoutPending = false;
};

}  // namespace tarnel

#pragma once
// The image view: the canvas shows an image 1:1, centred on dark grey, and
// an image larger than the canvas can be panned. These are the Qt-free
// pieces: the arithmetic of layout, fit and drag, the canvas drawing, the
// status texts, and the View, which holds the canvas, the selection, the
// cursor mode and the window state and draws the document's images.
//
// The Qt layer owns the window and forwards its canvas events to the View;
// everything it must show or do comes back through Platform. The canvas
// widget paints canvasImage() opaque (colour bits only, alpha ignored)
// whenever Platform::updateCanvas() asks.
//
// Canvas positions map to image positions as
//   image x = canvas x - bounds left + view offset x - pan offset x
// (y likewise), bounds being the selection bounds (canvas/selection.h).

#include <functional>
#include <string>

#include "canvas/cursor_mode.h"
#include "canvas/selection.h"
#include "core/image.h"
#include "document/document.h"
#include "document/platform.h"
#include "tools/canvas_grab.h"

namespace tarnel {

// Smallest inner width of the main window and smallest canvas height.
inline constexpr int kMinInnerWidth = 800;
inline constexpr int kMinCanvasHeight = 450;
inline constexpr Color kCanvasBackground = 0x404040;

// Window state values (also stored in the preferences file).
inline constexpr long long kWindowNormal = 0;
inline constexpr long long kWindowMaximised = 16777216;
inline constexpr long long kWindowMinimised = 536870912;

// The result of laying out a canvas of cw x ch in a window area of W x Hc
// showing an image of iw x ih, with the pan reset to 0.
struct ViewLayout {
    Rect bounds;  // selection bounds: the visible image on the canvas
    int viewX = 0, viewY = 0;
    bool imageLarger = false;  // image wider than W or taller than Hc
};
ViewLayout computeLayout(int W, int Hc, int cw, int ch, int iw, int ih);

// Where an image of iw x ih is drawn on a canvas of cw x ch panned by (panX, panY).
Point imagePosition(int cw, int ch, int iw, int ih, int panX, int panY);

// Fills canvas with the background and copies image (all four bytes of each
// pixel) with its top-left at pos; negative positions crop it.
void drawImageOnCanvas(Image& canvas, const Image& image, Point pos);

// The main window's inner size and outer position that fit an image of
// iw x ih (not maximised).
struct FitGeometry {
    Size inner;
    Point outerTopLeft;
};
FitGeometry computeFit(int iw, int ih, const WindowMetrics& metrics, Size desktop);

// Canvas rectangle -> image rectangle (inclusive edges).
Rect canvasToImage(const Rect& canvasRect, int boundsLeft, int boundsTop, int viewX, int viewY, int panX, int panY);

// Status field 0: "<file part>  |  (<w> x <h>)".
std::string sizeStatusText(const std::string& filePath, int width, int height);
// Status field 1 for a selection of w x h canvas pixels and image edges
// L, T, R, B: "Size = w x h | x/y ratio = 1.33333 | xLeft = L | yTop = T |
// xRight = R | yBottom = B"; the ratio in single precision.
std::string selectionStatusText(int w, int h, const Rect& imageEdges);

// The mover drag: pans an image larger than the canvas, keeping the drawing
// position within [min(c - i, 0), max(c - i, 0)] on each axis.
struct MoverDrag {
    bool dragging = false;
    int lastX = 0, lastY = 0;
    int iw = 0, ih = 0, cw = 0, ch = 0;
    int minX = 0, maxX = 0, minY = 0, maxY = 0;

    void start(int x, int y, int imageW, int imageH, int canvasW, int canvasH);
    // Applies a move to the pan and returns the clamped drawing position.
    Point move(int x, int y, int& panX, int& panY);
    // Ends the drag; sets the view offsets that match the final pan.
    void finish(int panX, int panY, int& viewX, int& viewY);
};

// The view canvas's number for the selection module.
inline constexpr int kViewCanvas = 0;
// Posted for window 0 when the right button is released over the canvas; the
// Qt layer then shows the popup menu at the pointer.
inline constexpr int kEventPopupRequest = 65586;
// Pause on every canvas move event in selector mode (throttles the moves).
inline constexpr int kSelectionMoveSleepMs = 10;

// The view's offsets and flags (see the mapping at the top).
struct ViewState {
    int panX = 0, panY = 0;
    int viewX = 0, viewY = 0;
    bool imageLarger = false;
    MoverDrag drag;
};

class View {
public:
    View(Platform& platform, Document& document) : m_platform(platform), m_document(document) {}

    // --- window ------------------------------------------------------------
    // kWindowNormal, kWindowMaximised or kWindowMinimised.
    long long windowState() const { return m_windowState; }
    void setWindowState(long long state) { m_windowState = state; }

    // --- drawing -------------------------------------------------------------
    // Recomputes the canvas from the window's inner size, resets the pan,
    // sets the cursor and redraws slot 4 without the selection. Call on
    // every size event.
    void layout();
    // Draws slot `slot` into the canvas; with keepSelection false an active
    // selection is removed first, with true its frame is drawn again.
    void redraw(int slot = kSlotWorking, bool keepSelection = false);
    // Resizes the window to the image in slot (within the desktop limits;
    // only lays out when maximised), then lays out and redraws.
    void fitWindowToImage(int slot = kSlotWorking);
    // Rewrites status field 1 (selector mode only).
    void updateSelectionStatus();
    // The slot the view drew last (a drag shows it; the histogram and
    // palette windows analyse it): slot 4, or a tool's preview.
    int shownSlot() const { return m_shownSlot; }

    const Image& canvasImage() const { return m_canvas; }
    const ViewState& state() const { return m_state; }
    const WindowMetrics& metrics() const { return m_metrics; }

    // Called after every redraw, selection change and nudge, so that the
    // histogram and palette windows can follow (they ignore it while closed).
    void setRefreshHook(std::function<void()> hook) { m_refreshHook = std::move(hook); }

    // --- canvas input ---------------------------------------------------------
    // Canvas mouse events in canvas coordinates. The left button drives the
    // mover drag (mover mode) or the selection (selector mode); releasing
    // the right button posts kEventPopupRequest.
    void mousePress(MouseButton button, int x, int y);
    void mouseMove(int x, int y);
    void mouseRelease(MouseButton button, int x, int y);

    // --- floating section ------------------------------------------------------
    // Set while a floating section is placed: the grab receives the canvas's
    // mouse moves and releases, presses are dropped. nullptr ends it.
    void setFloating(CanvasGrab* grab) { m_grab = grab; }
    bool floating() const { return m_grab != nullptr; }
    // Draws the working image on the canvas at its place (no selection, no
    // status), lets draw() paint over it, and repaints the canvas.
    void drawOverWorking(const std::function<void(Image& canvas)>& draw);
    // The canvas cursor of the mode: four-way move for an image larger than
    // the canvas in mover mode, the cross in selector mode, else the arrow.
    void resetCanvasCursor();

    // --- cursor modes and selection -----------------------------------------
    CursorMode cursorMode() const { return m_mode; }
    // Mover: detaches the selection (removing it). Selector: attaches it to
    // the canvas and limits it to the visible image.
    void setCursorMode(CursorMode mode);
    // The space bar: flips the mode.
    void toggleCursorMode();
    // Arrow / Shift+arrow keys; then updates the status and redraws keeping
    // the selection (also when nothing moved).
    void nudge(Nudge direction);
    // Events coming back from the queue: kEventSelectionFinished/Cleared
    // update the status and refresh the tools; kEventSelectionChanging
    // updates the status. Returns false for codes it does not handle
    // (kEventPopupRequest is the Qt layer's).
    bool handleCustomEvent(const CustomEvent& event);

    const Selection& selection() const { return m_selection; }
    Selection& selection() { return m_selection; }
    bool selectionActive() const { return m_selection.active(); }
    // Draws or erases the selection frame on the canvas.
    void toggleSelectionFrame();
    // Removes the selection (posting kEventSelectionCleared when one existed).
    void removeSelection();
    // The selection mapped to image coordinates when a selection is active,
    // else the whole working image (empty rect when slot 4 is empty).
    Rect operationArea() const;
    // Copies the selected canvas rectangle (frame erased) into the
    // document's slot; false without an active non-empty selection.
    bool grabSelection(int slot);

private:
    void drawAt(const Image& image);
    void postNotice(const Selection::Notice& notice);
    void refreshTools();
    void repaintAll();

    Platform& m_platform;
    Document& m_document;
    Selection m_selection;
    CursorMode m_mode = CursorMode::Mover;
    ViewState m_state;
    Image m_canvas;
    WindowMetrics m_metrics;
    CursorShape m_cursor = CursorShape::Arrow;
    CursorShape m_savedCursor = CursorShape::Arrow;
    bool m_cursorSaved = false;
    long long m_windowState = kWindowNormal;
    int m_shownSlot = kSlotWorking;
    std::function<void()> m_refreshHook;
    CanvasGrab* m_grab = nullptr;
};

}  // namespace tarnel

#pragma once
// The canvas's mouse buttons, and what takes every canvas mouse event while
// installed in the view (app/view.h): a floating section being placed
// (tools/floating_placement.h), in canvas coordinates.

namespace tarnel {

enum class MouseButton { Left, Right, Middle };

class CanvasGrab {
public:
    virtual ~CanvasGrab() = default;
    virtual void grabMove(int x, int y) = 0;
    virtual void grabRelease(MouseButton button, int x, int y) = 0;
};

}  // namespace tarnel

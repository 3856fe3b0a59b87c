#pragma once
// The one-shot commands of the Rotate and Colors menus and Crop: each is the
// whole command as the dispatcher runs it, on the document's working image
// (slot 4), doing nothing when it is empty.
//
// Where a command honours the selection, its area is the workspace's
// operationArea(): the selection mapped into image coordinates, or the whole
// image without one. The commands record the new state (a full snapshot of
// the whole image, also when only a selection changed) and then redraw
// keeping the selection, except the 90 degree rotations and Crop, which
// refit the view to the new size instead. None of them consults the busy
// test.

#include <functional>

namespace tarnel {

class Workspace;

// Turns the whole image by 90 degrees clockwise / counter-clockwise,
// ignoring any selection; then refits the view (which removes the
// selection) and records the change. False when there is no working image
// (nothing done).
bool rotateRightCommand(Workspace& workspace);
bool rotateLeftCommand(Workspace& workspace);

// Makes the selected area of the working image the whole working image,
// then leaves selector mode (the selection goes), refits the view and
// records the change. The pixels come from the working image itself at
// operationArea(), never from the view, so a tool preview on screen is not
// what gets cropped. False, with nothing changed, without a working image or
// an active selection over at least one pixel.
bool cropCommand(Workspace& workspace);

// Turns the area by 180 degrees in place.
void rotate180Command(Workspace& workspace);
// Reverses top and bottom / left and right within the area.
void flipCommand(Workspace& workspace);
void mirrorCommand(Workspace& workspace);

// Inverts / grays the area, computed in the workspace's work runner
// ("Converting") on a copy that then replaces the working image; stopped,
// nothing changes. refreshPalette, when given, runs right after the change
// is recorded (the palette window follows the new colours); the redraw
// comes after it.
void negativeCommand(Workspace& workspace, const std::function<void()>& refreshPalette = {});
void grayScaleCommand(Workspace& workspace, const std::function<void()>& refreshPalette = {});

}  // namespace tarnel

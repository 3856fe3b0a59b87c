#include "transform/transform_commands.h"

#include <utility>

#include "document/slots.h"
#include "document/workspace.h"
#include "transform/colors.h"
#include "transform/flip.h"
#include "transform/rotate.h"

namespace tarnel {

namespace {

bool rotate90Command(Workspace& workspace, RotateDirection direction) {
    Image* image = workspace.images().find(kSlotWorking);
    if (!image || (image->depth() != 24 && image->depth() != 32)) return false;
    *image = rotate90(*image, direction);
    workspace.fitViewToImage();
    workspace.recordChange(kSlotWorking);
    return true;
}

// The in-place frame shared by rotate 180, flip and mirror (quick passes
// over memory): the area, the pixel work, record, redraw.
template <typename Work>
void inPlaceCommand(Workspace& workspace, Work work) {
    Image* image = workspace.images().find(kSlotWorking);
    if (!image) return;
    work(*image, workspace.operationArea());
    workspace.recordChange(kSlotWorking);
    workspace.redraw(kSlotWorking, true);
}

// Negative and gray scale: the pixel work runs in the workspace's work
// runner on a copy of the image, which replaces the working image when the
// work has ended (stopped, nothing changes); then record, afterRecord and
// redraw as above.
template <typename Work>
void convertCommand(Workspace& workspace, Work work, const std::function<void()>& afterRecord) {
    Image* image = workspace.images().find(kSlotWorking);
    if (!image) return;
    const Rect area = workspace.operationArea();
    Image converted = *image;
    if (!workspace.workRunner().run("Converting", [&] { work(converted, area); })) return;
    *image = std::move(converted);
    workspace.recordChange(kSlotWorking);
    if (afterRecord) afterRecord();
    workspace.redraw(kSlotWorking, true);
}

}  // namespace

bool rotateRightCommand(Workspace& workspace) { return rotate90Command(workspace, RotateDirection::Clockwise); }

bool rotateLeftCommand(Workspace& workspace) { return rotate90Command(workspace, RotateDirection::CounterClockwise); }

bool cropCommand(Workspace& workspace) {
    Image* image = workspace.images().find(kSlotWorking);
    if (!workspace.selectionActive() || !image) return false;
    const Rect area = workspace.operationArea();
    if (area.isEmpty()) return false;
    Image cropped = image->copy(area);
    if (cropped.isNull()) return false;
    *image = std::move(cropped);
    workspace.leaveSelectorMode();
    workspace.fitViewToImage();
    workspace.recordChange(kSlotWorking);
    return true;
}

void rotate180Command(Workspace& workspace) {
    inPlaceCommand(workspace, [](Image& image, const Rect& area) { rotate180(image, area); });
}

void flipCommand(Workspace& workspace) {
    inPlaceCommand(workspace, [](Image& image, const Rect& area) { flip(image, area); });
}

void mirrorCommand(Workspace& workspace) {
    inPlaceCommand(workspace, [](Image& image, const Rect& area) { mirror(image, area); });
}

void negativeCommand(Workspace& workspace, const std::function<void()>& refreshPalette) {
    convertCommand(
        workspace, [](Image& image, const Rect& area) { negative(image, area); }, refreshPalette);
}

void grayScaleCommand(Workspace& workspace, const std::function<void()>& refreshPalette) {
    convertCommand(
        workspace, [](Image& image, const Rect& area) { grayScale(image, area); }, refreshPalette);
}

}  // namespace tarnel

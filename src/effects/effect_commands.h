#pragma once
// The commands of the Effects menu, as the dispatcher runs them, on the
// document's working image (slot 4). Both do nothing while a modal tool is
// open (the busy test) or without a working image; otherwise they work on a
// copy in the workspace's work runner ("Applying <menu text>", "Blurring"),
// put the result in place, record the change and redraw keeping the
// selection. Work the user stops changes nothing.

#include "effects/pixel_chain.h"

namespace tarnel {

class Workspace;

// Applies the effect. With a selection the selected area, as the view shows
// it, is copied into a temporary image, the effect runs over that copy alone
// (its pixel orders span the copy's own width and height) and the copy is
// pasted back at the area's top-left; pixels outside the selection are
// neither read nor changed.
void effectCommand(Workspace& workspace, Effect effect);

// Blurs the image, or with a selection a copy of the selected area as the
// view shows it, which is then pasted back at the area's top-left (pixels
// outside the selection neither change nor contribute) and left in the
// scratch slot (6). Returns false, and
// neither records nor redraws, when busy, without a working image or when
// the work was stopped.
bool gaussianBlurCommand(Workspace& workspace);

}  // namespace tarnel

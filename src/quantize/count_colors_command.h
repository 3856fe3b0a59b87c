#pragma once
// Count colors, the one image command that speaks to the user: it counts the
// distinct colours of the working image, or with a selection of the selected
// area as the view shows it, and shows the number in the message box
// "Unique colors" (OK only). Changes nothing and does not consult the busy
// test. The selected area is copied into a temporary image of its own rather
// than into the scratch slot, so that the preview an open tool keeps there
// survives. The counting runs in the workspace's work runner ("Counting
// colors"). Returns the count shown, or -1 when nothing was shown (no
// working image, or the user stopped the counting).
//
// The counting is quantize/color_count.h's; the other image commands live
// beside their pixels too: transform/transform_commands.h and
// effects/effect_commands.h.

#include "document/platform.h"
#include "document/workspace.h"

namespace tarnel {

int countColorsCommand(Workspace& workspace, Platform& platform);

}  // namespace tarnel

#pragma once
// The colours the program's windows are filled with, in one place, and the
// conversion of a core colour to Qt's.

#include <QColor>

#include "core/image.h"

namespace tarnel {

// The main window, the dialogs and the Two Colors window.
inline const QColor kMainWindowColour(0xA5, 0xBF, 0xDA);
// The Quantize and Bright/Contrast windows.
inline const QColor kToolWindowColour(0x9D, 0xCE, 0xCE);
// The headings of the Bright/Contrast window.
inline const QColor kHeadingColour(0xC0, 0xC0, 0xC0);

// The colour bits of c (alpha ignored).
inline QColor toQColor(Color c) { return QColor(redOf(c), greenOf(c), blueOf(c)); }

}  // namespace tarnel

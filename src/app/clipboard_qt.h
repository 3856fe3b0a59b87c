#pragma once
// The system clipboard through Qt, for QtPlatform.
//
// Writing places one image, offered to other programs as image/png (lightly
// compressed) and image/bmp, each encoded when first asked for (on Windows
// also as a device-independent bitmap). Reading takes, in this order: the
// image this program placed, as it is; else the first of a few image types
// the program's own decoders read (image/png, image/bmp, image/x-bmp,
// image/jpeg, image/jp2, image/gif) that the clipboard offers, decoded as a
// file of that content is, within the same pixel budget: a declared size
// beyond it is refused before any pixel is decoded. Other types are not
// fetched. On Windows, where the system's bitmaps come without an image
// type, Qt's conversion is used last. The decoding is long work
// (core/progress.h) under runner: stopped, nothing is read.

#include <QPointer>

#include "document/platform.h"

class QMimeData;

namespace tarnel {

class QtClipboard {
public:
    ClipboardImage read(WorkRunner& runner) const;
    bool write(const Image& image);

private:
    QPointer<QMimeData> m_written;  // what write() placed last
};

}  // namespace tarnel

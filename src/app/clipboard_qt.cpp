#include "app/clipboard_qt.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <span>

#include "app/platform_qt.h"
#include "io/image_codec.h"
#include "io/image_file.h"

namespace tarnel {

namespace {

// The image types the program's decoders read, in order of preference:
// lossless first. Only these are fetched, so an owner offering any number
// of types costs a few requests at most.
constexpr const char* kImageTypes[] = {"image/png", "image/bmp", "image/x-bmp", "image/jpeg", "image/jp2"};

ClipboardImage refused(const std::string& reason) {
    return ClipboardImage{Image(), "The clipboard image cannot be pasted: " + reason + "."};
}

ClipboardImage fromQt(const QImage& image) {
    if (image.isNull()) return {};
    const std::string tooLarge = checkImageSize(image.width(), image.height(), DecodeLimits{});
    if (!tooLarge.empty()) return refused(tooLarge);
    return ClipboardImage{fromQImage(image, image.hasAlphaChannel() ? 32 : 24), {}};
}

}  // namespace

ClipboardImage QtClipboard::read() const {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data) return {};
    if (data == m_written) return fromQt(qvariant_cast<QImage>(data->imageData()));

    const QStringList offered = data->formats();
    for (const char* type : kImageTypes) {
        const QString format = QString::fromLatin1(type);
        if (!offered.contains(format)) continue;
        const QByteArray bytes = data->data(format);
        if (bytes.isEmpty()) continue;
        if (static_cast<std::uint64_t>(bytes.size()) > kMaxImageFileBytes)
            return refused(std::to_string(bytes.size()) + " bytes of image data is more than the limit");
        // The decoders and limits of a file load, whatever the type claims.
        const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes.constData());
        DecodeResult decoded = decodeImage(std::span(begin, static_cast<std::size_t>(bytes.size())));
        if (decoded.ok()) return ClipboardImage{std::move(decoded.image), {}};
        if (decoded.error == DecodeError::TooLarge) return refused(decoded.message);
    }
#ifdef Q_OS_WIN
    // The system's own bitmaps, which Qt converts, where no image type is offered.
    const bool anyImageType = std::any_of(offered.begin(), offered.end(),
                                          [](const QString& f) { return f.startsWith(QLatin1String("image/")); });
    if (!anyImageType && data->hasImage()) return fromQt(qvariant_cast<QImage>(data->imageData()));
#endif
    return {};
}

bool QtClipboard::write(const Image& image) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || image.isNull()) return false;
    QImage out = toQImage(image);
    // A 24-bit image goes out without an alpha channel.
    if (image.depth() != 32) out.reinterpretAsFormat(QImage::Format_RGBX8888);
    auto* data = new QMimeData;
    data->setImageData(out);
    clipboard->setMimeData(data);  // the clipboard owns it from here
    m_written = data;
    // A clipboard that could not be taken over shows someone else's data.
    return clipboard->mimeData() == data;
}

}  // namespace tarnel

#include "app/clipboard_qt.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <future>
#include <new>
#include <span>
#include <utility>

#include "app/platform_qt.h"
#include "io/bmp_codec.h"
#include "io/image_codec.h"
#include "io/image_file.h"
#include "io/png_codec.h"

namespace tarnel {

namespace {

// The image types the program's decoders read, in order of preference:
// lossless first. Only these are fetched, so an owner offering any number
// of types costs a few requests at most.
constexpr const char* kImageTypes[] = {"image/png", "image/bmp", "image/x-bmp", "image/jpeg", "image/jp2", "image/gif"};

// A copied image as other programs ask for it: PNG at a light compression,
// encoded on a thread of its own from the moment of the copy, so that it is
// ready (or nearly) when another program asks; and BMP, which costs little,
// encoded when first asked for. (Qt's own conversion offers every format its
// writers know and compresses PNG hard, which kept a program pasting a large
// photo waiting for seconds.)
constexpr int kClipboardPngLevel = 1;
constexpr const char* kOfferedTypes[] = {"image/png", "image/bmp"};

EncodeResult clipboardPng(const Image& image) {
    try {
        return encodePng(image, kClipboardPngLevel);
    } catch (const std::bad_alloc&) {
        return EncodeResult{{}, "not enough memory"};  // the type is then offered empty
    }
}

class CopiedImage final : public QMimeData {
public:
    // m_image is never changed, so the encoding thread may read it; the
    // future's destructor waits for that thread.
    explicit CopiedImage(Image image)
        : m_image(std::move(image)),
          m_pngFuture(std::async(std::launch::async, [this] { return clipboardPng(m_image); })) {}
    const Image& image() const { return m_image; }

    QStringList formats() const override {
        QStringList types;
        for (const char* type : kOfferedTypes) types << QString::fromLatin1(type);
#ifdef Q_OS_WIN
        types << QStringLiteral("application/x-qt-image");  // the system's bitmap
#endif
        return types;
    }
    bool hasFormat(const QString& type) const override { return formats().contains(type); }

protected:
    QVariant retrieveData(const QString& type, QMetaType) const override {
        if (type == QLatin1String("application/x-qt-image")) {
            QImage out = toQImage(m_image);
            if (m_image.depth() != 32) out.reinterpretAsFormat(QImage::Format_RGBX8888);
            return out;
        }
        const bool png = type == QLatin1String(kOfferedTypes[0]);
        if (!png && type != QLatin1String(kOfferedTypes[1])) return {};
        QByteArray& bytes = png ? m_png : m_bmp;
        if (bytes.isEmpty() && (!png || m_pngFuture.valid())) {
            const EncodeResult encoded = png ? m_pngFuture.get() : encodeBmp(m_image);
            if (encoded.ok())
                bytes = QByteArray(reinterpret_cast<const char*>(encoded.bytes.data()),
                                   static_cast<qsizetype>(encoded.bytes.size()));
        }
        return bytes;
    }

private:
    Image m_image;
    mutable std::future<EncodeResult> m_pngFuture;
    mutable QByteArray m_png;
    mutable QByteArray m_bmp;
};

ClipboardImage refused(const std::string& reason) {
    return ClipboardImage{Image(), "The clipboard image cannot be pasted: " + reason + "."};
}

#ifdef Q_OS_WIN
// The system's bitmaps as Qt converts them.
ClipboardImage fromQt(const QImage& image) {
    if (image.isNull()) return {};
    const std::string tooLarge = checkImageSize(image.width(), image.height(), DecodeLimits{});
    if (!tooLarge.empty()) return refused(tooLarge);
    return ClipboardImage{fromQImage(image, image.hasAlphaChannel() ? 32 : 24), {}};
}
#endif

}  // namespace

ClipboardImage QtClipboard::read(WorkRunner& runner) const {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data) return {};
    if (data == m_written) return ClipboardImage{static_cast<const CopiedImage*>(data)->image(), {}};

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
        DecodeResult decoded;
        if (!runner.run("Loading",
                        [&] { decoded = decodeImage(std::span(begin, static_cast<std::size_t>(bytes.size()))); }))
            return {};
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
    auto* data = new CopiedImage(image);
    clipboard->setMimeData(data);  // the clipboard owns it from here
    m_written = data;
    // A clipboard that could not be taken over shows someone else's data.
    return clipboard->mimeData() == data;
}

}  // namespace tarnel

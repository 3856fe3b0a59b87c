/*
 * Connects the batch tool to the editor's image modules. decodeFile and encodeFile wrap loading
 * and saving, and reportLine formats one quality report as text or as a JSON object, escaping the
 * step name through jsonString. runStep hands a Step's params variant to StepRunner, which has one
 * overload per step kind and calls the matching editor function. StepRunner holds references to
 * the caller's image, area, output stream and error string, so each step either changes the image
 * or replaces it. A failing step returns false with error set. Rotate right and left, resize,
 * canvas and crop ignore area and work on the whole image.
 */
#include "batch/steps.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <ostream>

#include "adjust/brightness_contrast.h"
#include "effects/gaussian_blur.h"
#include "effects/pixel_chain.h"
#include "io/image_codec.h"
#include "io/image_file.h"
#include "io/palette_file.h"
#include "io/png_indexed.h"
#include "quantize/color_count.h"
#include "quantize/palette_methods.h"
#include "quantize/refined.h"
#include "tools/canvas_size.h"
#include "transform/colors.h"
#include "transform/flip.h"
#include "transform/resize.h"
#include "transform/rotate.h"
#include "twocolors/two_colors.h"

namespace tarnel::batch {

Image decodeFile(const std::string& path, std::string& error, std::string& damage, std::string* note) {
    LoadResult loaded = loadImageFile(path);
    if (!loaded.ok()) {
        // The loader's own message is preferred; when it is empty, the name of the error code is
        // used instead.
        error = loaded.message.empty() ? decodeErrorName(loaded.error) : loaded.message;
        return {};
    }
    damage = loaded.damage;
    if (note) *note = loaded.note;
    // loaded is a local that is about to go away, so its image is moved out rather than copied.
    return std::move(loaded.image);
}

bool encodeFile(const Image& image, const std::string& path, OutputFormat format, PngMode png, std::string& error) {
    // Both Auto and Indexed try a palette PNG first. When indexPixels yields no palette, Auto
    // falls through to the ordinary save below, while Indexed fails.
    if (format == OutputFormat::Png && png != PngMode::Rgb) {
        // The palette is found once: it decides the form and is written.
        const std::optional<IndexedPixels> pixels = indexPixels(image);
        if (pixels) {
            // writeFileReplacing returns an error string that is empty on success. The path is
            // added to the message only when that string is not empty.
            error = writeFileReplacing(
                path, [&](ByteSink& out) { return encodeIndexedPng(*pixels, image.width(), image.height(), out); });
            if (!error.empty()) error = "cannot save \"" + path + "\": " + error;
            return error.empty();
        }
        // Auto skips this branch, so an image that cannot be indexed still gets saved as RGB/RGBA
        // by saveImageFile.
        if (png == PngMode::Indexed) {
            error = kTooManyColorsForPalette;
            return false;
        }
    }
    // The editor's encoder settings for the format (JPEG quality 80, JPEG
    // 2000 rate 20).
    const SaveResult saved = saveImageFile(path, image, format, saveQualitySetting(format));
    // error is only written on failure, so a caller's earlier text survives a successful save.
    if (!saved.ok) error = saved.message;
    return saved.ok;
}

std::string jsonString(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        // The cast keeps bytes above 0x7F, which are negative as a signed char, from being taken
        // for control characters.
        if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            quoted += escaped;
            continue;
        }
        quoted += c;
    }
    return quoted + "\"";
}

std::string reportLine(const std::string& step, const QualityReport& quality, double ms, ReportFormat format) {
    char buffer[256];
    // An infinite PSNR means there was zero error, so the step left the pixels unchanged. JSON has
    // no infinity, so it is written as null; the text form writes "infinite".
    const bool same = std::isinf(quality.psnr);
    char psnr[32];
    if (format == ReportFormat::Json) {
        if (same) std::snprintf(psnr, sizeof psnr, "null");
        else std::snprintf(psnr, sizeof psnr, "%.3f", quality.psnr);
        // Only the part of the object from "colors" onwards goes into the fixed 256-byte buffer.
        // The escaped step name has no length bound, so it is joined on as a std::string.
        std::snprintf(buffer, sizeof buffer,
                      "\"colors\":%d,\"psnr_db\":%s,\"mean_delta_e76\":%.3f,\"max_delta_e76\":%.3f,"
                      "\"time_ms\":%.3f}",
                      quality.colors, psnr, quality.meanDeltaE, quality.maxDeltaE, ms);
        return "{\"step\":" + jsonString(step) + "," + buffer;
    }
    if (same) std::snprintf(psnr, sizeof psnr, "infinite");
    else std::snprintf(psnr, sizeof psnr, "%.2f dB", quality.psnr);
    std::snprintf(buffer, sizeof buffer, "%d colours, PSNR %s, mean dE76 %.2f, max dE76 %.2f, %.1f ms", quality.colors,
                  psnr, quality.meanDeltaE, quality.maxDeltaE, ms);
    // In the text form the step name is copied as given, without escaping.
    return "report " + step + ": " + buffer;
}

namespace {

// The step kinds as overloads of one call, for std::visit.
struct StepRunner {
    Image& image;
    const Rect& area;
    std::ostream& out;
    std::string& error;

    bool operator()(const QuantizeStep& step) const {
        // step.method selects the quantizer and step.quantize carries its limit and dither
        // settings. The work is confined to area.
        runMethod(image, area, step.method, step.quantize);
        return true;
    }
    bool operator()(const BlurStep&) const {
        // The blur count is the editor menu's constant, so a batch blur matches one menu blur.
        blurImage(image, area, kMenuBlurRepeatCount);
        return true;
    }
    bool operator()(const EffectStep& step) const {
        applyEffect(image, area, step.effect);
        return true;
    }
    bool operator()(const RotateRightStep&) const {
        // A quarter turn swaps width and height, so a new image replaces the old one and area is
        // not used.
        image = rotate90(image, RotateDirection::Clockwise);
        return true;
    }
    bool operator()(const RotateLeftStep&) const {
        image = rotate90(image, RotateDirection::CounterClockwise);
        return true;
    }
    // These five steps share the signature void(Image&, const Rect&), so inPlace runs each one on
    // area without its own body.
    bool operator()(const Rotate180Step&) const { return inPlace(rotate180); }
    bool operator()(const FlipStep&) const { return inPlace(flip); }
    bool operator()(const MirrorStep&) const { return inPlace(mirror); }
    bool operator()(const NegativeStep&) const { return inPlace(negative); }
    bool operator()(const GrayStep&) const { return inPlace(grayScale); }
    bool operator()(const BrightnessStep& step) const {
        adjustBrightness(image, area, step.value, step.brightness);
        return true;
    }
    bool operator()(const ContrastStep& step) const {
        adjustContrast(image, area, step.value);
        return true;
    }
    bool operator()(const TwoColorsStep& step) const {
        convertTwoColors(image, area, step.twoColors);
        return true;
    }
    bool operator()(const ResizeStep& step) const {
        // Like the dialog: the same size leaves the pixels as they are.
        if (step.width != image.width() || step.height != image.height()) {
            image = smoothResize(image, step.width, step.height);
        }
        return true;
    }
    bool operator()(const CanvasStep& step) const {
        // canvasSizeFor derives the final size from the current and requested sizes before
        // enlargeCanvas builds the new image around the old one at step.anchor.
        const CanvasSize size = canvasSizeFor(image.width(), image.height(), step.width, step.height);
        image = enlargeCanvas(image, size.width, size.height, step.anchor, step.background);
        return true;
    }
    bool operator()(const CropStep& step) const {
        // The rectangle is clipped to the image first. For example, 500,500,50,50 on a 400 x 300
        // image gives an empty result, which fails with the image's size and leaves the image
        // unchanged.
        const Rect kept = intersected(step.rect, image.rect());
        if (kept.isEmpty()) {
            error = "the rectangle lies outside the " + std::to_string(image.width()) + " x " +
                    std::to_string(image.height()) + " image";
            return false;
        }
        image = image.copy(kept);
        return true;
    }
    bool operator()(const CountColorsStep&) const {
        // Writes one decimal count and a newline to the caller's stream, and the image stays as it
        // is.
        out << countColors(image, area) << "\n";
        return true;
    }
    bool operator()(const RemapStep& step) const {
        const PaletteRead read = readPaletteFile(step.file);
        if (!read.ok()) {
            error = read.error;
            return false;
        }
        // paletteColors leaves out the palette's transparent entry. An empty result therefore
        // means the file held nothing else, and the remap fails before touching any pixel.
        const std::vector<Color> colors = paletteColors(read.palette);
        if (colors.empty()) {
            error = "\"" + step.file + "\": the palette has no colour besides its transparent one";
            return false;
        }
        refinedRemapColors(image, area, colors, step.dither);
        return true;
    }

    // Calls the operation on the image and area it holds and always reports success, because these
    // operations have no failure path.
    bool inPlace(void (*operation)(Image&, const Rect&)) const {
        operation(image, area);
        return true;
    }
};

}  // namespace

// A fresh StepRunner is built for each call, and std::visit picks the overload that matches the
// variant's active alternative. Adding a step kind without an overload fails to compile.
bool runStep(Image& image, const Step& step, const Rect& area, std::ostream& out, std::string& error) {
    return std::visit(StepRunner{image, area, out, error}, step.params);
}

}  // namespace tarnel::batch

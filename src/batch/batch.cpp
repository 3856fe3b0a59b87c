#include "batch/batch.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <new>
#include <ostream>

#include "batch/steps.h"
#include "core/pixel_memory.h"
#include "io/palette_file.h"
#include "quantize/quality.h"

// Running a parsed Job: decode, the steps in order, encode.

namespace tarnel::batch {

namespace {

// Rotating by 90 degrees, resizing, the canvas and cropping always work on
// the whole image, as in the editor.
bool usesArea(StepKind kind) {
    switch (kind) {
    case StepKind::RotateRight:
    case StepKind::RotateLeft:
    case StepKind::Resize:
    case StepKind::Canvas:
    case StepKind::Crop: return false;
    default: return true;
    }
}

// The io module's messages usually name the file already; say it once. A
// message that is a sentence about the file ("\"x\" is a folder") stands
// alone.
std::string describeFileError(const std::string& what, const std::string& path, const std::string& message) {
    const std::string quoted = "\"" + path + "\"";
    if (message.rfind(quoted + ":", 0) == 0) return what + " " + message;
    if (message.find(quoted) != std::string::npos) return message;
    return what + " \"" + path + "\": " + message;
}

}  // namespace

bool changesColors(StepKind kind) {
    switch (kind) {
    case StepKind::Quantize:
    case StepKind::Blur:
    case StepKind::Effect:
    case StepKind::Negative:
    case StepKind::Gray:
    case StepKind::Brightness:
    case StepKind::Contrast:
    case StepKind::TwoColors:
    case StepKind::Remap: return true;
    default: return false;
    }
}

Rect clippedArea(const Image& image, const std::optional<Rect>& area) {
    if (!area) return image.rect();
    return intersected(*area, image.rect());
}

bool applyStep(Image& image, const Step& step, const Rect& area, std::ostream& out, std::string& error) {
    try {
        return runStep(image, step, area, out, error);
    } catch (const std::bad_alloc&) {
        error = "not enough memory";
        return false;
    }
}

int runJob(const Job& job, std::ostream& out, std::ostream& err) {
    // Elapsed time and the process's processor time (std::clock), which a
    // busy machine disturbs far less.
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    std::clock_t cpuStart = std::clock();
    auto timeLine = [&](const std::string& what) {
        const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        const double cpu = 1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.1f ms, cpu %.1f ms", elapsed, cpu);
        err << "time " << what << ": " << buffer << "\n";
    };

    std::string error;
    std::string damage, note;
    Image image = decodeFile(job.input, error, damage, &note);
    if (image.isNull()) {
        err << "tarnel-batch: " << describeFileError("cannot read", job.input, error) << "\n";
        return kExitFailure;
    }
    if (!damage.empty())
        err << "tarnel-batch: warning: \"" << job.input << "\" is damaged, the parts that could not be read are "
            << "filled in: " << damage << "\n";
    if (!note.empty()) err << "tarnel-batch: note: \"" << job.input << "\": " << note << "\n";
    if (job.time) timeLine("decode");

    if (job.area && clippedArea(image, job.area).isEmpty()) {
        err << "tarnel-batch: --area lies outside the " << image.width() << " x " << image.height() << " image\n";
        return kExitFailure;
    }
    for (const Step& step : job.steps) {
        // The area is clipped again at every step: rotations, resizing and
        // cropping change the image's size.
        const Rect area = clippedArea(image, job.area);
        const bool areaMissed = area.isEmpty() && usesArea(step.kind());
        const bool report = job.report != ReportFormat::None && changesColors(step.kind()) && !areaMissed;
        const Image before = report ? image : Image();
        start = Clock::now();
        cpuStart = std::clock();
        if (areaMissed || !applyStep(image, step, area, out, error)) {
            if (areaMissed)
                error = "--area lies outside the " + std::to_string(image.width()) + " x " +
                        std::to_string(image.height()) + " image";
            err << "tarnel-batch: step '" << step.text << "' failed: " << error << "\n";
            return kExitFailure;
        }
        if (job.time) timeLine(step.text);
        if (report) {
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            out << reportLine(step.text, measureQuality(before, image), ms, job.report) << "\n";
        }
    }

    // Buffers the steps freed wait in the pixel pool for the next image of
    // their size; no step follows, so they go back to the system before the
    // encoder needs memory of its own.
    releasePixelPool();
    // The palette is found before anything is written, so that an image of
    // too many colours leaves both files unwritten.
    PaletteRead palette;
    if (!job.paletteOut.empty()) {
        palette = imagePalette(image);
        if (!palette.ok()) {
            err << "tarnel-batch: cannot write the palette \"" << job.paletteOut << "\": " << palette.error << "\n";
            return kExitFailure;
        }
    }
    start = Clock::now();
    cpuStart = std::clock();
    if (!encodeFile(image, job.output, *outputFormatFor(job.output), job.png, error)) {
        err << "tarnel-batch: " << describeFileError("cannot write", job.output, error) << "\n";
        return kExitFailure;
    }
    if (job.time) timeLine("encode");
    if (!job.paletteOut.empty()) {
        error = writePaletteFile(job.paletteOut, palette.palette);
        if (!error.empty()) {
            err << "tarnel-batch: " << describeFileError("cannot write", job.paletteOut, error) << "\n";
            return kExitFailure;
        }
    }
    return kExitOk;
}

}  // namespace tarnel::batch

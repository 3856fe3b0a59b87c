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

namespace {

// Elapsed time and the process's processor time (std::clock), which a busy
// machine disturbs far less, since the last restart.
class Stopwatch {
public:
    void restart() {
        m_start = Clock::now();
        m_cpuStart = std::clock();
    }
    double elapsedMs() const { return std::chrono::duration<double, std::milli>(Clock::now() - m_start).count(); }
    // "time <what>: <elapsed> ms, cpu <cpu> ms" on err.
    void report(std::ostream& err, const std::string& what) const {
        const double elapsed = elapsedMs();
        const double cpu = 1000.0 * static_cast<double>(std::clock() - m_cpuStart) / CLOCKS_PER_SEC;
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.1f ms, cpu %.1f ms", elapsed, cpu);
        err << "time " << what << ": " << buffer << "\n";
    }

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point m_start = Clock::now();
    std::clock_t m_cpuStart = std::clock();
};

// The input image, with a warning for a damaged file and its note; null
// (after saying why) when it cannot be read.
Image readInput(const Job& job, std::ostream& err) {
    std::string error;
    std::string damage, note;
    Image image = decodeFile(job.input, error, damage, &note);
    if (image.isNull()) {
        err << "tarnel-batch: " << describeFileError("cannot read", job.input, error) << "\n";
        return image;
    }
    if (!damage.empty())
        err << "tarnel-batch: warning: \"" << job.input << "\" is damaged, the parts that could not be read are "
            << "filled in: " << damage << "\n";
    if (!note.empty()) err << "tarnel-batch: note: \"" << job.input << "\": " << note << "\n";
    return image;
}

// The job's steps in order on image, each timed and reported as asked;
// false (after saying why) at the first that fails.
bool runSteps(const Job& job, Image& image, std::ostream& out, std::ostream& err) {
    Stopwatch watch;
    std::string error;
    for (const Step& step : job.steps) {
        // The area is clipped again at every step: rotations, resizing and
        // cropping change the image's size.
        const Rect area = clippedArea(image, job.area);
        const bool areaMissed = area.isEmpty() && usesArea(step.kind());
        const bool report = job.report != ReportFormat::None && changesColors(step.kind()) && !areaMissed;
        const Image before = report ? image : Image();
        watch.restart();
        if (areaMissed || !applyStep(image, step, area, out, error)) {
            if (areaMissed)
                error = "--area lies outside the " + std::to_string(image.width()) + " x " +
                        std::to_string(image.height()) + " image";
            err << "tarnel-batch: step '" << step.text << "' failed: " << error << "\n";
            return false;
        }
        if (job.time) watch.report(err, step.text);
        if (report) {
            const double ms = watch.elapsedMs();
            out << reportLine(step.text, measureQuality(before, image), ms, job.report) << "\n";
        }
    }
    return true;
}

// The output image and the palette file if asked for; false (after saying
// why) when either cannot be written.
bool writeOutputs(const Job& job, const Image& image, std::ostream& err) {
    // The palette is found before anything is written, so that an image of
    // too many colours leaves both files unwritten.
    PaletteRead palette;
    if (!job.paletteOut.empty()) {
        palette = imagePalette(image);
        if (!palette.ok()) {
            err << "tarnel-batch: cannot write the palette \"" << job.paletteOut << "\": " << palette.error << "\n";
            return false;
        }
    }
    Stopwatch watch;
    std::string error;
    if (!encodeFile(image, job.output, *outputFormatFor(job.output), job.png, error)) {
        err << "tarnel-batch: " << describeFileError("cannot write", job.output, error) << "\n";
        return false;
    }
    if (job.time) watch.report(err, "encode");
    if (!job.paletteOut.empty()) {
        error = writePaletteFile(job.paletteOut, palette.palette);
        if (!error.empty()) {
            err << "tarnel-batch: " << describeFileError("cannot write", job.paletteOut, error) << "\n";
            return false;
        }
    }
    return true;
}

}  // namespace

int runJob(const Job& job, std::ostream& out, std::ostream& err) {
    const Stopwatch decodeWatch;
    Image image = readInput(job, err);
    if (image.isNull()) return kExitFailure;
    if (job.time) decodeWatch.report(err, "decode");

    if (job.area && clippedArea(image, job.area).isEmpty()) {
        err << "tarnel-batch: --area lies outside the " << image.width() << " x " << image.height() << " image\n";
        return kExitFailure;
    }
    if (!runSteps(job, image, out, err)) return kExitFailure;
    // Buffers the steps freed wait in the pixel pool for the next image of
    // their size; no step follows, so they go back to the system before the
    // encoder needs memory of its own.
    releasePixelPool();
    return writeOutputs(job, image, err) ? kExitOk : kExitFailure;
}

}  // namespace tarnel::batch

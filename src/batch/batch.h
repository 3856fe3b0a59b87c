#pragma once
// The command-line batch tool: the editor's image operations applied to a
// file without the window.
//
//   tarnel-batch INPUT OUTPUT [--area X,Y,W,H] [--time] [--report[=json]] [--png=MODE]
//                [--palette-out=FILE] STEP...
//   tarnel-batch --out-dir DIR [--jobs N] [--ext EXT] [--overwrite] [options] STEP... -- INPUT...
//   tarnel-batch compare INPUT [--colors N] [--dither] [--area X,Y,W,H] [--sheet SHEET.png]
//
// Parsing turns the arguments into a Job (checked against the same limits
// the editor's windows and dialogs enforce) without touching any file;
// runJob then decodes INPUT, applies the steps in order and writes OUTPUT
// atomically, so nothing is written when any part fails. applyStep is the
// single-step core shared by runJob and the tests. With --out-dir,
// runManyFiles runs the job once per input on a few threads (batch/many_files.cpp).

#include <iosfwd>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "adjust/brightness_contrast.h"
#include "core/image.h"
#include "effects/pixel_chain.h"
#include "io/codec.h"
#include "quantize/palette_methods.h"
#include "twocolors/two_colors.h"

namespace tarnel::batch {

// An effect's name on the command line: its Effects menu text, lower-case,
// spaces as hyphens ("Edge detect" is edge-detect).
std::string effectName(Effect effect);

// The steps, one type each; a field's default is the default of the
// editor's window or dialog for it. Quantize methods take their
// command-line names from the method table (quantize/quantize_method.h).
struct QuantizeStep {
    QuantizeMethod method = QuantizeMethod::Uniform;
    QuantizeOptions quantize{kUniformLevelsDefault, false};
};
struct BlurStep {};
struct EffectStep {
    Effect effect = Effect::EdgeDetect;
};
struct RotateRightStep {};
struct RotateLeftStep {};
struct Rotate180Step {};
struct FlipStep {};
struct MirrorStep {};
struct NegativeStep {};
struct GrayStep {};
struct BrightnessStep {
    int value = 0;
    BrightnessOptions brightness;
};
struct ContrastStep {
    int value = 0;
};
// The window's slider value (0..256) as given, and the conversion options
// derived from it.
struct TwoColorsStep {
    int slider = kTwoColorDefaultSlider;
    TwoColorOptions twoColors;
};
// Forced into the resize dialog's range (kDialogMinSide..kDialogMaxSide).
struct ResizeStep {
    int width = 0;
    int height = 0;
};
struct CanvasStep {
    int width = 0;
    int height = 0;
    int anchor = 5;               // 1..9, row by row from the top left
    Color background = 0x000000;  // the border's colour
};
struct CropStep {
    Rect rect;  // the requested rectangle, not yet clipped
};
struct CountColorsStep {};
// The palette file is read when the step runs (any file readPaletteFile
// takes, io/palette_file.h), so that parsing touches no file.
struct RemapStep {
    std::string file;
    bool dither = false;
};

// The alternatives in StepKind order.
using StepParams = std::variant<QuantizeStep, BlurStep, EffectStep, RotateRightStep, RotateLeftStep, Rotate180Step,
                                FlipStep, MirrorStep, NegativeStep, GrayStep, BrightnessStep, ContrastStep,
                                TwoColorsStep, ResizeStep, CanvasStep, CropStep, CountColorsStep, RemapStep>;

enum class StepKind {
    Quantize,
    Blur,
    Effect,
    RotateRight,
    RotateLeft,
    Rotate180,
    Flip,
    Mirror,
    Negative,
    Gray,
    Brightness,
    Contrast,
    TwoColors,
    Resize,
    Canvas,
    Crop,
    CountColors,
    Remap,
};

// One parsed step.
struct Step {
    std::string text;  // the argument as given, for messages and timings
    StepParams params;

    StepKind kind() const { return static_cast<StepKind>(params.index()); }
};

// How a .png output is written: Auto as a palette PNG when the image has at
// most 256 colours and as RGB/RGBA otherwise; Rgb always RGB/RGBA; Indexed
// always a palette PNG, refusing an image of more colours.
enum class PngMode { Auto, Rgb, Indexed };

// --report: a line (Text) or a JSON object (Json) per colour-changing step.
enum class ReportFormat { None, Text, Json };

// Many files (--out-dir): every input is written as DIR/NAME.EXT, NAME being
// its file name without the extension.
inline constexpr int kMaxJobs = 64;
struct ManyFiles {
    std::string outDir;
    std::string ext;  // without the dot; empty: each input's own
    int jobs = 0;     // files at once, 1..kMaxJobs; 0: one per processor
    bool overwrite = false;
    std::vector<std::string> inputs;
};

struct Job {
    std::string input;
    std::string output;
    std::optional<Rect> area;  // --area as given (clipped to the image per step)
    bool time = false;
    PngMode png = PngMode::Auto;
    ReportFormat report = ReportFormat::None;
    std::vector<Step> steps;
    // Where the final image's palette goes (a .gpl, .pal, .act or .hex
    // file), empty for nowhere.
    std::string paletteOut;
    std::optional<ManyFiles> many;  // set with --out-dir; input and output are then empty
};

// The method shoot-out (batch/compare.h).
inline constexpr int kCompareColorsDefault = 256;
struct CompareJob {
    std::string input;
    int colors = kCompareColorsDefault;
    bool dither = false;
    std::optional<Rect> area;  // the part of each result the sheet shows
    std::string sheet;         // contact sheet path, empty for none
};

struct ParseResult {
    bool help = false;     // --help was given: print usage and stop
    bool version = false;  // --version was given: print the version and stop
    std::optional<Job> job;
    std::optional<CompareJob> compare;
    std::string error;  // one line, set when job and compare are empty and neither flag is set
};

// Parses the arguments after the program name.
ParseResult parseArguments(const std::vector<std::string>& args);

// Parses one STEP argument; on failure returns nothing and sets error.
std::optional<Step> parseStep(const std::string& text, std::string& error);

// Output formats chosen by the output file's extension: Png, Jpeg,
// Jpeg2000, Bmp or Gif, each written with the editor's save settings for it.
using OutputFormat = ImageFormat;

// Whether the step can change colours (and so gets a --report line): the
// geometric steps and count-colors only move or keep pixels. Resizing mixes
// colours but changes the size, which leaves nothing to compare against.
bool changesColors(StepKind kind);
std::optional<OutputFormat> outputFormatFor(const std::string& path);

// The --area rectangle clipped to the image; empty when it does not meet it.
Rect clippedArea(const Image& image, const std::optional<Rect>& area);

// Applies one step to image. area is the rectangle of work in image
// coordinates (already clipped; steps that always work on the whole image
// ignore it). Lines meant for the user (the colour count) go to out.
// Returns false with error set when the step cannot run (for example a
// crop rectangle that misses the image); image is then unchanged.
bool applyStep(Image& image, const Step& step, const Rect& area, std::ostream& out, std::string& error);

// Runs a whole job: decode, steps, atomic encode. Messages go to out, the
// one-line error to err. Returns the process exit code.
int runJob(const Job& job, std::ostream& out, std::ostream& err);

// Runs a job with --out-dir on every input (batch/many_files.cpp). A line
// of out or err that does not name its input starts with it; progress
// draws a progress line on err, for a terminal. Returns kExitFailure when
// any file failed, after trying every one.
int runManyFiles(const Job& job, std::ostream& out, std::ostream& err, bool progress);

// Runs the shoot-out: prints the table to out, writes the sheet if asked.
int runCompare(const CompareJob& job, std::ostream& out, std::ostream& err);

// The text printed by --help.
std::string usageText();

// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // input, output or a step failed
inline constexpr int kExitUsage = 2;    // bad arguments

}  // namespace tarnel::batch

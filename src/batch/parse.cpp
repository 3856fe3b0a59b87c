/*
 * Turns the argument list into a ParseResult for one of three modes. The modes are compare (first
 * argument "compare"), a single file (INPUT OUTPUT STEP...), and many files (any many-files option
 * or "--" present). Each argument is first offered to the job options, then to the many-files
 * options; anything else not starting with "--" is kept as positional. Only after the whole list
 * is read are the positionals split into input, output and steps. Each step is parsed by looking
 * its name up in kStepSyntax and calling that row's parser. Every parser reports the first problem
 * it finds through an error string and stops there.
 */
#include "batch/batch.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <iterator>

#include "core/field_value.h"
#include "io/palette_file.h"

// Turning the command line into a Job: every step through one table of step
// names, each with the form of its value and its parser.

namespace tarnel::batch {

namespace {

// Always yields at least one part and keeps empty ones: "" gives {""}, "a,,b" gives {"a","","b"}
// and "a," gives {"a",""}. Step parsers read parts[0] relying on this.
std::vector<std::string> splitComma(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return parts;
}

std::string lowerCase(std::string text) {
    // Each byte goes through unsigned char so that bytes above 127, as in UTF-8 file names, never
    // reach tolower as negative values.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A whole decimal integer with an optional sign; nothing else accepted.
std::optional<int> parseInt(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const char* first = text.data();
    const char* last = first + text.size();
    // The '+' is skipped by hand because from_chars accepts only '-'. A lone "+" leaves first ==
    // last and is refused, as are trailing text such as "12px" and values beyond int, which
    // from_chars reports as an error.
    if (*first == '+') ++first;
    int value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last || first == last) return std::nullopt;
    return value;
}

// RRGGBB, red first as the colour requester shows it; returns 0x00BBGGRR.
std::optional<Color> parseColor(const std::string& text) {
    std::string digits = text;
    // An optional '#' is dropped and exactly six hex digits must remain, so "#FF8000" and "ff8000"
    // both work. The top, middle and low bytes go to rgb as red, green and blue: FF8000 gives 255,
    // 128, 0.
    if (!digits.empty() && digits[0] == '#') digits.erase(0, 1);
    if (digits.size() != 6) return std::nullopt;
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + 6, value, 16);
    if (ec != std::errc() || end != digits.data() + 6) return std::nullopt;
    return rgb(static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
               static_cast<int>(value & 0xFF));
}

// "WxH" with positive integers.
bool parseSize(const std::string& text, int& width, int& height) {
    // Searches a lower-cased copy so "640X480" works too, but slices the original text. The first
    // 'x' divides, so "64x48x2" fails because "48x2" is not a whole integer.
    const std::size_t x = lowerCase(text).find('x');
    if (x == std::string::npos) return false;
    const auto w = parseInt(text.substr(0, x));
    const auto h = parseInt(text.substr(x + 1));
    if (!w || !h || *w <= 0 || *h <= 0) return false;
    width = *w;
    height = *h;
    return true;
}

// "X,Y,W,H" with a positive width and height; returns the inclusive rect.
std::optional<Rect> parseRect(const std::vector<std::string>& parts, std::size_t first) {
    // There must be exactly four parts after first. X and Y may be negative or zero; only width
    // and height must be positive.
    if (parts.size() != first + 4) return std::nullopt;
    const auto x = parseInt(parts[first]);
    const auto y = parseInt(parts[first + 1]);
    const auto w = parseInt(parts[first + 2]);
    const auto h = parseInt(parts[first + 3]);
    if (!x || !y || !w || !h || *w <= 0 || *h <= 0) return std::nullopt;
    // Corners far outside any image are still well defined; keep the
    // arithmetic inside int.
    const long long right = static_cast<long long>(*x) + *w - 1;
    const long long bottom = static_cast<long long>(*y) + *h - 1;
    // For example, x = 2147483000 with w = 1000 gives right = 2147483999, above INT32_MAX, so the
    // rect is refused rather than wrapping.
    if (right > INT32_MAX || bottom > INT32_MAX) return std::nullopt;
    return Rect{*x, *y, static_cast<int>(right), static_cast<int>(bottom)};
}

// A step argument split at its "=": the value as given and its
// comma-separated parts (none without a value).
struct StepArgs {
    // Set whenever the text has an '=', even with nothing after it; parts then holds at least one
    // element, possibly empty.
    bool hasValue = false;
    std::string value;
    std::vector<std::string> parts;
};

// Canvas anchor names, row by row from the top left (anchor 1..9).
constexpr const char* kAnchorNames[] = {
    "top-left", "top", "top-right", "left", "center", "right", "bottom-left", "bottom", "bottom-right",
};

// Lets a parser set the message and return false in one statement.
bool fail(std::string& error, const std::string& message) {
    error = message;
    return false;
}

// Matches the lower-cased first part against every method's command name, collecting the names for
// the error message. Later parts are read in any order, each being "dither" or one number.
bool parseQuantize(Step& step, const StepArgs& args, std::string& error) {
    const std::vector<std::string>& parts = args.parts;
    const std::string name = lowerCase(parts[0]);
    std::string known;
    int index = -1;
    for (int m = 0; m < kQuantizeMethodCount; ++m) {
        const std::string_view methodName = methodRow(static_cast<QuantizeMethod>(m)).commandName;
        known.append(known.empty() ? "" : ", ").append(methodName);
        if (name == methodName) index = m;
    }
    if (index < 0) return fail(error, "unknown quantize method '" + parts[0] + "' (methods: " + known + ")");
    QuantizeStep& q = step.params.emplace<QuantizeStep>();
    q.method = static_cast<QuantizeMethod>(index);
    const bool uniform = q.method == QuantizeMethod::Uniform;
    const bool hasLimit = hasEditableLimit(q.method);
    // Starts from the method's default limit, so leaving out LIMIT keeps it.
    q.quantize.limit = defaultLimit(q.method);
    bool limitSeen = false;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string option = lowerCase(parts[i]);
        if (option == "dither") {
            // A second "dither" is caught by finding the flag already set.
            if (q.quantize.dither) return fail(error, "'dither' given twice in '" + step.text + "'");
            q.quantize.dither = true;
            continue;
        }
        // Any option other than "dither" must be a whole number, so a misspelt "dither" is
        // reported as a bad option.
        const auto limit = parseInt(option);
        if (!limit) return fail(error, "bad quantize option '" + parts[i] + "' in '" + step.text + "'");
        // A number for a method with a fixed colour count is refused, even one equal to that
        // count.
        if (!hasLimit) {
            return fail(error, "quantize method '" + name + "' has a fixed colour count and takes no limit");
        }
        if (limitSeen) return fail(error, "limit given twice in '" + step.text + "'");
        limitSeen = true;
        // Uniform's limit is a per-channel level count with its own range; every other method's
        // limit is a colour count.
        const int low = uniform ? kUniformMinLevels : kPaletteMinColors;
        const int high = uniform ? kUniformMaxLevels : kMethodMaxColors;
        if (*limit < low || *limit > high) {
            return fail(error, std::string(uniform ? "uniform levels" : "colour limit") + " must be " +
                                   std::to_string(low) + ".." + std::to_string(high) + ", got " + parts[i]);
        }
        q.quantize.limit = *limit;
    }
    return true;
}

// parts[0] is the signed amount. Each later part belongs to one of four groups, and each group may
// be given only once.
bool parseBrightness(Step& step, const StepArgs& args, std::string& error) {
    const std::vector<std::string>& parts = args.parts;
    BrightnessStep& b = step.params.emplace<BrightnessStep>();
    const auto value = parseInt(parts[0]);
    if (!value) return fail(error, "brightness needs a whole number, got '" + parts[0] + "'");
    if (*value < kBrightnessMin || *value > kBrightnessMax) {
        return fail(error, "brightness must be -128..128, got " + parts[0]);
    }
    b.value = *value;
    bool limitSeen = false, modeSeen = false, spreadSeen = false, channelsSeen = false;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string option = lowerCase(parts[i]);
        // seen points at the flag of the option's group, so one check catches both "clamp,wrap"
        // and "clamp,clamp".
        bool* seen = nullptr;
        if (option == "hold" || option == "clamp" || option == "wrap") {
            seen = &limitSeen;
            b.brightness.limit = option == "hold"    ? BrightnessLimit::HoldRatio
                                 : option == "clamp" ? BrightnessLimit::Clamp
                                                     : BrightnessLimit::Wrap;
        } else if (option == "ratio" || option == "equal") {
            seen = &modeSeen;
            b.brightness.ratio = option == "ratio";
        } else if (option == "proportional" || option == "flat") {
            seen = &spreadSeen;
            b.brightness.proportional = option == "proportional";
        } else if (!option.empty() && option.find_first_not_of("rgb") == std::string::npos) {
            seen = &channelsSeen;
            b.brightness.red = option.find('r') != std::string::npos;
            b.brightness.green = option.find('g') != std::string::npos;
            b.brightness.blue = option.find('b') != std::string::npos;
        } else {
            return fail(error, "bad brightness option '" + parts[i] +
                                   "' (hold|clamp|wrap, ratio|equal, proportional|flat, channels such as rgb or rb)");
        }
        if (*seen) return fail(error, "conflicting brightness options in '" + step.text + "'");
        *seen = true;
    }
    return true;
}

// Without '=' every field keeps its default. The parts are positional: an optional threshold (an
// empty first part keeps the default), an optional dither mode, then either nothing or exactly two
// colours.
bool parseTwoColors(Step& step, const StepArgs& args, std::string& error) {
    TwoColorsStep& t = step.params.emplace<TwoColorsStep>();
    if (!args.hasValue) return true;
    const std::vector<std::string>& parts = args.parts;
    if (!parts[0].empty()) {
        const auto slider = parseInt(parts[0]);
        if (!slider || *slider < 0 || *slider > kTwoColorSliderMax) {
            return fail(error, "two-colors threshold must be 0..256, got '" + parts[0] + "'");
        }
        t.slider = *slider;
        // Both the slider value and the threshold twoColorThreshold derives from it are stored.
        t.twoColors.threshold = twoColorThreshold(*slider);
    }
    std::size_t i = 1;
    // The second part counts as a dither mode only when it does not parse as a colour, so
    // "two-colors=128,FF0000,0000FF" goes straight to the colours.
    if (i < parts.size() && parseColor(parts[i]) == std::nullopt) {
        const std::string mode = lowerCase(parts[i]);
        if (mode == "none") t.twoColors.dither = TwoColorDither::None;
        else if (mode == "ordered") t.twoColors.dither = TwoColorDither::Ordered;
        else if (mode == "sierra") t.twoColors.dither = TwoColorDither::SierraLite;
        else return fail(error, "bad two-colors dither '" + parts[i] + "' (none, ordered or sierra)");
        ++i;
    }
    // For example, "two-colors=,sierra" stops here with the default threshold and colours.
    if (i == parts.size()) return true;
    // Once colours start, exactly two must remain; one or three are refused.
    if (parts.size() - i != 2) return fail(error, "two-colors takes two colours RRGGBB,RRGGBB or none");
    const auto c1 = parseColor(parts[i]);
    const auto c2 = parseColor(parts[i + 1]);
    if (!c1 || !c2) return fail(error, "bad colour in '" + step.text + "' (RRGGBB expected)");
    t.twoColors.color1 = *c1;
    t.twoColors.color2 = *c2;
    return true;
}

// The size comes first, then anchor and background colour in either order, each at most once.
bool parseCanvas(Step& step, const StepArgs& args, std::string& error) {
    const std::vector<std::string>& parts = args.parts;
    CanvasStep& c = step.params.emplace<CanvasStep>();
    if (!parseSize(parts[0], c.width, c.height)) {
        return fail(error, "canvas needs a size WxH, got '" + parts[0] + "'");
    }
    bool anchorSeen = false, colorSeen = false;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string option = lowerCase(parts[i]);
        // Only a single-digit number counts as an anchor. Longer numbers fall through to the
        // colour test, so "000080" is read as a colour rather than as anchor 80, and "0" is
        // refused as an anchor.
        const auto number = parseInt(option);
        const auto found = std::find(std::begin(kAnchorNames), std::end(kAnchorNames), option);
        const int named = found == std::end(kAnchorNames) ? -1 : static_cast<int>(found - std::begin(kAnchorNames));
        if ((number && option.size() == 1) || named >= 0) {
            // Names map by table position: "top-left" sits at index 0 and becomes anchor 1,
            // "bottom-right" becomes anchor 9.
            const int anchor = named >= 0 ? named + 1 : *number;
            if (anchor < 1 || anchor > 9) return fail(error, "canvas anchor must be 1..9, got " + parts[i]);
            if (anchorSeen) return fail(error, "anchor given twice in '" + step.text + "'");
            anchorSeen = true;
            c.anchor = anchor;
        } else if (const auto color = parseColor(parts[i])) {
            if (colorSeen) return fail(error, "colour given twice in '" + step.text + "'");
            colorSeen = true;
            c.background = *color;
        } else {
            return fail(error,
                        "bad canvas option '" + parts[i] + "' (anchor 1..9 or a name such as top-left, colour RRGGBB)");
        }
    }
    return true;
}

// Compares the value with each effect's command name while collecting all names for the message. A
// value containing a comma has several parts and never matches.
bool parseEffect(Step& step, const StepArgs& args, std::string& error) {
    std::string known;
    for (const Effect effect : kAllEffects) {
        known += (known.empty() ? "" : ", ") + effectName(effect);
        if (args.parts.size() == 1 && lowerCase(args.parts[0]) == effectName(effect)) {
            step.params = EffectStep{effect};
            return true;
        }
    }
    return fail(error, "unknown effect '" + args.value + "' (effects: " + known + ")");
}

bool parseContrast(Step& step, const StepArgs& args, std::string& error) {
    // A value with commas gives several parts, and the error then shows the whole value.
    const auto value = args.parts.size() == 1 ? parseInt(args.parts[0]) : std::nullopt;
    if (!value) return fail(error, "contrast needs a whole number, got '" + args.value + "'");
    if (*value < kContrastMin || *value > kContrastMax) {
        return fail(error, "contrast must be -100..100, got " + args.parts[0]);
    }
    step.params = ContrastStep{*value};
    return true;
}

bool parseResize(Step& step, const StepArgs& args, std::string& error) {
    ResizeStep size;
    // Only a malformed or non-positive size is an error here; sizes outside the dialog's range are
    // accepted.
    if (args.parts.size() != 1 || !parseSize(args.parts[0], size.width, size.height)) {
        return fail(error, "resize needs a size WxH with positive numbers, got '" + args.value + "'");
    }
    // The resize dialog forces its fields into its range.
    step.params = ResizeStep{clampDialogSide(size.width), clampDialogSide(size.height)};
    return true;
}

bool parseCrop(Step& step, const StepArgs& args, std::string& error) {
    // Only the form, the positive size and the int range are checked; an area reaching past the
    // image is not judged here.
    const auto rect = parseRect(args.parts, 0);
    if (!rect) return fail(error, "crop needs X,Y,W,H with a positive width and height, got '" + args.value + "'");
    step.params = CropStep{*rect};
    return true;
}

// The file name may hold commas: only a last ",dither" is an option.
bool parseRemap(Step& step, const StepArgs& args, std::string& error) {
    // Works on the raw value rather than parts, so commas in the file name survive.
    // "pal,v2.gpl,dither" becomes file "pal,v2.gpl" with dither on, and ",DITHER" is matched too.
    RemapStep remap;
    remap.file = args.value;
    const std::string option = ",dither";
    if (remap.file.size() >= option.size() &&
        lowerCase(remap.file.substr(remap.file.size() - option.size())) == option) {
        remap.dither = true;
        remap.file.erase(remap.file.size() - option.size());
    }
    // A value of just ",dither" leaves an empty file name, which is refused.
    if (remap.file.empty()) return fail(error, "remap needs a palette file: remap=FILE[,dither]");
    step.params = std::move(remap);
    return true;
}

// A step without a value.
template <typename Params>
bool plainStep(Step& step, const StepArgs&, std::string&) {
    step.params = Params{};
    return true;
}

// None refuses any '=', Required refuses a missing or empty value, and Optional leaves both cases
// to the row's parser.
enum class ValueForm { None, Required, Optional };

struct StepSyntax {
    const char* name;
    ValueForm value;
    const char* form;  // what a required value looks like, for the message
    // Called only after parseStep's value-form checks pass; it fills step.params or sets error and
    // returns false.
    bool (*parse)(Step& step, const StepArgs& args, std::string& error);
};

// Looked up by exact lower-cased name. two-colors is the only Optional row, and form is printed
// only for Required rows.
constexpr StepSyntax kStepSyntax[] = {
    {"blur", ValueForm::None, nullptr, plainStep<BlurStep>},
    {"rotate-right", ValueForm::None, nullptr, plainStep<RotateRightStep>},
    {"rotate-left", ValueForm::None, nullptr, plainStep<RotateLeftStep>},
    {"rotate-180", ValueForm::None, nullptr, plainStep<Rotate180Step>},
    {"flip", ValueForm::None, nullptr, plainStep<FlipStep>},
    {"mirror", ValueForm::None, nullptr, plainStep<MirrorStep>},
    {"negative", ValueForm::None, nullptr, plainStep<NegativeStep>},
    {"gray", ValueForm::None, nullptr, plainStep<GrayStep>},
    {"count-colors", ValueForm::None, nullptr, plainStep<CountColorsStep>},
    {"quantize", ValueForm::Required, "quantize=METHOD[,LIMIT][,dither]", parseQuantize},
    {"effect", ValueForm::Required, "effect=NAME", parseEffect},
    {"brightness", ValueForm::Required,
     "brightness=VALUE[,hold|clamp|wrap][,ratio|equal][,proportional|flat][,CHANNELS]", parseBrightness},
    {"contrast", ValueForm::Required, "contrast=VALUE", parseContrast},
    {"two-colors", ValueForm::Optional, nullptr, parseTwoColors},
    {"resize", ValueForm::Required, "resize=WxH", parseResize},
    {"canvas", ValueForm::Required, "canvas=WxH[,ANCHOR][,RRGGBB]", parseCanvas},
    {"crop", ValueForm::Required, "crop=X,Y,W,H", parseCrop},
    {"remap", ValueForm::Required, "remap=FILE[,dither]", parseRemap},
};

}  // namespace

// Lower-cases the menu text and turns each space into a hyphen, so a menu text "Abc Def" gives
// "abc-def".
std::string effectName(Effect effect) {
    std::string name = lowerCase(std::string(effectMenuText(effect)));
    std::replace(name.begin(), name.end(), ' ', '-');
    return name;
}

std::optional<Step> parseStep(const std::string& text, std::string& error) {
    Step step;
    step.text = text;
    const std::size_t equals = text.find('=');
    // The name is everything before the first '=', lower-cased, so "Blur" matches "blur"; the
    // value keeps its case for file names and messages.
    const std::string name = lowerCase(text.substr(0, equals));
    StepArgs args;
    args.hasValue = equals != std::string::npos;
    if (args.hasValue) {
        args.value = text.substr(equals + 1);
        args.parts = splitComma(args.value);
    }
    const auto syntax = std::find_if(std::begin(kStepSyntax), std::end(kStepSyntax),
                                     [&](const StepSyntax& entry) { return name == entry.name; });
    if (syntax == std::end(kStepSyntax)) {
        error = "unknown step '" + text + "' (see --help)";
        return std::nullopt;
    }
    // True for "name=" with nothing after it, where parts holds a single empty string.
    const bool emptyValue = args.parts.size() == 1 && args.parts[0].empty();
    // For a None row even "blur=" is refused, since hasValue is set by the '=' alone.
    if (syntax->value == ValueForm::None && args.hasValue) {
        error = "step '" + name + "' takes no value";
        return std::nullopt;
    }
    if (syntax->value == ValueForm::Required && (!args.hasValue || emptyValue)) {
        error = "step '" + name + "' needs a value: " + syntax->form;
        return std::nullopt;
    }
    if (!syntax->parse(step, args, error)) return std::nullopt;
    return step;
}

std::optional<OutputFormat> outputFormatFor(const std::string& path) {
    // The extension follows the last dot, but only when that dot comes after the last slash or
    // backslash. So "a.dir/file" has none, while ".png" alone counts as PNG; case is ignored.
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::nullopt;
    const std::string ext = lowerCase(path.substr(dot + 1));
    if (ext == "png") return OutputFormat::Png;
    if (ext == "jpg" || ext == "jpeg") return OutputFormat::Jpeg;
    if (ext == "jp2") return OutputFormat::Jpeg2000;
    if (ext == "bmp") return OutputFormat::Bmp;
    if (ext == "gif") return OutputFormat::Gif;
    return std::nullopt;
}

namespace {

// An option given as "--name VALUE" or "--name=VALUE": returns 0 when arg is
// not the option, 1 with value set, -1 with error set when the value is missing.
int optionValue(const std::vector<std::string>& args, std::size_t& i, const std::string& name, std::string& value,
                std::string& error) {
    // The joined form "--name=VALUE" may give an empty value. The spaced form takes the next
    // argument whatever it is, even one starting with "--", and moves i past it.
    const std::string& arg = args[i];
    if (arg.rfind(name + "=", 0) == 0) {
        value = arg.substr(name.size() + 1);
        return 1;
    }
    if (arg != name) return 0;
    if (i + 1 == args.size()) {
        error = name + " needs a value";
        return -1;
    }
    value = args[++i];
    return 1;
}

// Shared by the compare and job parsers. A second --area is refused before its value is read, and
// a bad value leaves area empty.
bool parseArea(const std::string& value, std::optional<Rect>& area, std::string& error) {
    if (area) return fail(error, "--area given twice");
    area = parseRect(splitComma(value), 0);
    if (!area) return fail(error, "--area needs X,Y,W,H with a positive width and height, got '" + value + "'");
    return true;
}

// Starts at index 1 to skip "compare". The scan returns at the first bad option, so --help only
// wins when nothing before it failed.
ParseResult parseCompare(const std::vector<std::string>& args) {
    ParseResult result;
    CompareJob job;
    std::vector<std::string> positional;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string value;
        int got = 0;
        if (arg == "--help" || arg == "-h") {
            result.help = true;
            return result;
        }
        if (arg == "--dither") {
            job.dither = true;
        } else if ((got = optionValue(args, i, "--colors", value, result.error)) != 0) {
            if (got < 0) return result;
            const auto colors = parseInt(value);
            if (!colors || *colors < kPaletteMinColors || *colors > kMethodMaxColors) {
                result.error = "--colors must be " + std::to_string(kPaletteMinColors) + ".." +
                               std::to_string(kMethodMaxColors) + ", got '" + value + "'";
                return result;
            }
            job.colors = *colors;
        } else if ((got = optionValue(args, i, "--area", value, result.error)) != 0) {
            if (got < 0 || !parseArea(value, job.area, result.error)) return result;
        } else if ((got = optionValue(args, i, "--sheet", value, result.error)) != 0) {
            if (got < 0) return result;
            if (outputFormatFor(value) != OutputFormat::Png) {
                result.error = "--sheet needs a .png file, got '" + value + "'";
                return result;
            }
            job.sheet = value;
        } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
            result.error = "unknown compare option '" + arg + "' (see --help)";
            return result;
        } else {
            positional.push_back(arg);
        }
    }
    // Zero or several positional arguments are both refused, with the usage in the message.
    if (positional.size() != 1) {
        result.error =
            "compare needs exactly one INPUT (usage: tarnel-batch compare INPUT [--colors N] [--dither] "
            "[--area X,Y,W,H] [--sheet SHEET.png])";
        return result;
    }
    job.input = positional[0];
    result.compare = std::move(job);
    return result;
}

// The options of many files. "--" ends the options and steps; every
// argument after it is an input.
struct ManyFilesArgs {
    ManyFiles many;
    unsigned seen = 0;  // one bit per row of kManyFilesOptions
    // Set once "--" is met; every argument after it has already become an input.
    bool separator = false;
};

bool setOutDir(ManyFiles& many, const std::string& value, std::string& error) {
    // An empty value, as from "--out-dir=", is refused.
    if (value.empty()) return fail(error, "--out-dir needs a folder");
    many.outDir = value;
    return true;
}

bool setJobs(ManyFiles& many, const std::string& value, std::string& error) {
    const auto jobs = parseInt(value);
    if (!jobs || *jobs < 1 || *jobs > kMaxJobs)
        return fail(error, "--jobs must be 1.." + std::to_string(kMaxJobs) + ", got '" + value + "'");
    many.jobs = *jobs;
    return true;
}

bool setExt(ManyFiles& many, const std::string& value, std::string& error) {
    // A leading dot is dropped, so ".png" and "png" both work. A value with a slash, backslash or
    // another dot is refused, and the rest is checked by asking outputFormatFor about the name
    // "x." plus the extension.
    const std::string ext = !value.empty() && value[0] == '.' ? value.substr(1) : value;
    if (ext.empty() || ext.find_first_of("/\\.") != std::string::npos || !outputFormatFor("x." + ext))
        return fail(error, "--ext must name an output format (png, jpg, jpeg, jp2, bmp or gif), got '" + value + "'");
    many.ext = ext;
    return true;
}

bool setOverwrite(ManyFiles& many, const std::string&, std::string&) {
    many.overwrite = true;
    return true;
}

struct ManyFilesOption {
    const char* name;
    bool takesValue;
    bool (*apply)(ManyFiles& many, const std::string& value, std::string& error);
};

// Each row's position fixes its bit in ManyFilesArgs::seen, so these four rows use bits 0 to 3.
constexpr ManyFilesOption kManyFilesOptions[] = {
    {"--out-dir", true, setOutDir},
    {"--jobs", true, setJobs},
    {"--ext", true, setExt},
    {"--overwrite", false, setOverwrite},
};

// An option of many files or the "--" before the inputs: returns 0 when arg
// is neither, 1 when taken, -1 with error set.
int manyFilesOption(const std::vector<std::string>& args, std::size_t& i, ManyFilesArgs& state, std::string& error) {
    // Everything after "--" becomes an input, even text that looks like an option or step. i is
    // moved to the end so the caller's loop stops.
    if (args[i] == "--") {
        state.separator = true;
        state.many.inputs.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
        i = args.size();
        return 1;
    }
    for (std::size_t row = 0; row < std::size(kManyFilesOptions); ++row) {
        const ManyFilesOption& option = kManyFilesOptions[row];
        std::string value;
        int got = 0;
        if (option.takesValue) {
            got = optionValue(args, i, option.name, value, error);
        } else if (args[i] == option.name) {
            got = 1;
        }
        if (got == 0) continue;
        if (got < 0) return -1;
        // A repeated option is refused before its value is applied, so "--jobs 2 --jobs 3" fails
        // rather than keeping the last value.
        if (state.seen & (1u << row)) {
            error = std::string(option.name) + " given twice";
            return -1;
        }
        state.seen |= 1u << row;
        return option.apply(state.many, value, error) ? 1 : -1;
    }
    return 0;
}

// The job of many files, once every argument is read: all the positional
// arguments are steps.
ParseResult finishManyFiles(Job job, const std::vector<std::string>& positional, bool pngSeen, ManyFilesArgs& state) {
    ParseResult result;
    ManyFiles& many = state.many;
    // --out-dir is checked first, so a lone "--" without it reports the missing folder.
    if (many.outDir.empty()) {
        result.error = "many files need --out-dir DIR (tarnel-batch --out-dir DIR STEP... -- INPUT...)";
        return result;
    }
    if (!state.separator || many.inputs.empty()) {
        result.error =
            "--out-dir needs the inputs after the steps and -- (tarnel-batch --out-dir DIR STEP... -- INPUT...)";
        return result;
    }
    // Only a given --ext can be checked here; without one, each output takes its input's
    // extension.
    if (pngSeen && !many.ext.empty() && outputFormatFor("x." + many.ext) != OutputFormat::Png) {
        result.error = "--png applies only to .png outputs";
        return result;
    }
    if (!job.paletteOut.empty()) {
        result.error = "--palette-out names one file; it cannot be used with --out-dir";
        return result;
    }
    // In many-files mode every positional argument is a step; the inputs come only from after
    // "--".
    for (const std::string& text : positional) {
        auto step = parseStep(text, result.error);
        if (!step) return result;
        job.steps.push_back(std::move(*step));
    }
    job.many = std::move(many);
    result.job = std::move(job);
    return result;
}

// An option of a job (other than many files'): returns 0 when arg is none,
// 1 when taken, -1 with error set.
int jobOption(const std::vector<std::string>& args, std::size_t& i, Job& job, bool& pngSeen, std::string& error) {
    const std::string& arg = args[i];
    std::string value;
    int got = 0;
    // --time, --report and --png match only as whole arguments or the joined form, while --area
    // and --palette-out also take a spaced value. A repeated --report keeps the last one, and a
    // bare --report means text.
    if (arg == "--time") {
        job.time = true;
    } else if (arg == "--report" || arg == "--report=text" || arg == "--report=json") {
        job.report = arg == "--report=json" ? ReportFormat::Json : ReportFormat::Text;
    } else if (arg.rfind("--png=", 0) == 0) {
        const std::string mode = lowerCase(arg.substr(6));
        if (mode != "auto" && mode != "rgb" && mode != "indexed") {
            error = "--png must be auto, rgb or indexed, got '" + arg.substr(6) + "'";
            return -1;
        }
        job.png = mode == "rgb" ? PngMode::Rgb : mode == "indexed" ? PngMode::Indexed : PngMode::Auto;
        pngSeen = true;
    } else if ((got = optionValue(args, i, "--area", value, error)) != 0) {
        if (got < 0 || !parseArea(value, job.area, error)) return -1;
    } else if ((got = optionValue(args, i, "--palette-out", value, error)) != 0) {
        if (got < 0) return -1;
        // One test covers two errors, a second --palette-out or an unrecognised palette format,
        // and the message is chosen by which one applies.
        if (!job.paletteOut.empty() || !paletteFormatFor(value)) {
            error = job.paletteOut.empty() ? "--palette-out needs a .gpl, .pal, .act or .hex file, got '" + value + "'"
                                           : "--palette-out given twice";
            return -1;
        }
        job.paletteOut = value;
    } else {
        return 0;
    }
    return 1;
}

// The job of one file, once every argument is read: INPUT, OUTPUT, then the
// steps.
ParseResult finishOneFile(Job job, const std::vector<std::string>& positional, bool pngSeen) {
    ParseResult result;
    // The first two positionals are INPUT and OUTPUT, wherever they stood among the options; the
    // rest are steps in order.
    if (positional.size() < 2) {
        result.error = "missing INPUT and OUTPUT (usage: tarnel-batch INPUT OUTPUT [--area X,Y,W,H] [--time] STEP...)";
        return result;
    }
    job.input = positional[0];
    job.output = positional[1];
    // The output format is decided from the OUTPUT name alone, before any file is read.
    if (!outputFormatFor(job.output)) {
        result.error =
            "cannot tell the output format of '" + job.output + "' (use .png, .jpg, .jpeg, .jp2, .bmp or .gif)";
        return result;
    }
    if (pngSeen && outputFormatFor(job.output) != OutputFormat::Png) {
        result.error = "--png applies only to a .png OUTPUT";
        return result;
    }
    for (std::size_t i = 2; i < positional.size(); ++i) {
        auto step = parseStep(positional[i], result.error);
        if (!step) return result;
        job.steps.push_back(std::move(*step));
    }
    result.job = std::move(job);
    return result;
}

}  // namespace

ParseResult parseArguments(const std::vector<std::string>& args) {
    // Only a first argument of exactly "compare" selects compare mode. Otherwise --help and
    // --version return at once when reached, and the scan stops at the first bad argument.
    if (!args.empty() && args[0] == "compare") return parseCompare(args);
    ParseResult result;
    Job job;
    std::vector<std::string> positional;
    bool pngSeen = false;
    ManyFilesArgs manyArgs;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        int got = 0;
        if (arg == "--help" || arg == "-h") {
            result.help = true;
            return result;
        }
        if (arg == "--version" || arg == "-v") {
            result.version = true;
            return result;
        }
        // Job options are tried before many-files options, so an argument both could take goes to
        // the job.
        if ((got = jobOption(args, i, job, pngSeen, result.error)) != 0) {
            if (got < 0) return result;
        } else if ((got = manyFilesOption(args, i, manyArgs, result.error)) != 0) {
            if (got < 0) return result;
        } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
            result.error = "unknown option '" + arg + "' (see --help)";
            return result;
        } else {
            positional.push_back(arg);
        }
    }
    // Any many-files option or a "--" selects many files; a command line with neither is one file.
    if (manyArgs.seen != 0 || manyArgs.separator) return finishManyFiles(std::move(job), positional, pngSeen, manyArgs);
    return finishOneFile(std::move(job), positional, pngSeen);
}

}  // namespace tarnel::batch

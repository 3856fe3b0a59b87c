// Argument parsing of the batch tool: forms, defaults and limits.

#include <gtest/gtest.h>

#include <variant>

#include "batch/batch.h"

namespace tarnel::batch {
namespace {

Step parsed(const std::string& text) {
    std::string error;
    const auto step = parseStep(text, error);
    EXPECT_TRUE(step.has_value()) << text << ": " << error;
    return step.value_or(Step{});
}

// The parsed step's parameters, which must be of kind Params.
template <typename Params>
Params parsedAs(const std::string& text) {
    const Step step = parsed(text);
    EXPECT_TRUE(std::holds_alternative<Params>(step.params)) << text;
    const Params* params = std::get_if<Params>(&step.params);
    return params ? *params : Params{};
}

std::string rejected(const std::string& text) {
    std::string error;
    const auto step = parseStep(text, error);
    EXPECT_FALSE(step.has_value()) << text << " was accepted";
    EXPECT_FALSE(error.empty()) << text;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "error must be one line: " << error;
    return error;
}

// Index i is compared with the integer value of QuantizeMethod, so the names must stay in
// enumerator order, and the loop bound 16 must match the array length.
TEST(BatchParse, QuantizeMethodsMapToTheMethodList) {
    const char* names[] = {"uniform", "popularity", "adaptive", "cga",      "ega",   "trucolor", "human", "neuquant",
                           "flat8",   "flat64",     "flat512",  "flat4096", "lemon", "berry",    "ocean", "refined"};
    // A fresh Step is parsed twice: once for its parameters, and once to check that the kind is
    // Quantize.
    for (int i = 0; i < 16; ++i) {
        const auto step = parsedAs<QuantizeStep>(std::string("quantize=") + names[i]);
        EXPECT_EQ(parsed(std::string("quantize=") + names[i]).kind(), StepKind::Quantize);
        EXPECT_EQ(static_cast<int>(step.method), i) << names[i];
        // No method turns dithering on unless ",dither" is given.
        EXPECT_FALSE(step.quantize.dither);
    }
    // Method names are matched regardless of case.
    EXPECT_EQ(parsedAs<QuantizeStep>("quantize=NeuQuant").method, QuantizeMethod::Neuquant256);
}

TEST(BatchParse, QuantizeLimitsDefaultsAndRanges) {
    // Each method has its own default limit: uniform 3, popularity and adaptive 32, refined 256.
    EXPECT_EQ(parsedAs<QuantizeStep>("quantize=uniform").quantize.limit, 3);
    EXPECT_EQ(parsedAs<QuantizeStep>("quantize=popularity").quantize.limit, 32);
    EXPECT_EQ(parsedAs<QuantizeStep>("quantize=adaptive").quantize.limit, 32);
    EXPECT_EQ(parsedAs<QuantizeStep>("quantize=refined").quantize.limit, 256);
    // The refined limit applies even though the method name is capitalised.
    EXPECT_EQ(parsedAs<QuantizeStep>("quantize=Refined,2").quantize.limit, 2);
    // From the accepted and rejected cases, uniform takes 2..16, adaptive up to 256, popularity
    // from 2, and refined 2..256.
    EXPECT_EQ(parsedAs<QuantizeStep>("quantize=uniform,16").quantize.limit, 16);
    EXPECT_EQ(parsedAs<QuantizeStep>("quantize=uniform,2").quantize.limit, 2);
    EXPECT_EQ(parsedAs<QuantizeStep>("quantize=adaptive,256").quantize.limit, 256);
    EXPECT_EQ(parsedAs<QuantizeStep>("quantize=popularity,2").quantize.limit, 2);

    // The count and ",dither" may come in either order, as the popularity case with dither first
    // shows.
    const auto dithered = parsedAs<QuantizeStep>("quantize=adaptive,64,dither");
    EXPECT_EQ(dithered.quantize.limit, 64);
    EXPECT_TRUE(dithered.quantize.dither);
    EXPECT_TRUE(parsedAs<QuantizeStep>("quantize=popularity,dither,12").quantize.dither);
    EXPECT_EQ(parsedAs<QuantizeStep>("quantize=popularity,dither,12").quantize.limit, 12);
    EXPECT_TRUE(parsedAs<QuantizeStep>("quantize=cga,dither").quantize.dither);
    // Giving only dither keeps the method's default limit: 256 for refined.
    const auto refined = parsedAs<QuantizeStep>("quantize=refined,dither");
    EXPECT_EQ(refined.quantize.limit, 256);
    EXPECT_TRUE(refined.quantize.dither);

    // Rejections cover out-of-range counts, negative and hex numbers, a repeated dither, two
    // counts, counts on fixed methods, unknown methods, trailing junk in a number, and a missing
    // or empty value.
    rejected("quantize=uniform,17");
    rejected("quantize=uniform,1");
    rejected("quantize=adaptive,257");
    rejected("quantize=popularity,1");
    rejected("quantize=popularity,-5");
    rejected("quantize=refined,1");
    rejected("quantize=refined,257");
    rejected("quantize=refined,0x10");
    rejected("quantize=refined,16,dither,dither");
    rejected("quantize=refined,8,16");
    rejected("quantize=cga,16");  // fixed colour count
    rejected("quantize=neuquant,256");
    rejected("quantize=median");
    rejected("quantize=adaptive,32,64");
    rejected("quantize=adaptive,dither,dither");
    rejected("quantize=adaptive,3x");
    rejected("quantize");
    rejected("quantize=");
}

TEST(BatchParse, SimpleStepsTakeNoValue) {
    // Value-less steps map one to one onto their StepKind; giving any of them "=value" is an
    // error.
    EXPECT_EQ(parsed("blur").kind(), StepKind::Blur);
    EXPECT_EQ(parsed("rotate-right").kind(), StepKind::RotateRight);
    EXPECT_EQ(parsed("rotate-left").kind(), StepKind::RotateLeft);
    EXPECT_EQ(parsed("rotate-180").kind(), StepKind::Rotate180);
    EXPECT_EQ(parsed("flip").kind(), StepKind::Flip);
    EXPECT_EQ(parsed("mirror").kind(), StepKind::Mirror);
    EXPECT_EQ(parsed("negative").kind(), StepKind::Negative);
    EXPECT_EQ(parsed("gray").kind(), StepKind::Gray);
    EXPECT_EQ(parsed("count-colors").kind(), StepKind::CountColors);
    rejected("blur=3");
    rejected("flip=1");
    // "rotate" alone names no direction, and "sharpen" is no step at all.
    rejected("rotate");
    rejected("sharpen");
}

TEST(BatchParse, EffectNamesFollowTheMenu) {
    // The names must stay in the order of kAllEffects, since the loop pairs names[i] with
    // kAllEffects[i] up to kEffectCount; adding an effect means extending this list too.
    const char* names[] = {"edge-detect", "pencil",  "artist", "glowie", "blush",    "spacy",    "spectrum",  "scratch",
                           "noise",       "phantom", "demon",  "faded",  "x-factor", "scramble", "unscramble"};
    for (int i = 0; i < kEffectCount; ++i) {
        EXPECT_EQ(parsedAs<EffectStep>(std::string("effect=") + names[i]).effect, kAllEffects[i]) << names[i];
    }
    // Effect names ignore case, but the hyphen is required, a filter step name is not an effect,
    // and only one effect is allowed per step.
    EXPECT_EQ(parsedAs<EffectStep>("effect=Artist").effect, Effect::Artist);
    rejected("effect=edge detect");
    rejected("effect=blur");
    rejected("effect=");
    rejected("effect=pencil,noise");
}

TEST(BatchParse, BrightnessDefaultsAreTheWindows) {
    // With no options, brightness holds the ratio, is ratio-based and proportional, and acts on
    // all three channels.
    const auto step = parsedAs<BrightnessStep>("brightness=40");
    EXPECT_EQ(parsed("brightness=40").kind(), StepKind::Brightness);
    EXPECT_EQ(step.value, 40);
    EXPECT_EQ(step.brightness.limit, BrightnessLimit::HoldRatio);
    EXPECT_TRUE(step.brightness.ratio);
    EXPECT_TRUE(step.brightness.proportional);
    EXPECT_TRUE(step.brightness.red && step.brightness.green && step.brightness.blue);

    // "wrap" sets the limit mode, "equal" clears ratio, "flat" clears proportional, and channel
    // letters pick channels: "rb" keeps red and blue and drops green.
    const auto all = parsedAs<BrightnessStep>("brightness=-128,wrap,equal,flat,rb");
    EXPECT_EQ(all.value, -128);
    EXPECT_EQ(all.brightness.limit, BrightnessLimit::Wrap);
    EXPECT_FALSE(all.brightness.ratio);
    EXPECT_FALSE(all.brightness.proportional);
    EXPECT_TRUE(all.brightness.red);
    EXPECT_FALSE(all.brightness.green);
    EXPECT_TRUE(all.brightness.blue);

    // Options in any order.
    const auto mixed = parsedAs<BrightnessStep>("brightness=128,g,clamp,proportional");
    // A channel letter names the only channels used, so "g" turns red off.
    EXPECT_EQ(mixed.brightness.limit, BrightnessLimit::Clamp);
    EXPECT_FALSE(mixed.brightness.red);
    EXPECT_TRUE(mixed.brightness.green);

    // The value must be an integer in -128..128; two options from the same group (hold with clamp,
    // ratio with equal) clash; and an unknown channel letter fails the whole step.
    rejected("brightness=129");
    rejected("brightness=-129");
    rejected("brightness=1.5");
    rejected("brightness=10,hold,clamp");
    rejected("brightness=10,ratio,equal");
    rejected("brightness=10,rgbx");
    rejected("brightness");
}

TEST(BatchParse, ContrastRange) {
    // The range is -100..100 inclusive, and a leading plus sign is accepted.
    EXPECT_EQ(parsedAs<ContrastStep>("contrast=-100").value, -100);
    EXPECT_EQ(parsedAs<ContrastStep>("contrast=100").value, 100);
    EXPECT_EQ(parsedAs<ContrastStep>("contrast=+25").value, 25);
    rejected("contrast=101");
    rejected("contrast=-101");
    rejected("contrast=10,20");
    rejected("contrast=ten");
}

TEST(BatchParse, TwoColorsForms) {
    // "two-colors" with no value defaults to slider 128, no dithering, black as colour 1 and white
    // as colour 2.
    const auto plain = parsedAs<TwoColorsStep>("two-colors");
    EXPECT_EQ(plain.slider, 128);
    EXPECT_EQ(plain.twoColors.threshold, 128);
    EXPECT_EQ(plain.twoColors.dither, TwoColorDither::None);
    EXPECT_EQ(plain.twoColors.color1, 0x000000u);
    EXPECT_EQ(plain.twoColors.color2, 0xFFFFFFu);

    // Colours are six hex digits without a prefix, in either case; the dither name comes between
    // the slider and the colours.
    const auto full = parsedAs<TwoColorsStep>("two-colors=200,sierra,FF0000,0000ff");
    EXPECT_EQ(full.slider, 200);
    // The tested pairs fit threshold = 256 − slider: 200 gives 56, 256 gives 0, and 128 gives 128.
    EXPECT_EQ(full.twoColors.threshold, 56);  // the slider works as a brightness control
    EXPECT_EQ(full.twoColors.dither, TwoColorDither::SierraLite);
    EXPECT_EQ(full.twoColors.color1, rgb(255, 0, 0));  // red first in the text
    EXPECT_EQ(full.twoColors.color2, rgb(0, 0, 255));

    EXPECT_EQ(parsedAs<TwoColorsStep>("two-colors=0,ordered").twoColors.dither, TwoColorDither::Ordered);
    EXPECT_EQ(parsedAs<TwoColorsStep>("two-colors=256").twoColors.threshold, 0);
    // Both colours may follow the slider directly when no dither name is given.
    EXPECT_EQ(parsedAs<TwoColorsStep>("two-colors=90,102030,405060").twoColors.color1, rgb(0x10, 0x20, 0x30));

    // The slider runs 0..256, "floyd" is not a dither name, and colours must come as a pair of
    // valid hex values.
    rejected("two-colors=257");
    rejected("two-colors=-1");
    rejected("two-colors=128,floyd");
    rejected("two-colors=128,none,FF0000");
    rejected("two-colors=128,none,FF0000,GG0000");
}

TEST(BatchParse, SizesAreForcedIntoTheDialogLimits) {
    // Resize sizes are clamped per side into 16..4096 instead of being rejected, and the separator
    // may be x or X.
    const auto resize = parsedAs<ResizeStep>("resize=960x540");
    EXPECT_EQ(resize.width, 960);
    EXPECT_EQ(resize.height, 540);
    const auto small = parsedAs<ResizeStep>("resize=10x10");
    EXPECT_EQ(small.width, 16);
    EXPECT_EQ(small.height, 16);
    const auto large = parsedAs<ResizeStep>("resize=5000X2");
    EXPECT_EQ(large.width, 4096);
    EXPECT_EQ(large.height, 16);
    // A zero size is still an error, as are a missing height and non-numeric sizes.
    rejected("resize=0x10");
    rejected("resize=100");
    rejected("resize=100x");
    rejected("resize=axb");

    // Canvas defaults to anchor 5 with a black background.
    const auto canvas = parsedAs<CanvasStep>("canvas=120x80");
    EXPECT_EQ(canvas.width, 120);
    EXPECT_EQ(canvas.anchor, 5);
    EXPECT_EQ(canvas.background, 0x000000u);
    const auto anchored = parsedAs<CanvasStep>("canvas=120x80,9,FFFFFF");
    EXPECT_EQ(anchored.anchor, 9);
    EXPECT_EQ(anchored.background, 0xFFFFFFu);
    // Anchors are 1..9 or a corner name: top-left is 1 and bottom-right is 9. Colour and anchor
    // may come in either order.
    EXPECT_EQ(parsedAs<CanvasStep>("canvas=120x80,00FF00,top-left").anchor, 1);
    EXPECT_EQ(parsedAs<CanvasStep>("canvas=120x80,bottom-right").anchor, 9);
    // Anchors outside 1..9, unknown names and two anchors are rejected.
    rejected("canvas=120x80,0");
    rejected("canvas=120x80,10");
    rejected("canvas=120x80,middle");
    rejected("canvas=120x80,1,2");

    // crop takes x,y,width,height and stores an inclusive Rect: right = 10+30−1 = 39 and bottom =
    // 20+40−1 = 59.
    const auto crop = parsedAs<CropStep>("crop=10,20,30,40");
    EXPECT_EQ(crop.rect, (Rect{10, 20, 39, 59}));
    // A zero size and a wrong number of fields are both rejected.
    rejected("crop=10,20,0,40");
    rejected("crop=10,20,30");
    rejected("crop=1,2,3,4,5");
}

TEST(BatchParse, CommandLines) {
    // The first two plain arguments are input and output; options and steps may be mixed in among
    // them.
    const ParseResult result =
        parseArguments({"in.png", "out.JPG", "--area", "1,2,3,4", "--time", "blur", "quantize=cga"});
    ASSERT_TRUE(result.job) << result.error;
    EXPECT_EQ(result.job->input, "in.png");
    EXPECT_EQ(result.job->output, "out.JPG");
    ASSERT_TRUE(result.job->area);
    // --area uses the crop form: 1,2,3,4 gives right 1+3−1 = 3 and bottom 2+4−1 = 5.
    EXPECT_EQ(*result.job->area, (Rect{1, 2, 3, 5}));
    EXPECT_TRUE(result.job->time);
    ASSERT_EQ(result.job->steps.size(), 2u);
    // Each step keeps its source text.
    EXPECT_EQ(result.job->steps[1].text, "quantize=cga");

    // Options may stand anywhere, also as --area=...; no step is fine.
    const ParseResult late = parseArguments({"--area=0,0,8,8", "a.bmp", "b.jp2"});
    ASSERT_TRUE(late.job) << late.error;
    EXPECT_TRUE(late.job->steps.empty());

    // Help wins even when other arguments are present.
    EXPECT_TRUE(parseArguments({"--help"}).help);
    EXPECT_TRUE(parseArguments({"in.png", "-h"}).help);
    EXPECT_TRUE(parseArguments({"--version"}).version);

    // Failing lines: no files, no output, unsupported output extension, output without extension,
    // extension only in a folder part, --area missing or malformed or zero-sized or repeated, an
    // unknown option, and an unknown step after a valid one.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {},
             {"in.png"},
             {"in.png", "out.tif"},
             {"in.png", "out"},
             {"in.png", "dir.png/out"},
             {"in.png", "out.png", "--area"},
             {"in.png", "out.png", "--area", "1,2,3"},
             {"in.png", "out.png", "--area", "1,2,0,3"},
             {"in.png", "out.png", "--area", "1,2,3,4", "--area", "1,2,3,4"},
             {"in.png", "out.png", "--fast"},
             {"in.png", "out.png", "blur", "nonsense"},
         }) {
        const ParseResult result = parseArguments(bad);
        EXPECT_FALSE(result.job) << (bad.empty() ? "(nothing)" : bad.back());
        // Help must not be reported for a bad line.
        EXPECT_FALSE(result.help);
        EXPECT_FALSE(result.error.empty());
    }
}

TEST(BatchParse, RemapAndPaletteOut) {
    // Only a last ",dither" is an option: the file name may hold commas.
    const struct {
        const char* text;
        const char* file;
        bool dither;
    } remaps[] = {{"remap=a.gpl", "a.gpl", false},
                  {"remap=a.gpl,DITHER", "a.gpl", true},
                  {"remap=x,y.png,dither", "x,y.png", true},
                  {"remap=dither", "dither", false}};
    // The file is everything before a final ",dither", matched regardless of case, so
    // "remap=dither" names a file called "dither".
    for (const auto& c : remaps) {
        const RemapStep remap = parsedAs<RemapStep>(c.text);
        EXPECT_EQ(remap.file, c.file) << c.text;
        EXPECT_EQ(remap.dither, c.dither) << c.text;
    }
    // These exact messages are what the user sees, so the tests pin their wording.
    EXPECT_EQ(rejected("remap"), "step 'remap' needs a value: remap=FILE[,dither]");
    EXPECT_EQ(rejected("remap=,dither"), "remap needs a palette file: remap=FILE[,dither]");

    // The --palette-out extension is checked regardless of case; both the "=" form and the
    // separate-value form are accepted.
    const ParseResult out = parseArguments({"in.png", "out.png", "--palette-out=p.HEX", "gray"});
    ASSERT_TRUE(out.job) << out.error;
    EXPECT_EQ(out.job->paletteOut, "p.HEX");
    EXPECT_EQ(parseArguments({"in.png", "out.png", "--palette-out", "p.act"}).job->paletteOut, "p.act");
    // A wrong extension names the offending file in the error.
    EXPECT_EQ(parseArguments({"in.png", "out.png", "--palette-out=p.txt"}).error,
              "--palette-out needs a .gpl, .pal, .act or .hex file, got 'p.txt'");
    EXPECT_EQ(parseArguments({"in.png", "out.png", "--palette-out=a.gpl", "--palette-out=b.gpl"}).error,
              "--palette-out given twice");
}

TEST(BatchParse, ManyFilesCommandLines) {
    // --out-dir switches to many-files mode; everything after "--" is an input, even "--b.bmp";
    // and --ext drops its leading dot but keeps its case.
    const ParseResult result = parseArguments(
        {"--out-dir", "out", "--jobs=3", "--ext", ".PNG", "--png=rgb", "blur", "--", "a.jpg", "--b.bmp"});
    ASSERT_TRUE(result.job) << result.error;
    ASSERT_TRUE(result.job->many);
    EXPECT_EQ(result.job->many->outDir, "out");
    EXPECT_EQ(result.job->many->jobs, 3);
    EXPECT_EQ(result.job->many->ext, "PNG");
    EXPECT_FALSE(result.job->many->overwrite);
    EXPECT_EQ(result.job->many->inputs, (std::vector<std::string>{"a.jpg", "--b.bmp"}));
    ASSERT_EQ(result.job->steps.size(), 1u);
    // --png=rgb is stored on the job itself, not under many.
    EXPECT_EQ(result.job->png, PngMode::Rgb);

    // With no --jobs and no --ext, jobs stays 0 and ext stays empty.
    const ParseResult defaults = parseArguments({"--overwrite", "--out-dir=o", "--", "x"});
    ASSERT_TRUE(defaults.job) << defaults.error;
    EXPECT_EQ(defaults.job->many->jobs, 0);  // one per processor
    EXPECT_TRUE(defaults.job->many->ext.empty());
    EXPECT_TRUE(defaults.job->many->overwrite);
    // Without --out-dir the job holds no many part.
    EXPECT_FALSE(parseArguments({"in.png", "out.png"}).job->many);

    // Rejected: no "--" or no inputs after it, an empty folder, "--" or --jobs without --out-dir,
    // jobs outside 1..64, an unknown or pathlike extension, a repeated --out-dir, --png with a
    // non-PNG extension, an unknown step, and --palette-out in this mode.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"--out-dir", "o", "blur"},
             {"--out-dir", "o", "--"},
             {"--out-dir", "", "--", "a.png"},
             {"--", "a.png"},
             {"--jobs", "2", "--", "a.png"},
             {"--out-dir", "o", "--jobs", "0", "--", "a.png"},
             {"--out-dir", "o", "--jobs", "65", "--", "a.png"},
             {"--out-dir", "o", "--ext", "txt", "--", "a.png"},
             {"--out-dir", "o", "--ext", "a/png", "--", "a.png"},
             {"--out-dir", "o", "--out-dir", "p", "--", "a.png"},
             {"--out-dir", "o", "--ext", "bmp", "--png=rgb", "--", "a.png"},
             {"--out-dir", "o", "nonsense", "--", "a.png"},
             {"--out-dir", "o", "--palette-out=p.gpl", "--", "a.png"},
         }) {
        const ParseResult r = parseArguments(bad);
        // The message shows the third argument when there is one, otherwise the first.
        EXPECT_FALSE(r.job) << bad[bad.size() > 2 ? 2 : 0];
        EXPECT_FALSE(r.error.empty());
    }
}

TEST(BatchParse, OutputFormatByExtension) {
    // The format comes from the last path component's extension, regardless of case; unsupported
    // or missing extensions give an empty result.
    EXPECT_EQ(outputFormatFor("a.png"), OutputFormat::Png);
    EXPECT_EQ(outputFormatFor("a.JPEG"), OutputFormat::Jpeg);
    EXPECT_EQ(outputFormatFor("a.jpg"), OutputFormat::Jpeg);
    EXPECT_EQ(outputFormatFor("x/y.z/a.jp2"), OutputFormat::Jpeg2000);
    EXPECT_EQ(outputFormatFor("a.bmp"), OutputFormat::Bmp);
    EXPECT_EQ(outputFormatFor("a.Gif"), OutputFormat::Gif);
    EXPECT_FALSE(outputFormatFor("a.tif"));
    EXPECT_FALSE(outputFormatFor("x.png/a"));
}

}  // namespace
}  // namespace tarnel::batch

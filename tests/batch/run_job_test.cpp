// Whole runs of the batch tool on real files: decode, steps, encode, and
// failures that must leave nothing written.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "batch/batch.h"
#include "common/test_images.h"
#include "core/pixel_memory.h"
#include "io/image_codec.h"
#include "io/image_file.h"
#include "io/palette_file.h"
#include "quantize/palette_methods.h"
#include "quantize/refined.h"
#include "transform/colors.h"
#include "transform/rotate.h"

namespace tarnel::batch {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh folder named after it, holding a 41×29 source image saved as in.png.
class BatchRun : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("tarnel-batch-test-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Removing first clears anything left from an earlier run of the same test.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_source = test::photoLikeImage(41, 29, 24, 3);
        ASSERT_TRUE(saveImageFile(path("in.png"), m_source, ImageFormat::Png).ok);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string path(const std::string& name) const { return (m_dir / name).string(); }

    // run mirrors the tool. Both streams are cleared first, so checks see only this call's output.
    // A parse failure prints the error and returns kExitUsage without running anything.
    int run(std::vector<std::string> args) {
        m_out.str("");
        m_err.str("");
        const ParseResult parsed = parseArguments(args);
        if (!parsed.job) {
            m_err << parsed.error;
            return kExitUsage;
        }
        return runJob(*parsed.job, m_out, m_err);
    }

    fs::path m_dir;
    Image m_source;
    std::ostringstream m_out;
    std::ostringstream m_err;
};

TEST_F(BatchRun, AStepWithoutMemoryFailsAndWritesNothing) {
    // The limit is set so that only the large canvas fails. It is reset to 0 right after the run,
    // before any check can stop the test.
    failPixelAllocationsFrom(400 * 400 * sizeof(Color));  // the source decodes, the larger canvas cannot be made
    const int code = run({path("in.png"), path("out.png"), "negative", "canvas=400x400"});
    failPixelAllocationsFrom(0);
    EXPECT_EQ(code, kExitFailure);
    // The message quotes the failing step's own text.
    EXPECT_EQ(m_err.str(), "tarnel-batch: step 'canvas=400x400' failed: not enough memory\n");
    EXPECT_FALSE(fs::exists(path("out.png")));
}

TEST_F(BatchRun, StepsRunInOrderAndTheResultIsWritten) {
    // PNG and BMP are lossless, so the written pixels can be compared exactly against the same
    // operations run in the same order.
    for (const char* name : {"out.png", "out.bmp"}) {
        ASSERT_EQ(run({path("in.png"), path(name), "negative", "rotate-right", "quantize=adaptive,16,dither",
                       "count-colors"}),
                  kExitOk)
            << m_err.str();
        Image expected = m_source;
        negative(expected);
        expected = rotate90(expected, RotateDirection::Clockwise);
        // {16, true} mirrors "adaptive,16,dither": limit 16 with dithering.
        runMethod(expected, expected.rect(), QuantizeMethod::Adaptive, {16, true});

        const LoadResult written = loadImageFile(path(name));
        ASSERT_TRUE(written.ok()) << written.message;
        ASSERT_EQ(written.image.width(), expected.width());
        ASSERT_EQ(written.image.height(), expected.height());
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                // Only the colour bits selected by kColorMask are compared.
                ASSERT_EQ(written.image.pixel(x, y) & kColorMask, expected.pixel(x, y) & kColorMask) << name;
            }
        }
        // count-colors writes the count to standard output; after quantizing to 16 colours it
        // cannot exceed 16.
        EXPECT_LE(std::stoi(m_out.str()), 16);
    }
}

TEST_F(BatchRun, FormatFollowsTheExtension) {
    const struct {
        const char* name;
        ImageFormat format;
    } cases[] = {{"a.png", ImageFormat::Png},
                 {"a.JPG", ImageFormat::Jpeg},
                 {"a.jpeg", ImageFormat::Jpeg},
                 {"a.jp2", ImageFormat::Jpeg2000},
                 {"a.bmp", ImageFormat::Bmp}};
    for (const auto& c : cases) {
        ASSERT_EQ(run({path("in.png"), path(c.name)}), kExitOk) << m_err.str();
        const FileBytes bytes = readFileBytes(path(c.name));
        ASSERT_FALSE(bytes.bytes.empty()) << c.name;
        EXPECT_EQ(detectFormat(bytes.bytes), c.format) << c.name;
    }
}

TEST_F(BatchRun, AreaConfinesTheStepsAndIsClipped) {
    // The area sticks out of the image on the right and bottom: clipped.
    ASSERT_EQ(run({path("in.png"), path("out.png"), "--area", "30,20,100,100", "negative"}), kExitOk) << m_err.str();
    Image expected = m_source;
    // The area 30,20,100,100 reaches 129,119, but it is clipped to the 41×29 image, so its last
    // column is 40 and its last row is 28.
    negative(expected, Rect{30, 20, 40, 28});
    const LoadResult written = loadImageFile(path("out.png"));
    ASSERT_TRUE(written.ok());
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            ASSERT_EQ(written.image.pixel(x, y) & kColorMask, expected.pixel(x, y) & kColorMask);
        }
    }
}

TEST_F(BatchRun, FailuresWriteNothing) {
    // An existing output file must survive every failure untouched.
    {
        std::ofstream keep(path("keep.png"), std::ios::binary);
        keep << "previous contents";
    }
    // keep.png holds plain text, so an output that replaced it would be noticed.
    auto keptIntact = [&] {
        std::ifstream in(path("keep.png"), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return text == "previous contents";
    };
    // Sorted names make the before and after listings comparable whatever order the directory is
    // read in.
    auto folderHolds = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = folderHolds();

    {
        std::ofstream junk(path("junk.png"), std::ios::binary);
        junk << "not an image";
    }
    // An input that cannot be decoded fails, and the message names the file.
    EXPECT_EQ(run({path("junk.png"), path("keep.png"), "blur"}), kExitFailure);
    EXPECT_NE(m_err.str().find("junk.png"), std::string::npos) << m_err.str();
    fs::remove(path("junk.png"));

    EXPECT_EQ(run({path("missing.png"), path("keep.png")}), kExitFailure);
    // A crop lying wholly outside the image fails, and the message names the step.
    EXPECT_EQ(run({path("in.png"), path("keep.png"), "blur", "crop=500,500,4,4"}), kExitFailure);
    EXPECT_NE(m_err.str().find("crop=500,500,4,4"), std::string::npos) << m_err.str();
    // An area that misses the image entirely fails before any step runs.
    EXPECT_EQ(run({path("in.png"), path("keep.png"), "--area", "100,100,5,5", "gray"}), kExitFailure);
    // The area meets the image at first but no longer after the crop.
    EXPECT_EQ(run({path("in.png"), path("keep.png"), "--area", "20,20,5,5", "crop=0,0,10,10", "gray"}), kExitFailure);
    // An out-of-range quantize count is caught at parsing, so run returns the usage code.
    EXPECT_EQ(run({path("in.png"), path("keep.png"), "quantize=adaptive,300"}), kExitUsage);
    // Steps that ignore the area still run once it has left the image.
    EXPECT_EQ(run({path("in.png"), path("ok.bmp"), "--area", "20,20,5,5", "crop=0,0,10,10", "rotate-right"}), kExitOk)
        << m_err.str();
    fs::remove(path("ok.bmp"));
    // A missing output folder is a failure, and the tool does not create it.
    EXPECT_EQ(run({path("in.png"), path("no-such-folder/out.png")}), kExitFailure);
    EXPECT_FALSE(fs::exists(path("no-such-folder")));

    EXPECT_TRUE(keptIntact());
    EXPECT_EQ(folderHolds(), before);  // no temporary or partial file left behind
    // The last message is one line.
    EXPECT_EQ(m_err.str().find('\n'), m_err.str().size() - 1) << m_err.str();
}

TEST_F(BatchRun, RemapAndPaletteOut) {
    // A .hex palette of four colours in mixed case; the blank line is skipped.
    std::ofstream(path("four.hex")) << "000000\nffffff\n\nff0000\n0000FF\n";
    const Palette four = {rgb(0, 0, 0), rgb(255, 255, 255), rgb(255, 0, 0), rgb(0, 0, 255)};
    const auto written = [&] {
        const LoadResult loaded = loadImageFile(path("out.png"));
        EXPECT_TRUE(loaded.ok()) << loaded.message;
        return loaded.image;
    };
    for (const bool dither : {false, true}) {
        const std::string step = "remap=" + path("four.hex") + (dither ? ",dither" : "");
        // The area 3,4,20,10 becomes Rect{3, 4, 22, 13]: 3+20−1 = 22 and 4+10−1 = 13.
        ASSERT_EQ(run({path("in.png"), path("out.png"), "--area", "3,4,20,10", step}), kExitOk) << m_err.str();
        Image expected = m_source;
        refinedRemapColors(expected, Rect{3, 4, 22, 13}, four, dither);
        EXPECT_EQ(written(), expected);
    }
    // The palette of the final image, by falling pixel count.
    ASSERT_EQ(run({path("in.png"), path("out.png"), "remap=" + path("four.hex"), "--palette-out=" + path("p.gpl")}),
              kExitOk)
        << m_err.str();
    const PaletteRead palette = readPaletteFile(path("p.gpl"));
    ASSERT_TRUE(palette.ok()) << palette.error;
    // The written palette must equal the one taken from the written image, and it must not be
    // empty.
    EXPECT_EQ(palette.palette.colors, imagePalette(written()).palette.colors);
    EXPECT_FALSE(palette.palette.colors.empty());

    // Too many colours for a palette: neither file is written.
    fs::remove(path("out.png"));
    fs::remove(path("p.gpl"));
    // Without a remap the source keeps too many colours for a palette.
    EXPECT_EQ(run({path("in.png"), path("out.png"), "--palette-out=" + path("p.gpl")}), kExitFailure);
    EXPECT_NE(m_err.str().find("more than the 256 a palette may hold"), std::string::npos) << m_err.str();
    EXPECT_FALSE(fs::exists(path("out.png")));
    EXPECT_FALSE(fs::exists(path("p.gpl")));

    // A broken palette file fails the step with the file's name and line.
    std::ofstream(path("bad.gpl")) << "GIMP Palette\n1 2\n";
    EXPECT_EQ(run({path("in.png"), path("out.png"), "remap=" + path("bad.gpl")}), kExitFailure);
    EXPECT_EQ(m_err.str(), "tarnel-batch: step 'remap=" + path("bad.gpl") + "' failed: \"" + path("bad.gpl") +
                               "\": line 2: expected a colour \"R G B\" (0..255 each), got \"1 2\"\n");
    EXPECT_FALSE(fs::exists(path("out.png")));
}

TEST_F(BatchRun, DamagedInputIsProcessedWithAWarning) {
    // Only the first half of a JPEG is written, giving a truncated file.
    const EncodeResult jpeg = encodeImage(test::randomImage(64, 64, 24, 2), ImageFormat::Jpeg, 8);
    std::ofstream(path("cut.jpg"), std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.bytes.data()), static_cast<std::streamsize>(jpeg.bytes.size() / 2));
    ASSERT_EQ(run({path("cut.jpg"), path("out.png"), "gray"}), kExitOk) << m_err.str();
    // rfind with position 0 checks that standard error starts with this warning.
    EXPECT_EQ(m_err.str().rfind("tarnel-batch: warning: \"" + path("cut.jpg") + "\" is damaged", 0), 0u) << m_err.str();
    EXPECT_TRUE(fs::exists(path("out.png")));
}

TEST_F(BatchRun, GifOutputHoldsAt256ColoursAndAnAnimatedInputLoadsWithANote) {
    // Without quantizing, the source has more than 256 colours, so GIF output fails and no file is
    // made.
    EXPECT_EQ(run({path("in.png"), path("many.gif")}), kExitFailure);
    EXPECT_NE(m_err.str().find("more than 256 colours"), std::string::npos) << m_err.str();
    EXPECT_FALSE(fs::exists(path("many.gif")));
    ASSERT_EQ(run({path("in.png"), path("few.gif"), "quantize=adaptive,256"}), kExitOk) << m_err.str();
    EXPECT_EQ(m_err.str(), "");

    // Its image once more as a second frame: the image descriptor follows
    // the header, the screen and its 256 colours.
    std::vector<std::uint8_t> bytes = readFileBytes(path("few.gif")).bytes;
    // In the GIF format, 13 bytes of header and logical screen descriptor plus the 3×256-byte
    // global colour table come before the first image descriptor, whose separator is 0x2C.
    ASSERT_EQ(bytes.at(13 + 3 * 256), 0x2C);
    bytes.pop_back();  // the trailer
    bytes.insert(bytes.end(), bytes.begin() + 13 + 3 * 256, bytes.end());
    // The GIF trailer byte 0x3B closes the file again after the copied frame.
    bytes.push_back(0x3B);
    std::ofstream(path("two.gif"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_EQ(run({path("two.gif"), path("first.png")}), kExitOk) << m_err.str();
    EXPECT_EQ(m_err.str(), "tarnel-batch: note: \"" + path("two.gif") +
                               "\": the file is an animation: only its first frame was loaded\n");
}

TEST_F(BatchRun, FoldersAndDevicesAreRefusedAtOnce) {
    // A folder input is refused before any decoding.
    EXPECT_EQ(run({m_dir.string(), path("out.png")}), kExitFailure);
    EXPECT_EQ(m_err.str(), "tarnel-batch: \"" + m_dir.string() + "\" is a folder\n");
#if defined(_WIN32)
    const std::string device = "NUL";
#else
    const std::string device = "/dev/zero";
#endif
    // A device input is refused as not a regular file, and no output appears.
    EXPECT_EQ(run({device, path("out.png")}), kExitFailure);
    EXPECT_EQ(m_err.str(), "tarnel-batch: \"" + device + "\" is not a regular file\n");
    EXPECT_FALSE(fs::exists(path("out.png")));
}

TEST_F(BatchRun, TimePrintsEveryStep) {
    // --time writes one line to standard error for decode, each step and encode.
    ASSERT_EQ(run({path("in.png"), path("out.bmp"), "--time", "blur", "gray"}), kExitOk) << m_err.str();
    const std::string text = m_err.str();
    for (const char* label : {"time decode:", "time blur:", "time gray:", "time encode:"}) {
        EXPECT_NE(text.find(label), std::string::npos) << label << " missing in\n" << text;
    }
    // Every line as --help and the README show it: "time blur: 10.2 ms, cpu 9.9 ms".
    std::istringstream lines(text);
    const std::regex shape(R"(time [^:]+: \d+\.\d ms, cpu \d+\.\d ms)");
    for (std::string line; std::getline(lines, line);) EXPECT_TRUE(std::regex_match(line, shape)) << line;
    // Without --time, nothing is written to standard error.
    ASSERT_EQ(run({path("in.png"), path("out.bmp"), "blur"}), kExitOk);
    EXPECT_EQ(m_err.str(), "");
}

}  // namespace
}  // namespace tarnel::batch

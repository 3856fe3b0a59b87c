// The batch tool on many files: one failing file among good ones, outputs
// that would replace inputs or each other, and results that do not depend
// on how many files run at once.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "batch/batch.h"
#include "common/test_images.h"
#include "io/image_codec.h"
#include "io/image_file.h"
#include "transform/colors.h"

namespace tarnel::batch {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh folder with six photo-like PNGs p0 to p5 in in/, input i being 37 + 11i
// by 23 + 5i pixels, so no two match.
class ManyFilesRun : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("tarnel-many-test-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "in");
        for (int i = 0; i < 6; ++i) {
            const std::string name = "in/p" + std::to_string(i) + ".png";
            ASSERT_TRUE(
                saveImageFile(path(name), test::photoLikeImage(37 + i * 11, 23 + i * 5, 24, i), ImageFormat::Png).ok);
            m_inputs.push_back(path(name));
        }
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string path(const std::string& name) const { return (m_dir / name).string(); }

    // Runs the arguments, then -- and the inputs.
    int run(std::vector<std::string> args, const std::vector<std::string>& inputs, bool progress = false) {
        m_out.str("");
        m_err.str("");
        // After --, every argument is taken as an input.
        args.push_back("--");
        args.insert(args.end(), inputs.begin(), inputs.end());
        const ParseResult parsed = parseArguments(args);
        if (!parsed.job) {
            // A parse error is passed on through the error stream and counted as a usage failure.
            m_err << parsed.error;
            return kExitUsage;
        }
        return runManyFiles(*parsed.job, m_out, m_err, progress);
    }

    static std::string bytesOf(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The files of a folder, by name, temporary files included.
    std::vector<std::string> filesIn(const std::string& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir / folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_dir;
    std::vector<std::string> m_inputs;
    std::ostringstream m_out;
    std::ostringstream m_err;
};

TEST_F(ManyFilesRun, AnUnreadableFileFailsAloneWithOneLine) {
    std::ofstream(path("in/junk.png")) << "not an image";
    const std::vector<std::string> inputs = {m_inputs[0], path("in/junk.png"), m_inputs[1], path("in/gone.png")};
    // A junk file and a missing one sit among two good inputs; the run as a whole fails while the
    // good files still get their outputs.
    EXPECT_EQ(run({"--out-dir", path("out"), "--jobs", "2", "--ext", "bmp", "negative"}, inputs), kExitFailure);

    // One line per failed file, each naming it.
    std::istringstream lines(m_err.str());
    std::vector<std::string> errors;
    for (std::string line; std::getline(lines, line);) errors.push_back(line);
    // Lines are sorted because two jobs may finish in either order.
    ASSERT_EQ(errors.size(), 2u) << m_err.str();
    std::sort(errors.begin(), errors.end());
    EXPECT_NE(errors[0].find("\"" + path("in/gone.png") + "\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("\"" + path("in/junk.png") + "\""), std::string::npos) << errors[1];

    // --ext bmp gives each output the new extension in the output folder, and failed inputs leave
    // nothing there.
    EXPECT_EQ(filesIn("out"), (std::vector<std::string>{"p0.bmp", "p1.bmp"}));  // and no temporary file
    for (int i = 0; i < 2; ++i) {
        Image expected = loadImageFile(m_inputs[i]).image;
        negative(expected);
        // Each output must be the negative of its own input.
        EXPECT_EQ(loadImageFile(path("out/p" + std::to_string(i) + ".bmp")).image, expected);
    }
}

TEST_F(ManyFilesRun, OutputsDoNotDependOnTheJobCount) {
    const std::vector<std::string> steps = {"quantize=adaptive,16,dither", "blur", "count-colors"};
    std::vector<std::string> one = {"--out-dir", path("one"), "--jobs", "1"};
    std::vector<std::string> four = {"--out-dir", path("four"), "--jobs", "4"};
    one.insert(one.end(), steps.begin(), steps.end());
    four.insert(four.end(), steps.begin(), steps.end());
    // The same steps run once with one job and once with four, into separate folders.
    ASSERT_EQ(run(one, m_inputs), kExitOk) << m_err.str();
    const std::string countsOne = m_out.str();
    ASSERT_EQ(run(four, m_inputs, true), kExitOk) << m_err.str();
    // The progress line is drawn in place and cleared at the end.
    EXPECT_NE(m_err.str().find("tarnel-batch: 6/6 files"), std::string::npos) << m_err.str();
    EXPECT_EQ(m_err.str().back(), '\r');

    EXPECT_EQ(filesIn("one"), filesIn("four"));
    EXPECT_EQ(filesIn("one").size(), m_inputs.size());
    // Byte-for-byte equality of every output shows that dithering and the other steps give the
    // same result however the files are shared among jobs.
    for (const std::string& name : filesIn("one"))
        EXPECT_EQ(bytesOf(path("one/" + name)), bytesOf(path("four/" + name))) << name;
    // The same counts, each line naming its file, in whatever order.
    std::istringstream a(countsOne), b(m_out.str());
    std::vector<std::string> linesOne, linesFour;
    for (std::string line; std::getline(a, line);) linesOne.push_back(line);
    for (std::string line; std::getline(b, line);) linesFour.push_back(line);
    std::sort(linesOne.begin(), linesOne.end());
    std::sort(linesFour.begin(), linesFour.end());
    EXPECT_EQ(linesOne, linesFour);
    EXPECT_EQ(linesOne.size(), m_inputs.size());
    // Once sorted, p0's line comes first and starts with its quoted path and a colon.
    EXPECT_EQ(linesOne[0].rfind("\"" + m_inputs[0] + "\": ", 0), 0u) << linesOne[0];
}

TEST_F(ManyFilesRun, JsonReportLinesNameTheirInputAndStayJson) {
    const std::vector<std::string> inputs = {m_inputs[0], m_inputs[1]};
    ASSERT_EQ(run({"--out-dir", path("out"), "--jobs", "2", "--report=json", "gray"}, inputs), kExitOk) << m_err.str();
    std::istringstream lines(m_out.str());
    std::vector<std::string> seen;
    for (std::string line; std::getline(lines, line);) seen.push_back(line);
    // Sorting puts p0's line before p1's, matching the order of inputs, since the paths differ
    // only in that digit.
    std::sort(seen.begin(), seen.end());
    ASSERT_EQ(seen.size(), 2u) << m_out.str();
    for (std::size_t i = 0; i < seen.size(); ++i) {
        std::string quoted;  // as a JSON string: Windows paths hold backslashes
        for (const char c : inputs[i]) quoted += c == '\\' ? std::string("\\\\") : std::string(1, c);
        EXPECT_EQ(seen[i].rfind("{\"input\":\"" + quoted + "\",\"step\":", 0), 0u) << seen[i];
    }
}

// Which outputs may replace an existing file: any that is not an input; an
// input, found by the file's identity and not its name, only its own and
// only with --overwrite.
TEST_F(ManyFilesRun, OutputsThatWouldReplaceInputsAreRefused) {
    // Each case picks an output folder and options. replaced says whether that folder's p0.png
    // must end up rewritten, and inputs says how many of the inputs run, counting from p0.
    struct Case {
        const char* what;
        std::vector<std::string> options;
        int code;
        bool replaced;  // p0's old bytes gave way to the result
        int inputs = 1;
    };
    // In the last case p1's output crossed/p1.png is free, but p0's output is a hard link to p1,
    // so even --overwrite refuses it.
    const Case cases[] = {
        {"an existing output that is no input", {"--out-dir", "out"}, kExitOk, true},
        {"the input itself", {"--out-dir", "in"}, kExitFailure, false},
        {"the input itself, allowed", {"--out-dir", "in", "--overwrite"}, kExitOk, true},
        {"a hard link to the input", {"--out-dir", "linked"}, kExitFailure, false},
        {"a hard link to another input", {"--out-dir", "crossed", "--overwrite"}, kExitFailure, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The three folders are rebuilt for every case: out/p0.png holds stray bytes,
        // linked/p0.png is a hard link to p0 and crossed/p0.png is one to p1.
        fs::remove_all(m_dir / "out");
        fs::remove_all(m_dir / "linked");
        fs::remove_all(m_dir / "crossed");
        fs::create_directories(m_dir / "out");
        fs::create_directories(m_dir / "linked");
        fs::create_directories(m_dir / "crossed");
        std::ofstream(path("out/p0.png")) << "old";
        fs::create_hard_link(m_inputs[0], m_dir / "linked" / "p0.png");
        fs::create_hard_link(m_inputs[1], m_dir / "crossed" / "p0.png");
        // options[1] is always the folder name, so this is the p0.png the run would write.
        const std::string target = path(std::string(c.options[1]) + "/p0.png");
        const std::string before = bytesOf(target);

        std::vector<std::string> args = c.options;
        // Only the argument becomes a full path; target was already built from the short name.
        args[1] = path(args[1]);
        args.push_back("negative");
        EXPECT_EQ(run(args, {m_inputs.begin(), m_inputs.begin() + c.inputs}), c.code) << m_err.str();
        EXPECT_EQ(bytesOf(target) != before, c.replaced);
        if (c.code != kExitOk) {
            const std::string err = m_err.str();
            EXPECT_NE(err.find("would overwrite the input"), std::string::npos) << err;
            // A refusal gives exactly one error line.
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
        }
        if (c.replaced) {
            // The expected image is rebuilt from the generator because the third case rewrites
            // in/p0.png with its negative.
            Image expected = test::photoLikeImage(37, 23, 24, 0);
            negative(expected);
            EXPECT_EQ(loadImageFile(target).image, expected);
        }
    }
}

TEST_F(ManyFilesRun, InputsSharingAnOutputNameAreRefusedAfterTheFirst) {
#ifdef _WIN32
    constexpr bool kCaseTellsNamesApart = false;
#else
    constexpr bool kCaseTellsNamesApart = true;
#endif
    struct Case {
        const char* second;  // an input in another format, named like p0.png
        bool clashes;
    };
    // p0.bmp always maps to the same output as p0.png under --ext png; P0.bmp does so only where
    // file names ignore case.
    for (const Case& c : {Case{"in/p0.bmp", true}, Case{"in/P0.bmp", !kCaseTellsNamesApart}}) {
        SCOPED_TRACE(c.second);
        fs::remove_all(m_dir / "out");
        // The second input exists only for its case and is removed after the run, so each case
        // sees just one extra input.
        ASSERT_TRUE(saveImageFile(path(c.second), test::photoLikeImage(5, 5), ImageFormat::Bmp).ok);
        const int status = run({"--out-dir", path("out"), "--ext", "png"}, {m_inputs[0], path(c.second)});
        fs::remove(path(c.second));
        if (!c.clashes) {
            EXPECT_EQ(status, kExitOk);
            // Sorting puts P0.png before p0.png because capital letters come first in byte order.
            EXPECT_EQ(filesIn("out"), (std::vector<std::string>{"P0.png", "p0.png"}));
            continue;
        }
        EXPECT_EQ(status, kExitFailure);
        // The refusal quotes the second input, its would-be output and the input that already
        // claimed that output.
        EXPECT_EQ(m_err.str(), "tarnel-batch: \"" + path(c.second) + "\": its output \"" +
                                   (m_dir / "out" / fs::path(c.second).filename()).replace_extension(".png").string() +
                                   "\" is also the output of \"" + m_inputs[0] + "\"\n");
        // No steps were given, so the first input's output holds its pixels unchanged.
        EXPECT_EQ(loadImageFile(path("out/p0.png")).image, loadImageFile(m_inputs[0]).image);
    }
}

}  // namespace
}  // namespace tarnel::batch

// The method shoot-out, the quality report lines and the PNG form the batch
// tool chooses.

#include "batch/compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>
#include <string_view>

#include "batch/batch.h"
#include "batch/steps.h"
#include "common/test_images.h"
#include "core/bitmap_font.h"
#include "io/image_file.h"

namespace tarnel::batch {
namespace {

namespace fs = std::filesystem;

// The result is the n whose cube lies nearest the colour count, never below 2. For example, 36
// lies 9 from 27 and 28 from 64, so it gives 3; 100 lies 25 from 125 and 36 from 64, so it gives
// 5; 256 gives 6, since 216 is 40 away and 343 is 87.
TEST(Compare, UniformTakesTheLevelCountWhoseCubeIsNearest) {
    const int cases[][2] = {{2, 2}, {8, 2}, {27, 3}, {36, 3}, {64, 4}, {256, 6}, {100, 5}, {4096, 16}};
    for (const auto& c : cases) EXPECT_EQ(nearestUniformLevels(c[0]), c[1]) << c[0];
}

TEST(Compare, TableHasOneRowPerMethodSortedByPsnr) {
    const Image image = test::photoLikeImage(40, 30, 24, 5);
    // Each quantize method runs once at 32 colours, and the rows come back in falling PSNR.
    const std::vector<CompareRow> rows = compareMethods(image, 32, true, true);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kQuantizeMethodCount));
    std::set<std::string> names;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        names.insert(rows[i].name);
        if (i > 0) {
            EXPECT_GE(rows[i - 1].quality.psnr, rows[i].quality.psnr);
        }
        // A row counts as indexed exactly when its result has at most 256 colours, and only
        // indexed rows get a PNG size.
        EXPECT_EQ(rows[i].indexed, rows[i].quality.colors <= 256) << rows[i].name;
        EXPECT_EQ(rows[i].pngBytes > 0, rows[i].indexed);
        EXPECT_EQ(rows[i].result.width(), 40);
    }
    EXPECT_EQ(names.size(), rows.size());
    // The uniform row is named by its level count: 32 is nearer 27 than 64, so uniform,3.
    EXPECT_TRUE(names.count("uniform,3") && names.count("adaptive,32") && names.count("popularity,32") &&
                names.count("refined,32"));
    // The last entry is Refined, carrying the requested limit and dithering.
    const std::vector<CompareEntry> entries = compareEntries(64, true);
    EXPECT_EQ(entries.back().method, QuantizeMethod::Refined);
    EXPECT_EQ(entries.back().options.limit, 64);
    EXPECT_TRUE(entries.back().options.dither);

    // The table is a header starting with method, then one line per row in the rows' order, each
    // starting with the row name and a space, and nothing more.
    const std::string table = compareTable(rows);
    std::istringstream lines(table);
    std::string header, line;
    std::getline(lines, header);
    EXPECT_EQ(header.rfind("method", 0), 0u);
    for (const CompareRow& row : rows) {
        ASSERT_TRUE(std::getline(lines, line));
        EXPECT_EQ(line.rfind(row.name + " ", 0), 0u) << line;
    }
    EXPECT_FALSE(std::getline(lines, line));
}

TEST(Compare, SheetHasATilePerResultAndTheSource) {
    const Image image = test::photoLikeImage(90, 50, 24, 6);
    const std::vector<CompareRow> rows = compareMethods(image, 16, false, true);
    // Right and bottom are included: 10 to 69 is 60 columns and 5 to 34 is 30 rows.
    const Rect area{10, 5, 69, 34};  // 60 x 30
    const Image sheet = contactSheet(image, rows, area);
    // 17 tiles in 5 columns and 4 rows, a gap around each.
    ASSERT_EQ(rows.size(), 16u);
    // With the source there are 17 tiles; 16 fit in 4 columns but 17 take 5, and 17 tiles in 5
    // columns fill 4 rows.
    ASSERT_EQ(sheetColumns(16), 4);
    ASSERT_EQ(sheetColumns(17), 5);
    EXPECT_EQ(sheet.width(), 5 * 60 + 6 * kSheetGap);
    EXPECT_EQ(sheet.height(), 4 * 30 + 5 * kSheetGap);
    // Each tile: the result's area, except the label box in its corner.
    for (int t = 0; t < 17; ++t) {
        const Image& expected = t == 0 ? image : rows[static_cast<std::size_t>(t - 1)].result;
        // Tile 0 holds the source; tile t sits at column t % 5 and row t / 5, each step being a
        // tile plus one gap.
        const int x0 = kSheetGap + (t % 5) * (60 + kSheetGap), y0 = kSheetGap + (t / 5) * (30 + kSheetGap);
        const int labelBottom = kGlyphHeight + 2 * kLabelPadding;  // scale 1: the labels are wider than the tile
        // Rows covered by the label box are skipped; every other pixel must match the area's pixel
        // with alpha removed by kColorMask.
        for (int y = labelBottom; y < 30; ++y)
            for (int x = 0; x < 60; ++x)
                ASSERT_EQ(sheet.pixel(x0 + x, y0 + y), expected.pixel(10 + x, 5 + y) & kColorMask) << t;
        EXPECT_EQ(sheet.pixel(x0 + 1, y0 + 1), kLabelBackground) << t;
        // The pixel just outside each tile's top-left corner is gap.
        EXPECT_EQ(sheet.pixel(x0 - 1, y0 - 1), kSheetBackground) << t;
    }
}

TEST(Compare, ReportLinesInTextAndJson) {
    QualityReport same{5, INFINITY, 0, 0};
    // An infinite PSNR prints as infinite in text and null in JSON; text shows times to one
    // decimal, JSON to three.
    EXPECT_EQ(reportLine("blur", same, 1.25, ReportFormat::Text),
              "report blur: 5 colours, PSNR infinite, mean dE76 0.00, max dE76 0.00, 1.2 ms");
    // Quotes in the step name are escaped with a backslash in the JSON string.
    EXPECT_EQ(reportLine("say \"x\"", same, 1.25, ReportFormat::Json),
              "{\"step\":\"say \\\"x\\\"\",\"colors\":5,\"psnr_db\":null,\"mean_delta_e76\":0.000,"
              "\"max_delta_e76\":0.000,\"time_ms\":1.250}");
    QualityReport some{2, 55.91231, 0.5, 1.0};
    EXPECT_EQ(reportLine("gray", some, 3, ReportFormat::Text),
              "report gray: 2 colours, PSNR 55.91 dB, mean dE76 0.50, max dE76 1.00, 3.0 ms");
}

class BatchPng : public ::testing::Test {
protected:
    // Each test gets its own folder named after it, emptied first, holding a 33 x 21 photo-like
    // in.png.
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("tarnel-png-test-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        ASSERT_TRUE(saveImageFile(path("in.png"), test::photoLikeImage(33, 21, 24, 4), ImageFormat::Png).ok);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }
    int run(const std::vector<std::string>& args) {
        out.str("");
        err.str("");
        const ParseResult parsed = parseArguments(args);
        // A compare command runs the shoot-out; anything that parses into neither a compare nor a
        // job is a usage error.
        if (parsed.compare) return runCompare(*parsed.compare, out, err);
        if (!parsed.job) return kExitUsage;
        return runJob(*parsed.job, out, err);
    }
    // The colour type byte of the file's header.
    int colorType(const std::string& name) { return readFileBytes(path(name)).bytes.at(25); }

    fs::path m_dir;
    std::ostringstream out, err;
};

TEST_F(BatchPng, PaletteWhenTheColoursAllowRgbWhenAskedAndIndexedRefusesMore) {
    // These are PNG colour types 3 (palette) and 2 (truecolour).
    constexpr int kPalette = 3, kRgb = 2;
    ASSERT_EQ(run({path("in.png"), path("q.png"), "quantize=popularity,20"}), kExitOk) << err.str();
    EXPECT_EQ(colorType("q.png"), kPalette);
    ASSERT_EQ(run({path("in.png"), path("r.png"), "--png=rgb", "quantize=popularity,20"}), kExitOk);
    EXPECT_EQ(colorType("r.png"), kRgb);
    // Forcing RGB changes only the file form: both files load to equal images.
    EXPECT_TRUE(loadImageFile(path("q.png")).image == loadImageFile(path("r.png")).image);
    ASSERT_EQ(run({path("in.png"), path("many.png")}), kExitOk);  // a photo: more than 256 colours
    EXPECT_EQ(colorType("many.png"), kRgb);

    // Asking for indexed output of a photo with more than 256 colours fails, names the reason and
    // writes no file.
    EXPECT_EQ(run({path("in.png"), path("no.png"), "--png=indexed"}), kExitFailure);
    EXPECT_NE(err.str().find("more than 256 colours"), std::string::npos) << err.str();
    EXPECT_FALSE(fs::exists(path("no.png")));
    // --png with a BMP output, and an unknown --png mode, are usage errors.
    EXPECT_EQ(run({path("in.png"), path("x.bmp"), "--png=rgb"}), kExitUsage);
    EXPECT_EQ(run({path("in.png"), path("x.png"), "--png=gif"}), kExitUsage);
}

TEST_F(BatchPng, RefinedOnATranslucentImageWritesAPalettePngWithTransparency) {
    // Twelve colours, every third at alpha 96: Refined at 16 keeps them all.
    Image image(30, 20, 32);
    // Colour k cycles from 0 to 11 and k = 0, 3, 6 and 9 get alpha 96, so four of the twelve
    // colours are translucent.
    for (std::size_t i = 0; i < image.pixelCount(); ++i) {
        const int k = static_cast<int>(i % 12);
        image.data()[i] = rgba(k * 20, 255 - k * 9, (k * 77) & 0xFF, k % 3 == 0 ? 96 : 255);
    }
    ASSERT_TRUE(saveImageFile(path("alpha.png"), image, ImageFormat::Png).ok);
    for (const char* mode : {"--png=indexed", "--png=auto"}) {
        ASSERT_EQ(run({path("alpha.png"), path("q.png"), mode, "quantize=refined,16,dither"}), kExitOk) << err.str();
        const std::vector<std::uint8_t> bytes = readFileBytes(path("q.png")).bytes;
        EXPECT_EQ(bytes.at(25), 3) << mode;
        const std::string_view chunk = "tRNS";
        // The tRNS chunk is where the palette entries' alpha is stored.
        EXPECT_NE(std::search(bytes.begin(), bytes.end(), chunk.begin(), chunk.end()), bytes.end()) << mode;
        const LoadResult back = loadImageFile(path("q.png"));
        ASSERT_TRUE(back.ok());
        // Sixteen palette entries hold all twelve colours, so even with dithering the image loads
        // back unchanged.
        EXPECT_TRUE(back.image == image) << mode;
    }
}

TEST_F(BatchPng, ReportFollowsOnlyStepsThatChangeColours) {
    ASSERT_EQ(run({path("in.png"), path("o.png"), "--report", "flip", "quantize=adaptive,8", "rotate-right", "gray"}),
              kExitOk)
        << err.str();
    std::istringstream lines(out.str());
    std::string first, second, third;
    std::getline(lines, first);
    std::getline(lines, second);
    // Flip and rotate-right only move pixels, so only the quantize and gray steps print report
    // lines, in step order.
    EXPECT_EQ(first.rfind("report quantize=adaptive,8: 8 colours, PSNR ", 0), 0u) << first;
    EXPECT_EQ(second.rfind("report gray: ", 0), 0u) << second;
    EXPECT_FALSE(std::getline(lines, third));

    ASSERT_EQ(run({path("in.png"), path("o.png"), "--report=json", "negative", "negative"}), kExitOk);
    // In JSON each report line carries the step name followed by its colour count.
    EXPECT_NE(out.str().find("\"step\":\"negative\",\"colors\":"), std::string::npos) << out.str();
}

TEST_F(BatchPng, CompareWritesTheTableAndTheSheet) {
    ASSERT_EQ(run({"compare", path("in.png"), "--colors", "16", "--dither", "--area", "0,0,10,8", "--sheet",
                   path("sheet.png")}),
              kExitOk)
        << err.str();
    const std::string table = out.str();
    // One header line plus one line per method.
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), kQuantizeMethodCount + 1);
    const LoadResult sheet = loadImageFile(path("sheet.png"));
    ASSERT_TRUE(sheet.ok());
    // The command-line area yields 10 x 8 tiles, laid out as 5 columns by 4 rows.
    EXPECT_EQ(sheet.image.width(), 5 * 10 + 6 * kSheetGap);
    EXPECT_EQ(sheet.image.height(), 4 * 8 + 5 * kSheetGap);

    // More than 256 colours or a non-PNG sheet is a usage error, while an area outside the 33 x 21
    // image fails at run time.
    EXPECT_EQ(run({"compare", path("in.png"), "--colors", "300"}), kExitUsage);
    EXPECT_EQ(run({"compare", path("in.png"), "--sheet", path("s.bmp")}), kExitUsage);
    EXPECT_EQ(run({"compare", path("in.png"), "--area", "100,100,5,5"}), kExitFailure);
}

}  // namespace
}  // namespace tarnel::batch

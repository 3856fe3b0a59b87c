// Conformance over the shared corpus of real files written by other programs.
// The manifest records what an independent decoder made of each file.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "io/image_file.h"

namespace tarnel {
namespace {

namespace fs = std::filesystem;

// One manifest row. Only a second column of exactly "ok" sets ok, and the size, mode and means are
// filled only for ok rows with at least six columns; otherwise they stay zero or empty. The means
// are red, green and blue in that order, matching meanColour.
struct ManifestEntry {
    bool ok = false;
    int width = 0;
    int height = 0;
    std::string mode;
    double mean[3] = {0, 0, 0};
};

fs::path corpusDir() { return fs::path(TARNEL_CORPUS_DIR); }

// Keys come from the first column, a corpus-relative path such as "jpeg/hopper.jpg", in the same
// form expectConforms builds. If the manifest cannot be opened, getline fails at once and the map
// comes back empty. A repeated key keeps the later row.
std::map<std::string, ManifestEntry> readManifest() {
    std::map<std::string, ManifestEntry> entries;
    std::ifstream in(corpusDir() / "MANIFEST.tsv");
    std::string line;
    std::getline(in, line);  // column names
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream ss(line);
        std::string field;
        while (std::getline(ss, field, '\t')) fields.push_back(field);
        // Rows with fewer than two tab-separated columns are dropped, so a blank line never
        // becomes an entry under an empty key.
        if (fields.size() < 2) continue;
        ManifestEntry e;
        e.ok = fields[1] == "ok";
        if (e.ok && fields.size() >= 6) {
            // std::stoi throws std::invalid_argument on a non-numeric size, which aborts the test
            // that read the manifest.
            e.width = std::stoi(fields[2]);
            e.height = std::stoi(fields[3]);
            e.mode = fields[4];
            // If sscanf matches fewer than three comma-separated numbers, the unmatched channels
            // keep their mean of 0.
            std::sscanf(fields[5].c_str(), "%lf,%lf,%lf", &e.mean[0], &e.mean[1], &e.mean[2]);
        }
        entries[fields[0]] = e;
    }
    return entries;
}

// Keeps regular files whose name contains a dot, except .txt files. Sorting is needed because
// directory_iterator gives no fixed order; without it, run order and failure traces would vary
// between systems.
std::vector<fs::path> filesIn(const std::string& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(corpusDir() / folder))
        if (entry.is_regular_file() && entry.path().filename().string().find('.') != std::string::npos &&
            entry.path().extension() != ".txt")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Alpha is ignored, so a fully transparent pixel still adds its stored colour to the average.
void meanColour(const Image& image, double mean[3]) {
    double sum[3] = {0, 0, 0};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const Color c = image.pixel(x, y);
            sum[0] += redOf(c);
            sum[1] += greenOf(c);
            sum[2] += blueOf(c);
        }
    for (int i = 0; i < 3; ++i) mean[i] = sum[i] / static_cast<double>(image.pixelCount());
}

// The macro is an unbraced if, so GTEST_SKIP returns from the test body and the streamed text
// becomes the skip message. It must be the first statement, before anything touches the corpus.
#define SKIP_WITHOUT_CORPUS()                      \
    if (!fs::exists(corpusDir() / "MANIFEST.tsv")) \
    GTEST_SKIP() << "image corpus not found at " << corpusDir().string() << "; conformance not checked"

// Valid files load with the manifest's size and a mean colour within a few
// levels. Modes whose manifest means were clipped by the reference decoder
// (16-bit gray "I") or are not RGB (CMYK) are checked for size only.
void expectConforms(const std::string& folder) {
    // Every file in the folder must load, even one the manifest does not list or marks as failed.
    // Only listed ok rows get the size and colour checks.
    const auto manifest = readManifest();
    int checked = 0;
    for (const fs::path& file : filesIn(folder)) {
        const std::string key = folder + "/" + file.filename().string();
        SCOPED_TRACE(key);
        const LoadResult loaded = loadImageFile(file.string());
        ASSERT_TRUE(loaded.ok()) << loaded.message;
        const auto it = manifest.find(key);
        if (it == manifest.end() || !it->second.ok) continue;
        const ManifestEntry& e = it->second;
        EXPECT_EQ(loaded.image.width(), e.width);
        EXPECT_EQ(loaded.image.height(), e.height);
        if (e.mode == "I" || e.mode == "I;16" || e.mode == "CMYK") continue;
        // The reference decoder mishandles this file's run-length deltas; its
        // pixels are compared with the suite's own rendering below instead.
        if (key == "bmp/good/pal4rle.bmp") continue;
        double mean[3];
        meanColour(loaded.image, mean);
        // A tolerance of 3.0 on the 0–255 scale; for example, a manifest red mean of 120.4 accepts
        // anything from 117.4 to 123.4.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(mean[i], e.mean[i], 3.0) << "channel " << i;
        ++checked;
    }
    // Only files that reached the colour comparison are counted. A folder whose files were all
    // skipped, by manifest or by mode, therefore fails.
    EXPECT_GT(checked, 0);
}

TEST(Corpus, EveryPngSuiteFileLoads) {
    SKIP_WITHOUT_CORPUS();
    expectConforms("png/pngsuite");
}

TEST(Corpus, EveryGoodBmpLoads) {
    SKIP_WITHOUT_CORPUS();
    expectConforms("bmp/good");
}

TEST(Corpus, BmpReferenceRenderingsMatchTheirBmps) {
    SKIP_WITHOUT_CORPUS();
    // Each BMP name is paired with a PNG rendering. Several encodings of one picture (RLE, OS/2,
    // top-down) share the plain pal8 reference, and rgb32 is compared against rgb24.
    const std::pair<const char*, const char*> pairs[] = {
        {"pal1", "pal1"},    {"pal4", "pal4"},    {"pal4rle", "pal4"},        {"pal8", "pal8"},
        {"pal8rle", "pal8"}, {"pal8os2", "pal8"}, {"pal8topdown", "pal8"},    {"pal8w125", "pal8w125"},
        {"rgb24", "rgb24"},  {"rgb16", "rgb16"},  {"rgb16-565", "rgb16-565"}, {"rgb32", "rgb24"}};
    for (const auto& [bmpName, pngName] : pairs) {
        SCOPED_TRACE(bmpName);
        const LoadResult bmp = loadImageFile((corpusDir() / "bmp/good" / (std::string(bmpName) + ".bmp")).string());
        const LoadResult png =
            loadImageFile((corpusDir() / "bmp/reference" / (std::string(pngName) + ".png")).string());
        ASSERT_TRUE(bmp.ok() && png.ok());
        ASSERT_EQ(bmp.image.width(), png.image.width());
        ASSERT_EQ(bmp.image.height(), png.image.height());
        // worst is the largest absolute difference in any channel at any pixel. A limit of 4
        // leaves room for small rounding differences, such as scaling 5-bit channels up to 8 bits.
        int worst = 0;
        for (int y = 0; y < bmp.image.height(); ++y)
            for (int x = 0; x < bmp.image.width(); ++x) {
                const Color a = bmp.image.pixel(x, y), b = png.image.pixel(x, y);
                worst = std::max({worst, std::abs(redOf(a) - redOf(b)), std::abs(greenOf(a) - greenOf(b)),
                                  std::abs(blueOf(a) - blueOf(b))});
            }
        EXPECT_LE(worst, 4);
    }
}

TEST(Corpus, JpegFilesLoadWithTheirSize) {
    SKIP_WITHOUT_CORPUS();
    const auto manifest = readManifest();
    // Only these names must load. The rest of the jpeg folder is exercised only by the
    // hostile-files test below. manifest.at throws if a name has no row.
    for (const char* name : {"hopper.jpg", "hopper_gray.jpg", "testimgari.jpg", "testorig.jpg", "flower.jpg",
                             "pil_sample_cmyk.jpg", "junk_jpeg_header.jpg", "jpeg_ff00_header.jpg"}) {
        SCOPED_TRACE(name);
        const LoadResult loaded = loadImageFile((corpusDir() / "jpeg" / name).string());
        ASSERT_TRUE(loaded.ok()) << loaded.message;
        const ManifestEntry& e = manifest.at(std::string("jpeg/") + name);
        EXPECT_EQ(loaded.image.width(), e.width);
        EXPECT_EQ(loaded.image.height(), e.height);
        // Every listed JPEG must come out at 24 bits, including the gray and CMYK ones.
        EXPECT_EQ(loaded.image.depth(), 24);
        if (e.mode == "CMYK") continue;
        double mean[3];
        meanColour(loaded.image, mean);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(mean[i], e.mean[i], 3.0);
    }
}

TEST(Corpus, Jpeg2000FilesLoadWithTheirSize) {
    SKIP_WITHOUT_CORPUS();
    const auto manifest = readManifest();
    for (const char* name :
         {"test-card-lossless.jp2", "test-card-lossy-tiled.jp2", "rgb_trns_ycbc.j2k", "rgb_trns_ycbc.jp2", "9bit.j2k",
          "16bit.cropped.j2k", "16bit.cropped.jp2", "zero_dpi.jp2", "comment.jp2"}) {
        SCOPED_TRACE(name);
        const LoadResult loaded = loadImageFile((corpusDir() / "jp2" / name).string());
        ASSERT_TRUE(loaded.ok()) << loaded.message;
        const ManifestEntry& e = manifest.at(std::string("jp2/") + name);
        EXPECT_EQ(loaded.image.width(), e.width);
        EXPECT_EQ(loaded.image.height(), e.height);
        // 32 bits is expected only when the reference mode is RGBA; every other mode, including
        // 16-bit gray, must give 24.
        EXPECT_EQ(loaded.image.depth(), e.mode == "RGBA" ? 32 : 24);
        if (e.mode == "I;16") continue;
        double mean[3];
        meanColour(loaded.image, mean);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(mean[i], e.mean[i], 3.0);
    }
}

TEST(Corpus, IconsTakeTheLargestDepthOfTheFirstSize) {
    SKIP_WITHOUT_CORPUS();
    // Every icon except the bomb must decode to 32 bits. This includes icons whose chosen entry is
    // a 24-bit DIB, whose mask supplies the alpha as the Ico tests show.
    for (const fs::path& file : filesIn("ico")) {
        SCOPED_TRACE(file.filename().string());
        const LoadResult loaded = loadImageFile(file.string());
        if (file.filename() == "decompression_bomb.ico") {
            EXPECT_FALSE(loaded.ok());
            continue;
        }
        ASSERT_TRUE(loaded.ok()) << loaded.message;
        EXPECT_EQ(loaded.image.depth(), 32);
    }
    // The loop checks depth but never size, so the 256-pixel width of this one icon is checked
    // separately.
    const LoadResult big = loadImageFile((corpusDir() / "ico/hopper_256x256.ico").string());
    EXPECT_EQ(big.image.width(), 256);
}

// Invalid, truncated and hostile files: refused with an error or decoded,
// never a crash (the sanitizer build runs this too).
TEST(Corpus, HostileFilesAreRefusedOrDecodedSafely) {
    SKIP_WITHOUT_CORPUS();
    int refused = 0;
    // These folders mix valid and broken files. Each result must be either a non-null 24- or
    // 32-bit image, or a null image with a non-empty message.
    for (const char* folder : {"bmp/bad", "bmp/questionable", "jp2", "jpeg", "png/testpngs", "ico"})
        for (const fs::path& file : filesIn(folder)) {
            SCOPED_TRACE(file.string());
            const LoadResult loaded = loadImageFile(file.string());
            if (loaded.ok()) {
                EXPECT_FALSE(loaded.image.isNull());
                EXPECT_TRUE(loaded.image.depth() == 24 || loaded.image.depth() == 32);
            } else {
                EXPECT_TRUE(loaded.image.isNull());
                EXPECT_FALSE(loaded.message.empty());
                ++refused;
            }
        }
    // Requiring more than ten refusals means the test fails if the decoders start accepting
    // everything in these folders.
    EXPECT_GT(refused, 10);
}

TEST(Corpus, OversizedDeclarationsAreTooLarge) {
    SKIP_WITHOUT_CORPUS();
    // All three must fail to load, but only reallybig.bmp is also held to the TooLarge error kind.
    for (const char* name : {"bmp/bad/reallybig.bmp", "bmp/bad/badwidth.bmp", "ico/decompression_bomb.ico"}) {
        SCOPED_TRACE(name);
        const LoadResult loaded = loadImageFile((corpusDir() / name).string());
        EXPECT_FALSE(loaded.ok());
    }
    const LoadResult big = loadImageFile((corpusDir() / "bmp/bad/reallybig.bmp").string());
    EXPECT_EQ(big.error, DecodeError::TooLarge);
}

}  // namespace
}  // namespace tarnel

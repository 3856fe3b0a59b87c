// Palette files: each format read from hand-written bytes, written and read
// back, broken files refused with a message and nothing kept or written,
// and the palette of an image.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "io/image_file.h"
#include "io/palette_file.h"

namespace tarnel {
namespace {

namespace fs = std::filesystem;

// The raw bytes of the text, with no terminating zero.
std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// An .act file: the colours at the front of the 768-byte table, then the
// count and transparent index when counted.
std::vector<std::uint8_t> actFile(const std::vector<Color>& colors, int count = -1, int transparent = 0xFFFF) {
    // Builds a 256-entry RGB table of 768 bytes, where every entry past the given colours is zero.
    // A count of 0 or more appends four big-endian bytes: the count, then the transparent index.
    // For example, count 3 with the default transparent value 0xFFFF appends 0, 3, 0xFF, 0xFF,
    // giving 772 bytes with no transparent entry.
    std::vector<std::uint8_t> bytes(768, 0);
    for (std::size_t i = 0; i < colors.size(); ++i) {
        bytes[3 * i] = static_cast<std::uint8_t>(redOf(colors[i]));
        bytes[3 * i + 1] = static_cast<std::uint8_t>(greenOf(colors[i]));
        bytes[3 * i + 2] = static_cast<std::uint8_t>(blueOf(colors[i]));
    }
    if (count >= 0)
        for (const int v : {count >> 8, count & 0xFF, transparent >> 8, transparent & 0xFF})
            bytes.push_back(static_cast<std::uint8_t>(v));
    return bytes;
}

// count pixels of distinct colours.
Image distinctColors(int count) {
    // Pixel i gets red i % 256, green i / 256 and blue 7, so every index up to 65535 has its own
    // colour. For example, i = 300 gives rgb(44, 1, 7).
    Image image(count, 1, 24);
    for (int i = 0; i < count; ++i) image.setPixel(i, 0, rgb(i % 256, i / 256, 7));
    return image;
}

// Prints the same colours as distinctColors through format, which must take three ints. For
// example, rows(2, "%d %d %d\n") gives "0 0 7\n1 0 7\n".
std::string rows(int count, const char* format) {
    std::string text;
    char row[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(row, sizeof row, format, i % 256, i / 256, 7);
        text += row;
    }
    return text;
}

TEST(PaletteFile, EveryFormatReads) {
    const Color orange = rgb(255, 128, 1);
    std::vector<Color> table(256, 0);
    table[0] = orange;
    table[1] = rgb(1, 2, 3);
    struct Case {
        const char* what;
        PaletteFormat format;
        std::vector<std::uint8_t> bytes;
        std::vector<Color> colors;
        std::string name;
        int columns;
        int transparent;
    };
    // Where a file gives no name, no column count or no transparent entry, the palette reads "", 0
    // and -1. A 768-byte ACT without a count yields all 256 entries, the zero ones included, which
    // is why table is expected in full.
    const Case cases[] = {
        {"GIMP: header, name, columns, comments, blank lines, entry names, tabs",
         PaletteFormat::Gimp,
         bytesOf("GIMP Palette\r\nName: Sunset\r\nColumns: 4\r\n# made by hand\r\n\r\n  0   0   0\tBlack\r\n"
                 "255 128 1 Deep orange\r\n  # indented comment\n10\t20\t30\n"),
         {0, orange, rgb(10, 20, 30)},
         "Sunset",
         4,
         -1},
        {"GIMP: no name nor columns", PaletteFormat::Gimp, bytesOf("GIMP Palette\n1 2 3\n"), {rgb(1, 2, 3)}, "", 0, -1},
        {"JASC: its three header lines",
         PaletteFormat::Jasc,
         bytesOf("JASC-PAL\r\n0100\r\n2\r\n255 128 1\r\n0 0 255\r\n"),
         {orange, rgb(0, 0, 255)},
         "",
         0,
         -1},
        {"JASC: lines after the declared rows ignored",
         PaletteFormat::Jasc,
         bytesOf("JASC-PAL\n0100\n1\n1 2 3\n4 5 6\n"),
         {rgb(1, 2, 3)},
         "",
         0,
         -1},
        {"ACT: 768 bytes hold 256 colours", PaletteFormat::Act, actFile({orange, rgb(1, 2, 3)}), table, "", 0, -1},
        {"ACT: 772 bytes, count 3, no transparent entry",
         PaletteFormat::Act,
         actFile({orange, rgb(1, 2, 3), 9}, 3),
         {orange, rgb(1, 2, 3), 9},
         "",
         0,
         -1},
        {"ACT: 772 bytes, transparent entry 1",
         PaletteFormat::Act,
         actFile({orange, rgb(1, 2, 3)}, 2, 1),
         {orange, rgb(1, 2, 3)},
         "",
         0,
         1},
        {"hex: byte order mark, blank lines, lower case, #, blanks around",
         PaletteFormat::Hex,
         bytesOf("\xEF\xBB\xBF"
                 "ff8001\n\n#0000FF\r\n  abcdef  \n\n"),
         {orange, rgb(0, 0, 255), rgb(0xab, 0xcd, 0xef)},
         "",
         0,
         -1},
    };
    for (const Case& c : cases) {
        const PaletteRead read = parsePalette(c.bytes, c.format);
        ASSERT_TRUE(read.ok()) << c.what << ": " << read.error;
        EXPECT_EQ(read.palette.colors, c.colors) << c.what;
        EXPECT_EQ(read.palette.name, c.name) << c.what;
        EXPECT_EQ(read.palette.columns, c.columns) << c.what;
        EXPECT_EQ(read.palette.transparent, c.transparent) << c.what;
    }
    // The transparent entry is no colour to map to.
    EXPECT_EQ(paletteColors(parsePalette(actFile({orange, 5, 6}, 3, 1), PaletteFormat::Act).palette),
              (std::vector<Color>{orange, 6}));
}

TEST(PaletteFile, BrokenFilesAreRefusedWithTheReason) {
    struct Case {
        PaletteFormat format;
        std::vector<std::uint8_t> bytes;
        std::string message;  // a part of the message
    };
    const Case cases[] = {
        {PaletteFormat::Gimp, bytesOf(""), "first line is not \"GIMP Palette\""},
        {PaletteFormat::Gimp, bytesOf("JASC-PAL\n0100\n1\n0 0 0\n"), "not a GIMP palette"},
        {PaletteFormat::Gimp, bytesOf("GIMP Palette\n# nothing\n"), "the palette has no colours"},
        {PaletteFormat::Gimp, bytesOf("GIMP Palette\n0 0 0\n0 256 0\n"), "line 3: expected a colour \"R G B\""},
        {PaletteFormat::Gimp, bytesOf("GIMP Palette\n0 0\n"), "line 2:"},
        {PaletteFormat::Gimp, bytesOf("GIMP Palette\n0 -1 0\n"), "line 2:"},
        {PaletteFormat::Gimp, bytesOf("GIMP Palette\n1 2 3x\n"), "line 2:"},
        {PaletteFormat::Gimp, bytesOf("GIMP Palette\nColumns: many\n"), "line 2: the column count"},
        {PaletteFormat::Gimp, bytesOf("GIMP Palette\nColumns: 300\n"), "line 2: the column count"},
        {PaletteFormat::Gimp, bytesOf("GIMP Palette\n" + rows(300, "%d %d %d\n")), "has 300 colours"},
        {PaletteFormat::Jasc, bytesOf("JASC-PAL\n0200\n1\n0 0 0\n"), "line 2: expected the version \"0100\""},
        {PaletteFormat::Jasc, bytesOf("JASC-PAL\n0100\n"), "line 3: expected the number of colours, the file ends"},
        {PaletteFormat::Jasc, bytesOf("JASC-PAL\n0100\nthree\n"), "line 3: expected the number of colours"},
        {PaletteFormat::Jasc, bytesOf("JASC-PAL\n0100\n0\n"), "line 3:"},
        {PaletteFormat::Jasc, bytesOf("JASC-PAL\n0100\n3\n0 0 0\n"), "the file ends after 1 of the 3 colours"},
        {PaletteFormat::Jasc, bytesOf("JASC-PAL\n0100\n2\n0 0 0\n1 2 3 4\n"), "line 5:"},
        {PaletteFormat::Jasc, bytesOf("JASC-PAL\n0100\n300\n"), "has 300 colours"},
        {PaletteFormat::Act, std::vector<std::uint8_t>(700, 0), "768 or 772 bytes, this file has 700"},
        {PaletteFormat::Act, std::vector<std::uint8_t>(769, 0), "this file has 769"},
        {PaletteFormat::Act, actFile({}, 0), "declares 0 colours"},
        {PaletteFormat::Act, actFile({}, 257), "declares 257 colours"},
        {PaletteFormat::Act, actFile({}, 3, 3), "transparent entry 3 is not one of its 3 colours"},
        {PaletteFormat::Hex, bytesOf(""), "the palette has no colours"},
        {PaletteFormat::Hex, bytesOf("ff0000\n12345\n"), "line 2: expected a colour RRGGBB, got \"12345\""},
        {PaletteFormat::Hex, bytesOf("\n\ngg0000\n"), "line 3:"},
        {PaletteFormat::Hex, bytesOf("ff00001\n"), "line 1:"},
        {PaletteFormat::Hex, bytesOf("0xff0000\n"), "line 1:"},
        {PaletteFormat::Hex, bytesOf(rows(257, "%02x%02x%02x\n")), "has 257 colours"},
    };
    for (const Case& c : cases) {
        const PaletteRead read = parsePalette(c.bytes, c.format);
        EXPECT_FALSE(read.ok()) << c.message;
        EXPECT_NE(read.error.find(c.message), std::string::npos) << read.error;
        // A refused file leaves no colours in the result, so nothing half-read can be used.
        EXPECT_TRUE(read.palette.colors.empty()) << c.message;
    }
}

TEST(PaletteFile, WrittenFilesReadBackAndHaveTheirLayout) {
    PaletteFile small;
    small.colors = {rgb(255, 128, 1), rgb(0, 0, 0), rgb(0xAB, 0xCD, 0xEF)};
    small.name = "Three";
    small.columns = 3;
    PaletteFile full;
    for (int i = 0; i < 256; ++i) full.colors.push_back(rgb(i, 255 - i, i / 2));
    PaletteFile transparent = small;
    transparent.transparent = 2;

    const auto text = [](const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); };
    // Each palette goes through each format and back. The transparent entry survives only in ACT
    // and every other format reads -1, while the name and column count are checked only for GIMP.
    for (const PaletteFile* palette : {&small, &full, &transparent}) {
        for (const PaletteFormat format :
             {PaletteFormat::Gimp, PaletteFormat::Jasc, PaletteFormat::Act, PaletteFormat::Hex}) {
            const PaletteRead read = parsePalette(encodePalette(*palette, format), format);
            ASSERT_TRUE(read.ok()) << read.error;
            EXPECT_EQ(read.palette.colors, palette->colors);
            EXPECT_EQ(read.palette.transparent, format == PaletteFormat::Act ? palette->transparent : -1);
            if (format == PaletteFormat::Gimp) {
                EXPECT_EQ(read.palette.name, palette->name);
                EXPECT_EQ(read.palette.columns, palette->columns);
            }
        }
    }
    // A GIMP row has R, G and B right-aligned to three characters, then a tab and the colour's
    // hex. "Columns: 3" comes from the palette, and a lone "#" line follows the header.
    EXPECT_EQ(
        text(encodePalette(small, PaletteFormat::Gimp)),
        "GIMP Palette\nName: Three\nColumns: 3\n#\n255 128   1\tff8001\n  0   0   0\t000000\n171 205 239\tabcdef\n");
    EXPECT_EQ(text(encodePalette(small, PaletteFormat::Jasc)),
              "JASC-PAL\r\n0100\r\n3\r\n255 128 1\r\n0 0 0\r\n171 205 239\r\n");
    EXPECT_EQ(text(encodePalette(small, PaletteFormat::Hex)), "ff8001\n000000\nabcdef\n");
    // Fewer than 256 colours or a transparent entry: 772 bytes with the count.
    const std::vector<std::uint8_t> act = encodePalette(transparent, PaletteFormat::Act);
    ASSERT_EQ(act.size(), 772u);
    EXPECT_EQ(std::vector<std::uint8_t>(act.begin() + 768, act.end()), (std::vector<std::uint8_t>{0, 3, 0, 2}));
    // The first four bytes are the first colour, 255 128 1, followed by the red byte of rgb(0, 0,
    // 0).
    EXPECT_EQ(std::vector<std::uint8_t>(act.begin(), act.begin() + 4), (std::vector<std::uint8_t>{255, 128, 1, 0}));
    // Fewer than 256 colours with no transparent entry still gives the 4-byte tail, where 0xFF
    // 0xFF marks that there is no transparent entry. A full 256-colour palette with no transparent
    // entry stays at 768 bytes.
    const std::vector<std::uint8_t> smallAct = encodePalette(small, PaletteFormat::Act);
    EXPECT_EQ(std::vector<std::uint8_t>(smallAct.begin() + 768, smallAct.end()),
              (std::vector<std::uint8_t>{0, 3, 0xFF, 0xFF}));
    EXPECT_EQ(encodePalette(full, PaletteFormat::Act).size(), 768u);
    // An empty palette encodes to no bytes at all in hex.
    EXPECT_TRUE(encodePalette(PaletteFile{}, PaletteFormat::Hex).empty());
}

TEST(PaletteFile, ImagePaletteIsTheVisibleColoursByFallingCount) {
    // 24-bit: the top byte means nothing.
    Image image(5, 2, 24, 0x00000010);
    // Because the top byte is ignored, this pixel counts toward 0x20, which brings 0x20 to three
    // pixels. The five untouched pixels of the second row keep 0x10.
    image.setPixel(0, 0, 0xAA000020);
    image.setPixel(1, 0, 0x00000020);
    image.setPixel(2, 0, 0x00000005);
    image.setPixel(3, 0, 0x00000030);
    image.setPixel(4, 0, 0x00000020);
    PaletteRead read = imagePalette(image);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.palette.colors, (std::vector<Color>{0x10, 0x20, 0x05, 0x30}));  // 5, 3, then 1 and 1 by value

    // 32-bit: pixels of alpha 0 show no colour.
    Image translucent(3, 1, 32, rgba(1, 2, 3, 0));
    // A pixel with alpha 128 still counts, and its colour comes back without alpha. The pixels
    // with alpha 0 count for nothing, so an image that is fully transparent has no palette and
    // fails.
    translucent.setPixel(1, 0, rgba(9, 9, 9, 128));
    read = imagePalette(translucent);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.palette.colors, (std::vector<Color>{rgb(9, 9, 9)}));
    EXPECT_FALSE(imagePalette(Image(2, 2, 32, 0)).ok());

    // 1600 distinct colours is more than a palette can hold, so the call fails and the message
    // gives the count.
    const PaletteRead many = imagePalette(distinctColors(1600));
    EXPECT_FALSE(many.ok());
    EXPECT_NE(many.error.find("the image has 1600 colours"), std::string::npos) << many.error;
}

class PaletteFiles : public ::testing::Test {
protected:
    // The folder is named after the current test and removed first, so leftovers from an earlier
    // run cannot change what files() counts.
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("tarnel-palette-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }
    std::size_t files() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(m_dir), {})); }

    fs::path m_dir;
};

TEST_F(PaletteFiles, FormatFollowsTheExtensionAndFailuresWriteNothing) {
    PaletteFile palette;
    palette.colors = {rgb(1, 2, 3), rgb(4, 5, 6)};
    // Extensions are matched case-insensitively here, as .PAL and .Hex show.
    for (const char* name : {"p.gpl", "p.PAL", "p.act", "p.Hex"}) {
        ASSERT_EQ(writePaletteFile(path(name), palette), "") << name;
        const PaletteRead read = readPaletteFile(path(name));
        ASSERT_TRUE(read.ok()) << read.error;
        EXPECT_EQ(read.palette.colors, palette.colors) << name;
    }
    EXPECT_EQ(readPaletteFile(path("p.gpl")).palette.name, "p");  // named after the file
    ASSERT_EQ(files(), 4u);

    EXPECT_NE(writePaletteFile(path("p.txt"), palette).find("use .gpl, .pal, .act or .hex"), std::string::npos);
    PaletteFile tooMany;
    tooMany.colors.assign(257, 0);
    EXPECT_NE(writePaletteFile(path("q.gpl"), tooMany).find("257 colours"), std::string::npos);
    EXPECT_NE(writePaletteFile(path("q.gpl"), PaletteFile{}), "");
    // The refused writes (wrong extension, 257 colours, an empty palette) leave no file behind, so
    // the count stays at 4.
    EXPECT_EQ(files(), 4u);

    // Reading: messages name the file.
    std::ofstream(path("bad.hex")) << "red\n";
    EXPECT_EQ(readPaletteFile(path("bad.hex")).error,
              "\"" + path("bad.hex") + "\": line 1: expected a colour RRGGBB, got \"red\"");
    EXPECT_NE(readPaletteFile(path("missing.gpl")).error.find("missing.gpl"), std::string::npos);
    // One byte over the limit is enough to be refused before any parsing.
    std::ofstream(path("huge.hex")) << std::string(kMaxPaletteFileBytes + 1, '\n');
    EXPECT_NE(readPaletteFile(path("huge.hex")).error.find("is larger than"), std::string::npos);
}

TEST_F(PaletteFiles, AnyOtherFileIsReadAsAnImage) {
    Image image(4, 4, 24, rgb(10, 20, 30));
    image.setPixel(0, 0, rgb(200, 0, 0));
    ASSERT_TRUE(saveImageFile(path("two.png"), image, ImageFormat::Png).ok);
    const PaletteRead read = readPaletteFile(path("two.png"));
    ASSERT_TRUE(read.ok()) << read.error;
    // An extension that is not a palette one is read as an image. The 15 pixels of rgb(10, 20, 30)
    // come before the single red pixel because colours are ordered by falling count.
    EXPECT_EQ(read.palette.colors, (std::vector<Color>{rgb(10, 20, 30), rgb(200, 0, 0)}));

    ASSERT_TRUE(saveImageFile(path("photo.bmp"), distinctColors(400), ImageFormat::Bmp).ok);
    EXPECT_EQ(readPaletteFile(path("photo.bmp")).error,
              "\"" + path("photo.bmp") + "\": the image has 400 colours, more than the 256 a palette may hold");
    std::ofstream(path("junk.png")) << "no image";
    EXPECT_NE(readPaletteFile(path("junk.png")).error.find("junk.png"), std::string::npos);
}

// A known palette extension in any case is kept even when the filter names another format. Any
// other name gets the filter's extension appended, and the ".gpl" in a folder name does not count.
TEST(PaletteFile, SavePathFollowsTheNameThenTheFilter) {
    EXPECT_EQ(palettePathFor("/a/b.hex", PaletteFormat::Gimp), "/a/b.hex");
    EXPECT_EQ(palettePathFor("/a/b.ACT", PaletteFormat::Gimp), "/a/b.ACT");
    EXPECT_EQ(palettePathFor("/a/b", PaletteFormat::Jasc), "/a/b.pal");
    EXPECT_EQ(palettePathFor("/a.gpl/b.txt", PaletteFormat::Hex), "/a.gpl/b.txt.hex");
}

}  // namespace
}  // namespace tarnel

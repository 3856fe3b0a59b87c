/*
 * Checks the preferences file. Its key = value lines are parsed with keys matched regardless of
 * case, and serialize writes every line back with CRLF ends, keeping comments, groups, unknown
 * keys and a byte order mark while normalising spacing. A save that fails partway must leave the
 * old file and no temporary file. The integer parser and the folder and file-name helpers are
 * checked at their edges.
 */
#include "app/preferences.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "app/fake_platform.h"
#include "app/paths.h"
#include "io/file_names.h"

namespace tarnel {
namespace {

TEST(Preferences, FirstRunWritesExactlyTwoLines) {
    PreferencesFile prefs;
    prefs.parse("");
    EXPECT_EQ(prefs.readText(kKeyLastPath, "H/Pictures/"), "H/Pictures/");
    EXPECT_EQ(prefs.readInteger(kKeyLastWindowState, 0), 0);
    prefs.writeText(kKeyLastPath, "C:\\Users\\name\\Pictures\\");
    prefs.writeInteger(kKeyLastWindowState, 0);
    // Keys written to an empty file are appended in the order written, each as key = value ending
    // in CRLF.
    EXPECT_EQ(prefs.serialize(), "LastPath = C:\\Users\\name\\Pictures\\\r\nLastWindowState = 0\r\n");
}

TEST(Preferences, CommentsGroupsAndExtraKeysStayInPlace) {
    PreferencesFile prefs;
    prefs.parse(
        "  ;my settings  \n"
        "[Window]\r\n"
        "\tlastwindowstate\t=\t16777216  \r\n"
        "Other = kept value \r\n"
        "\r\n"
        ";trailing\r\n");
    EXPECT_EQ(prefs.readInteger(kKeyLastWindowState, 5), 16777216) << "keys ignore case";
    EXPECT_EQ(prefs.readText("OTHER", ""), "kept value");
    prefs.writeInteger(kKeyLastWindowState, 0);
    prefs.writeText(kKeyLastPath, "/home/u/");
    // Surrounding spaces and tabs go, comments gain one space after the semicolon and the blank
    // line is dropped. An existing key keeps its own spelling, and a new key goes after the last
    // key line, before the trailing comment.
    EXPECT_EQ(prefs.serialize(),
              "; my settings\r\n"
              "[Window]\r\n"
              "lastwindowstate = 0\r\n"
              "Other = kept value\r\n"
              "LastPath = /home/u/\r\n"
              "; trailing\r\n");
    // A rewrite of the rewritten file is stable.
    PreferencesFile again;
    again.parse(prefs.serialize());
    EXPECT_EQ(again.serialize(), prefs.serialize());
}

TEST(Preferences, ByteOrderMarkIsKeptWithALineEnd) {
    PreferencesFile prefs;
    prefs.parse("\xEF\xBB\xBFLastPath = /x/\r\n");
    EXPECT_EQ(prefs.readText(kKeyLastPath, ""), "/x/");
    const std::string out = prefs.serialize();
    // The mark gets a line end of its own, and parsing that empty first line adds nothing on the
    // next save.
    EXPECT_EQ(out, "\xEF\xBB\xBF\r\nLastPath = /x/\r\n");
    PreferencesFile again;
    again.parse(out);
    EXPECT_EQ(again.serialize(), out) << "no blank line added per run";
}

TEST(Preferences, LinesMayEndInCarriageReturnsAlone) {
    PreferencesFile prefs;
    prefs.parse("LastPath = /a/\rLastWindowState = 3\r\r[Group]\r\nExtra = x\n;end");
    EXPECT_EQ(prefs.readText(kKeyLastPath, ""), "/a/");
    EXPECT_EQ(prefs.readInteger(kKeyLastWindowState, 0), 3);
    // A lone CR ends a line like CRLF, the empty line between two CRs is dropped, and the
    // unterminated last line gains CRLF.
    EXPECT_EQ(prefs.serialize(), "LastPath = /a/\r\nLastWindowState = 3\r\n[Group]\r\nExtra = x\r\n; end\r\n");
}

TEST(Preferences, AFailedSaveLeavesTheOldFileAndNoTemporaryFile) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no file size limit to make a write fail partway";
#else
    const test::TempHome home("prefs_failed_save");
    const std::filesystem::path path = home.file(kPreferencesFileName);
    const std::string old = "LastPath = /old/\r\n";
    std::ofstream(path, std::ios::binary) << old;
    // A child process whose files may not grow past 64 bytes, as on a full disk.
    const auto saveUnderALimit = [&] {
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = 64;
        // EXPECT_EXIT runs this lambda in a separate process, so the limit binds only there; the
        // 1000-character value makes the file far larger than 64 bytes.
        setrlimit(RLIMIT_FSIZE, &limit);
        // Ignoring the signal makes an over-limit write fail with an error instead of ending the
        // process.
        std::signal(SIGXFSZ, SIG_IGN);
        PreferencesFile prefs;
        prefs.writeText(kKeyLastPath, std::string(1000, 'x'));
        // Exit code 0 means save reported the failure.
        std::exit(prefs.save(path.string()) ? 1 : 0);
    };
    EXPECT_EXIT(saveUnderALimit(), ::testing::ExitedWithCode(0), "");
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old);
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(path.parent_path())) ++files;
    // The old file is the folder's only entry, so no temporary file was left behind.
    EXPECT_EQ(files, 1);
#endif
}

TEST(Preferences, IntegersAreSigned64BitAndJunkReadsAsZero) {
    EXPECT_EQ(parseInteger("-42"), -42);
    EXPECT_EQ(parseInteger("+7"), 7);
    EXPECT_EQ(parseInteger("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(parseInteger("-9223372036854775808"), INT64_MIN);
    // One past the 64-bit maximum overflows and, like junk or an empty string, reads as 0.
    EXPECT_EQ(parseInteger("9223372036854775808"), 0);
    EXPECT_EQ(parseInteger("abc"), 0);
    EXPECT_EQ(parseInteger(""), 0);
    PreferencesFile prefs;
    prefs.parse("LastWindowState = maximised\r\nLastPath =\r\n");
    // A value that is not a number reads as 0, not as the default 3.
    EXPECT_EQ(prefs.readInteger(kKeyLastWindowState, 3), 0);
    EXPECT_EQ(prefs.readText(kKeyLastPath, "default"), "") << "an empty value stays empty";
}

TEST(Paths, FolderAndFileParts) {
    EXPECT_EQ(rememberedFolder("D:\\img\\a.png"), "D:\\img\\");
    EXPECT_EQ(rememberedFolder("/home/u/pics/a.png"), "/home/u/pics/");
    // A leading quote is dropped, and in a list joined by | only the first path counts.
    EXPECT_EQ(rememberedFolder("\"C:\\x\\y.png"), "C:\\x\\");
    EXPECT_EQ(rememberedFolder("C:\\a\\b.png|C:\\c\\d.png"), "C:\\a\\");
    EXPECT_EQ(rememberedFolder("no_image_loaded"), "");
    EXPECT_EQ(filePart("C:\\Users\\Pictures\\no_image_loaded"), "no_image_loaded");
    EXPECT_EQ(filePart("a/b\\c.png"), "c.png");
    EXPECT_EQ(withTrailingSeparator("/home/u/"), "/home/u/");
    EXPECT_EQ(withTrailingSeparator("C:\\Users\\u"), std::string("C:\\Users\\u") + kFolderSeparator);
}

}  // namespace
}  // namespace tarnel

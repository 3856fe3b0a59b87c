#include "io/image_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/resource.h>
#include <sys/stat.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>
#endif

#include "common/test_images.h"
#include "io/os_files.h"

namespace tarnel {
namespace {

namespace fs = std::filesystem;

class ImageFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        m_dir = fs::temp_directory_path() / ("tarnel-io-test-" + std::to_string(rd()));
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }
    static void writeText(const std::string& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    static std::string readText(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::size_t fileCount() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()));
    }

    fs::path m_dir;
};

TEST_F(ImageFile, SaveThenLoadEveryFormat) {
    const Image image = test::photoLikeImage(40, 30, 32, 9);
    struct Case {
        const char* name;
        ImageFormat format;
        int setting;
    };
    for (const Case c : {Case{"a.png", ImageFormat::Png, 7}, Case{"a.bmp", ImageFormat::Bmp, 7},
                         Case{"a.jpg", ImageFormat::Jpeg, 8}, Case{"a.jp2", ImageFormat::Jpeg2000, 3}}) {
        SCOPED_TRACE(c.name);
        const SaveResult saved = saveImageFile(path(c.name), image, c.format, c.setting);
        ASSERT_TRUE(saved.ok) << saved.message;
        const LoadResult loaded = loadImageFile(path(c.name));
        ASSERT_TRUE(loaded.ok()) << loaded.message;
        EXPECT_EQ(loaded.image.width(), 40);
        EXPECT_EQ(loaded.image.height(), 30);
        if (c.format == ImageFormat::Png || c.format == ImageFormat::Bmp) {
            EXPECT_TRUE(loaded.image == image);
        }
    }
    EXPECT_EQ(fileCount(), 4u);  // no temporary files left behind
}

TEST_F(ImageFile, ContentDecidesNotTheExtension) {
    const Image image = test::randomImage(5, 4, 24, 3);
    ASSERT_TRUE(saveImageFile(path("really_png.bmp"), image, ImageFormat::Png).ok);
    ASSERT_TRUE(saveImageFile(path("codestream.png"), image, ImageFormat::Jpeg2000, 0).ok);
    const LoadResult png = loadImageFile(path("really_png.bmp"));
    ASSERT_TRUE(png.ok()) << png.message;
    EXPECT_TRUE(png.image == image);
    EXPECT_TRUE(loadImageFile(path("codestream.png")).ok());
}

TEST_F(ImageFile, SaveReplacesAnExistingFile) {
    writeText(path("x.png"), "old content");
    const Image image = test::randomImage(3, 3, 24, 1);
    ASSERT_TRUE(saveImageFile(path("x.png"), image, ImageFormat::Png).ok);
    EXPECT_TRUE(loadImageFile(path("x.png")).image == image);
    EXPECT_EQ(fileCount(), 1u);
}

TEST_F(ImageFile, FailedSaveIsReportedAndKeepsTheOldFile) {
    writeText(path("keep.png"), "old content");
    const SaveResult nothing = saveImageFile(path("keep.png"), Image(), ImageFormat::Png);
    EXPECT_FALSE(nothing.ok);
    EXPECT_NE(nothing.message.find("keep.png"), std::string::npos) << nothing.message;
    EXPECT_EQ(readText(path("keep.png")), "old content");

    const SaveResult noFolder = saveImageFile(path("missing/sub/a.png"), Image(2, 2, 24), ImageFormat::Png);
    EXPECT_FALSE(noFolder.ok);
    EXPECT_NE(noFolder.message.find("a.png"), std::string::npos);

    fs::create_directory(m_dir / "folder.png");
    const SaveResult onFolder = saveImageFile(path("folder.png"), Image(2, 2, 24), ImageFormat::Png);
    EXPECT_FALSE(onFolder.ok);
    EXPECT_TRUE(fs::is_directory(m_dir / "folder.png"));
    EXPECT_EQ(fileCount(), 2u);  // keep.png and the folder: nothing partial left
}

// A write that fails partway (a full disk, here a file-size limit) reports
// the failure and leaves the old file and no temporary one. Runs in a child
// process, which alone carries the limit.
TEST_F(ImageFile, AWriteFailingPartwayKeepsTheOldFile) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no file size limit to make a write fail partway";
#else
    writeText(path("keep.png"), "old content");
    const Image image = test::randomImage(256, 256, 24, 5);  // about 200 KB as PNG
    const auto saveUnderALimit = [&] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = 4096;
        setrlimit(RLIMIT_FSIZE, &limit);
        const SaveResult saved = saveImageFile(path("keep.png"), image, ImageFormat::Png);
        const bool kept = readText(path("keep.png")) == "old content" && fileCount() == 1;
        std::exit(!saved.ok && kept ? 0 : 1);
    };
    EXPECT_EXIT(saveUnderALimit(), ::testing::ExitedWithCode(0), "");
#endif
}

TEST_F(ImageFile, SavingOverAFileKeepsItsIdentity) {
    const Image image = test::randomImage(5, 4, 24, 7);
    auto holdsImage = [&](const std::string& p) { return loadImageFile(p).image == image; };
    std::size_t files = 0;

#ifndef _WIN32  // POSIX permission bits; links need a privilege on Windows

    for (const fs::perms mode : {fs::perms::owner_read | fs::perms::owner_write,
                                 fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read}) {
        writeText(path("private.png"), "old");
        fs::permissions(path("private.png"), mode);
        ASSERT_TRUE(saveImageFile(path("private.png"), image, ImageFormat::Png).ok);
        EXPECT_EQ(fs::status(path("private.png")).permissions(), mode);
        EXPECT_TRUE(holdsImage(path("private.png")));
    }

    // A symbolic link stays a link, and its target takes the image.
    fs::create_directory(m_dir / "real");
    writeText(path("real/target.png"), "old");
    fs::create_symlink("real/target.png", m_dir / "link.png");
    ASSERT_TRUE(saveImageFile(path("link.png"), image, ImageFormat::Png).ok);
    EXPECT_TRUE(fs::is_symlink(m_dir / "link.png"));
    EXPECT_TRUE(holdsImage(path("real/target.png")));
    files += 3;
#endif

    // Every name of a hard-linked file sees the image.
    writeText(path("first.png"), "old");
    fs::create_hard_link(m_dir / "first.png", m_dir / "second.png");
    ASSERT_TRUE(saveImageFile(path("first.png"), image, ImageFormat::Png).ok);
#ifdef _WIN32  // the C++ library's count there is always 1
    EXPECT_EQ(os::identityOf(m_dir / "first.png").links, 2u);
#else
    EXPECT_EQ(fs::hard_link_count(m_dir / "first.png"), 2u);
#endif
    EXPECT_TRUE(holdsImage(path("second.png")));
    files += 2;

    // The longest name the folder takes can be saved: the temporary name is short.
    const std::string longest = std::string(251, 'n') + ".png";
    ASSERT_TRUE(saveImageFile(path(longest), image, ImageFormat::Png).ok);
    EXPECT_TRUE(holdsImage(path(longest)));
    files += 1;
    EXPECT_EQ(fileCount(), files);  // private, real, link, first, second, the long name: no temporary file
}

// File names are UTF-8 inside the program, whatever the system's own
// encoding of them: spaces and letters beyond ASCII in the folder and the
// file name, for a new file, a replaced one and the messages naming them.
TEST_F(ImageFile, NamesWithSpacesAndLettersBeyondAsciiWork) {
    const std::string folder = os::utf8Of(m_dir) + "/Fotos mit \xC3\x84rger \xE5\x86\x99\xE7\x9C\x9F";
    ASSERT_TRUE(fs::create_directory(os::pathFromUtf8(folder)));
    const std::string name = folder + "/gr\xC3\xBC\xC3\x9F \xCE\xB1\xCE\xB2.png";
    const Image first = test::randomImage(5, 4, 24, 1), second = test::randomImage(4, 5, 32, 2);
    for (const Image* image : {&first, &second}) {
        const SaveResult saved = saveImageFile(name, *image, ImageFormat::Png);
        ASSERT_TRUE(saved.ok) << saved.message;
        EXPECT_TRUE(loadImageFile(name).image == *image);
    }
    std::size_t entries = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(os::pathFromUtf8(folder))) {
        EXPECT_EQ(os::utf8Of(entry.path().filename()), "gr\xC3\xBC\xC3\x9F \xCE\xB1\xCE\xB2.png");
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
    const std::string missing = folder + "/fehlt \xC3\xA9.png";
    EXPECT_EQ(loadImageFile(missing).message.rfind("cannot open \"" + missing + "\"", 0), 0u)
        << loadImageFile(missing).message;
}

// The permission bits: a new file gets the system's default under the
// umask; a replaced file keeps its own, and the temporary file that is to
// replace it is its owner's alone while it is written.
TEST_F(ImageFile, SavedFilesGetTheirPermissionBits) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows files have no POSIX permission bits or umask";
#else
    struct UmaskFor {
        explicit UmaskFor(mode_t mask) : old(umask(mask)) {}
        ~UmaskFor() { umask(old); }
        mode_t old;
    } guard(022);
    struct Case {
        const char* name;
        std::optional<unsigned> existing;
        unsigned whileWritten, after;
    };
    const Case cases[] = {{"new", std::nullopt, 0644, 0644}, {"replaced", 0644, 0600, 0644}};
    auto bits = [](const fs::path& p) { return static_cast<unsigned>(fs::status(p).permissions()); };
    const Image image = test::randomImage(5, 4, 24, 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = m_dir / c.name;
        fs::create_directory(folder);
        const fs::path target = folder / "a.png";
        if (c.existing) {
            writeText(target.string(), "old");
            fs::permissions(target, static_cast<fs::perms>(*c.existing));
        }
        std::optional<unsigned> seen;  // the temporary file's, seen from within the write
        const std::string why = writeFileReplacing(target.string(), [&](ByteSink& out) {
            for (const fs::directory_entry& entry : fs::directory_iterator(folder))
                if (entry.path() != target) seen = bits(entry.path());
            return encodeImage(image, ImageFormat::Png, 7, out);
        });
        ASSERT_EQ(why, "");
        EXPECT_EQ(seen, c.whileWritten);
        EXPECT_EQ(bits(target), c.after);
        EXPECT_TRUE(loadImageFile(target.string()).image == image);
    }
#endif
}

// A folder that becomes read-only while a save writes: the save is reported
// as failed and names the temporary file it could not remove, whether it
// was to replace the file or rewrite it in place (a file with two names).
// Runs in a child process, as an ordinary user, for whom the folder's mode
// counts.
TEST_F(ImageFile, AFolderMadeReadOnlyDuringASaveIsReported) {
#ifdef _WIN32
    GTEST_SKIP() << "needs POSIX folder permissions and a change of user";
#else
    const Image image = test::randomImage(16, 16, 24, 3);
    for (const bool rewrite : {false, true}) {
        SCOPED_TRACE(rewrite ? "rewritten in place" : "replaced");
        const auto saveIntoAFolderTurningReadOnly = [&] {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::exit(2);
            const fs::path dir = fs::temp_directory_path() / ("tarnel-readonly-" + std::to_string(getpid()));
            fs::create_directory(dir);
            writeText((dir / "a.png").string(), "old content");
            if (rewrite) fs::create_hard_link(dir / "a.png", dir / "b.png");
            const std::string why = writeFileReplacing((dir / "a.png").string(), [&](ByteSink& out) {
                chmod(dir.c_str(), 0555);
                return encodeImage(image, ImageFormat::Png, 7, out);
            });
            chmod(dir.c_str(), 0755);
            const bool reported = why.find("temporary file \"" + dir.string()) != std::string::npos;
            const bool oldKept = rewrite || readText((dir / "a.png").string()) == "old content";
            fs::remove_all(dir);
            std::exit(reported && oldKept ? 0 : 1);
        };
        EXPECT_EXIT(saveIntoAFolderTurningReadOnly(), ::testing::ExitedWithCode(0), "");
    }
#endif
}

// An interrupt, termination request or hang-up during a save, or a file size limit,
// leaves the old file and no temporary one behind. Each case runs in a child
// process.
TEST_F(ImageFile, InterruptedSaveLeavesNoTemporaryFile) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX signals and file size limits; a console event would reach the test runner too";
#else
    writeText(path("keep.png"), "old content");
    const Image image = test::randomImage(256, 256, 24, 5);
    auto saveThen = [&](int signal) {
        os::removeTemporaryOnSignals();
        if (signal == SIGXFSZ) {
            rlimit limit{};
            limit.rlim_cur = limit.rlim_max = 4096;
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        const std::string why = writeFileReplacing(path("keep.png"), [&](ByteSink& out) {
            const std::string failed = encodeImage(image, ImageFormat::Png, 7, out);
            if (signal != SIGXFSZ) std::raise(signal);
            return failed;
        });
        std::exit(why.find("File too large") != std::string::npos ? 0 : 1);
    };
    // The children need the default actions, which a shell running the
    // tests in the background (SIGINT) or under nohup (SIGHUP) does not give.
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    struct sigaction oldInt {
    }, oldTerm{}, oldHup{};
    sigaction(SIGINT, &defaults, &oldInt);
    sigaction(SIGTERM, &defaults, &oldTerm);
    sigaction(SIGHUP, &defaults, &oldHup);
    EXPECT_EXIT(saveThen(SIGINT), ::testing::KilledBySignal(SIGINT), "");
    EXPECT_EXIT(saveThen(SIGTERM), ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_EXIT(saveThen(SIGHUP), ::testing::KilledBySignal(SIGHUP), "");
    EXPECT_EXIT(saveThen(SIGXFSZ), ::testing::ExitedWithCode(0), "");
    // Two threads saving at once (the batch tool's files): both temporary
    // files go, the replaced file's and the new one's.
    auto twoSavesThen = [&](int signal) {
        os::removeTemporaryOnSignals();
        std::atomic<int> inside{0};
        auto save = [&](const std::string& name, bool raises) {
            writeFileReplacing(path(name), [&](ByteSink& out) {
                const std::string failed = encodeImage(image, ImageFormat::Png, 7, out);
                ++inside;
                for (int wait = 0; inside < 2 && wait < 10000; ++wait)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                if (raises) std::raise(signal);
                std::this_thread::sleep_for(std::chrono::seconds(10));  // until the signal ends the process
                return failed;
            });
        };
        std::thread other(save, "keep.png", false);
        save("new.png", true);
        other.join();
        std::exit(1);
    };
    EXPECT_EXIT(twoSavesThen(SIGINT), ::testing::KilledBySignal(SIGINT), "");
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    sigaction(SIGHUP, &oldHup, nullptr);
    EXPECT_EQ(readText(path("keep.png")), "old content");
    EXPECT_EQ(fileCount(), 1u);
#endif
}

TEST_F(ImageFile, OnlyRegularFilesAreRead) {
    struct Case {
        std::string path;
        const char* says;
    };
#ifdef _WIN32
    const Case cases[] = {{m_dir.string(), "is a folder"}, {"NUL", "is not a regular file"}};
#else
    ASSERT_EQ(mkfifo(path("fifo.png").c_str(), 0600), 0);
    const Case cases[] = {{m_dir.string(), "is a folder"},
                          {path("fifo.png"), "is not a regular file"},
                          {"/dev/zero", "is not a regular file"}};
#endif
    for (const Case& c : cases) {
        const LoadResult r = loadImageFile(c.path);
        EXPECT_EQ(r.error, DecodeError::Unreadable);
        EXPECT_EQ(r.message, "\"" + c.path + "\" " + c.says);
    }
}

TEST_F(ImageFile, LoadErrorsSayWhatWentWrong) {
    const LoadResult missing = loadImageFile(path("missing.png"));
    EXPECT_EQ(missing.error, DecodeError::Unreadable);
    EXPECT_NE(missing.message.find("missing.png"), std::string::npos);
    EXPECT_TRUE(missing.image.isNull());

    EXPECT_EQ(loadImageFile(m_dir.string()).error, DecodeError::Unreadable);

    writeText(path("text.png"), "just some text, no image");
    EXPECT_EQ(loadImageFile(path("text.png")).error, DecodeError::UnknownFormat);
    writeText(path("empty.png"), "");
    EXPECT_EQ(loadImageFile(path("empty.png")).error, DecodeError::UnknownFormat);

    // Every prefix of a valid file is refused or decoded, never a crash.
    for (ImageFormat format : {ImageFormat::Png, ImageFormat::Bmp, ImageFormat::Jpeg, ImageFormat::Jpeg2000}) {
        const EncodeResult full = encodeImage(test::photoLikeImage(20, 10, 24, 2), format, 8);
        ASSERT_TRUE(full.ok());
        for (std::size_t n = 0; n < full.bytes.size(); n += 1 + n / 8) {
            const DecodeResult r = decodeImage(std::span(full.bytes.data(), n));
            if (!r.ok()) {
                EXPECT_FALSE(r.message.empty());
            }
        }
    }
    const EncodeResult png = encodeImage(test::randomImage(20, 10, 24, 2), ImageFormat::Png);
    const DecodeResult cut = decodeImage(std::span(png.bytes.data(), png.bytes.size() / 2));
    EXPECT_EQ(cut.error, DecodeError::Truncated);
}

TEST_F(ImageFile, ReadFileBytesHonoursTheSizeLimit) {
    writeText(path("big.bin"), std::string(5000, 'x'));
    EXPECT_EQ(readFileBytes(path("big.bin"), 4999).error, DecodeError::TooLarge);
    const FileBytes ok = readFileBytes(path("big.bin"), 5000);
    EXPECT_EQ(ok.error, DecodeError::None);
    EXPECT_EQ(ok.bytes.size(), 5000u);
}

}  // namespace
}  // namespace tarnel

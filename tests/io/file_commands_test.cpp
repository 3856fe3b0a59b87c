/*
 * Drives the Load and Save commands through a scripted host and checks what each leaves behind:
 * the host's current path, image name, status line, working picture, error boxes and the files in
 * a temporary folder. FakeHost answers every requester with nextChoice and every yes/no box with
 * answerYes, and records what it was asked, so a test sets those answers before it calls
 * runLoadCommand or runSaveCommand. The fixture's FileState carries over between calls within one
 * test, which is how the tests show that later requests follow earlier choices. Work goes to
 * inPlaceWorkRunner() unless a test points runner at a recording runner, which can also stop the
 * work.
 */
#include "io/file_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "common/test_images.h"
#include "common/work_runners.h"
#include "io/image_file.h"

namespace tarnel {
namespace {

namespace fs = std::filesystem;

// Answers the requesters and boxes from scripted values and records calls.
class FakeHost : public FileCommandHost {
public:
    // Both requesters return this. Left default-constructed, it acts as a cancelled requester, as
    // CancelledLoadChangesNothing relies on.
    FileChoice nextChoice;
    bool answerYes = true;

    // Each call is appended, so tests count calls with size() and read the latest with back().
    // Questions and errors are stored as title and text joined by a bar.
    std::vector<FileRequest> requests;
    std::vector<std::string> questions;
    std::vector<std::string> errors;
    // Starts outside the test folder, so a test can tell whether a command replaced it.
    std::string path = "D:\\pics\\no_image_loaded";
    std::string name;
    // A marker that no command writes, so an unchanged value shows that setFileStatus was not
    // called.
    std::string status = "startup";
    // A 4 x 3 24-bit picture of one colour. Save writes this picture whenever a test does not set
    // its own.
    Image working = Image(4, 3, 24, rgb(1, 2, 3));
    int installs = 0;
    WorkRunner* runner = nullptr;

    FileChoice openFileRequester(const FileRequest& r) override { return answer(r); }
    FileChoice saveFileRequester(const FileRequest& r) override { return answer(r); }
    bool askYesNo(const std::string& title, const std::string& text) override {
        questions.push_back(title + "|" + text);
        return answerYes;
    }
    void showError(const std::string& title, const std::string& text) override { errors.push_back(title + "|" + text); }
    std::string currentFilePath() override { return path; }
    void setCurrentFilePath(const std::string& p) override { path = p; }
    void setImageName(const std::string& n) override { name = n; }
    // An emptied picture (isNull) is reported to the commands as no picture at all.
    const Image* workingImage() override { return working.isNull() ? nullptr : &working; }
    void installLoadedImage(Image image) override {
        working = std::move(image);
        ++installs;
    }
    void setFileStatus(const std::string& text) override { status = text; }
    // With no runner set, the work goes to inPlaceWorkRunner().
    WorkRunner& workRunner() override { return runner ? *runner : inPlaceWorkRunner(); }

private:
    FileChoice answer(const FileRequest& r) {
        requests.push_back(r);
        return nextChoice;
    }
};

class FileCommands : public ::testing::Test {
protected:
    // The random suffix keeps repeated or parallel runs from sharing a folder. The state starts
    // with that folder remembered, so the first Load opens there.
    void SetUp() override {
        std::random_device rd;
        m_dir = fs::temp_directory_path() / ("tarnel-cmd-test-" + std::to_string(rd()));
        fs::create_directories(m_dir);
        m_state = initialFileState(folder());
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        fs::remove_all(m_dir, ec);
    }
    // Ends in a slash, the same form that folderPart returns and the requests are compared
    // against.
    std::string folder() const { return m_dir.string() + "/"; }
    std::string path(const std::string& n) const { return folder() + n; }

    fs::path m_dir;
    FileState m_state;
    FakeHost m_host;
};

TEST_F(FileCommands, CancelledLoadChangesNothing) {
    // The host starts on the path the state holds, so any change made by Load would show.
    m_host.path = m_state.currentFilePath;
    runLoadCommand(m_host, m_state);
    ASSERT_EQ(m_host.requests.size(), 1u);
    EXPECT_EQ(m_host.requests[0].title, "Select image to process");
    EXPECT_EQ(m_host.requests[0].defaultPath, folder());
    EXPECT_EQ(m_host.path, m_state.currentFilePath);
    EXPECT_EQ(m_host.installs, 0);
    EXPECT_TRUE(m_host.errors.empty());
}

TEST_F(FileCommands, LoadInstallsTheImageAndRemembersTheChoice) {
    const Image image = test::randomImage(6, 5, 32, 4);
    // The name holds two dots, so the test can show that only the final extension is dropped from
    // the image name.
    ASSERT_TRUE(saveImageFile(path("my photo.2016.png"), image, ImageFormat::Png).ok);
    m_host.path = m_state.currentFilePath;
    m_host.nextChoice = {path("my photo.2016.png"), 1};
    runLoadCommand(m_host, m_state);
    EXPECT_EQ(m_host.installs, 1);
    EXPECT_TRUE(m_host.working == image);
    EXPECT_EQ(m_host.path, path("my photo.2016.png"));
    EXPECT_EQ(m_host.name, "my photo.2016");

    // An empty choice cancels this second Load. It is run only to read the request it was given.
    m_host.nextChoice = {};
    runLoadCommand(m_host, m_state);
    EXPECT_EQ(m_host.requests.back().defaultPath, folder());
    EXPECT_EQ(m_host.requests.back().filterIndex, 1);
}

TEST_F(FileCommands, FailedLoadReportsAndKeepsTheImage) {
    // A .png file whose content does not decode as an image, so the load must fail.
    std::ofstream(path("broken.png"), std::ios::binary) << "\x89PNG\r\n\x1a\n-not-really";
    m_host.nextChoice = {path("broken.png"), 0};
    const Image before = m_host.working;
    runLoadCommand(m_host, m_state);
    EXPECT_EQ(m_host.installs, 0);
    EXPECT_TRUE(m_host.working == before);
    ASSERT_EQ(m_host.errors.size(), 1u);
    EXPECT_NE(m_host.errors[0].find("broken.png"), std::string::npos);
    // Nothing of the failed file becomes current: Save still offers the
    // picture in view under its own name, and with its filter.
    EXPECT_EQ(m_host.path, "D:\\pics\\no_image_loaded");
    m_host.nextChoice = {};
    runSaveCommand(m_host, m_state);
    // This is the folder of the host's unchanged path with no name after it. Filter 1 is the start
    // value for a path without an extension.
    EXPECT_EQ(m_host.requests.back().defaultPath, "D:\\pics\\");
    EXPECT_EQ(m_host.requests.back().filterIndex, 1);
    // The next Load opens where the failed file was.
    runLoadCommand(m_host, m_state);
    EXPECT_EQ(m_host.requests.back().defaultPath, folder());
}

TEST_F(FileCommands, DamagedFileLoadsThenSaysSo) {
    const EncodeResult jpeg = encodeImage(test::randomImage(64, 64, 24, 2), ImageFormat::Jpeg, 8);
    // Only the first half of a valid JPEG is written, so decoding stops partway but still yields
    // the 64-wide picture.
    std::ofstream(path("cut.jpg"), std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.bytes.data()), static_cast<std::streamsize>(jpeg.bytes.size() / 2));
    m_host.nextChoice = {path("cut.jpg"), 0};
    runLoadCommand(m_host, m_state);
    EXPECT_EQ(m_host.installs, 1);
    EXPECT_EQ(m_host.working.width(), 64);
    ASSERT_EQ(m_host.errors.size(), 1u);
    // rfind at position 0 checks that the message begins with the title, a bar and the
    // damaged-file text.
    EXPECT_EQ(m_host.errors[0].rfind(std::string(kLoadErrorTitle) + "|" + std::string(kDamagedFileText), 0), 0u)
        << m_host.errors[0];
    EXPECT_NE(m_host.errors[0].find("cut.jpg"), std::string::npos);
}

TEST_F(FileCommands, GifSavesUpTo256ColoursAndAnAnimationLoadsWithANote) {
    // Random noise over 20 x 20 = 400 pixels; the error box shows it holds more than 256 colours.
    m_host.working = test::randomImage(20, 20, 24, 5);
    m_host.nextChoice = {path("many"), 6};  // "image.gif"
    runSaveCommand(m_host, m_state);
    ASSERT_EQ(m_host.errors.size(), 1u);
    EXPECT_NE(m_host.errors[0].find("more than 256 colours"), std::string::npos) << m_host.errors[0];
    EXPECT_FALSE(fs::exists(path("many.gif")));

    m_host.working = Image(4, 3, 24, rgb(1, 2, 3));
    // A single colour fits. The saved path gains the .gif extension of filter 6.
    m_host.nextChoice = {path("one"), 6};
    runSaveCommand(m_host, m_state);
    EXPECT_EQ(m_host.path, path("one.gif"));
    // The frame once more after the first (header, screen, two colours).
    std::vector<std::uint8_t> bytes = readFileBytes(path("one.gif")).bytes;
    // Offset 19 is 13 bytes of header and screen plus 2 colours of 3 bytes each. The byte there
    // must open the first frame for the copy below to be a whole frame.
    ASSERT_EQ(bytes.at(13 + 3 * 2), 0x2C);
    // Drop the last byte, append everything from the frame start onward, then put the last byte
    // back. This gives a file with two identical frames.
    bytes.pop_back();
    bytes.insert(bytes.end(), bytes.begin() + 13 + 3 * 2, bytes.end());
    bytes.push_back(0x3B);
    std::ofstream(path("two.gif"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Emptied, so any picture present afterwards must have come from the load.
    m_host.working = Image();
    m_host.nextChoice = {path("two.gif"), 0};
    runLoadCommand(m_host, m_state);
    EXPECT_TRUE(m_host.working == Image(4, 3, 24, rgb(1, 2, 3)));
    // The first box is from the refused GIF save; the second carries the animation note after the
    // quoted path.
    ASSERT_EQ(m_host.errors.size(), 2u);
    EXPECT_EQ(m_host.errors[1],
              "Load image|\"" + path("two.gif") + "\": the file is an animation: only its first frame was loaded");
}

TEST_F(FileCommands, SaveWritesTheFiltersFormatAndUpdatesTheStatus) {
    // The filter decides the format, not the typed name, so holiday.bmp is written as holiday.png.
    m_host.nextChoice = {path("holiday.bmp"), 0};  // "image.png" selected
    runSaveCommand(m_host, m_state);
    ASSERT_EQ(m_host.requests.size(), 1u);
    EXPECT_EQ(m_host.requests[0].title, "Save image");
    EXPECT_EQ(m_host.requests[0].filterIndex, 1);  // the start value
    EXPECT_TRUE(m_host.errors.empty());
    EXPECT_FALSE(fs::exists(path("holiday.bmp")));
    const LoadResult written = loadImageFile(path("holiday.png"));
    ASSERT_TRUE(written.ok());
    EXPECT_TRUE(written.image == m_host.working);
    EXPECT_EQ(m_host.path, path("holiday.png"));
    // The status line is the file name, two spaces, a bar, two spaces, then the size in brackets.
    EXPECT_EQ(m_host.status, "holiday.png  |  (4 x 3)");

    // The next Save preselects the filter of the file just written.
    m_host.nextChoice = {};
    runSaveCommand(m_host, m_state);
    EXPECT_EQ(m_host.requests.back().filterIndex, 0);
}

TEST_F(FileCommands, OverwriteNeedsYes) {
    // Three bytes, so an untouched file still has size 3.
    std::ofstream(path("x.jpg"), std::ios::binary) << "old";
    m_host.answerYes = false;
    // Filter 1 adds .jpg, so the target is the existing x.jpg.
    m_host.nextChoice = {path("x"), 1};
    runSaveCommand(m_host, m_state);
    ASSERT_EQ(m_host.questions.size(), 1u);
    EXPECT_EQ(m_host.questions[0], "File Exists!|Do you wish to overwrite?");
    EXPECT_EQ(fs::file_size(path("x.jpg")), 3u);
    EXPECT_EQ(m_host.status, "startup");
    EXPECT_EQ(m_host.path, "D:\\pics\\no_image_loaded");

    m_host.answerYes = true;
    // nextChoice is still set, so this Save targets x.jpg again, now with permission to replace
    // it.
    runSaveCommand(m_host, m_state);
    EXPECT_TRUE(loadImageFile(path("x.jpg")).ok());
    EXPECT_EQ(m_host.path, path("x.jpg"));
}

// Esc during the work: a stopped save leaves the file it would replace as it
// was and no temporary file, a stopped load leaves the picture, its file and
// name; neither says a word. Run to the end, each reports up to 100 %.
TEST_F(FileCommands, StoppedSaveAndLoadChangeNothing) {
    struct Case {
        int filter;
        const char* file;
    };
    // One case per format the save filters write; filter 2 repeats JPEG and filter 5 repeats PNG.
    const Case cases[] = {{0, "a.png"}, {1, "a.jpg"}, {3, "a.jp2"}, {4, "a.bmp"}, {6, "a.gif"}};
    Image picture(40, 30, 24, 0);  // few colours, for GIF
    // x / 4 * 20 and y / 3 * 20 each take 10 values (0 to 180), so the picture has 100 colours,
    // within GIF's 256.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) picture.row(y)[x] = rgb(x / 4 * 20, y / 3 * 20, 99);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = path(c.file);
        // Three bytes of old content, which the stopped save must leave as they are.
        std::ofstream(file, std::ios::binary) << "old";
        m_host.working = picture;
        m_host.path = "D:\\pics\\before.png";
        m_host.name = "before";
        m_host.status = "startup";

        // Constructed with true, the runner stops the work.
        test::RecordingRunner stopSave(true);
        m_host.runner = &stopSave;
        m_host.nextChoice = {path("a"), c.filter};
        runSaveCommand(m_host, m_state);
        EXPECT_EQ(stopSave.ran, std::vector<std::string>{"Saving"});
        EXPECT_EQ(readFileBytes(file).bytes, (std::vector<std::uint8_t>{'o', 'l', 'd'}));
        // The folder holds only the old file, so the stopped save left no temporary file.
        EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
        EXPECT_EQ(m_host.path, "D:\\pics\\before.png");
        EXPECT_EQ(m_host.status, "startup");

        test::RecordingRunner save;
        m_host.runner = &save;
        // nextChoice is unchanged, so this run saves the same file to the end and replaces the old
        // content.
        runSaveCommand(m_host, m_state);
        EXPECT_EQ(save.ran, std::vector<std::string>{"Saving"});
        EXPECT_EQ(save.finishedAt, 1000);
        EXPECT_EQ(m_host.path, file);
        const LoadResult written = loadImageFile(file);
        ASSERT_TRUE(written.ok());

        test::RecordingRunner stopLoad(true);
        m_host.runner = &stopLoad;
        m_host.path = "D:\\pics\\before.png";
        m_host.working = Image(4, 3, 24, rgb(1, 2, 3));
        m_host.nextChoice = {file, 0};
        const int installs = m_host.installs;
        runLoadCommand(m_host, m_state);
        EXPECT_EQ(stopLoad.ran, std::vector<std::string>{"Loading"});
        EXPECT_EQ(m_host.installs, installs);
        EXPECT_TRUE(m_host.working == Image(4, 3, 24, rgb(1, 2, 3)));
        EXPECT_EQ(m_host.path, "D:\\pics\\before.png");
        EXPECT_EQ(m_host.name, "before");
        // The stopped load leaves the state's current path unchanged too, not only the host's.
        EXPECT_EQ(m_state.currentFilePath, "D:\\pics\\before.png");

        test::RecordingRunner load;
        m_host.runner = &load;
        runLoadCommand(m_host, m_state);
        EXPECT_EQ(load.finishedAt, 1000);
        EXPECT_EQ(m_host.installs, installs + 1);
        EXPECT_TRUE(m_host.working == written.image);
        EXPECT_TRUE(m_host.errors.empty());
        // Removed so that the next case again finds only its own old file in the folder.
        fs::remove(file);
    }
}

TEST_F(FileCommands, FailedSaveIsReportedAndChangesNothing) {
    // The target folder does not exist, so writing the file fails.
    m_host.nextChoice = {path("no/such/folder/a.png"), 0};
    runSaveCommand(m_host, m_state);
    ASSERT_EQ(m_host.errors.size(), 1u);
    EXPECT_NE(m_host.errors[0].find("a.png"), std::string::npos);
    EXPECT_EQ(m_host.status, "startup");
    EXPECT_EQ(m_host.path, "D:\\pics\\no_image_loaded");
}

}  // namespace
}  // namespace tarnel

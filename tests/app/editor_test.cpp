/*
 * Drives the editor on a fake platform through start-up, preferences, selections, panning, undo,
 * revert and redraws. EditorFixture starts nothing in SetUp, so a test can write a preferences
 * file first and then call start(). The view posts selection events to the platform, and the tests
 * hand them back to the view as the window would. The platform records the window size and
 * position, status texts, cursor, pointer, message boxes and button states that the tests compare.
 */
#include "app/editor.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <fstream>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>

#include "app/fake_platform.h"
#include "app/paths.h"
#include "app/preferences.h"
#include "canvas/selection_events.h"
#include "common/test_images.h"

namespace tarnel {
namespace {

// Binary mode keeps the "\r\n" endings that the preference checks compare.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// An editor started as the program starts it, with its home in a temp folder.
struct EditorFixture : ::testing::Test {
    // Each test gets its own temporary home folder, named after the test.
    test::TempHome home{::testing::UnitTest::GetInstance()->current_test_info()->name()};
    test::FakePlatform platform;
    Editor editor{platform};

    // Only points the platform at the home. Tests that need a started editor call start().
    void SetUp() override { platform.home = home.folder(); }

    // Start-up order: preferences first, because they give the window state and last folder that
    // the start-up image and the layout use.
    void start() {
        editor.loadPreferences();
        editor.drawStartupImage();
        editor.finishStartUp();
    }

    // Replaces the working image as a load does.
    void load(const Image& image) {
        editor.images().put(kSlotWorking, image);
        editor.resetHistory();
        editor.view().setCursorMode(CursorMode::Mover);
        editor.view().fitWindowToImage();
    }

    // The drag only posts events. Handing them back to the view is what completes the selection
    // and its status text.
    void select(int x1, int y1, int x2, int y2) {
        editor.view().mousePress(MouseButton::Left, x1, y1);
        editor.view().mouseMove(x2, y2);
        editor.view().mouseRelease(MouseButton::Left, x2, y2);
        for (const CustomEvent& e : platform.takeEvents()) editor.view().handleCustomEvent(e);
    }

    // The view shows the working image 1:1 at its current place.
    void expectGrabMatchesArea() {
        ASSERT_TRUE(editor.grabSelection(kSlotSelectedArea));
        const Rect area = editor.operationArea();
        const Image& grabbed = *editor.images().find(kSlotSelectedArea);
        EXPECT_EQ(area.width(), editor.view().selection().record().rect().width());
        EXPECT_EQ(area.height(), editor.view().selection().record().rect().height());
        EXPECT_EQ(grabbed, editor.document().working().copy(area));
    }
};

TEST_F(EditorFixture, FirstRunStartsCentredAndWritesTwoPreferenceLines) {
    start();
    EXPECT_EQ(editor.document().currentFilePath(), home.folder() + "Pictures" + kFolderSeparator + "no_image_loaded");
    // The 800×450 start-up image plus 70 rows of window chrome gives an inner height of 520.
    EXPECT_EQ(platform.inner, (Size{800, 450 + 70}));
    // Centred on a 1920×1080 screen with a 16×39 frame: (1904 − 800) / 2 = 552 and (1080 − 520 −
    // 39) / 2 = 260.
    EXPECT_EQ(platform.windowPos, (Point{(1920 - 800 - 16) / 2, (1080 - 520 - 39) / 2}));
    EXPECT_EQ(platform.status[0], "no_image_loaded  |  (800 x 450)");
    EXPECT_EQ(editor.view().canvasImage().width(), 800);
    EXPECT_EQ(editor.view().canvasImage().height(), 450);
    EXPECT_EQ(editor.view().canvasImage().pixel(0, 0), 0xA8555555u);
    EXPECT_EQ(editor.document().history().size(), 1);
    EXPECT_FALSE(platform.undoEnabled);
    EXPECT_FALSE(platform.redoEnabled);
    EXPECT_EQ(platform.cursor, CursorShape::Arrow);

    editor.shutdown();
    // The first run writes only the last folder and the window state, each ending in "\r\n".
    EXPECT_EQ(readFile(home.file(kPreferencesFileName)),
              "LastPath = " + home.folder() + "Pictures" + kFolderSeparator + "\r\nLastWindowState = 0\r\n");
}

TEST_F(EditorFixture, WindowStateAndLastFolderSurviveARun) {
    writeFile(home.file(kPreferencesFileName),
              "; keep me\r\nLastWindowState = 16777216\r\nExtra = 1\r\nLastPath = /pics/\r\n");
    start();
    EXPECT_EQ(editor.view().windowState(), kWindowMaximised);
    EXPECT_EQ(editor.document().currentFilePath(), "/pics/no_image_loaded");
    const int resizes = platform.resizeCount;
    editor.view().fitWindowToImage();
    // While the window is maximised, fitting does not resize it.
    EXPECT_EQ(platform.resizeCount, resizes) << "fit while maximised only lays out";

    editor.document().setCurrentFilePath("D:\\img\\a.png");
    editor.view().setWindowState(kWindowMinimised);
    editor.shutdown();
    // Known keys are rewritten in place, while the comment and the unknown key are kept in order.
    // LastPath keeps the folder of the current file, up to and including its last separator.
    EXPECT_EQ(readFile(home.file(kPreferencesFileName)),
              "; keep me\r\nLastWindowState = 0\r\nExtra = 1\r\nLastPath = D:\\img\\\r\n");
}

// A preferences path that is a folder, a FIFO, a link to a device or an over-sized file is neither
// read nor replaced. The default folder is used, and the path keeps its type and size.
TEST_F(EditorFixture, PreferencesThatAreNoOrdinaryFileAreNotReadNorReplaced) {
    namespace fs = std::filesystem;
    const fs::path path = home.file(kPreferencesFileName);
    const struct {
        const char* kind;
        std::function<void()> make;
    } cases[] = {
        {"folder", [&] { fs::create_directory(path); }},
#ifndef _WIN32  // Windows has neither FIFOs in folders nor device files to link to
        {"FIFO", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        {"link to a device", [&] { fs::create_symlink("/dev/zero", path); }},
#endif
        {"too large", [&] { writeFile(path, "LastPath = /big/\r\n" + std::string(kMaxPreferencesBytes, ';')); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        c.make();
        const fs::file_status before = fs::symlink_status(path);
        const auto bytes = fs::is_regular_file(before) ? fs::file_size(path) : 0;
        Editor fresh(platform);
        fresh.loadPreferences();
        EXPECT_EQ(fresh.document().currentFilePath(),
                  home.folder() + "Pictures" + kFolderSeparator + "no_image_loaded");
        fresh.shutdown();
        EXPECT_EQ(fs::symlink_status(path).type(), before.type());
        if (fs::is_regular_file(before)) {
            EXPECT_EQ(fs::file_size(path), bytes);
        }
        fs::remove_all(path);
    }
}

TEST_F(EditorFixture, QuitAsksAreYouSure) {
    platform.answer = MessageAnswer::No;
    // confirmQuit returns true only when the answer is Yes.
    EXPECT_FALSE(editor.confirmQuit());
    platform.answer = MessageAnswer::Yes;
    EXPECT_TRUE(editor.confirmQuit());
    ASSERT_EQ(platform.messages.size(), 2u);
    EXPECT_EQ(platform.messages[0].title, "End Program");
    EXPECT_EQ(platform.messages[0].text, "Are you sure?");
    EXPECT_EQ(platform.messages[0].buttons, MessageButtons::YesNo);
}

TEST_F(EditorFixture, SelectionDragPostsEventsAndShowsItsGeometry) {
    start();
    editor.view().setCursorMode(CursorMode::Selector);
    EXPECT_EQ(platform.cursor, CursorShape::Cross);
    editor.view().mousePress(MouseButton::Left, 100, 100);
    editor.view().mouseMove(499, 399);
    editor.view().mouseRelease(MouseButton::Left, 499, 399);
    // The release sleeps for kSelectionMoveSleepMs on the platform.
    EXPECT_EQ(platform.sleptMs, kSelectionMoveSleepMs);
    const auto events = platform.takeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].code, kEventSelectionChanging);
    EXPECT_EQ(events[0].object, kViewCanvas);
    EXPECT_EQ(events[1].code, kEventSelectionFinished);
    for (const CustomEvent& e : events) EXPECT_TRUE(editor.view().handleCustomEvent(e));
    // The edges are inclusive, so 100..499 by 100..399 gives 400 × 300, and the ratio is 400 / 300
    // = 1.33333.
    EXPECT_EQ(platform.status[1],
              "Size = 400 x 300 | x/y ratio = 1.33333 | xLeft = 100 | yTop = 100 | xRight = 499 | yBottom = 399");
    EXPECT_EQ(editor.operationArea(), (Rect{100, 100, 499, 399}));

    editor.view().mouseRelease(MouseButton::Right, 5, 5);
    const auto popup = platform.takeEvents();
    ASSERT_EQ(popup.size(), 1u);
    EXPECT_EQ(popup[0].code, kEventPopupRequest);
    // The popup request is not the view's to handle, so handleCustomEvent returns false.
    EXPECT_FALSE(editor.view().handleCustomEvent(popup[0]));
}

TEST_F(EditorFixture, InsideClickWarpsThePointerRoundingOnTheScreen) {
    start();
    editor.view().setCursorMode(CursorMode::Selector);
    select(2, 2, 29, 22);  // 28 x 21: centre (16, 12.5)
    platform.screenOrigin = {100, 200};
    // A press inside the selection moves the pointer to its centre, with the y coordinate rounded
    // on the screen. Halves go to the even integer: 200 + 12.5 = 212.5 becomes 212, so the pointer
    // is at 12. With an origin of 201, 213.5 becomes 214, so the pointer is at 13.
    editor.view().mousePress(MouseButton::Left, 10, 10);
    EXPECT_EQ(platform.pointer, (Point{16, 12}));  // screen 212.5 -> 212
    editor.view().mouseRelease(MouseButton::Left, 10, 10);
    platform.screenOrigin = {100, 201};
    editor.view().mousePress(MouseButton::Left, 10, 10);
    EXPECT_EQ(platform.pointer, (Point{16, 13}));  // screen 213.5 -> 214
    editor.view().mouseRelease(MouseButton::Left, 10, 10);
    // Clicking inside does not remove the selection.
    EXPECT_TRUE(editor.view().selection().active());
}

TEST_F(EditorFixture, GrabbedPixelsAreTheOperationAreaOfTheWorkingImage) {
    start();
    editor.view().setCursorMode(CursorMode::Selector);
    select(37, 41, 211, 160);
    expectGrabMatchesArea();
    // The frame is back on the canvas after the grab.
    Image plain = editor.view().canvasImage();
    editor.view().toggleSelectionFrame();
    EXPECT_NE(plain, editor.view().canvasImage());
}

TEST_F(EditorFixture, SmallImageSelectionStaysOnTheImage) {
    start();
    load(test::photoLikeImage(300, 200, 24, 3));
    // A 300×200 image leaves the window at its start-up size.
    EXPECT_EQ(platform.inner, (Size{800, 520}));
    editor.view().setCursorMode(CursorMode::Selector);
    // The image is centred in 800×450: (800 − 300) / 2 = 250, and the bottom is (450 − 200) / 2 +
    // 200 − 1 = 324.
    EXPECT_EQ(editor.view().selection().record().boundsLeft, 250);
    EXPECT_EQ(editor.view().selection().record().boundsBottom, 324);
    select(0, 0, 799, 449);  // clamped to the image
    EXPECT_EQ(editor.operationArea(), editor.document().working().rect());
    expectGrabMatchesArea();
    EXPECT_EQ(editor.images().find(kSlotSelectedArea)->depth(), 24);
}

TEST_F(EditorFixture, LargePannedImageMapsSelectionsToTheShownPixels) {
    start();
    load(test::photoLikeImage(4000, 3000, 32, 5));
    // The window is limited by the screen, so it is 1904 wide, at 0,0, with the move cursor for
    // panning.
    EXPECT_EQ(platform.inner, (Size{1904, 1041}));
    EXPECT_EQ(platform.windowPos, (Point{0, 0}));
    EXPECT_EQ(platform.cursor, CursorShape::SizeAll);
    // The view starts centred on the image: (4000 − 1904) / 2 = 1048.
    EXPECT_EQ(editor.view().state().viewX, (4000 - 1904) / 2);

    editor.view().mousePress(MouseButton::Left, 500, 500);
    editor.view().mouseMove(300, 430);
    editor.view().mouseMove(290, 420);
    editor.view().mouseRelease(MouseButton::Left, 290, 420);
    // The pan is the total drag: 290 − 500 = −210 and 420 − 500 = −80.
    EXPECT_EQ(editor.view().state().panX, -210);
    EXPECT_EQ(editor.view().state().panY, -80);

    editor.view().setCursorMode(CursorMode::Selector);
    select(10, 10, 200, 150);
    expectGrabMatchesArea();
    // 10 + 1048 + 210 = 1268. A negative pan moves the shown part to the right in the image.
    EXPECT_EQ(editor.operationArea().left, 10 + (4000 - 1904) / 2 + 210);
}

TEST_F(EditorFixture, NarrowTallImagePannedSidewaysKeepsTheMapping) {
    start();
    load(test::photoLikeImage(300, 3000, 24, 9));
    editor.view().mousePress(MouseButton::Left, 100, 100);
    editor.view().mouseMove(5000, 5000);  // as far right and down as it goes
    editor.view().mouseRelease(MouseButton::Left, 5000, 5000);
    // The image is 300 wide in an 800-wide view and is centred at 250. A drag can pan at most to
    // 500 − 250 = 250.
    EXPECT_EQ(editor.view().state().panX, (800 - 300) - (800 - 300) / 2);
    editor.view().setCursorMode(CursorMode::Selector);
    // The image's left edge on the canvas is 250 + 250 = 500, so canvas x 520 is image x 20.
    EXPECT_EQ(editor.view().selection().record().boundsLeft, 500);
    select(520, 0, 700, 50);
    expectGrabMatchesArea();
    EXPECT_EQ(editor.operationArea().left, 20);
    EXPECT_EQ(editor.operationArea().top, 0);
}

TEST_F(EditorFixture, UndoKeepsTheSelectionOrRefitsAfterASizeChange) {
    start();
    load(test::photoLikeImage(900, 500, 24, 2));
    editor.view().setCursorMode(CursorMode::Selector);
    select(100, 50, 300, 200);

    editor.document().working().fill(0x112233);  // negative-like: same size
    editor.recordChange();
    EXPECT_TRUE(platform.undoEnabled);
    EXPECT_FALSE(platform.redoEnabled);
    const int resizes = platform.resizeCount;
    // Undo to a working image of the same size neither resizes the window nor drops the selection.
    editor.undo();
    EXPECT_EQ(platform.resizeCount, resizes);
    EXPECT_TRUE(editor.view().selection().active()) << "same size: the selection stays";
    EXPECT_FALSE(platform.undoEnabled);
    EXPECT_TRUE(platform.redoEnabled);
    editor.redo();
    EXPECT_EQ(editor.document().working().pixel(0, 0), 0x112233u);

    editor.images().put(kSlotWorking, Image(500, 900, 24, 7));  // rotate-like
    editor.recordChange();
    EXPECT_FALSE(platform.redoEnabled);
    editor.undo();
    // Undo across a change of size refits the window, and the refit clears the selection.
    EXPECT_GT(platform.resizeCount, resizes);
    EXPECT_EQ(editor.document().working().width(), 900);
    EXPECT_FALSE(editor.view().selection().active()) << "a refit removes the selection";
    // History holds the loaded image and the two recorded changes.
    EXPECT_EQ(editor.document().history().size(), 3);
}

TEST_F(EditorFixture, RevertRestoresTheSourceAndDisablesBothButtons) {
    start();
    const Image startup = editor.document().working();
    editor.document().working().fill(1);
    editor.recordChange();
    editor.images().put(kSlotWorking, Image(10, 10));
    editor.recordChange();
    editor.undo();
    // Revert goes back to the start-up image and clears history to a single entry.
    editor.revert();
    EXPECT_EQ(editor.document().working(), startup);
    EXPECT_EQ(editor.document().history().size(), 1);
    EXPECT_FALSE(platform.undoEnabled);
    EXPECT_FALSE(platform.redoEnabled);
    EXPECT_EQ(editor.images().count(), 2) << "working image and one snapshot";
}

TEST_F(EditorFixture, SpaceBarTogglesModesAndLeavingSelectorRemovesTheSelection) {
    start();
    const Image plain = editor.view().canvasImage();
    editor.view().toggleCursorMode();
    EXPECT_EQ(editor.view().cursorMode(), CursorMode::Selector);
    select(10, 10, 100, 100);
    platform.takeEvents();
    ASSERT_FALSE(platform.status[1].empty());
    // Leaving the selector clears the selection, its status text and its frame, and posts one
    // cleared event.
    editor.view().toggleCursorMode();
    EXPECT_EQ(editor.view().cursorMode(), CursorMode::Mover);
    EXPECT_EQ(platform.cursor, CursorShape::Arrow);
    EXPECT_FALSE(editor.view().selection().active());
    EXPECT_EQ(platform.status[1], "") << "the selection's geometry goes with it";
    EXPECT_EQ(editor.view().canvasImage(), plain);
    const auto events = platform.takeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, kEventSelectionCleared);

    // Arrows do nothing in mover mode.
    const int repaints = platform.repaintCount;
    editor.view().nudge(Nudge::Right);
    EXPECT_EQ(platform.repaintCount, repaints);

    // Choosing the selector again erases a frame still drawn.
    editor.view().setCursorMode(CursorMode::Selector);
    select(10, 10, 100, 100);
    // Choosing the selector while already in it clears the current selection.
    editor.view().setCursorMode(CursorMode::Selector);
    EXPECT_FALSE(editor.view().selection().active());
    EXPECT_EQ(editor.view().canvasImage(), plain);
    EXPECT_EQ(platform.cursor, CursorShape::Cross);
}

TEST_F(EditorFixture, NudgesRedrawWithTheFrameAtItsNewPlace) {
    start();
    load(test::photoLikeImage(300, 200, 24, 4));
    editor.view().setCursorMode(CursorMode::Selector);
    // The image sits at 250,125 on the canvas, so this selection starts at its corner.
    select(250, 125, 260, 135);  // touches the image's top-left corner
    const Image before = editor.view().canvasImage();
    const int repaints = platform.repaintCount;
    editor.view().nudge(Nudge::Left);  // at the bound: nothing moves, the view still redraws
    EXPECT_GT(platform.repaintCount, repaints);
    EXPECT_EQ(editor.view().canvasImage(), before);
    editor.view().nudge(Nudge::Right);
    editor.view().nudge(Nudge::Taller);
    // Right moves the rect one to the right and Taller grows its bottom by one.
    EXPECT_EQ(editor.view().selection().record().rect(), (Rect{251, 125, 261, 136}));
    // Canvas to image: 251 − 250 = 1, 125 − 125 = 0, 261 − 250 = 11 and 136 − 125 = 11. The
    // inclusive size is 11 × 12.
    EXPECT_EQ(editor.operationArea(), (Rect{1, 0, 11, 11}));
    EXPECT_EQ(platform.status[1].substr(0, 14), "Size = 11 x 12");
    expectGrabMatchesArea();
}

TEST_F(EditorFixture, TheShownSlotIsTheOneLastDrawnAndTheRevisionFollowsSlot4) {
    start();
    EXPECT_EQ(editor.shownSlot(), kSlotWorking);
    const auto revision = editor.workingRevision();
    editor.images().put(kSlotPreview, Image(20, 10, 24, 0x00FF00));
    editor.redraw(kSlotPreview, true);
    EXPECT_EQ(editor.shownSlot(), kSlotPreview);
    // Redrawing an empty slot leaves the shown slot as it was.
    editor.redraw(kSlotScratch, true);  // empty: nothing drawn, nothing changes
    EXPECT_EQ(editor.shownSlot(), kSlotPreview);
    EXPECT_EQ(editor.workingRevision(), revision);

    // Every way slot 4 changes moves the revision; Undo shows slot 4 again.
    editor.recordChange(kSlotWorking);
    const auto recorded = editor.workingRevision();
    EXPECT_NE(recorded, revision);
    // Undo moves the revision on and shows the working slot again, even after another slot was
    // shown.
    editor.undo();
    EXPECT_NE(editor.workingRevision(), recorded);
    EXPECT_EQ(editor.shownSlot(), kSlotWorking);
    const auto undone = editor.workingRevision();
    editor.revert();
    EXPECT_NE(editor.workingRevision(), undone);
}

TEST_F(EditorFixture, RedrawOfAnEmptySlotChangesNothing) {
    start();
    const Image before = editor.view().canvasImage();
    const std::string status = platform.status[0];
    editor.redraw(kSlotPreview, true);
    EXPECT_EQ(editor.view().canvasImage(), before);
    EXPECT_EQ(platform.status[0], status);
}

TEST_F(EditorFixture, RefreshHookFollowsRedrawsAndSelectionEvents) {
    int refreshes = 0;
    // Set before start() so the refreshes during start-up are counted.
    editor.view().setRefreshHook([&] { ++refreshes; });
    start();
    EXPECT_GT(refreshes, 0);
    refreshes = 0;
    editor.view().setCursorMode(CursorMode::Selector);
    select(5, 5, 50, 50);
    // A whole drag-select and its events give exactly one refresh.
    EXPECT_EQ(refreshes, 1);
}

}  // namespace
}  // namespace tarnel

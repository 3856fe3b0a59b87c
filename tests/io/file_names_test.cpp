/*
 * Checks two groups of helpers. The path helpers split a file path into folder, name and
 * extension. The request helpers build the Load and Save requesters from a FileState, then turn a
 * chosen path and filter index back into state, a format and a path to write. Backslash and slash
 * both count as separators, even mixed in one path. A dot marks an extension only in the last path
 * part, and not as that part's first or last character. The Load request follows the last accepted
 * choice, and the Save filter follows the extension of the current file.
 */
#include "io/file_names.h"

#include <gtest/gtest.h>

#include "io/file_requests.h"

namespace tarnel {
namespace {

TEST(FileNames, PartsOfAPath) {
    // The folder keeps its closing separator.
    EXPECT_EQ(folderPart("D:\\img\\a.png"), "D:\\img\\");
    EXPECT_EQ(folderPart("/home/u/pics/a.png"), "/home/u/pics/");
    EXPECT_EQ(folderPart("C:/mixed\\seps/x.bmp"), "C:/mixed\\seps/");
    // A bare name has an empty folder.
    EXPECT_EQ(folderPart("plain.png"), "");
    EXPECT_EQ(filePart("D:\\img\\a.png"), "a.png");
    EXPECT_EQ(filePart("plain.png"), "plain.png");
    // A path that ends in a separator has an empty name.
    EXPECT_EQ(filePart("D:\\img\\"), "");
}

TEST(FileNames, QuotesAreSkippedAndEndTheName) {
    // A leading quote is skipped and the next quote ends the path, so any text after it is
    // ignored.
    EXPECT_EQ(filePart("\"D:\\img\\a b.png\""), "a b.png");
    EXPECT_EQ(folderPart("\"D:\\img\\a b.png\" trailing"), "D:\\img\\");
}

TEST(FileNames, NameWithoutExtension) {
    // Only the last extension goes; the dot in 2016 stays part of the name.
    EXPECT_EQ(filePartWithoutExtension("C:\\x\\my photo.2016.png"), "my photo.2016");
    // Text after the dot that holds a space is not taken as an extension, so nothing is cut. A
    // trailing dot is kept for the same reason.
    EXPECT_EQ(filePartWithoutExtension("C:\\x\\name.with space"), "name.with space");
    EXPECT_EQ(filePartWithoutExtension("C:\\x\\name."), "name.");
    // The dot in the folder does not count, so the whole name is returned.
    EXPECT_EQ(filePartWithoutExtension("C:\\my.pics\\photo"), "photo");
    EXPECT_EQ(filePartWithoutExtension("E:\\x\\photo.jpeg"), "photo");
}

TEST(FileNames, Extension) {
    // The extension comes back without its dot and in its original case.
    EXPECT_EQ(pathExtension("D:\\img\\Photo.PNG"), "PNG");
    EXPECT_EQ(pathExtension("C:\\x\\my photo.2016.png"), "png");
    EXPECT_EQ(pathExtension("C:\\my.pics\\photo"), "");  // the dot is in the folder
    EXPECT_EQ(pathExtension("C:\\x\\name.with space"), "");
    EXPECT_EQ(pathExtension("C:\\x\\.hidden"), "");  // right after a separator
    EXPECT_EQ(pathExtension(".png"), "");            // first character
    EXPECT_EQ(pathExtension("C:\\x\\name."), "");
    EXPECT_EQ(pathExtension("C:\\pics\\no_image_loaded"), "");
}

TEST(FileNames, RememberedFolderStopsAtABar) {
    EXPECT_EQ(rememberedFolder("D:\\img\\a.png"), "D:\\img\\");
    // A bar separates paths, and only the first path's folder is remembered.
    EXPECT_EQ(rememberedFolder("D:\\img\\a.png|E:\\other\\b.png"), "D:\\img\\");
    // A name with no separator gives no folder.
    EXPECT_EQ(rememberedFolder("no_image_loaded"), "");
}

TEST(FileRequests, FilterListsInQtSyntax) {
    const std::vector<std::string> load = qtFilters(kLoadFilterList);
    ASSERT_EQ(load.size(), 6u);
    EXPECT_EQ(load[0], "all supported formats (*.png *.jpg *.jpeg *.jp2 *.bmp)");  // the empty entry is dropped
    EXPECT_EQ(load[2], "*.jpg, *.jpeg (*.jpg *.jpeg)");
    EXPECT_EQ(load[5], "all files (*)");  // every file, also one without a dot
    // joinQtFilters puts ";;" between filters, which is Qt's separator. The save list has seven
    // entries, indexed 0 to 6 as saveFilter and the commands use them.
    EXPECT_EQ(joinQtFilters(qtFilters(kSaveFilterList)),
              "image.png (*.png);;image.jpg (*.jpg);;image.jpeg (*.jpeg);;image.jpeg2000 (*.jp2);;image.bmp (*.bmp);;"
              "image (indexed).png (*.png);;image.gif (*.gif)");
}

TEST(FileRequests, LoadOpensInTheRememberedFolderThenFollowsTheLastChoice) {
    FileState state = initialFileState("D:\\img\\");
    // The start path is the folder plus no_image_loaded, a name in which pathExtension finds no
    // extension.
    EXPECT_EQ(state.currentFilePath, "D:\\img\\no_image_loaded");
    FileRequest first = loadRequest(state);
    EXPECT_EQ(first.title, "Select image to process");
    EXPECT_EQ(first.defaultPath, "D:\\img\\");
    EXPECT_EQ(first.filterIndex, 0);

    // Accepting a choice stores the full path, the name without its extension, and the filter
    // index.
    acceptLoadChoice(state, "E:\\x\\photo.jpeg", 2);
    EXPECT_EQ(state.imageName, "photo");
    EXPECT_EQ(state.currentFilePath, "E:\\x\\photo.jpeg");
    const FileRequest second = loadRequest(state);
    EXPECT_EQ(second.defaultPath, "E:\\x\\");
    EXPECT_EQ(second.filterIndex, 2);

    // The remembered folder is used only by the first Load.
    state.currentFilePath = "F:\\saved\\b.png";
    // The request still opens at E:\x\, so the Load folder is not taken from the changed
    // currentFilePath.
    EXPECT_EQ(loadRequest(state).defaultPath, "E:\\x\\");
}

TEST(FileRequests, SaveFilterFollowsTheLastFilesExtension) {
    FileState state = initialFileState("D:\\img\\");
    FileRequest before = saveRequest(state);
    EXPECT_EQ(before.title, "Save image");
    EXPECT_EQ(before.filterIndex, 1);            // no extension: the start value
    EXPECT_EQ(before.defaultPath, "D:\\img\\");  // empty name before any load

    acceptLoadChoice(state, "D:\\img\\Photo.PNG", 0);
    FileRequest afterPng = saveRequest(state);
    EXPECT_EQ(afterPng.filterIndex, 0);
    // After a load, the default is the folder plus the name without its extension. The capital
    // .PNG selects filter 0, because the match ignores case.
    EXPECT_EQ(afterPng.defaultPath, "D:\\img\\Photo");

    EXPECT_EQ(saveFilterIndexFor("a.jpg", 0), 1);
    EXPECT_EQ(saveFilterIndexFor("a.JPEG", 0), 2);
    // The long jpeg2000 extension selects the JPEG 2000 filter at index 3.
    EXPECT_EQ(saveFilterIndexFor("a.jpeg2000", 0), 3);
    EXPECT_EQ(saveFilterIndexFor("a.bmp", 0), 4);
    EXPECT_EQ(saveFilterIndexFor("a.jp2", 4), 4);  // .jp2 selects nothing: the index is kept
    EXPECT_EQ(saveFilterIndexFor("a.GIF", 3), 6);
}

TEST(FileRequests, SavePathTakesTheFiltersExtension) {
    // The chosen filter's extension replaces the typed one, or is added when the name has none.
    EXPECT_EQ(savePathFor("C:\\x\\holiday.bmp", 0), "C:\\x\\holiday.png");
    EXPECT_EQ(savePathFor("C:\\x\\holiday", 0), "C:\\x\\holiday.png");
    // The dot in the folder is not an extension, so .jpg is appended to the name.
    EXPECT_EQ(savePathFor("C:\\my.pics\\photo", 1), "C:\\my.pics\\photo.jpg");
    // Only .2016 is taken as the extension and replaced.
    EXPECT_EQ(savePathFor("C:\\x\\my photo.2016", 3), "C:\\x\\my photo.jp2");
    EXPECT_EQ(saveFilter(3).format, ImageFormat::Jpeg2000);
    // Each filter carries its own quality setting: 3 for JPEG 2000 and 8 for JPEG.
    EXPECT_EQ(saveFilter(3).qualitySetting, 3);
    EXPECT_EQ(saveFilter(1).qualitySetting, 8);
    EXPECT_EQ(saveFilter(4).format, ImageFormat::Bmp);
    // The indexed PNG filter still writes a .png file.
    EXPECT_EQ(savePathFor("C:\\x\\poster.bmp", 5), "C:\\x\\poster.png");
    EXPECT_EQ(savePathFor("C:\\x\\poster.bmp", 6), "C:\\x\\poster.gif");
    EXPECT_EQ(saveFilter(6).format, ImageFormat::Gif);
    EXPECT_EQ(saveFilter(5).format, ImageFormat::PngIndexed);
}

TEST(FileRequests, StatusText) { EXPECT_EQ(fileStatusText("D:\\img\\a.png", 640, 480), "a.png  |  (640 x 480)"); }

}  // namespace
}  // namespace tarnel

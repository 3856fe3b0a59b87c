#include "io/file_commands.h"

#include <filesystem>
#include <system_error>

#include "io/image_file.h"

namespace tarnel {

bool pathExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(reinterpret_cast<const char8_t*>(path.c_str())), ec);
}

void runLoadCommand(FileCommandHost& host, FileState& state) {
    state.currentFilePath = host.currentFilePath();
    const FileChoice choice = host.openFileRequester(loadRequest(state));
    if (choice.path.empty()) return;
    loadChosenFile(host, state, choice);
}

void loadChosenFile(FileCommandHost& host, FileState& state, const FileChoice& choice) {
    // The requester's folder and filter follow the choice; the current file
    // and the image name change only with the picture in view, so that a
    // failed load cannot make Save offer the old pixels under the new name.
    const FileState before = state;
    acceptLoadChoice(state, choice.path, choice.filterIndex);

    host.beginLongWork();
    LoadResult loaded;
    // A stopped load is as a failed one, without a word.
    const bool finished = host.workRunner().run("Loading", [&] { loaded = loadImageFile(choice.path); });
    if (finished && loaded.ok()) {
        host.setCurrentFilePath(state.currentFilePath);
        host.setImageName(state.imageName);
        host.installLoadedImage(std::move(loaded.image));
    } else {
        state.currentFilePath = before.currentFilePath;
        state.imageName = before.imageName;
    }
    host.endLongWork();
    if (!finished) return;
    if (!loaded.ok()) host.showError(std::string(kLoadErrorTitle), "The image could not be loaded.\n" + loaded.message);
    else if (!loaded.damage.empty())
        host.showError(std::string(kLoadErrorTitle),
                       std::string(kDamagedFileText) + "\n\"" + choice.path + "\": " + loaded.damage);
    else if (!loaded.note.empty())
        host.showError(std::string(kLoadErrorTitle), "\"" + choice.path + "\": " + loaded.note);
}

void loadNamedFile(FileCommandHost& host, FileState& state, const std::string& path) {
    state.currentFilePath = host.currentFilePath();
    // No requester was shown: the filter the next one preselects stays.
    loadChosenFile(host, state, FileChoice{path, state.loadFilterIndex});
}

void runSaveCommand(FileCommandHost& host, FileState& state) {
    state.currentFilePath = host.currentFilePath();
    const FileChoice choice = host.saveFileRequester(saveRequest(state));
    if (choice.path.empty()) return;

    state.saveFilterIndex = choice.filterIndex;
    const std::string path = savePathFor(choice.path, state.saveFilterIndex);
    if (pathExists(path) && !host.askYesNo(std::string(kOverwriteTitle), std::string(kOverwriteText))) return;

    const Image* image = host.workingImage();
    if (!image) return;
    const SaveFilter filter = saveFilter(state.saveFilterIndex);
    host.beginLongWork();
    SaveResult saved;
    // A stopped save leaves no file and changes nothing.
    const bool finished = host.workRunner().run(
        "Saving", [&] { saved = saveImageFile(path, *image, filter.format, filter.qualitySetting); });
    host.endLongWork();
    if (!finished) return;
    if (!saved.ok) {
        host.showError(std::string(kSaveErrorTitle), "The image was not saved.\n" + saved.message);
        return;
    }
    state.currentFilePath = path;
    host.setCurrentFilePath(path);
    host.setFileStatus(fileStatusText(path, image->width(), image->height()));
}

}  // namespace tarnel

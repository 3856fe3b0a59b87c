/*
 * Turns the pipe-separated filter lists into the Qt requester descriptions for Load and Save, and
 * keeps the shared FileState in step with each choice. loadRequest seeds the load folder once, and
 * acceptLoadChoice then records every chosen file. saveRequest first moves the save filter to
 * match the current file's extension. After the requester closes, saveFilter and savePathFor turn
 * the chosen index and path into the format, quality and name actually written.
 */
#include "io/file_requests.h"

#include <algorithm>
#include <array>

#include "io/file_names.h"
#include "io/image_codec.h"

namespace tarnel {
namespace {

// Indexed in the order of kSaveFilterList's labels; entries 0 and 5 share ".png" and differ only
// in format.
constexpr std::array<SaveFilter, 7> kSaveFilters = {{
    {".png", ImageFormat::Png, saveQualitySetting(ImageFormat::Png)},
    {".jpg", ImageFormat::Jpeg, saveQualitySetting(ImageFormat::Jpeg)},
    {".jpeg", ImageFormat::Jpeg, saveQualitySetting(ImageFormat::Jpeg)},
    {".jp2", ImageFormat::Jpeg2000, saveQualitySetting(ImageFormat::Jpeg2000)},
    {".bmp", ImageFormat::Bmp, saveQualitySetting(ImageFormat::Bmp)},
    {".png", ImageFormat::PngIndexed, saveQualitySetting(ImageFormat::PngIndexed)},
    {".gif", ImageFormat::Gif, saveQualitySetting(ImageFormat::Gif)},
}};

// Extensions that select a save filter, in the order they are compared, with
// the filter each selects. A GIF's name selects "image.gif", so that a GIF
// loaded, touched up and saved stays a GIF.
struct FilterExtension {
    std::string_view extension;
    int filterIndex;
};
// Only these names move the index; "png" always picks 0, never the indexed entry 5, and an
// unlisted extension such as "jp2" keeps the current index.
constexpr std::array<FilterExtension, 6> kFilterExtensions = {
    {{"png", 0}, {"jpg", 1}, {"jpeg", 2}, {"jpeg2000", 3}, {"bmp", 4}, {"gif", 6}}};

// Empty parts are kept: "a;;b" gives "a", "", "b", and an empty text gives one empty part.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

FileRequest makeRequest(std::string_view title, std::string defaultPath, std::string_view filterList, int index) {
    FileRequest request;
    request.title = std::string(title);
    request.defaultPath = std::move(defaultPath);
    request.filters = qtFilters(filterList);
    request.qtFilter = joinQtFilters(request.filters);
    request.filterIndex = index;
    return request;
}

}  // namespace

std::vector<std::string> qtFilters(std::string_view filterList) {
    const std::vector<std::string_view> parts = split(filterList, '|');
    std::vector<std::string> filters;
    // Parts are taken as label/patterns pairs; an odd trailing label has no partner and is
    // dropped. For example, "all supported formats|*.png;*.jpg;*.jpeg;*.jp2;;*.bmp" yields "all
    // supported formats (*.png *.jpg *.jpeg *.jp2 *.bmp)".
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string patterns;
        for (std::string_view pattern : split(parts[i + 1], ';')) {
            if (pattern.empty()) continue;
            if (!patterns.empty()) patterns += ' ';
            // "*.*" means every file; to Qt it means names with a dot.
            patterns += pattern == "*.*" ? std::string_view("*") : pattern;
        }
        filters.push_back(std::string(parts[i]) + " (" + patterns + ")");
    }
    return filters;
}

std::string joinQtFilters(const std::vector<std::string>& filters) {
    std::string joined;
    for (const std::string& f : filters) {
        if (!joined.empty()) joined += ";;";
        joined += f;
    }
    return joined;
}

FileState initialFileState(std::string_view lastPath) {
    FileState state;
    // No separator is inserted, so the name is appended to lastPath exactly as given.
    state.currentFilePath = std::string(lastPath) + std::string(kNoImageLoadedName);
    return state;
}

FileRequest loadRequest(FileState& state) {
    // firstLoad is cleared only here; later requesters reuse loadFolder, which acceptLoadChoice
    // updates.
    if (state.firstLoad) {
        state.firstLoad = false;
        state.loadFolder = folderPart(state.currentFilePath);
    }
    return makeRequest(kLoadTitle, state.loadFolder, kLoadFilterList, state.loadFilterIndex);
}

void acceptLoadChoice(FileState& state, const std::string& path, int filterIndex) {
    state.currentFilePath = path;
    state.loadFilterIndex = filterIndex;
    state.imageName = filePartWithoutExtension(path);
    state.loadFolder = folderPart(path);
}

int saveFilterIndexFor(std::string_view path, int current) {
    const std::string extension = toLowerAscii(pathExtension(path));
    for (const FilterExtension& f : kFilterExtensions)
        if (extension == f.extension) return f.filterIndex;
    return current;
}

FileRequest saveRequest(FileState& state) {
    // Follows the file last loaded or saved, so after loading "x.gif" the requester preselects
    // index 6.
    state.saveFilterIndex = saveFilterIndexFor(state.currentFilePath, state.saveFilterIndex);
    return makeRequest(kSaveTitle, folderPart(state.currentFilePath) + state.imageName, kSaveFilterList,
                       state.saveFilterIndex);
}

SaveFilter saveFilter(int filterIndex) {
    // Out-of-range indices clamp to the ends: -1 gives entry 0 and 9 gives entry 6.
    return kSaveFilters[static_cast<std::size_t>(
        std::clamp(filterIndex, 0, static_cast<int>(kSaveFilters.size()) - 1))];
}

std::string savePathFor(std::string_view chosenPath, int filterIndex) {
    std::string path = unquotedPath(chosenPath);
    // A dot counts only inside the file part, so "C:/my.dir/pic" with filter 0 becomes
    // "C:/my.dir/pic.png", and "pic.old.jpg" becomes "pic.old.png".
    const std::size_t nameStart = path.find_last_of("\\/") == std::string::npos ? 0 : path.find_last_of("\\/") + 1;
    const std::size_t dot = path.rfind('.');
    if (dot != std::string::npos && dot >= nameStart) path.erase(dot);
    return path + std::string(saveFilter(filterIndex).extension);
}

std::string fileStatusText(std::string_view currentFilePath, int width, int height) {
    return filePart(currentFilePath) + "  |  (" + std::to_string(width) + " x " + std::to_string(height) + ")";
}

}  // namespace tarnel

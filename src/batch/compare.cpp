/*
 * Runs each quantize method from compareEntries on its own copy of one image, timing it and
 * measuring it against the source. It then sizes the results that can be indexed as palette PNGs
 * in parallel, and sorts the rows by falling PSNR with the name as tie-break. compareTable turns
 * those rows into fixed-width text. contactSheet lays the source's area and each kept result's
 * area out as labelled tiles in a near-square grid. runCompare drives it all in order: decode,
 * clip the area, compare (keeping results only when a sheet is asked for), print the table, write
 * the sheet.
 */
#include "batch/compare.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <ostream>

#include "batch/batch.h"
#include "batch/steps.h"
#include "core/bitmap_font.h"
#include "core/parallel.h"
#include "io/png_indexed.h"

namespace tarnel::batch {
namespace {

std::string psnrText(double psnr) {
    if (std::isinf(psnr)) return "infinite";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", psnr);
    return text;
}

}  // namespace

// Scans every allowed level count and keeps one only when its cube is strictly closer to colors,
// so ties stay with the smaller count. With colors 100, 4 levels give 64 (off by 36) and 5 give
// 125 (off by 25), so 5 wins when both are in range.
int nearestUniformLevels(int colors) {
    int best = kUniformMinLevels;
    for (int levels = kUniformMinLevels; levels <= kUniformMaxLevels; ++levels)
        if (std::abs(levels * levels * levels - colors) < std::abs(best * best * best - colors)) best = levels;
    return best;
}

// One entry per method index from 0 up to kQuantizeMethodCount, in that order, each sharing the
// same dither flag.
std::vector<CompareEntry> compareEntries(int colors, bool dither) {
    std::vector<CompareEntry> entries;
    for (int m = 0; m < kQuantizeMethodCount; ++m) {
        CompareEntry entry;
        entry.method = static_cast<QuantizeMethod>(m);
        entry.options.dither = dither;
        entry.name = methodRow(entry.method).commandName;
        // Uniform's limit counts levels per channel, not colours, so it gets the level count whose
        // cube is nearest colors. Other methods with an editable limit take colors itself, and the
        // rest keep the default options' limit.
        if (entry.method == QuantizeMethod::Uniform) entry.options.limit = nearestUniformLevels(colors);
        else if (hasEditableLimit(entry.method)) entry.options.limit = colors;
        // Only methods with an editable limit get ",N" appended, matching the METHOD,LIMIT form
        // the quantize step accepts.
        if (hasEditableLimit(entry.method)) entry.name.append(",").append(std::to_string(entry.options.limit));
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<CompareRow> compareMethods(const Image& image, int colors, bool dither, bool keepResults) {
    using Clock = std::chrono::steady_clock;
    // Built once from the untouched source, so every method's result is measured against the same
    // reference.
    const QualityReference reference(image);
    std::vector<CompareRow> rows;
    // The methods run one after the other, so that each one's time is its
    // own; the palette PNGs, which cost most (deflate at level 9), are then
    // sized on every core.
    std::vector<std::optional<IndexedPixels>> palettes;
    Image result;
    for (const CompareEntry& entry : compareEntries(colors, dither)) {
        // Each method starts from a fresh copy of the source, since runMethod changes result in
        // place over its whole rect.
        result = image;
        const auto start = Clock::now();
        runMethod(result, result.rect(), entry.method, entry.options);
        CompareRow row;
        // Only runMethod lies inside the timed span; measuring, indexing and PNG sizing are not
        // counted.
        row.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        row.name = entry.name;
        row.quality = reference.measure(result);
        // An empty optional marks a result that cannot be indexed. The slot is still pushed, so
        // palettes stays aligned with rows by position until the sort below.
        palettes.push_back(indexPixels(result));
        row.indexed = palettes.back().has_value();
        // After the move, result is reassigned from image on the next pass. Without keepResults
        // each row keeps a default Image.
        if (keepResults) row.result = std::move(result);
        rows.push_back(std::move(row));
    }
    // Work estimate for runTasks: source pixels times the number of rows, widened to 64 bits so
    // the product cannot overflow int.
    const std::int64_t work = static_cast<std::int64_t>(image.pixelCount()) * static_cast<std::int64_t>(rows.size());
    // Each task writes only its own row's pngBytes, so the tasks share no written state. Rows
    // without a palette keep pngBytes 0.
    runTasks(static_cast<int>(rows.size()), work, [&](int i) {
        const std::optional<IndexedPixels>& pixels = palettes[static_cast<std::size_t>(i)];
        if (!pixels) return;
        // The PNG goes into a sink that only counts bytes, so its size is known without keeping
        // the encoded data.
        CountingSink sink;
        encodeIndexedPng(*pixels, image.width(), image.height(), sink);
        rows[static_cast<std::size_t>(i)].pngBytes = sink.bytes;
    });
    // Sorting must wait until the parallel pass is done, because that pass finds each row's
    // palette by the row's position before sorting.
    std::stable_sort(rows.begin(), rows.end(), [](const CompareRow& a, const CompareRow& b) {
        if (a.quality.psnr != b.quality.psnr) return a.quality.psnr > b.quality.psnr;
        return a.name < b.name;
    });
    return rows;
}

std::string compareTable(const std::vector<CompareRow>& rows) {
    char line[160];
    std::snprintf(line, sizeof line, "%-16s %7s %9s %10s %9s %11s\n", "method", "colours", "PSNR dB", "mean dE76",
                  "time ms", "palette PNG");
    std::string table = line;
    for (const CompareRow& row : rows) {
        const std::string bytes = row.indexed ? std::to_string(row.pngBytes) : std::string("-");
        std::snprintf(line, sizeof line, "%-16s %7d %9s %10.2f %9.1f %11s\n", row.name.c_str(), row.quality.colors,
                      psnrText(row.quality.psnr).c_str(), row.quality.meanDeltaE, row.ms, bytes.c_str());
        table += line;
    }
    return table;
}

std::string tileLabel(const CompareRow& row) { return row.name + " " + psnrText(row.quality.psnr) + " dB"; }

// Smallest column count whose square covers tiles. Seventeen tiles give 5 columns, since 4*4 = 16
// < 17 <= 25; zero or one tile gives 1.
int sheetColumns(int tiles) {
    int columns = 1;
    while (columns * columns < tiles) ++columns;
    return columns;
}

Image contactSheet(const Image& source, const std::vector<CompareRow>& rows, const Rect& area) {
    // One extra tile for the source, which always comes first.
    const int tiles = static_cast<int>(rows.size()) + 1;
    const int columns = sheetColumns(tiles);
    // Ceiling division: 17 tiles in 5 columns need 4 grid rows.
    const int gridRows = (tiles + columns - 1) / columns;
    const int tileWidth = area.width(), tileHeight = area.height();
    // A gap sits before every column and after the last. For example, 5 columns of 100-pixel tiles
    // with gap 4 make 5*100 + 6*4 = 524 pixels.
    Image sheet(columns * tileWidth + (columns + 1) * kSheetGap, gridRows * tileHeight + (gridRows + 1) * kSheetGap, 24,
                kSheetBackground);
    std::vector<std::string> labels{"source"};
    for (const CompareRow& row : rows) labels.push_back(tileLabel(row));
    // Labels at twice the font size when every one fits its tile, else at size one.
    int scale = 2;
    // One label too wide at scale 2 drops every label to scale 1, so all tiles share one text
    // size.
    for (const std::string& label : labels)
        if (textWidth(label, scale) + 2 * kLabelPadding > tileWidth) scale = 1;
    for (int t = 0; t < tiles; ++t) {
        const Image& image = t == 0 ? source : rows[static_cast<std::size_t>(t - 1)].result;
        // Every tile copies the same area, so each result lines up pixel for pixel with the source
        // tile.
        Image tile = image.copy(area);
        const std::string& label = labels[static_cast<std::size_t>(t)];
        // Inclusive rect covering the text plus padding on each side, hence the -1 on right and
        // bottom.
        const Rect box{0, 0, textWidth(label, scale) + 2 * kLabelPadding - 1,
                       kGlyphHeight * scale + 2 * kLabelPadding - 1};
        // Clipped to the tile, so a label box larger than a small area is not filled outside the
        // tile's rows.
        const Rect clipped = intersected(box, tile.rect());
        for (int y = clipped.top; y <= clipped.bottom; ++y)
            std::fill(tile.row(y) + clipped.left, tile.row(y) + clipped.right + 1, kLabelBackground);
        drawText(tile, kLabelPadding, kLabelPadding, label, kLabelText, scale);
        // Tiles fill the grid left to right, then top to bottom: tile t sits at column t % columns
        // and grid row t / columns.
        const int x = kSheetGap + (t % columns) * (tileWidth + kSheetGap);
        const int y = kSheetGap + (t / columns) * (tileHeight + kSheetGap);
        for (int row = 0; row < tileHeight; ++row) {
            const Color* from = tile.row(row);
            Color* to = sheet.row(y + row) + x;
            for (int col = 0; col < tileWidth; ++col) to[col] = from[col] & kColorMask;
        }
    }
    return sheet;
}

int runCompare(const CompareJob& job, std::ostream& out, std::ostream& err) {
    std::string error, damage;
    const Image image = decodeFile(job.input, error, damage);
    if (image.isNull()) {
        err << "tarnel-batch: cannot read \"" << job.input << "\": " << error << "\n";
        return kExitFailure;
    }
    // The requested area clipped to the image; an empty result means it does not overlap the image
    // at all.
    const Rect area = clippedArea(image, job.area);
    if (area.isEmpty()) {
        err << "tarnel-batch: --area lies outside the " << image.width() << " x " << image.height() << " image\n";
        return kExitFailure;
    }
    std::vector<CompareRow> rows;
    // Out-of-memory while running the methods becomes a failure message and exit code rather than
    // ending the process.
    try {
        rows = compareMethods(image, job.colors, job.dither, !job.sheet.empty());
    } catch (const std::bad_alloc&) {
        err << "tarnel-batch: not enough memory to compare the methods\n";
        return kExitFailure;
    }
    // The table is printed before the sheet is written, so it appears even when writing the sheet
    // fails.
    out << compareTable(rows);
    if (!job.sheet.empty() &&
        !encodeFile(contactSheet(image, rows, area), job.sheet, OutputFormat::Png, PngMode::Rgb, error)) {
        err << "tarnel-batch: cannot write the sheet: " << error << "\n";
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace tarnel::batch

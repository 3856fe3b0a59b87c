/*
 * Builds one zlib stream by deflating bands of rows independently and joining the results.
 * deflateRows cuts the rows into bands and has runTasks make and compress each band into its own
 * Band slot. It then lays out the pieces: a two-byte header, each band's raw deflate data in band
 * order, and an Adler-32 folded from the bands' sums. Every band but the last ends with a full
 * flush, which byte-aligns it and drops the history, so the next band, begun with an empty window,
 * continues a valid stream.
 */
#include "io/parallel_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <new>

#include "core/parallel.h"
#include "core/progress.h"

namespace tarnel {
namespace {

constexpr int kWindowBits = 15;             // 32 KiB of history, as a zlib header with CMF 0x78 declares
constexpr int kMemLevel = 9;                // the largest hash table: faster at high levels, never larger output
constexpr std::uint8_t kZlibMethod = 0x78;  // deflate, 32 KiB window
constexpr std::uint32_t kHeaderCheck = 31;  // (CMF * 256 + FLG) must be a multiple of this
// Slack past deflateBound for the empty stored block a flush adds.
constexpr std::size_t kFlushSlack = 64;

// adler starts at 1, the Adler-32 of no bytes; ok stays false unless deflateBand gets to its end,
// and any band left not ok makes deflateRows return nothing.
struct Band {
    std::vector<std::uint8_t> data;
    std::uint32_t adler = 1;
    std::size_t inputBytes = 0;
    bool ok = false;
};

// Ends the zlib stream on every way out of deflateBand, returns and exceptions alike, but only
// once init has succeeded.
struct Deflater {
    z_stream z{};
    bool open = false;
    ~Deflater() {
        if (open) deflateEnd(&z);
    }
};

std::uint8_t levelFlags(int level) {
    // FLEVEL: 0 fastest .. 3 slowest, as zlib itself writes it.
    const int flevel = level <= 1 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    const std::uint32_t flg = static_cast<std::uint32_t>(flevel) << 6;
    // Worked: level 9 gives FLEVEL 3 and FLG bits 0xC0; 0x78C0 % 31 is 5, so the check is 26 and
    // FLG is 0xDA. Level 6 gives 0x9C. A remainder of 0 would make the check 31, which the final %
    // 31 turns into 0.
    const std::uint32_t check = kHeaderCheck - ((std::uint32_t{kZlibMethod} << 8 | flg) % kHeaderCheck);
    return static_cast<std::uint8_t>(flg | (check % kHeaderCheck));
}

void deflateBand(Band& band, const std::vector<std::uint8_t>& input, int level, bool last) {
    Deflater d;
    // Negative window bits give raw deflate with no header or trailer; deflateRows writes those
    // once for the whole stream.
    if (deflateInit2(&d.z, level, Z_DEFLATED, -kWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
        // A failure without a message is thrown as out of memory; one with a message leaves the
        // band not ok.
        if (d.z.msg == nullptr) throw std::bad_alloc();
        return;
    }
    d.open = true;
    band.data.resize(deflateBound(&d.z, static_cast<uLong>(input.size())) + kFlushSlack);
    d.z.next_in = const_cast<Bytef*>(input.data());
    d.z.avail_in = static_cast<uInt>(input.size());
    d.z.next_out = band.data.data();
    d.z.avail_out = static_cast<uInt>(band.data.size());
    const int flush = last ? Z_FINISH : Z_FULL_FLUSH;
    for (;;) {
        const int status = deflate(&d.z, flush);
        if (status == Z_STREAM_END) break;
        // Z_BUF_ERROR means no progress was possible: with output room left the band fails, with
        // none the buffer doubles and deflate goes on.
        if (status != Z_OK && status != Z_BUF_ERROR) return;
        if (d.z.avail_out > 0) {
            if (!last && status == Z_OK) break;  // the flush is complete
            if (status == Z_BUF_ERROR) return;
            continue;
        }
        const std::size_t used = band.data.size();  // out of room: grow and go on
        band.data.resize(band.data.size() * 2);
        d.z.next_out = band.data.data() + used;
        d.z.avail_out = static_cast<uInt>(band.data.size() - used);
    }
    band.data.resize(band.data.size() - d.z.avail_out);
    // Raw deflate keeps no Adler-32, so the band's input is summed here for deflateRows to fold
    // in.
    band.adler = static_cast<std::uint32_t>(adler32(1, input.data(), static_cast<uInt>(input.size())));
    band.inputBytes = input.size();
    band.ok = true;
}

}  // namespace

int deflateBandRows(std::size_t rowBytes) {
    return static_cast<int>(std::max<std::size_t>(1, kDeflateBandBytes / std::max<std::size_t>(rowBytes, 1)));
}

std::size_t ZlibStream::size() const {
    std::size_t total = 0;
    for (const auto& piece : pieces) total += piece.size();
    return total;
}

std::vector<std::uint8_t> ZlibStream::joined() const {
    std::vector<std::uint8_t> out;
    out.reserve(size());
    for (const auto& piece : pieces) out.insert(out.end(), piece.begin(), piece.end());
    return out;
}

std::optional<ZlibStream> deflateRows(int rows, std::size_t rowBytes, int level, const RowSource& source,
                                      int bandRows) {
    if (bandRows <= 0) bandRows = deflateBandRows(rowBytes);
    // Example: 10 rows in bands of 4 give 3 bands, rows 0–3, 4–7 and 8–9. With no rows there is
    // still one empty band, which as the last finishes the stream.
    const int bandCount = rows <= 0 ? 1 : (rows + bandRows - 1) / bandRows;
    std::vector<Band> bands(static_cast<std::size_t>(bandCount));
    const std::int64_t work = static_cast<std::int64_t>(std::max(rows, 0)) * static_cast<std::int64_t>(rowBytes);
    // Progress by rows, a band's rows once deflated (most of its time); a
    // stop is taken between a band's making and its deflating too.
    WorkCounter done(std::max(rows, 0));
    runTasks(bandCount, work, [&](int i) {
        const int top = i * bandRows;
        const int bottom = std::min(rows, top + bandRows);
        std::vector<std::uint8_t> input(static_cast<std::size_t>(std::max(bottom - top, 0)) * rowBytes);
        for (int y = top; y < bottom; ++y) source(y, input.data() + static_cast<std::size_t>(y - top) * rowBytes);
        checkCancelled();
        deflateBand(bands[static_cast<std::size_t>(i)], input, level, i == bandCount - 1);
        done.add(std::max(bottom - top, 0));
    });

    ZlibStream stream;
    stream.pieces.reserve(bands.size() + 2);
    stream.pieces.push_back({kZlibMethod, levelFlags(level)});
    std::uint32_t adler = 1;
    for (Band& b : bands) {
        if (!b.ok) return std::nullopt;
        // The fold runs in band order and needs each band's input length, since the sum depends on
        // where the bytes sit.
        adler = static_cast<std::uint32_t>(adler32_combine(adler, b.adler, static_cast<z_off_t>(b.inputBytes)));
        stream.pieces.push_back(std::move(b.data));
    }
    std::vector<std::uint8_t> check;
    for (int shift = 24; shift >= 0; shift -= 8) check.push_back(static_cast<std::uint8_t>(adler >> shift));
    stream.pieces.push_back(std::move(check));
    return stream;
}

}  // namespace tarnel

#include "io/jp2_codec.h"

#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "core/progress.h"
#include "io/jp2_budget.h"

namespace tarnel {
namespace {

constexpr std::uint8_t kJp2Signature[12] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
constexpr std::uint8_t kCodestreamStart[4] = {0xFF, 0x4F, 0xFF, 0x51};
constexpr int kMaxResolutions = 6;  // the library's default number of resolutions
constexpr int kEncodeTileSide = 2048;

struct MemoryStream {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
    QuietProgress* report = nullptr;
};

// The library reads tile after tile as it decodes them, so the share of the
// data read is the progress. A stop ends the data as if the file ended: the
// library then fails or finishes with the tiles it has, and the caller drops
// the result. (The decoding of a tile itself cannot be stopped.)
OPJ_SIZE_T readMemory(void* buffer, OPJ_SIZE_T count, void* user) {
    auto* s = static_cast<MemoryStream*>(user);
    if (s->report && s->report->advance(static_cast<std::int64_t>(s->pos), static_cast<std::int64_t>(s->size)))
        return static_cast<OPJ_SIZE_T>(-1);
    if (s->pos >= s->size) return static_cast<OPJ_SIZE_T>(-1);
    const std::size_t n = std::min<std::size_t>(count, s->size - s->pos);
    std::memcpy(buffer, s->data + s->pos, n);
    s->pos += n;
    return n;
}

OPJ_OFF_T skipMemory(OPJ_OFF_T count, void* user) {
    auto* s = static_cast<MemoryStream*>(user);
    if (count < 0) {
        const std::size_t back = std::min<std::size_t>(static_cast<std::size_t>(-count), s->pos);
        s->pos -= back;
        return -static_cast<OPJ_OFF_T>(back);
    }
    if (s->pos >= s->size) return -1;
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), s->size - s->pos);
    s->pos += n;
    return static_cast<OPJ_OFF_T>(n);
}

OPJ_BOOL seekMemory(OPJ_OFF_T position, void* user) {
    auto* s = static_cast<MemoryStream*>(user);
    if (position < 0 || static_cast<std::size_t>(position) > s->size) return OPJ_FALSE;
    s->pos = static_cast<std::size_t>(position);
    return OPJ_TRUE;
}

// The writer's stream: a raw codestream is written front to back, so the
// library never skips or seeks back.
OPJ_SIZE_T writeSink(void* buffer, OPJ_SIZE_T count, void* user) {
    auto* out = static_cast<ByteSink*>(user);
    return out->write(static_cast<const std::uint8_t*>(buffer), count) ? count : static_cast<OPJ_SIZE_T>(-1);
}

OPJ_OFF_T refuseSkip(OPJ_OFF_T, void*) { return -1; }
OPJ_BOOL refuseSeek(OPJ_OFF_T, void*) { return OPJ_FALSE; }

void onError(const char* text, void* user) {
    auto* message = static_cast<std::string*>(user);
    if (message->empty() && text) {
        *message = text;
        while (!message->empty() && (message->back() == '\n' || message->back() == ' ')) message->pop_back();
    }
}

void onQuiet(const char*, void*) {}

// Owns the library objects of one decode or encode.
struct Session {
    opj_codec_t* codec = nullptr;
    opj_stream_t* stream = nullptr;
    opj_image_t* image = nullptr;
    std::string message;

    ~Session() {
        if (image) opj_image_destroy(image);
        if (codec) opj_destroy_codec(codec);
        if (stream) opj_stream_destroy(stream);
    }
    void setHandlers() {
        opj_set_error_handler(codec, onError, &message);
        opj_set_warning_handler(codec, onQuiet, nullptr);
        opj_set_info_handler(codec, onQuiet, nullptr);
    }
};

// The grid the decoded image has: the reference grid, or the grid of the
// components when they all share one subsampling. x0 and y0 are its first
// column and row, dx and dy its step on the reference grid.
struct OutputGrid {
    std::int64_t x0 = 0, y0 = 0, width = 0, height = 0;
    std::int64_t dx = 1, dy = 1;
};

std::int64_t ceilDiv(std::int64_t a, std::int64_t b) { return (a + b - 1) / b; }

OutputGrid outputGrid(const opj_image_t& image) {
    OutputGrid g;
    if (image.numcomps >= 1 && image.comps[0].dx > 0 && image.comps[0].dy > 0) {
        g.dx = image.comps[0].dx;
        g.dy = image.comps[0].dy;
        for (OPJ_UINT32 i = 1; i < image.numcomps; ++i)
            if (image.comps[i].dx != g.dx || image.comps[i].dy != g.dy) g.dx = g.dy = 1;
    }
    g.x0 = ceilDiv(image.x0, g.dx);
    g.y0 = ceilDiv(image.y0, g.dy);
    g.width = ceilDiv(image.x1, g.dx) - g.x0;
    g.height = ceilDiv(image.y1, g.dy) - g.y0;
    return g;
}

// Reads one component's samples as 8-bit values on the output grid.
struct ComponentReader {
    const opj_image_comp_t* comp = nullptr;
    std::vector<int> columns;  // sample column for each image column
    int offset = 0;            // added to signed samples
    int maxValue = 255;
    bool direct = false;  // unsigned 8-bit samples, one per image column

    const OutputGrid* grid = nullptr;

    void setup(const OutputGrid& g, const opj_image_comp_t& c, int width) {
        comp = &c;
        grid = &g;
        columns.resize(static_cast<std::size_t>(width));
        for (int x = 0; x < width; ++x) {
            const std::int64_t gx = (g.x0 + x) * g.dx;
            const std::int64_t cx = gx / c.dx - static_cast<std::int64_t>(c.x0);
            columns[static_cast<std::size_t>(x)] = static_cast<int>(std::clamp<std::int64_t>(cx, 0, c.w - 1));
        }
        offset = c.sgnd ? (1 << (c.prec - 1)) : 0;
        maxValue = static_cast<int>((std::int64_t{1} << c.prec) - 1);
        direct = offset == 0 && maxValue == 255;
        for (int x = 0; x < width && direct; ++x) direct = columns[static_cast<std::size_t>(x)] == x;
    }
    const OPJ_INT32* row(int y) const {
        const std::int64_t gy = (grid->y0 + y) * grid->dy;
        const std::int64_t cy =
            std::clamp<std::int64_t>(gy / comp->dy - static_cast<std::int64_t>(comp->y0), 0, comp->h - 1);
        return comp->data + static_cast<std::size_t>(cy) * comp->w;
    }
    // Raw sample made unsigned and clamped to the component's range.
    int raw(const OPJ_INT32* r, int x) const {
        const std::int64_t v = static_cast<std::int64_t>(r[columns[static_cast<std::size_t>(x)]]) + offset;
        return static_cast<int>(std::clamp<std::int64_t>(v, 0, maxValue));
    }
    int to8(int v) const {
        if (maxValue == 255) return v;
        return static_cast<int>((static_cast<std::int64_t>(v) * 255 + maxValue / 2) / maxValue);
    }
    int value(const OPJ_INT32* r, int x) const { return to8(raw(r, x)); }
};

// Threads change only the speed, never the result. Small images do not
// repay starting them, and neither do small code-blocks: the library hands
// each code-block to a thread on its own.
constexpr std::uint64_t kThreadedPixels = std::uint64_t{1} << 20;
constexpr std::uint64_t kThreadedSamplesPerBlock = 1024;

void useAllCores(opj_codec_t* codec) {
    if (opj_has_thread_support()) opj_codec_set_threads(codec, opj_get_num_cpus());
}

bool usableComponent(const opj_image_comp_t& c) {
    return c.data && c.w > 0 && c.h > 0 && c.dx > 0 && c.dy > 0 && c.prec >= 1 && c.prec <= 30;
}

}  // namespace

bool isJp2File(std::span<const std::uint8_t> data) {
    return data.size() >= sizeof kJp2Signature && std::memcmp(data.data(), kJp2Signature, sizeof kJp2Signature) == 0;
}

bool isJ2kCodestream(std::span<const std::uint8_t> data) {
    return data.size() >= sizeof kCodestreamStart &&
           std::memcmp(data.data(), kCodestreamStart, sizeof kCodestreamStart) == 0;
}

namespace {

// The colour components in order, and the alpha component if any (-1).
struct Components {
    std::vector<int> colour;
    int alpha = -1;
};

// Picks the components of a decoded image; returns why it cannot be shown,
// or nullptr.
const char* findComponents(const opj_image_t& image, Components& out) {
    std::vector<int>& colour = out.colour;
    int& alpha = out.alpha;
    for (OPJ_UINT32 i = 0; i < image.numcomps; ++i) {
        if (!usableComponent(image.comps[i])) return "component without samples";
        if (image.comps[i].alpha && alpha < 0) alpha = static_cast<int>(i);
        else if (!image.comps[i].alpha) colour.push_back(static_cast<int>(i));
    }
    if (alpha < 0 && (colour.size() == 2 || colour.size() == 4)) {
        alpha = colour.back();
        colour.pop_back();
    }
    if (colour.empty()) return "no colour component";
    return nullptr;
}

// The decoded samples as a w x h image, 32-bit with an alpha component.
Image convertSamples(const opj_image_t& image, const OutputGrid& grid, const Components& components, int w, int h) {
    const std::vector<int>& colour = components.colour;
    const int alpha = components.alpha;
    const bool gray = colour.size() < 3;
    ComponentReader readers[4];
    const int colourCount = gray ? 1 : 3;
    for (int i = 0; i < colourCount; ++i) readers[i].setup(grid, image.comps[colour[i]], w);
    if (alpha >= 0) readers[3].setup(grid, image.comps[alpha], w);
    const bool sycc = !gray && image.color_space == OPJ_CLRSPC_SYCC;

    Image out(w, h, alpha >= 0 ? 32 : 24, 0);
    // The common case, 8-bit samples one per pixel, in a loop of its own:
    // it is most of the time spent here on large images.
    const bool direct = !sycc && readers[0].direct && (gray || (readers[1].direct && readers[2].direct)) &&
                        (alpha < 0 || readers[3].direct);
    auto clamp8 = [](OPJ_INT32 v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
    for (int y = 0; y < h && direct; ++y) {
        Color* dst = out.row(y);
        const OPJ_INT32* r0 = readers[0].row(y);
        const OPJ_INT32* r1 = gray ? r0 : readers[1].row(y);
        const OPJ_INT32* r2 = gray ? r0 : readers[2].row(y);
        const OPJ_INT32* ra = alpha >= 0 ? readers[3].row(y) : nullptr;
        for (int x = 0; x < w; ++x) dst[x] = rgba(clamp8(r0[x]), clamp8(r1[x]), clamp8(r2[x]), ra ? clamp8(ra[x]) : 0);
        reportProgress(y + 1, h);
    }
    for (int y = 0; y < h && !direct; ++y) {
        Color* dst = out.row(y);
        const OPJ_INT32* r0 = readers[0].row(y);
        const OPJ_INT32* r1 = gray ? nullptr : readers[1].row(y);
        const OPJ_INT32* r2 = gray ? nullptr : readers[2].row(y);
        const OPJ_INT32* ra = alpha >= 0 ? readers[3].row(y) : nullptr;
        for (int x = 0; x < w; ++x) {
            int r, g, b;
            if (gray) {
                r = g = b = readers[0].value(r0, x);
            } else if (sycc) {
                const int maxValue = readers[0].maxValue;
                const double yy = readers[0].raw(r0, x);
                const double cb = readers[1].raw(r1, x) - (readers[1].maxValue + 1) / 2;
                const double cr = readers[2].raw(r2, x) - (readers[2].maxValue + 1) / 2;
                auto channel = [&](double v) {
                    return readers[0].to8(static_cast<int>(std::clamp(std::nearbyint(v), 0.0, double(maxValue))));
                };
                r = channel(yy + 1.402 * cr);
                g = channel(yy - 0.344136 * cb - 0.714136 * cr);
                b = channel(yy + 1.772 * cb);
            } else {
                r = readers[0].value(r0, x);
                g = readers[1].value(r1, x);
                b = readers[2].value(r2, x);
            }
            dst[x] = rgba(r, g, b, ra ? readers[3].value(ra, x) : 0);
        }
        reportProgress(y + 1, h);
    }
    return out;
}

// Sets up the session to decode from input; false when the library cannot.
// Threads are used only where they repay starting them.
bool startDecoder(Session& s, MemoryStream& input, bool boxed, const Jpeg2000Cost& cost) {
    s.stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
    s.codec = opj_create_decompress(boxed ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    if (!s.stream || !s.codec) return false;
    opj_stream_set_user_data(s.stream, &input, nullptr);
    opj_stream_set_user_data_length(s.stream, input.size);
    opj_stream_set_read_function(s.stream, readMemory);
    opj_stream_set_skip_function(s.stream, skipMemory);
    opj_stream_set_seek_function(s.stream, seekMemory);
    s.setHandlers();
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(s.codec, &parameters)) return false;
    if (cost.pixels >= kThreadedPixels && cost.pixels >= kThreadedSamplesPerBlock * cost.codeBlocks)
        useAllCores(s.codec);
    return true;
}

// A stage of the library that failed, with what it said: data that ran out
// is truncated, anything else corrupt.
DecodeResult libraryFailure(const Session& s, const MemoryStream& input, const char* stage) {
    return decodeFailure(input.pos >= input.size ? DecodeError::Truncated : DecodeError::Corrupt,
                         std::string(stage) + (s.message.empty() ? "" : ": " + s.message));
}

// Whether the components and the size the header declares can be decoded.
std::optional<DecodeResult> checkHeader(const opj_image_t& header, const DecodeLimits& limits) {
    if (header.numcomps < 1 || header.numcomps > static_cast<OPJ_UINT32>(kMaxJpeg2000Components))
        return decodeFailure(DecodeError::Corrupt,
                             "unsupported number of components " + std::to_string(header.numcomps));
    for (OPJ_UINT32 i = 0; i < header.numcomps; ++i) {
        const opj_image_comp_t& c = header.comps[i];
        if (c.dx == 0 || c.dy == 0 || c.prec < 1 || c.prec > 30)
            return decodeFailure(DecodeError::Corrupt, "unsupported component layout");
    }
    const OutputGrid declared = outputGrid(header);
    if (std::string why = checkImageSize(declared.width, declared.height, limits); !why.empty())
        return decodeFailure(declared.width <= 0 || declared.height <= 0 ? DecodeError::Corrupt : DecodeError::TooLarge,
                             why);
    return std::nullopt;
}

}  // namespace

DecodeResult decodeJpeg2000(std::span<const std::uint8_t> data, const DecodeLimits& limits) {
    const bool boxed = isJp2File(data);
    if (!boxed && !isJ2kCodestream(data)) return decodeFailure(DecodeError::UnknownFormat, "not a JPEG 2000 file");

    Jpeg2000Cost cost;
    if (DecodeResult bad = estimateJpeg2000Cost(data, limits, cost); !bad.ok()) return bad;

    // The library's part, reading and decoding, is 90 % of the work.
    QuietProgress decoding(0, 0.9);
    MemoryStream input{data.data(), data.size(), 0, &decoding};
    Session s;
    if (!startDecoder(s, input, boxed, cost)) return decodeFailure(DecodeError::Corrupt, "OpenJPEG could not start");
    if (!opj_read_header(s.stream, s.codec, &s.image) || !s.image) {
        decoding.throwIfStopped();
        return libraryFailure(s, input, "bad JPEG 2000 header");
    }
    if (auto bad = checkHeader(*s.image, limits)) return std::move(*bad);

    const bool decoded = opj_decode(s.codec, s.stream, s.image) && opj_end_decompress(s.codec, s.stream);
    decoding.throwIfStopped();
    if (!decoded) return libraryFailure(s, input, "damaged JPEG 2000 data");

    const opj_image_t& image = *s.image;
    if (image.numcomps < 1) return decodeFailure(DecodeError::Corrupt, "inconsistent decoded image");
    const OutputGrid grid = outputGrid(image);
    const std::int64_t outWidth = grid.width;
    const std::int64_t outHeight = grid.height;
    if (!checkImageSize(outWidth, outHeight, limits).empty())
        return decodeFailure(DecodeError::Corrupt, "inconsistent decoded image");
    Components components;
    if (const char* why = findComponents(image, components)) return decodeFailure(DecodeError::Corrupt, why);
    DecodeResult result;
    const ProgressScope converting(0.9, 1);
    result.image = convertSamples(image, grid, components, static_cast<int>(outWidth), static_cast<int>(outHeight));
    return result;
}

namespace {

// One layer at rate, as many resolutions as the smaller side allows, tiles
// of tileSide (0: the whole image in one tile).
opj_cparameters_t encoderParameters(int w, int h, float rate, int tileSide) {
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    parameters.tcp_rates[0] = rate;
    parameters.cp_disto_alloc = 1;
    if (tileSide > 0) {
        parameters.tile_size_on = OPJ_TRUE;
        parameters.cp_tx0 = parameters.cp_ty0 = 0;
        parameters.cp_tdx = parameters.cp_tdy = tileSide;
    }
    // The library refuses more resolutions than the smaller side can halve into.
    int resolutions = 1;
    while (resolutions < kMaxResolutions && (std::min(w, h) >> resolutions) > 0) ++resolutions;
    parameters.numresolution = resolutions;
    return parameters;
}

// The samples of the tile r of source, component after component (red,
// green, blue and with count 4 alpha), one byte each.
void packTile(const Image& source, const Rect& r, int count, OPJ_BYTE* out) {
    const int tw = r.width(), th = r.height();
    const std::size_t plane = static_cast<std::size_t>(tw) * static_cast<std::size_t>(th);
    for (int y = 0; y < th; ++y) {
        const Color* src = source.row(r.top + y) + r.left;
        OPJ_BYTE* dst = out + static_cast<std::size_t>(y) * static_cast<std::size_t>(tw);
        for (int x = 0; x < tw; ++x) {
            const Color c = src[x];
            dst[x] = static_cast<OPJ_BYTE>(redOf(c));
            dst[plane + x] = static_cast<OPJ_BYTE>(greenOf(c));
            dst[2 * plane + x] = static_cast<OPJ_BYTE>(blueOf(c));
            if (count == 4) dst[3 * plane + x] = static_cast<OPJ_BYTE>(alphaOf(c));
        }
    }
}

// A w x h image of count 8-bit components (red, green, blue and with count
// 4 alpha), without samples: the tiles bring them. Null when out of memory.
opj_image_t* createTiledImage(int w, int h, int count) {
    opj_image_cmptparm_t parms[4];
    std::memset(parms, 0, sizeof parms);
    for (int i = 0; i < count; ++i) {
        parms[i].dx = parms[i].dy = 1;
        parms[i].w = static_cast<OPJ_UINT32>(w);
        parms[i].h = static_cast<OPJ_UINT32>(h);
        parms[i].prec = 8;
        parms[i].sgnd = 0;
    }
    opj_image_t* image = opj_image_tile_create(static_cast<OPJ_UINT32>(count), parms, OPJ_CLRSPC_SRGB);
    if (!image) return nullptr;
    image->x0 = image->y0 = 0;
    image->x1 = static_cast<OPJ_UINT32>(w);
    image->y1 = static_cast<OPJ_UINT32>(h);
    if (count == 4) image->comps[3].alpha = 1;
    return image;
}

// Hands the library each tile's samples, component after component, one
// byte each; false when it fails. A stop is taken between tiles (a tile's
// encoding cannot be stopped).
bool writeTiles(const Session& s, const Image& source, int tileSide, int count) {
    const int w = source.width(), h = source.height();
    const int tilesX = (w + tileSide - 1) / tileSide;
    const int tilesY = (h + tileSide - 1) / tileSide;
    const int tiles = tilesX * tilesY;
    std::vector<OPJ_BYTE> tile;
    for (int ty = 0; ty < tilesY; ++ty) {
        for (int tx = 0; tx < tilesX; ++tx) {
            reportProgress(ty * tilesX + tx, tiles);
            const int x0 = tx * tileSide, y0 = ty * tileSide;
            const int tw = std::min(tileSide, w - x0), th = std::min(tileSide, h - y0);
            const std::size_t plane = static_cast<std::size_t>(tw) * static_cast<std::size_t>(th);
            tile.resize(plane * static_cast<std::size_t>(count));
            packTile(source, Rect{x0, y0, x0 + tw - 1, y0 + th - 1}, count, tile.data());
            if (!opj_write_tile(s.codec, static_cast<OPJ_UINT32>(ty * tilesX + tx), tile.data(),
                                static_cast<OPJ_UINT32>(tile.size()), s.stream))
                return false;
        }
    }
    reportProgress(tiles, tiles);
    return true;
}

}  // namespace

std::string encodeJpeg2000(const Image& source, float rate, ByteSink& out) {
    if (source.isNull()) return "there is no image to write";
    const int count = source.depth() == 32 ? 4 : 3;
    const int w = source.width();
    const int h = source.height();
    // The library holds 32-bit samples of the tile it encodes: one tile for
    // a small image, else tiles of kEncodeTileSide.
    const bool tiled = w > kEncodeTileSide || h > kEncodeTileSide;
    const int tileSide = tiled ? kEncodeTileSide : std::max(w, h);
    Session s;
    s.image = createTiledImage(w, h, count);
    if (!s.image) return "out of memory";

    opj_cparameters_t parameters = encoderParameters(w, h, rate, tiled ? tileSide : 0);

    s.codec = opj_create_compress(OPJ_CODEC_J2K);
    s.stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
    if (!s.codec || !s.stream) return "OpenJPEG could not start";
    s.setHandlers();
    opj_stream_set_user_data(s.stream, &out, nullptr);
    opj_stream_set_write_function(s.stream, writeSink);
    opj_stream_set_skip_function(s.stream, refuseSkip);
    opj_stream_set_seek_function(s.stream, refuseSeek);
    auto failed = [&s] { return "JPEG 2000 encoding failed" + (s.message.empty() ? std::string() : ": " + s.message); };
    if (!opj_setup_encoder(s.codec, &parameters, s.image)) return failed();
    if (source.pixelCount() >= kThreadedPixels) useAllCores(s.codec);
    if (!opj_start_compress(s.codec, s.image, s.stream)) return failed();
    if (!writeTiles(s, source, tileSide, count)) return failed();
    if (!opj_end_compress(s.codec, s.stream)) return failed();
    return {};
}

}  // namespace tarnel

#include "quantize/refined.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "core/parallel.h"
#include "core/progress.h"
#include "quantize/quality.h"

namespace tarnel {

// How the palette is found:
//  1. the area's colours: exact when there are few (at most kExactColors);
//     else in cells of 4 values a side (8 for red, green and blue and 16 for
//     alpha when the area has transparency), and again in cells of 2 values
//     a side (alpha exact), each cell with the exact sums of its colours;
//  2. a start by variance: the set is split into boxes, each time the box
//     and the cut along one channel that lower the squared error most,
//     until there are `limit` boxes; their means start
//  3. k-means (Lloyd's passes) over the coarse set, then over the fine one.
// Distances are measured in a space where RGB is blended with how much the
// image's colours change in CIE Lab, so that what is saved in squared error
// is not spent on visible colour differences.
//
// Every sum is an integer and every choice is made by one thread in a fixed
// order or per sample, so neither the order of the work nor the number of
// threads changes any result.

namespace {

constexpr std::size_t kChannels = 4;
constexpr int kExactColors = 1 << 16;
constexpr int kCoarsePasses = 20;
constexpr int kFinePasses = 15;
// How much of the metric follows Lab (the rest is plain RGB).
constexpr double kLabShare = 0.2;
// Passes of the dither's refinement.
constexpr int kRefinePasses = 4;

using Point = std::array<float, kChannels>;

inline float distance(const Point& p, const Point& q) {
    float d = 0;
    for (std::size_t k = 0; k < kChannels; ++k) {
        const float e = p[k] - q[k];
        d += e * e;
    }
    return d;
}

// --- the space of the search ----------------------------------------------

// Premultiplied channels (r a, g a, b a) / 255, each colour channel less half
// the alpha (a colour drawn over mid grey) and the alpha at 1 / sqrt(2), so
// that the squared distance is the mean squared error of two colours drawn
// over black, mid grey and white; then the colour channels through an upper
// triangular transform T (the metric). In an opaque area alpha is constant
// and left out.
struct Space {
    bool alpha = false;  // an area with a pixel whose alpha is not 255
    std::array<float, 9> t{1, 0, 0, 0, 1, 0, 0, 0, 1};
    static constexpr float kAlphaWeight = 0.70710678f;

    int alphaOfPixel(Color c) const { return alpha ? alphaOf(c) : 255; }

    Point transform(float v0, float v1, float v2, float a) const {
        return {t[0] * v0 + t[1] * v1 + t[2] * v2, t[4] * v1 + t[5] * v2, t[8] * v2, a};
    }
    // From premultiplied channels and alpha (0..255 each).
    Point metric(const Point& q) const {
        if (!alpha) return transform(q[0], q[1], q[2], 0.0f);
        const float half = q[3] * 0.5f;
        return transform(q[0] - half, q[1] - half, q[2] - half, q[3] * kAlphaWeight);
    }
    Point premultiplied(const Point& m) const {
        const float v2 = m[2] / t[8];
        const float v1 = (m[1] - t[5] * v2) / t[4];
        const float v0 = (m[0] - t[1] * v1 - t[2] * v2) / t[0];
        if (!alpha) return {v0, v1, v2, 255.0f};
        const float a = m[3] / kAlphaWeight, half = a * 0.5f;
        return {v0 + half, v1 + half, v2 + half, a};
    }
    Point point(Color c) const {
        const float a = static_cast<float>(alphaOfPixel(c));
        const float scale = a * (1.0f / 255.0f);
        return metric({static_cast<float>(redOf(c)) * scale, static_cast<float>(greenOf(c)) * scale,
                       static_cast<float>(blueOf(c)) * scale, a});
    }
    // The mean of premultiplied sums kept in units of 1 / 255.
    Point mean(const std::array<std::uint64_t, kChannels>& sum, std::uint64_t count) const {
        Point q{};
        const double scale = 1.0 / (static_cast<double>(count) * 255.0);
        for (std::size_t k = 0; k < kChannels; ++k) q[k] = static_cast<float>(static_cast<double>(sum[k]) * scale);
        return metric(q);
    }
    // A box around the points of premultiplied colours between low and high.
    void box(const Point& low, const Point& high, Point& from, Point& to) const {
        float vl[3], vh[3];
        for (std::size_t k = 0; k < 3; ++k) {
            vl[k] = alpha ? low[k] - high[3] * 0.5f : low[k];
            vh[k] = alpha ? high[k] - low[3] * 0.5f : high[k];
        }
        for (std::size_t row = 0; row < 3; ++row) {
            float lo = 0, hi = 0;
            for (std::size_t col = row; col < 3; ++col) {
                const float c = t[row * 3 + col];
                lo += std::min(c * vl[col], c * vh[col]);
                hi += std::max(c * vl[col], c * vh[col]);
            }
            from[row] = lo;
            to[row] = hi;
        }
        from[3] = alpha ? low[3] * kAlphaWeight : 0.0f;
        to[3] = alpha ? high[3] * kAlphaWeight : 0.0f;
    }
};

// The metric for colours with weights: A = (1 - s) I + s G 3 / trace(G),
// with G the weighted mean of J^T J, J the Jacobian of Lab by the sRGB
// channels at each colour; T is A's Cholesky factor (A = T^T T).
// The colours are gathered in cubes of 16 values a side first, so that at
// most 4096 Jacobians are worked out.
void setMetric(Space& space, const std::vector<std::pair<Color, double>>& colors) {
    std::vector<double> cubes(4096, 0.0);
    for (const auto& [c, weight] : colors)
        cubes[static_cast<std::size_t>((redOf(c) >> 4) << 8 | (greenOf(c) >> 4) << 4 | (blueOf(c) >> 4))] += weight;
    double g[9] = {};
    double total = 0;
    for (std::size_t cube = 0; cube < cubes.size(); ++cube) {
        const double weight = cubes[cube];
        if (weight <= 0) continue;
        const int base[3] = {static_cast<int>(cube >> 8) * 16 + 8, static_cast<int>((cube >> 4) & 15) * 16 + 8,
                             static_cast<int>(cube & 15) * 16 + 8};
        const Lab lab0 = labOf(rgb(base[0], base[1], base[2]));
        double jacobian[3][3];
        for (int k = 0; k < 3; ++k) {
            int moved[3] = {base[0], base[1], base[2]};
            const int step = moved[k] > 250 ? -2 : 2;
            moved[k] += step;
            const Lab lab1 = labOf(rgb(moved[0], moved[1], moved[2]));
            jacobian[0][k] = (static_cast<double>(lab1.l) - lab0.l) / step;
            jacobian[1][k] = (static_cast<double>(lab1.a) - lab0.a) / step;
            jacobian[2][k] = (static_cast<double>(lab1.b) - lab0.b) / step;
        }
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                double v = 0;
                for (int m = 0; m < 3; ++m) v += jacobian[m][i] * jacobian[m][j];
                g[i * 3 + j] += weight * v;
            }
        total += weight;
    }
    if (total <= 0) return;
    const double trace = (g[0] + g[4] + g[8]) / total;
    if (!(trace > 0)) return;
    double a[9];
    for (int i = 0; i < 9; ++i) a[i] = kLabShare * g[i] / total * 3.0 / trace + (i % 4 == 0 ? 1.0 - kLabShare : 0.0);
    const double t00 = std::sqrt(a[0]), t01 = a[1] / t00, t02 = a[2] / t00;
    const double t11 = std::sqrt(a[4] - t01 * t01), t12 = (a[5] - t01 * t02) / t11;
    const double t22 = std::sqrt(a[8] - t02 * t02 - t12 * t12);
    space.t = {static_cast<float>(t00),
               static_cast<float>(t01),
               static_cast<float>(t02),
               0.0f,
               static_cast<float>(t11),
               static_cast<float>(t12),
               0.0f,
               0.0f,
               static_cast<float>(t22)};
}

// --- the colour set -----------------------------------------------------

// A colour of the set: how many pixels, the sums of their channels (each
// r a, g a, b a, a 255), and a straight colour that stands for them, for
// the box cuts.
struct Sample {
    std::uint64_t count = 0;
    std::array<std::uint64_t, kChannels> sum{};
    std::array<std::uint8_t, kChannels> key{};

    void add(Color c, const Space& space, std::uint64_t times = 1) {
        const std::uint64_t a = static_cast<std::uint64_t>(space.alphaOfPixel(c)) * times;
        count += times;
        sum[0] += static_cast<std::uint64_t>(redOf(c)) * a;
        sum[1] += static_cast<std::uint64_t>(greenOf(c)) * a;
        sum[2] += static_cast<std::uint64_t>(blueOf(c)) * a;
        sum[3] += a * 255;
    }
    void add(const Sample& other) {
        count += other.count;
        for (std::size_t k = 0; k < kChannels; ++k) sum[k] += other.sum[k];
    }
    // The key from the sums: the mean straight colour.
    void setKey() {
        const double alphaSum = static_cast<double>(sum[3]) / 255.0;
        for (std::size_t k = 0; k < 3; ++k)
            key[k] = static_cast<std::uint8_t>(
                alphaSum > 0 ? std::clamp(std::lround(static_cast<double>(sum[k]) / alphaSum), 0L, 255L) : 0);
        key[3] = static_cast<std::uint8_t>(std::lround(alphaSum / static_cast<double>(count)));
    }
};

Rect clippedArea(const Image& image, const Rect& area) { return intersected(area, image.rect()); }

bool hasTransparency(const Image& image, const Rect& r) {
    if (image.depth() != 32) return false;
    for (int y = r.top; y <= r.bottom; ++y) {
        const Color* row = image.row(y);
        for (int x = r.left; x <= r.right; ++x)
            if (alphaOf(row[x]) != 255) return true;
        checkCancelled();
    }
    return false;
}

// Colours numbered in the order they were first seen, with their counts:
// a table of open addressing. Optionally capped.
class ColorTable {
public:
    static constexpr std::uint32_t kFull = 0xFFFFFFFFu;

    explicit ColorTable(std::size_t expected, std::size_t cap = std::numeric_limits<std::size_t>::max()) : m_cap(cap) {
        std::size_t size = 1024;
        while (size < expected * 2) size *= 2;
        resize(size);
    }

    // The colour's number, counted once more; kFull when it is new and the
    // table is at its cap.
    std::uint32_t add(Color c) {
        std::size_t i = slotOf(c);
        while (m_index[i] != kFull) {
            if (m_keys[i] == c) {
                ++m_counts[m_index[i]];
                return m_index[i];
            }
            i = (i + 1) & m_mask;
        }
        if (m_colors.size() == m_cap) return kFull;
        const auto n = static_cast<std::uint32_t>(m_colors.size());
        m_keys[i] = c;
        m_index[i] = n;
        m_colors.push_back(c);
        m_counts.push_back(1);
        if (m_colors.size() * 2 > m_keys.size()) resize(m_keys.size() * 2);
        return n;
    }

    std::size_t size() const { return m_colors.size(); }
    const std::vector<Color>& colors() const { return m_colors; }
    const std::vector<std::uint64_t>& counts() const { return m_counts; }

private:
    std::size_t slotOf(Color c) const { return ((c * 0x9E3779B1u) >> 7) & m_mask; }
    void resize(std::size_t size) {
        m_keys.assign(size, 0);
        m_index.assign(size, kFull);
        m_mask = size - 1;
        for (std::size_t n = 0; n < m_colors.size(); ++n) {
            std::size_t i = slotOf(m_colors[n]);
            while (m_index[i] != kFull) i = (i + 1) & m_mask;
            m_keys[i] = m_colors[n];
            m_index[i] = static_cast<std::uint32_t>(n);
        }
    }

    std::size_t m_cap;
    std::size_t m_mask = 0;
    std::vector<Color> m_keys;
    std::vector<std::uint32_t> m_index;  // kFull: an empty slot
    std::vector<Color> m_colors;
    std::vector<std::uint64_t> m_counts;
};

// The area's distinct colours (a 24-bit image's top byte ignored), or
// nothing when there are more than cap.
std::unique_ptr<ColorTable> exactColors(const Image& image, const Rect& r, int cap) {
    const Color mask = image.depth() == 32 ? 0xFFFFFFFFu : kColorMask;
    auto table = std::make_unique<ColorTable>(static_cast<std::size_t>(cap) / 4, static_cast<std::size_t>(cap));
    for (int y = r.top; y <= r.bottom; ++y) {
        const Color* row = image.row(y);
        for (int x = r.left; x <= r.right; ++x)
            if (table->add(row[x] & mask) == ColorTable::kFull) return nullptr;
        reportProgress(y - r.top + 1, r.height());
    }
    return table;
}

std::vector<Sample> exactSamples(const ColorTable& table, const Space& space) {
    std::vector<Sample> samples(table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Color c = table.colors()[i];
        samples[i].add(c, space, table.counts()[i]);
        samples[i].key = {static_cast<std::uint8_t>(redOf(c)), static_cast<std::uint8_t>(greenOf(c)),
                          static_cast<std::uint8_t>(blueOf(c)), static_cast<std::uint8_t>(space.alphaOfPixel(c))};
    }
    return samples;
}

// Coarse cells: red, green and blue cut to colorBits, alpha to alphaBits
// (0 in an opaque area).
struct CellGrid {
    int colorBits = 6;
    int alphaBits = 0;

    std::size_t cellCount() const { return std::size_t{1} << (3 * colorBits + alphaBits); }
    std::uint32_t cellOf(int r, int g, int b, int a) const {
        const int s = 8 - colorBits;
        std::uint32_t key = static_cast<std::uint32_t>(r >> s) << (2 * colorBits) |
                            static_cast<std::uint32_t>(g >> s) << colorBits | static_cast<std::uint32_t>(b >> s);
        if (alphaBits) key = key << alphaBits | static_cast<std::uint32_t>(a >> (8 - alphaBits));
        return key;
    }
};

CellGrid gridFor(const Space& space) { return space.alpha ? CellGrid{5, 4} : CellGrid{6, 0}; }

// Large areas are looked at in every step-th row and column: the palette
// is found from at least kSampledPixels / 4 pixels of them.
constexpr std::int64_t kSampledPixels = std::int64_t{6} << 20;

int sampleStep(const Rect& r) {
    const std::int64_t pixels = static_cast<std::int64_t>(r.width()) * r.height();
    int step = 1;
    while (pixels / (static_cast<std::int64_t>(step) * step) > kSampledPixels) ++step;
    return step;
}

// Rows top..bottom of r in `bands` equal parts.
int bandTop(const Rect& r, int band, int bands) {
    return r.top + static_cast<int>(static_cast<std::int64_t>(r.height()) * band / bands);
}

int bandsFor(const Rect& r) {
    return std::max(1, std::min(threadsFor(static_cast<std::int64_t>(r.width()) * r.height()), r.height()));
}

std::vector<Sample> coarseSamples(const Image& image, const Rect& r, const Space& space) {
    const CellGrid grid = gridFor(space);
    const int bands = bandsFor(r);
    const int step = sampleStep(r);
    std::vector<std::vector<Sample>> tables(static_cast<std::size_t>(bands));
    WorkCounter rowsDone(r.height());
    runTasks(bands, static_cast<std::int64_t>(r.width()) * r.height(), [&](int band) {
        std::vector<Sample> cells(grid.cellCount());
        for (int y = bandTop(r, band, bands); y < bandTop(r, band + 1, bands); ++y) {
            rowsDone.add(1);
            if ((y - r.top) % step != 0) continue;
            const Color* row = image.row(y);
            for (int x = r.left; x <= r.right; x += step) {
                const Color c = row[x];
                cells[grid.cellOf(redOf(c), greenOf(c), blueOf(c), space.alphaOfPixel(c))].add(c, space);
            }
        }
        tables[static_cast<std::size_t>(band)] = std::move(cells);
    });
    std::vector<Sample> samples;
    for (std::size_t i = 0; i < grid.cellCount(); ++i) {
        Sample total = tables[0][i];
        for (std::size_t t = 1; t < tables.size(); ++t) total.add(tables[t][i]);
        if (total.count == 0) continue;
        total.setKey();
        samples.push_back(total);
    }
    return samples;
}

// Fine cells: 2 values a side, alpha exact; in the order of their cells.
std::vector<Sample> fineSamples(const Image& image, const Rect& r, const Space& space) {
    const Color mask = space.alpha ? 0xFFFEFEFEu : 0x00FEFEFEu;
    const int bands = bandsFor(r);
    const int step = sampleStep(r);
    std::vector<std::vector<std::pair<Color, Sample>>> parts(static_cast<std::size_t>(bands));
    WorkCounter rowsDone(r.height());
    runTasks(bands, static_cast<std::int64_t>(r.width()) * r.height(), [&](int band) {
        ColorTable cells(1 << 14);
        std::vector<Sample> sums;
        for (int y = bandTop(r, band, bands); y < bandTop(r, band + 1, bands); ++y) {
            rowsDone.add(1);
            if ((y - r.top) % step != 0) continue;
            const Color* row = image.row(y);
            for (int x = r.left; x <= r.right; x += step) {
                const Color c = row[x];
                const std::uint32_t n = cells.add(c & mask);
                if (n == sums.size()) sums.emplace_back();
                sums[n].add(c, space);
            }
        }
        auto& part = parts[static_cast<std::size_t>(band)];
        part.reserve(sums.size());
        for (std::size_t n = 0; n < sums.size(); ++n) part.emplace_back(cells.colors()[n], sums[n]);
    });
    std::vector<std::pair<Color, Sample>> all;
    for (auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
        part = {};
    }
    std::sort(all.begin(), all.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<Sample> samples;
    for (std::size_t i = 0; i < all.size();) {
        Sample total = all[i].second;
        std::size_t j = i + 1;
        for (; j < all.size() && all[j].first == all[i].first; ++j) total.add(all[j].second);
        total.setKey();
        samples.push_back(total);
        i = j;
    }
    return samples;
}

// --- the start: boxes cut by variance -------------------------------------

struct Moments {
    double count = 0;
    std::array<double, kChannels> sum{};

    void add(const Sample& s) {
        count += static_cast<double>(s.count);
        for (std::size_t k = 0; k < kChannels; ++k) sum[k] += static_cast<double>(s.sum[k]);
    }
    // |sum|^2 / count: the larger, the smaller the group's squared error.
    double weight() const {
        if (count <= 0) return 0;
        double s2 = 0;
        for (const double v : sum) s2 += v * v;
        return s2 / count;
    }
};

struct Box {
    std::size_t begin = 0, end = 0;
    Moments moments;
    // The best cut: channel, the last key value on the low side, and how
    // much it lowers the error (0: no cut).
    int channel = -1;
    int cut = 0;
    double gain = 0;
};

void findCut(Box& box, const std::vector<Sample>& samples, int channels) {
    box.channel = -1;
    box.gain = 0;
    if (box.end - box.begin < 2) return;
    const double whole = box.moments.weight();
    std::vector<Moments> byValue(256);
    for (int k = 0; k < channels; ++k) {
        std::fill(byValue.begin(), byValue.end(), Moments{});
        int low = 255, high = 0;
        for (std::size_t i = box.begin; i < box.end; ++i) {
            const int v = samples[i].key[static_cast<std::size_t>(k)];
            byValue[static_cast<std::size_t>(v)].add(samples[i]);
            low = std::min(low, v);
            high = std::max(high, v);
        }
        Moments below;
        for (int v = low; v < high; ++v) {
            const Moments& m = byValue[static_cast<std::size_t>(v)];
            below.count += m.count;
            for (std::size_t c = 0; c < kChannels; ++c) below.sum[c] += m.sum[c];
            if (m.count == 0) continue;
            Moments above;
            above.count = box.moments.count - below.count;
            for (std::size_t c = 0; c < kChannels; ++c) above.sum[c] = box.moments.sum[c] - below.sum[c];
            const double gain = below.weight() + above.weight() - whole;
            if (gain > box.gain) {
                box.gain = gain;
                box.channel = k;
                box.cut = v;
            }
        }
    }
}

// Means of `limit` boxes (fewer when the set has fewer colours). Reorders
// samples.
std::vector<Point> varianceStart(std::vector<Sample>& samples, int limit, int channels, const Space& space) {
    std::vector<Box> boxes(1);
    boxes[0].begin = 0;
    boxes[0].end = samples.size();
    for (const Sample& s : samples) boxes[0].moments.add(s);
    findCut(boxes[0], samples, channels);
    while (static_cast<int>(boxes.size()) < limit) {
        checkCancelled();
        std::size_t best = boxes.size();
        for (std::size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i].channel >= 0 && (best == boxes.size() || boxes[i].gain > boxes[best].gain)) best = i;
        if (best == boxes.size()) break;
        Box& box = boxes[best];
        const auto k = static_cast<std::size_t>(box.channel);
        const int cut = box.cut;
        const auto middle = std::stable_partition(samples.begin() + static_cast<std::ptrdiff_t>(box.begin),
                                                  samples.begin() + static_cast<std::ptrdiff_t>(box.end),
                                                  [&](const Sample& s) { return s.key[k] <= cut; });
        Box high;
        high.begin = static_cast<std::size_t>(middle - samples.begin());
        high.end = box.end;
        box.end = high.begin;
        box.moments = Moments{};
        for (std::size_t i = box.begin; i < box.end; ++i) box.moments.add(samples[i]);
        for (std::size_t i = high.begin; i < high.end; ++i) high.moments.add(samples[i]);
        findCut(box, samples, channels);
        findCut(high, samples, channels);
        boxes.push_back(high);
    }
    std::vector<Point> centres;
    for (const Box& box : boxes) {
        Point q{};
        for (std::size_t k = 0; k < kChannels; ++k)
            q[k] = static_cast<float>(box.moments.sum[k] / (box.moments.count * 255.0));
        centres.push_back(space.metric(q));
    }
    return centres;
}

// --- k-means -------------------------------------------------------------------

struct Cluster {
    std::uint64_t count = 0;
    std::array<std::uint64_t, kChannels> sum{};
};

// Lloyd's passes, each sample moved to its nearest centre and each centre
// to the mean of its samples, with Hamerly's bounds: a sample whose
// distance to its centre is below both half the distance from that centre
// to the next one and its bound on the distance to any other centre keeps
// its centre without a search. The same assignments as a plain search, in
// a fraction of the time once the centres settle.
class KMeans {
public:
    KMeans(const std::vector<Sample>& samples, std::vector<Point> centres, const Space& space)
        : m_space(space),
          m_samples(samples),
          m_centres(std::move(centres)),
          m_points(samples.size()),
          m_owner(samples.size(), 0),
          m_upper(samples.size(), 0),
          m_lower(samples.size(), 0) {
        for (std::size_t i = 0; i < samples.size(); ++i) m_points[i] = m_space.mean(samples[i].sum, samples[i].count);
    }

    // Passes until no sample changes its centre, at most maxPasses.
    void run(int maxPasses) {
        for (int pass = 0; pass < maxPasses; ++pass) {
            const bool changed = assign();
            m_fresh = false;
            update();
            if (!changed) break;
            reportProgress(pass + 1, maxPasses);
        }
        reportProgress(maxPasses, maxPasses);
    }

    const std::vector<Point>& centres() const { return m_centres; }

private:
    static float root(float d) { return std::sqrt(d); }

    // The nearest and second nearest centre of sample i; distances are
    // scratch room for one per centre.
    void search(std::size_t i, float* distances) {
        const Point& p = m_points[i];
        const std::size_t k = m_centres.size();
        const float* c0 = m_soa[0].data();
        const float* c1 = m_soa[1].data();
        const float* c2 = m_soa[2].data();
        const float* c3 = m_soa[3].data();
        for (std::size_t j = 0; j < k; ++j) {
            const float d0 = p[0] - c0[j], d1 = p[1] - c1[j], d2 = p[2] - c2[j], d3 = p[3] - c3[j];
            distances[j] = d0 * d0 + d1 * d1 + d2 * d2 + d3 * d3;
        }
        float best = std::numeric_limits<float>::max(), second = best;
        int owner = 0;
        for (std::size_t j = 0; j < k; ++j) {
            const float d = distances[j];
            if (d < second) {
                if (d < best) {
                    second = best;
                    best = d;
                    owner = static_cast<int>(j);
                } else {
                    second = d;
                }
            }
        }
        m_owner[i] = owner;
        m_upper[i] = root(best);
        m_lower[i] = root(second);
    }

    // The same from the centres in order of their distance from the
    // sample's own centre, at distance ownDistance: a centre farther from
    // it than twice the best distance found cannot be nearer.
    void searchNear(std::size_t i, float ownDistance, float* distances) {
        const Point& p = m_points[i];
        const std::size_t k = m_centres.size();
        const auto own = static_cast<std::size_t>(m_owner[i]);
        const Neighbour* list = m_neighbours.data() + own * k;
        float best = ownDistance, second = std::numeric_limits<float>::max();
        int owner = static_cast<int>(own);
        const std::size_t sorted = std::min(k, kNeighbours + 1);
        std::size_t t = 1;
        for (; t < sorted; ++t) {
            const float reach = list[t].distance - ownDistance;
            if (reach >= best) {
                second = std::min(second, reach);
                break;
            }
            const float d = root(distance(p, m_centres[list[t].index]));
            if (d < best) {
                second = best;
                best = d;
                owner = static_cast<int>(list[t].index);
            } else if (d < second) {
                second = d;
            }
        }
        if (t == sorted && sorted < k) {
            // Past the sorted neighbours: the plain search.
            search(i, distances);
            return;
        }
        m_owner[i] = owner;
        m_upper[i] = best;
        m_lower[i] = second;
    }

    // Returns whether any sample changed its centre.
    bool assign() {
        const std::size_t k = m_centres.size();
        m_neighbours.resize(k * k);
        std::vector<float> half(k, std::numeric_limits<float>::max());
        for (std::size_t a = 0; a < k; ++a) {
            Neighbour* list = m_neighbours.data() + a * k;
            for (std::size_t b = 0; b < k; ++b)
                list[b] = Neighbour{root(distance(m_centres[a], m_centres[b])), static_cast<std::uint32_t>(b)};
            std::swap(list[0], list[a]);
            std::partial_sort(list + 1, list + std::min(k, kNeighbours + 1), list + k,
                              [](const Neighbour& x, const Neighbour& y) {
                                  return x.distance < y.distance || (x.distance == y.distance && x.index < y.index);
                              });
            if (k > 1) half[a] = list[1].distance * 0.5f;
        }
        const std::size_t n = m_samples.size();
        constexpr std::size_t kChunk = 2048;
        const int tasks = static_cast<int>((n + kChunk - 1) / kChunk);
        std::vector<std::uint8_t> changed(static_cast<std::size_t>(std::max(tasks, 1)), 0);
        for (std::size_t ch = 0; ch < kChannels; ++ch) {
            m_soa[ch].resize(k);
            for (std::size_t j = 0; j < k; ++j) m_soa[ch][j] = m_centres[j][ch];
        }
        runTasks(tasks, static_cast<std::int64_t>(n) * 16, [&](int task) {
            checkCancelled();
            std::vector<float> distances(k);
            const std::size_t from = static_cast<std::size_t>(task) * kChunk, to = std::min(n, from + kChunk);
            for (std::size_t i = from; i < to; ++i) {
                const int before = m_owner[i];
                if (!m_fresh) {
                    const float bound = std::max(half[static_cast<std::size_t>(before)], m_lower[i]);
                    if (m_upper[i] <= bound) continue;
                    m_upper[i] = root(distance(m_points[i], m_centres[static_cast<std::size_t>(before)]));
                    if (m_upper[i] <= bound) continue;
                }
                if (m_fresh) search(i, distances.data());
                else searchNear(i, m_upper[i], distances.data());
                if (m_owner[i] != before || m_fresh) changed[static_cast<std::size_t>(task)] = 1;
            }
        });
        return std::any_of(changed.begin(), changed.end(), [](std::uint8_t c) { return c != 0; });
    }

    // Centres to their means; the bounds follow how far the centres moved.
    void update() {
        const std::size_t k = m_centres.size();
        std::vector<Cluster> clusters(k);
        for (std::size_t i = 0; i < m_samples.size(); ++i) {
            Cluster& c = clusters[static_cast<std::size_t>(m_owner[i])];
            c.count += m_samples[i].count;
            for (std::size_t ch = 0; ch < kChannels; ++ch) c.sum[ch] += m_samples[i].sum[ch];
        }
        std::vector<float> moved(k, 0);
        for (std::size_t j = 0; j < k; ++j) {
            Point next;
            if (clusters[j].count > 0) {
                next = m_space.mean(clusters[j].sum, clusters[j].count);
            } else {
                // Nothing is nearest: restart at the sample that costs most.
                std::size_t worst = 0;
                double worstCost = -1;
                for (std::size_t i = 0; i < m_samples.size(); ++i) {
                    const double cost =
                        static_cast<double>(m_upper[i]) * m_upper[i] * static_cast<double>(m_samples[i].count);
                    if (cost > worstCost) {
                        worstCost = cost;
                        worst = i;
                    }
                }
                next = m_points[worst];
                m_upper[worst] = 0;
            }
            moved[j] = root(distance(next, m_centres[j]));
            m_centres[j] = next;
        }
        std::size_t most = 0;
        for (std::size_t j = 1; j < k; ++j)
            if (moved[j] > moved[most]) most = j;
        float secondMost = 0;
        for (std::size_t j = 0; j < k; ++j)
            if (j != most) secondMost = std::max(secondMost, moved[j]);
        for (std::size_t i = 0; i < m_samples.size(); ++i) {
            const auto owner = static_cast<std::size_t>(m_owner[i]);
            m_upper[i] += moved[owner];
            m_lower[i] -= owner == most ? secondMost : moved[most];
        }
    }

    Space m_space;
    const std::vector<Sample>& m_samples;
    std::vector<Point> m_centres;
    std::vector<Point> m_points;
    std::array<std::vector<float>, kChannels> m_soa;
    static constexpr std::size_t kNeighbours = 24;  // sorted by distance, per centre
    struct Neighbour {
        float distance;
        std::uint32_t index;
    };
    std::vector<Neighbour>
        m_neighbours;  // per centre, every centre by distance from it  // the centres by channel, for the search
    std::vector<int> m_owner;
    std::vector<float> m_upper;  // at least the distance to the own centre
    std::vector<float> m_lower;  // at most the distance to any other centre
    bool m_fresh = true;         // no sample has a centre yet
};

void kMeans(const std::vector<Sample>& samples, std::vector<Point>& centres, const Space& space, int passes) {
    KMeans means(samples, std::move(centres), space);
    means.run(passes);
    centres = means.centres();
}

// --- nearest entries by cell ------------------------------------------------

// For each cell of colour space, the entries that can be nearest to one of
// its colours, worked out the first time a colour of the cell is asked.
class CellSearch {
public:
    CellSearch(const std::vector<Point>& entries, const Space& space)
        : m_entries(entries), m_space(space), m_grid(gridFor(space)), m_index(m_grid.cellCount(), 0) {}

    // The entry nearest to pixel c, remembered for the colours seen last.
    int nearestPixel(Color c) {
        const Color key = m_space.alpha ? c : (c & kColorMask);
        std::uint64_t& slot = m_recent[(key * 0x9E3779B1u) >> (32 - kRecentBits)];
        if (static_cast<std::uint32_t>(slot) == key && (slot >> 32) != 0) return static_cast<int>(slot >> 32) - 1;
        const int entry = nearest(c, m_space.point(c));
        slot = static_cast<std::uint64_t>(entry + 1) << 32 | key;
        return entry;
    }

    // The entry nearest to colour c (straight, 0..255 channels) seen as p.
    int nearest(Color c, const Point& p) {
        const std::uint32_t cell = m_grid.cellOf(redOf(c), greenOf(c), blueOf(c), m_space.alphaOfPixel(c));
        std::uint32_t slot = m_index[cell];
        if (slot == 0) slot = m_index[cell] = decide(cell);
        const std::uint32_t start = slot >> 9, count = slot & 0x1FFu;
        if (count == 1) return m_pool[start];
        int best = m_pool[start];
        float bestD = distance(p, m_entries[static_cast<std::size_t>(best)]);
        for (std::uint32_t i = 1; i < count; ++i) {
            const int e = m_pool[start + i];
            const float d = distance(p, m_entries[static_cast<std::size_t>(e)]);
            if (d < bestD) {
                bestD = d;
                best = e;
            }
        }
        return best;
    }

private:
    // Cells are worked out from the candidates of their parent, the cell of
    // 4 times the side (2 times for alpha) that holds them: every entry that
    // can be nearest somewhere in a cell can be so in its parent.
    static constexpr int kParentColorShift = 2;
    static constexpr int kParentAlphaShift = 1;

    std::uint32_t parentOf(std::uint32_t cell) const {
        std::uint32_t alpha = 0;
        if (m_grid.alphaBits) {
            alpha = (cell & ((1u << m_grid.alphaBits) - 1)) >> kParentAlphaShift;
            cell >>= m_grid.alphaBits;
        }
        const std::uint32_t mask = (1u << m_grid.colorBits) - 1;
        const int bits = m_grid.colorBits - kParentColorShift;
        std::uint32_t key = ((cell >> (2 * m_grid.colorBits)) & mask) >> kParentColorShift << (2 * bits) |
                            ((cell >> m_grid.colorBits) & mask) >> kParentColorShift << bits |
                            (cell & mask) >> kParentColorShift;
        if (m_grid.alphaBits) key = key << (m_grid.alphaBits - kParentAlphaShift) | alpha;
        return key;
    }

    // The box in the search space around the colours of a cell of a grid
    // with colorBits and alphaBits.
    void bounds(std::uint32_t key, int colorBits, int alphaBits, Point& low, Point& high) const {
        const int colorShift = 8 - colorBits;
        const int colorSide = 1 << colorShift;
        int alphaLow = 255, alphaHigh = 255;
        if (alphaBits) {
            const int alphaShift = 8 - alphaBits;
            alphaLow = static_cast<int>(key & ((1u << alphaBits) - 1)) << alphaShift;
            alphaHigh = alphaLow + (1 << alphaShift) - 1;
            key >>= alphaBits;
        }
        const std::uint32_t mask = (1u << colorBits) - 1;
        const int lowColor[3] = {static_cast<int>((key >> (2 * colorBits)) & mask) << colorShift,
                                 static_cast<int>((key >> colorBits) & mask) << colorShift,
                                 static_cast<int>(key & mask) << colorShift};
        Point premultipliedLow{}, premultipliedHigh{};
        for (std::size_t k = 0; k < 3; ++k) {
            premultipliedLow[k] = static_cast<float>(lowColor[k] * alphaLow) / 255.0f;
            premultipliedHigh[k] = static_cast<float>((lowColor[k] + colorSide - 1) * alphaHigh) / 255.0f;
        }
        premultipliedLow[3] = static_cast<float>(alphaLow);
        premultipliedHigh[3] = static_cast<float>(alphaHigh);
        m_space.box(premultipliedLow, premultipliedHigh, low, high);
    }

    // Appends to pool those of the entries `from` that can be nearest to a
    // point of the box; returns start << 9 | count.
    std::uint32_t candidates(const Point& low, const Point& high, const std::uint16_t* from, std::size_t n,
                             std::vector<std::uint16_t>& pool) {
        m_near.resize(n);
        float bound = std::numeric_limits<float>::max();
        for (std::size_t i = 0; i < n; ++i) {
            const Point& e = m_entries[from[i]];
            float nearD = 0, farD = 0;
            for (std::size_t k = 0; k < kChannels; ++k) {
                const float v = e[k];
                const float outside = std::max({low[k] - v, v - high[k], 0.0f});
                nearD += outside * outside;
                const float far = std::max(std::abs(v - low[k]), std::abs(v - high[k]));
                farD += far * far;
            }
            m_near[i] = nearD;
            bound = std::min(bound, farD);
        }
        // A margin for rounding: a spare candidate costs little.
        bound = bound * 1.0001f + 0.01f;
        const auto start = static_cast<std::uint32_t>(pool.size());
        for (std::size_t i = 0; i < n; ++i)
            if (m_near[i] <= bound) pool.push_back(from[i]);
        return start << 9 | (static_cast<std::uint32_t>(pool.size()) - start);
    }

    std::uint32_t decide(std::uint32_t cell) {
        const std::uint32_t parent = parentOf(cell);
        if (m_parentIndex.empty()) {
            const int bits = 3 * (m_grid.colorBits - kParentColorShift) +
                             (m_grid.alphaBits ? m_grid.alphaBits - kParentAlphaShift : 0);
            m_parentIndex.assign(std::size_t{1} << bits, 0);
            m_all.resize(m_entries.size());
            for (std::size_t j = 0; j < m_entries.size(); ++j) m_all[j] = static_cast<std::uint16_t>(j);
        }
        std::uint32_t& parentSlot = m_parentIndex[parent];
        Point low{}, high{};
        if (parentSlot == 0) {
            bounds(parent, m_grid.colorBits - kParentColorShift,
                   m_grid.alphaBits ? m_grid.alphaBits - kParentAlphaShift : 0, low, high);
            parentSlot = candidates(low, high, m_all.data(), m_all.size(), m_parentPool);
        }
        bounds(cell, m_grid.colorBits, m_grid.alphaBits, low, high);
        // The parent pool may grow while the cell is worked out: copy the list.
        m_from.assign(m_parentPool.begin() + (parentSlot >> 9),
                      m_parentPool.begin() + (parentSlot >> 9) + (parentSlot & 0x1FFu));
        return candidates(low, high, m_from.data(), m_from.size(), m_pool);
    }

    const std::vector<Point>& m_entries;
    Space m_space;
    CellGrid m_grid;
    std::vector<std::uint32_t> m_index;        // pool start << 9 | count; 0 = not yet worked out
    std::vector<std::uint16_t> m_pool{0};      // starts with one spare so that no start is 0
    std::vector<std::uint32_t> m_parentIndex;  // the same for the parents
    std::vector<std::uint16_t> m_parentPool{0};
    std::vector<std::uint16_t> m_all, m_from;
    std::vector<float> m_near;
    static constexpr int kRecentBits = 14;
    // Colour in the low half, entry + 1 in the high half (0: empty).
    std::vector<std::uint64_t> m_recent = std::vector<std::uint64_t>(std::size_t{1} << kRecentBits, 0);
};

// The palette colour of a centre: straight channels rounded; alpha only in
// an area with transparency.
Color entryOf(const Point& m, const Space& space, int depth) {
    const Point p = space.premultiplied(m);
    const int a = space.alpha ? static_cast<int>(std::lround(std::clamp(p[3], 0.0f, 255.0f))) : 255;
    if (a == 0) return 0;
    const float scale = 255.0f / static_cast<float>(a);
    const auto channel = [&](float v) { return static_cast<int>(std::lround(std::clamp(v * scale, 0.0f, 255.0f))); };
    const Color c = rgb(channel(p[0]), channel(p[1]), channel(p[2]));
    return depth == 32 ? c | static_cast<Color>(a) << 24 : c;
}

// --- the map ----------------------------------------------------------------------

// How the dither spreads a pixel's error, by how much its colour differs
// from its neighbours' (the largest squared distance to the four next to
// it): all of it in smooth areas, less and less across edges, where the
// error would smear them; none inside an area of one colour, which stays
// one colour.
struct DitherShape {
    float edgeLow = 24.0f * 24.0f;   // below: all of the error
    float edgeHigh = 96.0f * 96.0f;  // above: kEdgeShare of it
    float edgeShare = 0.25f;
    float limit = 40.0f;  // no channel carries more error than this
};

float shareAt(float edge, const DitherShape& shape) {
    if (edge <= shape.edgeLow) return 1.0f;
    if (edge >= shape.edgeHigh) return shape.edgeShare;
    const float t =
        (std::sqrt(edge) - std::sqrt(shape.edgeLow)) / (std::sqrt(shape.edgeHigh) - std::sqrt(shape.edgeLow));
    return 1.0f - t * (1.0f - shape.edgeShare);
}

// The colour a point stands for, clamped into the colours that exist.
inline Color colorAt(Point& m, const Space& space) {
    Point q = space.premultiplied(m);
    float a = 255.0f;
    if (space.alpha) a = q[3] = std::clamp(q[3], 0.0f, 255.0f);
    for (std::size_t k = 0; k < 3; ++k) q[k] = std::clamp(q[k], 0.0f, a);
    m = space.metric(q);
    if (a <= 0) return 0;
    const float scale = 255.0f / a;
    const auto channel = [&](float v) { return std::min(255, static_cast<int>(v * scale + 0.5f)); };
    return rgba(channel(q[0]), channel(q[1]), channel(q[2]), static_cast<int>(a + 0.5f));
}

// The rows a diffusion keeps: the errors carried into this row and the
// next, and the points of the rows above, here and below.
struct DiffusionRows {
    std::vector<Point> errors[2];
    std::vector<Point> points[3];

    explicit DiffusionRows(int w) {
        for (auto& v : errors) v.assign(static_cast<std::size_t>(w + 4), Point{});
        for (auto& v : points) v.resize(static_cast<std::size_t>(w));
    }
    // Moves down a row; the row below is then to be read into points[2].
    void advance() {
        std::swap(errors[0], errors[1]);
        std::fill(errors[1].begin(), errors[1].end(), Point{});
        std::swap(points[0], points[1]);
        std::swap(points[1], points[2]);
    }
};

// The points of row y of the area r.
void readPoints(const Image& image, const Rect& r, int y, const Space& space, std::vector<Point>& out) {
    const Color* row = image.row(y) + r.left;
    for (int x = 0; x < r.width(); ++x) out[static_cast<std::size_t>(x)] = space.point(row[x]);
}

// Serpentine error diffusion (7, 3, 5, 1 sixteenths) in the search space.
// Rows top..bottom of the area r, which the error does not leave; chosen
// holds an entry per pixel of r. The loop over a row's pixels stays in one
// function, the hot path of the dither.
void diffuse(const Image& image, const Rect& r, int top, int bottom, const std::vector<Point>& entries,
             const Space& space, CellSearch& search, std::uint8_t* chosen, WorkCounter& rowsDone) {
    const DitherShape shape;
    const int w = r.width();
    DiffusionRows rows(w);
    std::vector<Point>* points = rows.points;
    readPoints(image, r, std::max(r.top, top - 1), space, points[0]);
    readPoints(image, r, top, space, points[1]);
    for (int y = top; y <= bottom; ++y) {
        const Color* here = image.row(y) + r.left;
        const Color* above = image.row(std::max(r.top, y - 1)) + r.left;
        const Color* below = image.row(std::min(r.bottom, y + 1)) + r.left;
        readPoints(image, r, std::min(r.bottom, y + 1), space, points[2]);
        const bool forward = ((y - r.top) & 1) == 0;
        const int step = forward ? 1 : -1;
        for (int i = 0; i < w; ++i) {
            const int x = forward ? i : w - 1 - i;
            const auto at = static_cast<std::size_t>(x);
            const Color c = here[x];
            const Point& p = points[1][at];
            // How different the neighbours are.
            float edge = 0;
            bool flat = true;
            const auto look = [&](Color n, const Point& pn) {
                if (n == c) return;
                flat = false;
                edge = std::max(edge, distance(p, pn));
            };
            look(above[x], points[0][at]);
            look(below[x], points[2][at]);
            if (x > 0) look(here[x - 1], points[1][at - 1]);
            if (x < w - 1) look(here[x + 1], points[1][at + 1]);

            Point& incoming = rows.errors[0][static_cast<std::size_t>(x + 2)];
            Point q = p;
            if (!flat)
                for (std::size_t k = 0; k < kChannels; ++k) q[k] += std::clamp(incoming[k], -shape.limit, shape.limit);
            incoming = Point{};
            const Color qc = colorAt(q, space);
            const int entry = search.nearest(qc, q);
            chosen[static_cast<std::size_t>(y - r.top) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
                static_cast<std::uint8_t>(entry);
            if (flat) continue;
            const float share = shareAt(edge, shape) / 16.0f;
            const Point& e = entries[static_cast<std::size_t>(entry)];
            Point err;
            for (std::size_t k = 0; k < kChannels; ++k) err[k] = (q[k] - e[k]) * share;
            const auto spread = [&](std::vector<Point>& target, int dx, float weight) {
                if (weight == 0) return;
                Point& t = target[static_cast<std::size_t>(x + 2 + dx * step)];
                for (std::size_t k = 0; k < kChannels; ++k) t[k] += err[k] * weight;
            };
            spread(rows.errors[0], 1, 7.0f);
            spread(rows.errors[1], -1, 3.0f);
            spread(rows.errors[1], 0, 5.0f);
            spread(rows.errors[1], 1, 1.0f);
        }
        rows.advance();
        rowsDone.add(1);
    }
}

// The error filter of the refinement: the autocorrelation a of the 7-tap
// Gaussian of sigma 1 (13 taps, a[R] the weight of a pixel with itself),
// and a[dy] a[dx] over the square of reach R.
struct ErrorFilter {
    static constexpr int R = 3;
    float a[2 * R + 1] = {};
    float a0 = 0;
    // How much each pixel's own error counts beside the blurred error: it
    // keeps the dither from scattering colours far from the pixel's own,
    // which the blur would average but the eye sees up close.
    float pixelWeight = 0;
    std::vector<float> square;
};

ErrorFilter errorFilter() {
    constexpr int R = ErrorFilter::R;
    ErrorFilter filter;
    float g[7];
    float sum = 0;
    for (int i = -3; i <= 3; ++i) sum += g[i + 3] = std::exp(-static_cast<float>(i * i) / 2.0f);
    for (float& v : g) v /= sum;
    for (int d = -R; d <= R; ++d)
        for (int i = 0; i < 7; ++i) {
            const int j = i + d;
            if (j >= 0 && j < 7) filter.a[d + R] += g[i] * g[j];
        }
    filter.a0 = filter.a[R] * filter.a[R];
    filter.pixelWeight = 1.25f * filter.a0;
    filter.square.resize(static_cast<std::size_t>((2 * R + 1) * (2 * R + 1)));
    for (int dy = -R; dy <= R; ++dy)
        for (int dx = -R; dx <= R; ++dx)
            filter.square[static_cast<std::size_t>((dy + R) * (2 * R + 1) + dx + R)] =
                filter.a[dy + R] * filter.a[dx + R];
    return filter;
}

// Per entry and neighbour: the neighbour, the step to it and its cost
// (a0 + pixel weight) |step|^2.
struct Move {
    Point step;
    float cost;
    std::uint32_t to;
};

// Each entry's m nearest others, m per entry.
std::vector<Move> nearestMoves(const std::vector<Point>& entries, std::size_t m, float weight) {
    const std::size_t n = entries.size();
    std::vector<Move> near(n * m);
    for (std::size_t e = 0; e < n; ++e) {
        std::vector<std::pair<float, std::size_t>> by;
        for (std::size_t f = 0; f < n; ++f)
            if (f != e) by.emplace_back(distance(entries[e], entries[f]), f);
        std::partial_sort(by.begin(), by.begin() + static_cast<std::ptrdiff_t>(m), by.end());
        for (std::size_t i = 0; i < m; ++i) {
            Move& move = near[e * m + i];
            move.to = static_cast<std::uint32_t>(by[i].second);
            for (std::size_t k = 0; k < kChannels; ++k) move.step[k] = entries[move.to][k] - entries[e][k];
            move.cost = weight * by[i].first;
        }
    }
    return near;
}

// The rows (of the area) a band refines, top..bottom, and those its filter
// reads, from..to.
struct BandRows {
    int top, bottom, from, to;
};

// The error of the choices so far, rows from..to.
std::vector<Point> bandError(const Image& image, const Rect& r, const std::vector<Point>& entries, const Space& space,
                             const std::uint8_t* chosen, const BandRows& band) {
    const int w = r.width();
    std::vector<Point> err(static_cast<std::size_t>(band.to - band.from + 1) * static_cast<std::size_t>(w));
    for (int y = band.from; y <= band.to; ++y) {
        const Color* src = image.row(r.top + y) + r.left;
        for (int x = 0; x < w; ++x) {
            const Point p = space.point(src[x]);
            const Point& e = entries[chosen[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                                            static_cast<std::size_t>(x)]];
            Point& t = err[static_cast<std::size_t>(y - band.from) * static_cast<std::size_t>(w) +
                           static_cast<std::size_t>(x)];
            for (std::size_t k = 0; k < kChannels; ++k) t[k] = e[k] - p[k];
        }
    }
    return err;
}

// The error filtered: across, then down into the rows top..bottom.
std::vector<Point> filteredError(const std::vector<Point>& err, int w, const BandRows& band,
                                 const ErrorFilter& filter) {
    constexpr int R = ErrorFilter::R;
    const int rows = band.to - band.from + 1;
    std::vector<Point> across(err.size());
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < w; ++x) {
            Point s{};
            for (int d = -R; d <= R; ++d) {
                const int xx = x + d;
                if (xx < 0 || xx >= w) continue;
                const Point& e =
                    err[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(xx)];
                for (std::size_t k = 0; k < kChannels; ++k) s[k] += filter.a[d + R] * e[k];
            }
            across[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] = s;
        }
    std::vector<Point> filtered(static_cast<std::size_t>(band.bottom - band.top + 1) * static_cast<std::size_t>(w));
    for (int y = band.top; y <= band.bottom; ++y)
        for (int x = 0; x < w; ++x) {
            Point s{};
            for (int d = -R; d <= R; ++d) {
                const int yy = y + d;
                if (yy < band.from || yy > band.to) continue;
                const Point& e = across[static_cast<std::size_t>(yy - band.from) * static_cast<std::size_t>(w) +
                                        static_cast<std::size_t>(x)];
                for (std::size_t k = 0; k < kChannels; ++k) s[k] += filter.a[d + R] * e[k];
            }
            filtered[static_cast<std::size_t>(y - band.top) * static_cast<std::size_t>(w) +
                     static_cast<std::size_t>(x)] = s;
        }
    return filtered;
}

// The passes over one band: each pixel takes the move that lowers the error
// most, and the error and its filtered image follow. One function so that
// the per-pixel loop stays whole.
void refineBand(const BandRows& band, int w, const ErrorFilter& filter, const std::vector<Move>& near, std::size_t m,
                int passes, std::vector<Point>& err, std::vector<Point>& filtered, std::uint8_t* chosen) {
    constexpr int R = ErrorFilter::R;
    const int top = band.top, bottom = band.bottom, from = band.from;
    const float pixelWeight = filter.pixelWeight;
    for (int pass = 0; pass < passes; ++pass) {
        bool changed = false;
        for (int y = top; y <= bottom; ++y) {
            checkCancelled();
            for (int x = 0; x < w; ++x) {
                const std::size_t at =
                    static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
                const std::uint8_t current = chosen[at];
                const Point& f = filtered[static_cast<std::size_t>(y - top) * static_cast<std::size_t>(w) +
                                          static_cast<std::size_t>(x)];
                float bestGain = 0;
                int best = -1;
                const Move* moves = near.data() + current * m;
                Point& own =
                    err[static_cast<std::size_t>(y - from) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
                Point pull;
                for (std::size_t k = 0; k < kChannels; ++k) pull[k] = f[k] + pixelWeight * own[k];
                for (std::size_t i = 0; i < m; ++i) {
                    const Move& move = moves[i];
                    float dot = 0;
                    for (std::size_t k = 0; k < kChannels; ++k) dot += move.step[k] * pull[k];
                    const float change = 2 * dot + move.cost;
                    if (change < bestGain) {
                        bestGain = change;
                        best = static_cast<int>(i);
                    }
                }
                if (best < 0) continue;
                changed = true;
                chosen[at] = static_cast<std::uint8_t>(moves[best].to);
                const Point dc = moves[best].step;
                for (std::size_t k = 0; k < kChannels; ++k) own[k] += dc[k];
                const int x0 = std::max(0, x - R), x1 = std::min(w - 1, x + R);
                for (int yy = std::max(top, y - R); yy <= std::min(bottom, y + R); ++yy) {
                    Point* frow = filtered.data() + static_cast<std::size_t>(yy - top) * static_cast<std::size_t>(w);
                    const float* weights = filter.square.data() + static_cast<std::size_t>(yy - y + R) * (2 * R + 1);
                    for (int xx = x0; xx <= x1; ++xx) {
                        const float wgt = weights[xx - x + R];
                        for (std::size_t k = 0; k < kChannels; ++k) frow[xx][k] += wgt * dc[k];
                    }
                }
            }
        }
        if (!changed) break;
    }
}

// Refines a dither by search: the eye is modelled as a Gaussian blur of
// sigma 1 pixel, and each pixel in turn takes the one of its entry's nearest
// entries that lowers the blurred error, plus a share of the pixel's own
// error, most, until a pass changes nothing (at most kRefinePasses). Bands of
// rows are refined at once, the even ones first, then the odd ones, each
// seeing its neighbours' choices as they stand, the odd ones taking the rows
// along their seams too: a seam is corrected once, from one side (refined
// from both sides at once, both corrected the same error and left a line of
// wrong colour along it), and the result does not depend on the number of
// threads.
void refineDither(const Image& image, const Rect& r, const std::vector<Point>& entries, const Space& space,
                  const std::uint8_t* first, std::uint8_t* final, int passes) {
    constexpr int R = ErrorFilter::R;
    const int w = r.width(), h = r.height();
    const ErrorFilter filter = errorFilter();
    constexpr std::size_t kCandidates = 10;
    const std::size_t m = std::min(kCandidates, entries.size() - 1);
    const std::vector<Move> near = nearestMoves(entries, m, filter.a0 + filter.pixelWeight);
    constexpr int kBand = 64;
    const int bands = (h + kBand - 1) / kBand;
    std::copy(first, first + static_cast<std::size_t>(w) * static_cast<std::size_t>(h), final);
    if (m == 0) return;
    const int evenBands = (bands + 1) / 2;
    WorkCounter bandsDone(bands);
    for (int parity = 0; parity < 2; ++parity)
        runTasks(parity == 0 ? evenBands : bands - evenBands, static_cast<std::int64_t>(w) * h * 4, [&](int task) {
            // An odd band also takes the R rows of each even neighbour next
            // to it, so that the rows along a seam are chosen together.
            const int band = 2 * task + parity, reach = parity * R;
            BandRows rows;
            rows.top = std::max(0, band * kBand - reach);
            rows.bottom = std::min(h, band * kBand + kBand + reach) - 1;
            rows.from = std::max(0, rows.top - R);
            rows.to = std::min(h - 1, rows.bottom + R);
            std::vector<Point> err = bandError(image, r, entries, space, final, rows);
            std::vector<Point> filtered = filteredError(err, w, rows, filter);
            refineBand(rows, w, filter, near, m, passes, err, filtered, final);
            bandsDone.add(1);
        });
}

// --- the palette and the map ----------------------------------------------------

struct Choice {
    Space space;
    Palette palette;
    bool exact = false;  // the area's own colours: the map changes nothing
};

Choice choosePalette(const Image& image, const Rect& r, int limit) {
    limit = std::clamp(limit, kRefinedMinColors, kRefinedMaxColors);
    Choice choice;
    choice.space.alpha = hasTransparency(image, r);
    Space& space = choice.space;

    std::unique_ptr<ColorTable> exact;
    {
        const ProgressScope counting(0, 0.1);
        exact = exactColors(image, r, kExactColors);
    }
    if (exact && exact->size() <= static_cast<std::size_t>(limit)) {
        choice.palette = exact->colors();
        choice.exact = true;
        return choice;
    }
    std::vector<Sample> samples;
    {
        const ProgressScope sampling(0.1, 0.3);
        samples = exact ? exactSamples(*exact, space) : coarseSamples(image, r, space);
    }
    std::vector<std::pair<Color, double>> colors;
    colors.reserve(samples.size());
    for (const Sample& s : samples)
        colors.emplace_back(rgb(s.key[0], s.key[1], s.key[2]), static_cast<double>(s.count));
    setMetric(space, colors);

    std::vector<Point> centres = varianceStart(samples, limit, space.alpha ? 4 : 3, space);
    {
        const ProgressScope coarse(0.3, exact ? 1 : 0.5);
        kMeans(samples, centres, space, kCoarsePasses);
    }
    if (!exact) {
        {
            const ProgressScope sampling(0.5, 0.7);
            samples = fineSamples(image, r, space);
        }
        const ProgressScope fine(0.7, 1);
        kMeans(samples, centres, space, kFinePasses);
    }
    for (const Point& p : centres) {
        const Color c = entryOf(p, space, image.depth());
        if (std::find(choice.palette.begin(), choice.palette.end(), c) == choice.palette.end())
            choice.palette.push_back(c);
    }
    return choice;
}

// What a pixel becomes when it takes an entry: alpha is mapped in an area
// with transparency; else every pixel keeps its top byte.
struct EntryOutput {
    const Palette& palette;
    bool alpha;

    Color operator()(Color pixel, int entry) const {
        const Color c = palette[static_cast<std::size_t>(entry)];
        return alpha ? c : ((pixel & kAlphaMask) | (c & kColorMask));
    }
};

// Maps every pixel of r to its nearest entry.
void remapNearest(Image& image, const Rect& r, const std::vector<Point>& entries, const Space& space,
                  const EntryOutput& output) {
    WorkCounter rowsDone(r.height());
    parallelRows(r.top, r.bottom, r.width(), [&](int top, int bottom) {
        CellSearch search(entries, space);
        for (int y = top; y <= bottom; ++y) {
            Color* row = image.row(y);
            for (int x = r.left; x <= r.right; ++x) row[x] = output(row[x], search.nearestPixel(row[x]));
            rowsDone.add(1);
        }
    });
}

// Diffuses the error over r into chosen, an entry per pixel. The diffusion
// runs in bands of rows of a fixed height, each from no error, so that bands
// can run at once with the same result; the refinement evens out where they
// meet.
void diffuseBands(const Image& image, const Rect& r, const std::vector<Point>& entries, const Space& space,
                  std::uint8_t* chosen) {
    constexpr int kDiffusionBand = 128;
    const int bands = (r.height() + kDiffusionBand - 1) / kDiffusionBand;
    const std::size_t count = static_cast<std::size_t>(r.width()) * static_cast<std::size_t>(r.height());
    std::mutex searchesLock;
    std::vector<std::unique_ptr<CellSearch>> searches;  // free ones; any gives the same answers
    WorkCounter rowsDiffused(r.height());
    runTasks(bands, static_cast<std::int64_t>(count), [&](int band) {
        std::unique_ptr<CellSearch> search;
        {
            const std::lock_guard<std::mutex> lock(searchesLock);
            if (!searches.empty()) {
                search = std::move(searches.back());
                searches.pop_back();
            }
        }
        if (!search) search = std::make_unique<CellSearch>(entries, space);
        const int top = r.top + band * kDiffusionBand;
        diffuse(image, r, top, std::min(r.bottom, top + kDiffusionBand - 1), entries, space, *search, chosen,
                rowsDiffused);
        const std::lock_guard<std::mutex> lock(searchesLock);
        searches.push_back(std::move(search));
    });
}

// Writes the chosen entries, one per pixel of r, into the image.
void writeChosen(Image& image, const Rect& r, const std::uint8_t* chosen, const EntryOutput& output) {
    WorkCounter rowsWritten(r.height());
    parallelRows(r.top, r.bottom, r.width(), [&](int top, int bottom) {
        for (int y = top; y <= bottom; ++y) {
            Color* row = image.row(y);
            const std::uint8_t* rowChosen =
                chosen + static_cast<std::size_t>(y - r.top) * static_cast<std::size_t>(r.width());
            for (int x = r.left; x <= r.right; ++x) row[x] = output(row[x], rowChosen[x - r.left]);
            rowsWritten.add(1);
        }
    });
}

void remapIn(Image& image, const Rect& r, const Palette& palette, bool dither, const Space& space) {
    std::vector<Point> entries;
    entries.reserve(palette.size());
    for (const Color c : palette) entries.push_back(space.point(c));
    const EntryOutput output{palette, space.alpha};
    if (!dither) {
        remapNearest(image, r, entries, space, output);
        return;
    }
    const std::size_t count = static_cast<std::size_t>(r.width()) * static_cast<std::size_t>(r.height());
    std::vector<std::uint8_t> first(count), final(count);
    // The diffusion, the refinement and the output take about these shares
    // of the time.
    std::optional<ProgressScope> phase(std::in_place, 0, 0.3);
    diffuseBands(image, r, entries, space, first.data());
    phase.reset();
    phase.emplace(0.3, 0.9);
    refineDither(image, r, entries, space, first.data(), final.data(), kRefinePasses);
    phase.reset();
    phase.emplace(0.9, 1);
    writeChosen(image, r, final.data(), output);
}

}  // namespace

Palette refinedPalette(const Image& image, const Rect& area, int limit) {
    const Rect r = clippedArea(image, area);
    if (image.isNull() || r.isEmpty()) return {};
    return choosePalette(image, r, limit).palette;
}

namespace {

// The map to a given palette; alpha is a channel of the map when asked for
// and the area has transparency.
void remapTo(Image& image, const Rect& area, const Palette& palette, bool dither, bool mapAlpha) {
    const Rect r = clippedArea(image, area);
    if (image.isNull() || r.isEmpty() || palette.empty() || palette.size() > kRefinedMaxColors) return;
    Space space;
    space.alpha = mapAlpha && hasTransparency(image, r);
    std::vector<std::pair<Color, double>> colors;
    for (const Color c : palette) colors.emplace_back(c, 1.0);
    setMetric(space, colors);
    remapIn(image, r, palette, dither, space);
}

}  // namespace

void refinedRemap(Image& image, const Rect& area, const Palette& palette, bool dither) {
    remapTo(image, area, palette, dither, true);
}

void refinedRemapColors(Image& image, const Rect& area, const Palette& palette, bool dither) {
    Palette colors;
    colors.reserve(palette.size());
    for (const Color c : palette) colors.push_back(c & kColorMask);
    remapTo(image, area, colors, dither, false);
}

Palette refinedQuantize(Image& image, const Rect& area, int limit, bool dither) {
    const Rect r = clippedArea(image, area);
    if (image.isNull() || r.isEmpty()) return {};
    // The palette takes most of the time of a plain map, a tenth of a
    // dithered one.
    const double paletteShare = dither ? 0.1 : 0.7;
    Choice choice;
    {
        const ProgressScope choosing(0, paletteShare);
        choice = choosePalette(image, r, limit);
    }
    const ProgressScope mapping(paletteShare, 1);
    if (choice.exact) reportProgress(1, 1);  // the area's own colours: nothing to map
    else remapIn(image, r, choice.palette, dither, choice.space);
    return std::move(choice.palette);
}

}  // namespace tarnel

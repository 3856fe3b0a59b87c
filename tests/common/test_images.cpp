/*
 * Builds test images that repeat from run to run, and reads, writes and compares them as PAM
 * files. randomImage and photoLikeImage draw every value from an mt19937 seeded by the caller.
 * testPhoto reads a stored photo on its first call and keeps it for the rest of the process.
 * writePam and readPam use the same header fields and the same channel order, so an image can be
 * written and read back; for depths other than 32, alpha is not written and is read back as 0.
 * expectGolden compares an image with a stored PAM reference.
 */
#include "common/test_images.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace tarnel::test {

Image randomImage(int width, int height, int depth, std::uint32_t seed) {
    Image image(width, height, depth);
    std::mt19937 rng(seed);
    // At depth 32 every bit is random; at other depths only the bits of kColorMask are kept.
    const Color mask = depth == 32 ? 0xFFFFFFFFu : kColorMask;
    for (std::size_t i = 0; i < image.pixelCount(); ++i) image.data()[i] = static_cast<Color>(rng()) & mask;
    return image;
}

Image photoLikeImage(int width, int height, int depth, std::uint32_t seed) {
    Image image(width, height, depth);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    struct Blob {
        double cx, cy, radius, r, g, b;
    };
    // Each blob has a random centre inside the image, a radius of 0.15 to 0.45 times the longer
    // side, and a random colour.
    Blob blobs[6];
    for (Blob& blob : blobs)
        blob = {unit(rng) * width, unit(rng) * height, (0.15 + 0.3 * unit(rng)) * std::max(width, height),
                unit(rng) * 255,   unit(rng) * 255,    unit(rng) * 255};
    std::normal_distribution<double> noise(0.0, 3.0);
    for (int y = 0; y < height; ++y) {
        Color* row = image.row(y);
        for (int x = 0; x < width; ++x) {
            // a sky-to-ground gradient under soft coloured shapes
            const double t = static_cast<double>(y) / std::max(1, height - 1);
            double r = 90 + 80 * t, g = 130 + 40 * std::sin(x * 0.05), b = 200 - 120 * t;
            for (const Blob& blob : blobs) {
                const double dx = x - blob.cx, dy = y - blob.cy;
                // The weight is 1 at a blob's centre and 1/e at one radius out. Each blob pulls
                // the colour toward its own, in turn, so later blobs lie over earlier ones.
                const double w = std::exp(-(dx * dx + dy * dy) / (blob.radius * blob.radius));
                r += (blob.r - r) * w;
                g += (blob.g - g) * w;
                b += (blob.b - b) * w;
            }
            auto channel = [&](double v) {
                // The noise has a standard deviation of 3, and the result is rounded, then
                // clamped: 254.7 plus noise 1.2 rounds to 256 and is stored as 255.
                const long q = std::lround(v + noise(rng));
                return static_cast<int>(std::clamp(q, 0L, 255L));
            };
            // At depth 32, alpha follows a cosine wave and runs from 1 to 255; other depths get
            // alpha 0.
            const int a = depth == 32
                              ? static_cast<int>(std::clamp(128.0 + 127.0 * std::cos(x * 0.07 + y * 0.03), 0.0, 255.0))
                              : 0;
            row[x] = rgba(channel(r), channel(g), channel(b), a);
        }
    }
    return image;
}

std::string testDataPath(const std::string& name) { return std::string(TARNEL_TEST_DATA_DIR) + "/" + name; }

const Image& testPhoto() {
    // A missing or unreadable file gives a null Image, and that null image is kept for every later
    // call.
    static const Image photo = readPam(testDataPath("photo.pam"));
    return photo;
}

bool writePam(const std::string& path, const Image& image) {
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    const bool alpha = image.depth() == 32;
    out << "P7\nWIDTH " << image.width() << "\nHEIGHT " << image.height() << "\nDEPTH " << (alpha ? 4 : 3)
        << "\nMAXVAL 255\nTUPLTYPE " << (alpha ? "RGB_ALPHA" : "RGB") << "\nENDHDR\n";
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const Color c = image.pixel(x, y);
            // Bytes go out red, green, blue, alpha, and only the first three are written for
            // images that are not 32-bit.
            const char bytes[4] = {static_cast<char>(redOf(c)), static_cast<char>(greenOf(c)),
                                   static_cast<char>(blueOf(c)), static_cast<char>(alphaOf(c))};
            out.write(bytes, alpha ? 4 : 3);
        }
    // The stream's state tells whether every write succeeded.
    return static_cast<bool>(out);
}

Image readPam(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Image();
    std::string line;
    int width = 0, height = 0, channels = 0;
    // Only WIDTH, HEIGHT and DEPTH are read. The P7 line, MAXVAL and TUPLTYPE count as unknown
    // keys and are skipped.
    while (std::getline(in, line) && line != "ENDHDR") {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        if (key == "WIDTH") fields >> width;
        else if (key == "HEIGHT") fields >> height;
        else if (key == "DEPTH") fields >> channels;
    }
    if (width <= 0 || height <= 0 || (channels != 3 && channels != 4)) return Image();
    Image image(width, height, channels == 4 ? 32 : 24);
    unsigned char bytes[4] = {0, 0, 0, 0};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A file that ends early gives a null Image, not a half-filled one.
            if (!in.read(reinterpret_cast<char*>(bytes), channels)) return Image();
            image.setPixel(x, y, rgba(bytes[0], bytes[1], bytes[2], channels == 4 ? bytes[3] : 0));
        }
    return image;
}

void expectGolden(const std::string& name, const Image& image) {
    const std::string path = testDataPath("golden/" + name + ".pam");
    const Image golden = readPam(path);
    // A missing golden is written from the image when TARNEL_UPDATE_GOLDENS is set; otherwise
    // FAIL() ends the check here.
    if (golden.isNull()) {
        if (std::getenv("TARNEL_UPDATE_GOLDENS")) {
            ASSERT_TRUE(writePam(path, image)) << "cannot write " << path;
            return;
        }
        FAIL() << "missing golden " << path << " (set TARNEL_UPDATE_GOLDENS=1 to create it)";
    }
    ASSERT_EQ(golden.width(), image.width()) << name;
    ASSERT_EQ(golden.height(), image.height()) << name;
    ASSERT_EQ(golden.depth(), image.depth()) << name;
    // Only the bits in the mask count, so at depths other than 32 the bits outside kColorMask are
    // ignored.
    const Color mask = image.depth() == 32 ? 0xFFFFFFFFu : kColorMask;
    int differing = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((golden.pixel(x, y) & mask) != (image.pixel(x, y) & mask) && ++differing <= 3)
                ADD_FAILURE() << name << ": pixel (" << x << ", " << y << ") is " << std::hex
                              << (image.pixel(x, y) & mask) << ", golden " << (golden.pixel(x, y) & mask);
    EXPECT_EQ(differing, 0) << name << ": pixels differing from the golden";
}

}  // namespace tarnel::test

// Compares pictures the way they look: for each pair of PNG files read from
// stdin ("original<TAB>candidate" a line) prints
//   max<TAB>mean<TAB>original<TAB>candidate
// max: the largest difference of one channel in any pixel, 0..255, over alpha
//   and the colour channels premultiplied by alpha (the colour of a transparent
//   pixel is never seen, so a quantiser may change it freely);
// mean: the mean of those four differences over the pixels visible in either.
// Both pictures are read as 8-bit RGBA whatever their PNG colour type, so a
// palette file compares with the truecolour one it came from. A pair that does
// not read or differs in size prints "error" in place of the numbers.
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "compare_pairs.h"

namespace {

struct Rgba {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<unsigned char> pixels;
};

bool readRgba(const std::string& path, Rgba* out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    out->width = image.width;
    out->height = image.height;
    out->pixels.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, out->pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

// Colour times alpha, rounded, on the 0..255 scale.
int premultiplied(int colour, int alpha) { return (colour * alpha + 127) / 255; }

}  // namespace

int main() {
    return forEachPair([](const std::string& a, const std::string& b) {
        Rgba x;
        Rgba y;
        if (!readRgba(a, &x) || !readRgba(b, &y) || x.width != y.width || x.height != y.height) {
            std::printf("error\terror\t%s\t%s\n", a.c_str(), b.c_str());
            return false;
        }
        int maxDiff = 0;
        double sum = 0.0;
        size_t visible = 0;
        for (size_t i = 0; i + 3 < x.pixels.size(); i += 4) {
            const int ax = x.pixels[i + 3];
            const int ay = y.pixels[i + 3];
            if (ax == 0 && ay == 0) continue;
            ++visible;
            for (size_t c = 0; c < 3; ++c) {
                const int d = std::abs(premultiplied(x.pixels[i + c], ax) - premultiplied(y.pixels[i + c], ay));
                sum += d;
                if (d > maxDiff) maxDiff = d;
            }
            const int d = std::abs(ax - ay);
            sum += d;
            if (d > maxDiff) maxDiff = d;
        }
        const double mean = visible ? sum / (4.0 * static_cast<double>(visible)) : 0.0;
        std::printf("%d\t%.3f\t%s\t%s\n", maxDiff, mean, a.c_str(), b.c_str());
        return true;
    });
}

// make_icon: the desktop icon, a square PNG made from the title picture.
//
//   make_icon PICTURE.jpg SIZE OUT.png
//
// Each icon pixel is the mean of the picture's pixels under it, weighted by
// how much of each it covers, so the small sizes stay calm instead of
// aliasing the title picture's fine rays and stars.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "tools/capture/capture.h"

namespace {

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "make_icon: %s\n", message.c_str());
    std::exit(1);
}

// How much of source pixel i (covering [i, i+1)) lies inside [a, b).
double overlap(int i, double a, double b) {
    const double lo = std::fmax(a, double(i)), hi = std::fmin(b, double(i + 1));
    return hi > lo ? hi - lo : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) fail("usage: make_icon PICTURE.jpg SIZE OUT.png");
    const int size = std::atoi(argv[2]);
    if (size < 16 || size > 1024)
        fail(std::string("SIZE must lie from 16 to 1024, not ") + argv[2]);
    int width = 0, height = 0;
    uint8_t* rgb = gfx_load_jpeg(argv[1], &width, &height);
    if (rgb == nullptr) fail(gfx_error());
    if (width != height) fail(std::string(argv[1]) + ": an icon needs a square picture");

    const double scale = double(width) / size;  // picture pixels per icon pixel
    std::vector<uint8_t> rgba(size_t(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double x0 = x * scale, x1 = (x + 1) * scale;
            const double y0 = y * scale, y1 = (y + 1) * scale;
            double sum[3] = {0, 0, 0}, weight = 0;
            for (int sy = int(y0); sy < height && sy < y1; ++sy) {
                const double wy = overlap(sy, y0, y1);
                for (int sx = int(x0); sx < width && sx < x1; ++sx) {
                    const double w = wy * overlap(sx, x0, x1);
                    const uint8_t* p = rgb + (size_t(sy) * width + sx) * 3;
                    for (int c = 0; c < 3; ++c) sum[c] += w * p[c];
                    weight += w;
                }
            }
            uint8_t* out = &rgba[(size_t(y) * size + x) * 4];
            for (int c = 0; c < 3; ++c) out[c] = uint8_t(std::lround(sum[c] / weight));
            out[3] = 255;
        }
    }
    std::free(rgb);
    if (!cap_write_png(argv[3], rgba.data(), size, size))
        fail(std::string("cannot write ") + argv[3]);
    return 0;
}

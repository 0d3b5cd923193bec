// screen_compare: a full-screen screenshot of the production against the
// video export's frames of the same moment.
//
//   screen_compare SCREEN.png CANDIDATE.png...
//
// The picture must lie in the screen's 4:3 letterbox with black bars around
// it, and match one of the candidates (the export's frames around the time
// the screenshot was taken) within the tolerance of the web page's frame
// checks: mean difference below 4 of 255, fewer than 4 % of pixels more than
// 48 apart. Prints the best match; exit status 0 when it passes.
#include <cstdio>
#include <string>

#include "demo/demo.h"
#include "tests/kit/image.h"

namespace {

constexpr double kMeanTolerance = 4.0;
constexpr double kFarShareTolerance = 0.04;
constexpr int kFarLevels = 48;
constexpr int kBlackLevels = 2;  // what the bars may hold

Image crop(const Image& screen, const DemoBox& box) {
    Image out;
    out.width = box.width;
    out.height = box.height;
    out.rgba.resize(size_t(box.width) * box.height * 4);
    // The box's y counts from the bottom, the PNG's rows from the top.
    const int top = screen.height - box.y - box.height;
    for (int y = 0; y < box.height; ++y)
        for (int x = 0; x < box.width; ++x)
            for (int c = 0; c < 4; ++c)
                out.rgba[(size_t(y) * box.width + x) * 4 + c] = screen.at(box.x + x, top + y)[c];
    return out;
}

// Pixels outside the box brighter than the bars may be.
long lit_bar_pixels(const Image& screen, const DemoBox& box) {
    const int top = screen.height - box.y - box.height;
    long lit = 0;
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) {
            if (x >= box.x && x < box.x + box.width && y >= top && y < top + box.height) continue;
            const uint8_t* p = screen.at(x, y);
            if (p[0] > kBlackLevels || p[1] > kBlackLevels || p[2] > kBlackLevels) ++lit;
        }
    return lit;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: screen_compare SCREEN.png CANDIDATE.png...\n", stderr);
        return 2;
    }
    Image screen;
    if (!read_png(argv[1], &screen)) {
        std::fprintf(stderr, "screen_compare: cannot read %s\n", argv[1]);
        return 1;
    }
    const DemoBox box = demo_letterbox(screen.width, screen.height);
    const Image picture = crop(screen, box);
    const long lit = lit_bar_pixels(screen, box);
    std::printf("screen %dx%d, picture %dx%d at %d,%d, %ld lit pixels in the bars\n", screen.width,
                screen.height, box.width, box.height, box.x, box.y, lit);

    std::string best_name;
    Difference best;
    for (int i = 2; i < argc; ++i) {
        Image candidate;
        if (!read_png(argv[i], &candidate)) {
            std::fprintf(stderr, "screen_compare: cannot read %s\n", argv[i]);
            return 1;
        }
        Difference d = compare(picture, candidate, kFarLevels);
        if (best_name.empty() || d.mean < best.mean) {
            best = std::move(d);
            best_name = argv[i];
        }
    }
    std::printf("best match %s: mean difference %.2f, %.2f %% of pixels more than %d apart\n",
                best_name.c_str(), best.mean, 100.0 * best.share_off, kFarLevels);
    const bool pass = lit == 0 && best.mean < kMeanTolerance && best.share_off < kFarShareTolerance;
    if (!pass) std::printf("FAIL: not within the tolerance, or the bars are not black\n");
    return pass ? 0 : 1;
}

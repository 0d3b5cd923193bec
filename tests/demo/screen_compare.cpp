// screen_compare: a full-screen screenshot of the production against the
// video export's frames of the same moment.
//
//   screen_compare SCREEN.png SHARP_DIR SOFT_DIR
//
// SHARP_DIR holds the export's frames at the picture's size around the time
// the screenshot was taken; SOFT_DIR the same frames exported at 640 x 480
// and scaled up to that size, as a picture drawn at 640 x 480 and stretched
// to the screen would look. The picture must lie in the screen's 4:3
// letterbox with black bars around it, match one of the sharp frames within
// the tolerance of the web page's frame checks (mean difference below 4 of
// 255, fewer than 4 % of pixels more than 48 apart), and lie closer to the
// sharp frames than to the soft ones. Prints both best matches; exit status
// 0 when it passes.
#include <cstdio>
#include <filesystem>
#include <set>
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

struct Match {
    std::string name;
    Difference difference;
};

// The frame of `folder` nearest to the picture (by mean difference).
Match best_match(const Image& picture, const std::string& folder) {
    std::set<std::string> names;  // in time order
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().string());
    Match best;
    for (const std::string& name : names) {
        Image candidate;
        if (!read_png(name, &candidate)) {
            std::fprintf(stderr, "screen_compare: cannot read %s\n", name.c_str());
            std::exit(1);
        }
        Difference d = compare(picture, candidate, kFarLevels);
        if (best.name.empty() || d.mean < best.difference.mean) best = Match{name, std::move(d)};
    }
    return best;
}

void show(const char* what, const Match& m) {
    std::printf("%s %s: mean difference %.2f, %.2f %% of pixels more than %d apart\n", what,
                m.name.c_str(), m.difference.mean, 100.0 * m.difference.share_off, kFarLevels);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: screen_compare SCREEN.png SHARP_DIR SOFT_DIR\n", stderr);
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

    const Match sharp = best_match(picture, argv[2]);
    const Match soft = best_match(picture, argv[3]);
    if (sharp.name.empty() || soft.name.empty()) {
        std::fputs("screen_compare: no frames to compare with\n", stderr);
        return 1;
    }
    show("nearest export at the picture's size", sharp);
    show("nearest export at 640x480 scaled up ", soft);
    bool pass = true;
    if (lit != 0) pass = false, std::puts("FAIL: the bars are not black");
    if (!(sharp.difference.mean < kMeanTolerance &&
          sharp.difference.share_off < kFarShareTolerance))
        pass = false, std::puts("FAIL: no export frame at the picture's size within the tolerance");
    if (!(sharp.difference.mean < soft.difference.mean))
        pass = false, std::puts("FAIL: the picture looks like 640x480 scaled up");
    return pass ? 0 : 1;
}

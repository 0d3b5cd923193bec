// Line widths through the graphics layer's scale: every outline of the
// drawing code grows with it, and the widths the functions leave are their
// own widths times the scale (the production's scale 1 leaves them as they
// are, which the other drawing tests check).
#include "gfx/gfx.h"
#include "tests/gfx/harness.h"

#include <GL/gl.h>

#include <functional>

namespace {

struct LineScale {
    explicit LineScale(float scale) { gfx_set_line_scale(scale); }
    ~LineScale() { gfx_set_line_scale(1.0f); }
};

struct Drawing {
    const char* name;
    std::function<void()> draw;
    float width_left;  // in pixels of the 640 x 480 window
};

const Drawing drawings[] = {
    {"triangle swarm", [] { gfx_triangle_swarm(1.3f, 1.0f); }, 1},
    {"textured ball", [] { gfx_textured_ball(1.3f); }, 1},
    {"nested rings", [] { gfx_nested_rings(1.3f); }, 2},
    {"spiral band", [] { gfx_spiral_band(1.3f); }, 2},
    {"pinwheel", [] { gfx_pinwheel(1.3f, 5, 0.5f); }, 2},
    {"star rings", [] { gfx_star_rings(1.3f, 3, 1); }, 2},
    {"star grid", [] { gfx_star_grid(1.3f, 2, 2); }, 2},
};

Image frame_at_scale(const Drawing& d, float scale) {
    LineScale s(scale);
    reset_state();
    begin_frame(0.3f, 0.5f, 0.7f);
    d.draw();
    glFinish();
    return read_frame();
}

int pixels_differing(const Image& a, const Image& b) {
    int n = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4)
        if (a.rgba[i] != b.rgba[i] || a.rgba[i + 1] != b.rgba[i + 1] ||
            a.rgba[i + 2] != b.rgba[i + 2])
            ++n;
    return n;
}

}  // namespace

class LineWidth : public GlTest {};

TEST_F(LineWidth, ScaleMultipliesTheWidthGiven) {
    for (float scale : {1.0f, 2.25f, 0.5f}) {
        LineScale s(scale);
        EXPECT_EQ(gfx_line_scale(), scale);
        gfx_line_width(2);
        EXPECT_EQ(snapshot().line_width, 2 * scale) << scale;
    }
    EXPECT_EQ(gfx_line_scale(), 1.0f) << "the production's scale";
}

TEST_F(LineWidth, EveryOutlineFollowsTheScale) {
    for (const Drawing& d : drawings) {
        SCOPED_TRACE(d.name);
        {
            LineScale s(2.5f);
            reset_state();
            begin_frame();
            d.draw();
            EXPECT_EQ(snapshot().line_width, d.width_left * 2.5f) << "the width left, scaled";
        }
        const Image thin = frame_at_scale(d, 1.0f);
        const Image thick = frame_at_scale(d, 3.0f);
        // Thicker outlines cover more of the picture.
        EXPECT_GT(pixels_differing(thin, thick), 500);
    }
}

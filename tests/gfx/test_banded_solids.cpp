// Banded solids: every point and colour of the rings, the spiral and the
// pinwheel where their formulas put them, the pinwheel's blade count, and the
// state each leaves.
#include "gfx/gfx.h"
#include "tests/gfx/harness.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

class BandedSolids : public GlTest {};

TEST_F(BandedSolids, PinwheelHasTheBladesAskedFor) {
    struct Case {
        int asked, drawn;
    };
    // Asks above 62 blades are not all drawn (63 yields 62, 100 yields 99), and zero or negative
    // asks draw nothing; with 10 blades the count is 10 × 2 × 39 = 780 line segments.
    const Case cases[] = {{10, 10}, {1, 1}, {3, 3}, {62, 62}, {63, 62}, {100, 99}, {0, 0}, {-4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        // Set anew for every case so that each capture starts from the same camera.
        begin_ortho_probe(5);
        const std::vector<FbPrimitive> wheel = capture([&] { gfx_pinwheel(0, c.asked, 0.2f); });
        // Each blade outlines both edges: 40 points, 39 segments each.
        EXPECT_EQ(count_kind(wheel, FbPrimitive::line), size_t(c.drawn) * 2 * 39);
    }
}

TEST_F(BandedSolids, EachLeavesItsListedState) {
    struct Case {
        const char* name;
        void (*draw)();
        float colour;  // white 1 or black 0
        bool clears_culling_and_texturing;
        bool smooth;
    };
    // Only the rings switch culling and texturing off and leave white. The spiral and the pinwheel
    // leave black and keep the culling and texturing that dirty_state switched on. Only the
    // pinwheel leaves smooth shading.
    const Case cases[] = {
        {"rings", [] { gfx_nested_rings(2.2f); }, 1, true, false},
        {"spiral", [] { gfx_spiral_band(2.2f); }, 0, false, false},
        {"pinwheel", [] { gfx_pinwheel(2.2f, 10, 0.2f); }, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        begin_frame();
        // Dirtying after begin_frame switches on every flag a drawing function might forget, so a
        // flag found off afterwards was switched off by the drawing itself.
        dirty_state();
        const GlState before = snapshot();
        c.draw();
        const GlState after = snapshot();
        EXPECT_FALSE(after.depth_test);
        EXPECT_EQ(after.line_width, 2);
        expect_colour(after, c.colour, c.colour, c.colour);
        // dirty_state turned culling and texturing on, so true here means the figure left them as
        // it found them.
        EXPECT_EQ(after.cull_face, !c.clears_culling_and_texturing);
        EXPECT_EQ(after.texture_2d, !c.clears_culling_and_texturing);
        EXPECT_TRUE(after.blend) << "blending is left as found";
        EXPECT_EQ(after.shade_model, c.smooth ? GL_SMOOTH : GL_FLAT);
        EXPECT_EQ(after.matrix_mode, GL_MODELVIEW);
        // Comparing the whole model-view with the dirtied one checks that the figure undoes every
        // transform it applies.
        for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(after.modelview[i], before.modelview[i]);
    }
    // No blades: nothing drawn and nothing changed.
    dirty_state();
    // Zero blades must leave the dirtied state untouched, matching the {0, 0} case of the blade
    // count test.
    const GlState before = snapshot();
    gfx_pinwheel(1, 0, 0.2f);
    expect_same_state(before, snapshot());
}

// Each begin_frame clears first, so each reference image holds one figure alone at phase 1.7.
TEST_F(BandedSolids, Frames) {
    begin_frame();
    gfx_nested_rings(1.7f);
    expect_matches_reference("nested_rings", read_frame());
    begin_frame();
    gfx_spiral_band(1.7f);
    expect_matches_reference("spiral_band", read_frame());
    begin_frame();
    gfx_pinwheel(1.7f, 10, 0.2f);
    expect_matches_reference("pinwheel", read_frame());
}

namespace {

ExpectedVertex at(double x, double y, double z, double r = 0, double g = 0, double b = 0) {
    auto unit = [](double c) { return float(std::min(1.0, std::max(0.0, c))); };
    return {{x, y, z}, unit(r), unit(g), unit(b)};
}

struct Point2 {
    double x, y;
};

struct Rgb {
    double r, g, b;
};

// One step along the rings or the spiral, whose five passes are: the face
// (inner edge, outer edge, at the front), the inner and the outer wall (back,
// then front), then the outlines of the outer and the inner edge (black).
void band_step(ExpectedStrip* strip, int pass, Point2 inner, Point2 outer, double front,
               double back, Rgb c) {
    // Passes 0 to 2 add two vertices per step, a rung of a triangle strip; the outline passes add
    // one black point of a line strip.
    std::vector<ExpectedVertex>& v = strip->vertices;
    switch (pass) {
        case 0:
            v.push_back(at(inner.x, inner.y, front, c.r, c.g, c.b));
            v.push_back(at(outer.x, outer.y, front, c.r, c.g, c.b));
            break;
        case 1:
            v.push_back(at(inner.x, inner.y, back, c.r, c.g, c.b));
            v.push_back(at(inner.x, inner.y, front, c.r, c.g, c.b));
            break;
        case 2:
            v.push_back(at(outer.x, outer.y, back, c.r, c.g, c.b));
            v.push_back(at(outer.x, outer.y, front, c.r, c.g, c.b));
            break;
        case 3: v.push_back(at(outer.x, outer.y, front)); break;
        case 4: v.push_back(at(inner.x, inner.y, front)); break;
    }
}

}  // namespace

// Every vertex and colour of the three figures at a phase where every
// rotation and wave term is non-zero, stated from their formulas.
TEST_F(BandedSolids, NestedRingsFollowTheirFormulasPointByPoint) {
    const float t = 0.9f;
    // The float phase widened to double, so the expected formulas use exactly the value the
    // drawing receives.
    const double td = t;
    Transform turn;
    // Calls multiply on the right, so a vertex is first turned about z (the next line), then about
    // x, then about y, and moved to z = -0.7 last.
    turn.translate(0, 0, -0.7).rotate(20 * std::sin(td), 0, 1, 0).rotate(std::cos(2 * td), 1, 0, 0);
    turn.rotate(120 * std::sin(0.2 * td), 0, 0, 1);
    // Multiplied in float before widening, so T is the float product of 4 and 0.9f, not the exact
    // double product.
    const double T = double(4 * t);
    std::vector<ExpectedStrip> strips;
    for (int pass = 0; pass < 5; ++pass) {
        double R = 0;
        // Eleven rings, n = 0..10, with inner radius R growing by 0.44 from 0 to about 4.4; ring
        // 0's inner edge sits at its centre.
        for (int n = 0; n <= 10; ++n, R += 0.44) {
            // Passes 3 and 4 are line strips; each strip takes its own copy of the shared
            // transform.
            ExpectedStrip strip{pass >= 3, turn, {}};
            double r = 0, g = 0, b = 0;
            // The face runs from green (0, 1, 0) on ring 0 to red (1, 0, 0) on ring 10; the walls
            // fade from red to black over blue 0.6; the outlines stay black.
            if (pass == 0)
                r = 0.1 * n, g = 1 - 0.1 * n;
            else if (pass < 3)
                r = 1 - 0.1 * n, b = 0.6;
            // Each ring's centre circles at radius 0.43 around a point that shifts 0.15 in x per
            // ring, with its phase 0.5 further on per ring.
            const double alpha = 0.5 * n + T;
            const double cx = 0.15 * n + 0.43 * std::cos(alpha) - 0.6,
                         cy = 0.43 * std::sin(alpha) - 0.6;
            // Steps of 6.283184 / 30 with a bound of a turn plus 0.2 give 31 angles, the last at
            // about a full turn, closing each band.
            for (double theta = 0; theta <= 6.483184; theta += 6.283184 / 30) {
                const double ix = cx + R * std::sin(theta), iy = cy + R * std::cos(theta);
                // The outer edge has a radius 0.2 larger and is shifted 0.15 in x, so the band is
                // 0.35 wide towards +x but only 0.05 towards -x.
                const double ox = cx + 0.15 + (R + 0.2) * std::sin(theta),
                             oy = cy + (R + 0.2) * std::cos(theta);
                // The front face is at z = 0.2 and the back at -0.2.
                band_step(&strip, pass, {ix, iy}, {ox, oy}, 0.2, -0.2, {r, g, b});
            }
            strips.push_back(strip);
        }
    }
    // Extent 8 keeps every ring inside the probe window: the farthest point lies about 6.4 from
    // the origin.
    begin_ortho_probe(8);
    expect_strips(capture([&] { gfx_nested_rings(t); }), strips, 8);
}

TEST_F(BandedSolids, SpiralFollowsItsFormulasPointByPoint) {
    const float t = 1.3f;
    const double td = t;
    Transform turn;
    turn.translate(0, 0, -3).rotate(-240 * td, 0, 0, 1).rotate(10 * std::sin(2 * td), 0, 1, 0);
    // D stays between 2 and 8, so the angle u / D never divides by zero.
    const double D = 3 * std::sin(1.1 * td) + 5;
    std::vector<ExpectedStrip> strips;
    for (int pass = 0; pass < 5; ++pass) {
        ExpectedStrip strip{pass >= 3, turn, {}};
        // u runs from 0 to 119.7 in steps of 0.7, giving 172 samples. The radius q = u / 30 grows
        // to about 4, and to 4.3 on the outer edge, which stays inside extent 6.
        for (double u = 0; u < 120; u += 0.7) {
            const double p = u / D, q = u / 30;
            double r = 0, g = 0, b = 0;
            // On the face, green falls from 1 to about 0.4. On the walls it falls from 0.5 to
            // about 0.1, so it never needs clamping.
            if (pass == 0)
                r = 0.5 * (std::sin(2 * td) + 1), g = 1 - 0.005 * u,
                b = 0.5 * (std::sin(2 * u - 10 * td) + 1);
            else if (pass < 3)
                r = 0.3 * (std::sin(2 * td) + 1), g = 0.5 - u / 300,
                b = 0.2 * (std::sin(2 * u - 10 * td) + 1);
            const double ix = q * std::sin(p), iy = q * std::cos(p);
            // The outer edge lies 0.3 farther out and 0.2 radians ahead of the inner edge.
            const double ox = (q + 0.3) * std::sin(p + 0.2), oy = (q + 0.3) * std::cos(p + 0.2);
            // The face is at z = 0, and the walls reach back to -0.6.
            band_step(&strip, pass, {ix, iy}, {ox, oy}, 0, -0.6, {r, g, b});
        }
        strips.push_back(strip);
    }
    begin_ortho_probe(6);
    expect_strips(capture([&] { gfx_spiral_band(t); }), strips, 6, 5e-4);
}

TEST_F(BandedSolids, PinwheelFollowsItsFormulasPointByPoint) {
    const float t = 0.9f;
    const double td = t;
    const int blades = 10;
    // The blade width is rounded through float before widening: about 0.1257 radians for 10
    // blades.
    const double W = double(float(0.2f * 6.283184 / blades));
    Transform turn;
    turn.translate(0, 0, -2).rotate(20 * std::sin(td), 0, 1, 0);
    std::vector<ExpectedStrip> strips;
    // The offset bound is a turn less 0.1, so rounding in the sum cannot add an eleventh blade: o
    // takes exactly 10 values, from 0 to 9 × 0.6283184.
    for (int pass = 0; pass < 5; ++pass)
        for (double o = 0; o < 6.183184; o += 6.283184 / blades) {
            ExpectedStrip strip{pass >= 3, turn, {}};
            // Steps of 0.1 give the 40 points per edge that the blade count test relies on; the
            // radius grows to 3.9, inside extent 5.
            for (double u = 0; u < 4; u += 0.1) {
                // The blade's angle wobbles along its length and over time around its offset o.
                const double C = o + 0.2 * std::sin(2.1 * u - 0.5 * td) + std::sin(u + 2 * td);
                double r = 0, g = 0, b = 0;
                if (pass == 0)
                    r = 0.4 * (std::sin(o + 5 * u - 5 * td) + 1), g = 0.2 * std::sin(td + o) + 0.7,
                    b = 0.5 * (std::sin(td + o) + 1);
                else if (pass < 3)
                    r = 0.5 * (std::sin(o + 5 * u + 5 * td) + 1), g = 0.2 * std::sin(o - td) + 0.4,
                    b = 0.2 * (std::sin(td + o) + 1);
                const double x1 = u * std::sin(C), y1 = u * std::cos(C);
                const double x2 = u * std::sin(C + W), y2 = u * std::cos(C + W);
                // Unlike band_step, the first wall goes front then back and the second back then
                // front; expect_strips compares vertex order, so this order matters.
                switch (pass) {
                    case 0:
                        strip.vertices.push_back(at(x1, y1, 0, r, g, b));
                        strip.vertices.push_back(at(x2, y2, 0, r, g, b));
                        break;
                    case 1:
                        strip.vertices.push_back(at(x1, y1, 0, r, g, b));
                        strip.vertices.push_back(at(x1, y1, -0.5, r, g, b));
                        break;
                    case 2:
                        strip.vertices.push_back(at(x2, y2, -0.5, r, g, b));
                        strip.vertices.push_back(at(x2, y2, 0, r, g, b));
                        break;
                    case 3: strip.vertices.push_back(at(x1, y1, 0)); break;
                    case 4: strip.vertices.push_back(at(x2, y2, 0)); break;
                }
            }
            strips.push_back(strip);
        }
    begin_ortho_probe(5);
    expect_strips(capture([&] { gfx_pinwheel(t, blades, 0.2f); }), strips, 5);
}

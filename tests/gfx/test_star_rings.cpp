// Star rings and the star grid: the star's radii and tips, the swing, the
// grid's placement and phases, and the state both leave.
#include "gfx/gfx.h"
#include "tests/gfx/harness.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

// Probe window [-40, 40]: the largest ring's outer tip, 1.5 × 11.575 + 2 ≈ 19.4, still fits when a
// grid of three moves it by up to 7.
constexpr double kExtent = 40;

}  // namespace

class StarRings : public GlTest {};

TEST_F(StarRings, OneRingAlternatesTipsAndNotches) {
    begin_ortho_probe(kExtent);
    const std::vector<FbPrimitive> star = capture([] { gfx_star_rings(0.6f, 1, 0); });
    // One ring is a 22-vertex triangle strip of 20 triangles for each of three filled passes; each
    // of its two outlines is 11 points, so 10 segments.
    EXPECT_EQ(count_kind(star, FbPrimitive::polygon), 3u * 20);
    const std::vector<FbPrimitive> lines = lines_of(star);
    ASSERT_EQ(lines.size(), 2u * 10);
    struct Edge {
        size_t first_line;
        double notch, tip;
    };
    // For the ring's radius 0.7, the outer notch is 0.75 × 0.7 + 1 = 1.525 and the outer tip 1.5 ×
    // 0.7 + 2 = 3.05; the inner notch is 0.35 and the inner tip 0.7.
    const Edge edges[] = {{0, 1.525, 3.05}, {10, 0.35, 0.7}};  // pass 3 outer, pass 4 inner
    for (const Edge& e : edges) {
        for (int m = 0; m <= 10; ++m) {
            SCOPED_TRACE(testing::Message() << "edge from line " << e.first_line << " point " << m);
            // Points 0 to 9 are the starts of the edge's segments; point 10 is the end of its last
            // segment.
            const FbVertex& v = m < 10 ? lines[e.first_line + size_t(m)].vertices[0]
                                       : lines[e.first_line + 9].vertices[1];
            // Point m lies at 36° × (m + 1), so even m are notches (the first at 36°) and odd m
            // are tips; m = 9 is the tip at 360°.
            const double theta = 0.6283184 * (m + 1);  // from +y towards +x
            const double radius = m % 2 ? e.tip : e.notch;
            EXPECT_NEAR(probe_x(v.x, kExtent), radius * std::sin(theta), 1e-3);
            EXPECT_NEAR(probe_y(v.y, kExtent), radius * std::cos(theta), 1e-3);
        }
    }
    // The tip at 360 degrees points straight up.
    const FbVertex& up = lines[10 + 9].vertices[0];
    EXPECT_NEAR(probe_x(up.x, kExtent), 0, 1e-3);
    EXPECT_NEAR(probe_y(up.y, kExtent), 0.7, 1e-3);
}

TEST_F(StarRings, OnlyTheSwingTurnsTheRings) {
    // Flat rings have every top-face vertex at the same depth (z = 6 - 26).
    for (int swing : {0, 1}) {
        SCOPED_TRACE(swing);
        begin_ortho_probe(kExtent);
        const std::vector<FbPrimitive> star = capture([&] { gfx_star_rings(1.1f, 3, swing); });
        // Three rings, each with three filled passes of 20 triangles.
        EXPECT_EQ(count_kind(star, FbPrimitive::polygon), 3u * 3 * 20);
        float nearest = 1e9f, farthest = -1e9f;
        // Strips come pass by pass, so the first 60 triangles are the faces of all three rings;
        // their window depths spread only when each ring gets its own tilt.
        for (size_t i = 0; i < 60; ++i)  // pass 0, all three rings
            for (const FbVertex& v : star[i].vertices) {
                nearest = std::min(nearest, v.z);
                farthest = std::max(farthest, v.z);
            }
        if (swing)
            EXPECT_GT(farthest - nearest, 1e-4f);
        else
            EXPECT_NEAR(farthest - nearest, 0, 1e-6);
    }
}

TEST_F(StarRings, GridPlacesFiguresWithSteppedPhases) {
    struct Case {
        int count;
        float t;
    };
    // A count of n places n × n figures. With n = 3 the offsets are x = -7, 0, 7 and y = -6, 0, 6,
    // and the figure in row i, column j gets phase t + 0.1 (i + j).
    for (const Case c : {Case{1, 0.3f}, Case{2, 0.3f}, Case{3, 4.25f}}) {
        SCOPED_TRACE(c.count);
        begin_ortho_probe(kExtent);
        const std::vector<FbPrimitive> grid = capture([&] { gfx_star_grid(c.t, c.count, 1); });
        // Each figure alone, at its place with its phase, drawn in grid order.
        std::vector<FbPrimitive> expected;
        for (int i = 0; i < c.count; ++i)
            for (int j = 0; j < c.count; ++j) {
                // The probe is set again for each figure so that the translations do not pile up
                // from one figure to the next.
                begin_ortho_probe(kExtent);
                glTranslatef(float(7 * j - 3.5 * (c.count - 1)), float(6 * i - 3 * (c.count - 1)),
                             0);
                // The phase is summed in double, then narrowed to the float the function takes.
                const float phase = float(double(c.t) + 0.1 * (i + j));
                const std::vector<FbPrimitive> one = capture([&] { gfx_star_rings(phase, 1, 1); });
                expected.insert(expected.end(), one.begin(), one.end());
            }
        ASSERT_EQ(grid.size(), expected.size());
        // Only window x, window y and blue are compared; positions must agree within 0.01 window
        // units.
        for (size_t p = 0; p < grid.size(); ++p)
            for (size_t v = 0; v < grid[p].vertices.size(); ++v) {
                ASSERT_NEAR(grid[p].vertices[v].x, expected[p].vertices[v].x, 0.01) << p;
                ASSERT_NEAR(grid[p].vertices[v].y, expected[p].vertices[v].y, 0.01) << p;
                ASSERT_NEAR(grid[p].vertices[v].b, expected[p].vertices[v].b, 1e-5) << p;
            }
    }
}

TEST_F(StarRings, LeaveDepthCullingTexturingOffAndLineWidth2) {
    struct Case {
        const char* name;
        void (*draw)();
        bool draws;
    };
    // The no-ring case draws nothing yet is held to the same final state as the others, unlike the
    // empty grid below.
    const Case cases[] = {
        {"three rings", [] { gfx_star_rings(0.5f, 3, 1); }, true},
        {"no ring", [] { gfx_star_rings(0.5f, 0, 1); }, false},
        {"grid", [] { gfx_star_grid(0.5f, 2, 1); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        begin_frame();
        dirty_state();
        const GlState before = snapshot();
        // The state is read after capture has run the drawing in feedback mode.
        EXPECT_EQ(capture(c.draw).empty(), !c.draws);
        const GlState after = snapshot();
        EXPECT_FALSE(after.depth_test);
        EXPECT_FALSE(after.cull_face);
        EXPECT_FALSE(after.texture_2d);
        EXPECT_EQ(after.line_width, 2);
        expect_colour(after, 1, 1, 1);
        EXPECT_EQ(after.matrix_mode, GL_MODELVIEW);
        for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(after.modelview[i], before.modelview[i]);
    }
    // An empty grid changes nothing but the matrix mode.
    for (int count : {0, -3}) {
        dirty_state();
        // dirty_state leaves the texture matrix selected; an empty grid only switches to the
        // model-view matrix.
        GlState expected = snapshot();
        expected.matrix_mode = GL_MODELVIEW;
        EXPECT_TRUE(capture([&] { gfx_star_grid(1, count, 1); }).empty());
        expect_same_state(expected, snapshot());
    }
}

TEST_F(StarRings, Frames) {
    // Each frame is cleared first: three swinging rings, then a 4 × 4 grid, both at phase 2.4.
    begin_frame();
    gfx_star_rings(2.4f, 3, 1);
    expect_matches_reference("star_rings", read_frame());
    begin_frame();
    gfx_star_grid(2.4f, 4, 1);
    expect_matches_reference("star_grid", read_frame());
}

// Every vertex and colour of three swinging rings at a phase where every
// rotation and wave term is non-zero, stated from the formulas.
TEST_F(StarRings, SwingingRingsFollowTheirFormulasPointByPoint) {
    const float t = 0.7f;
    const double td = t;
    Transform figure;
    // Calls multiply on the right: a vertex is swayed about y first, then spun by 80t degrees
    // about z, then moved to z = -26.
    figure.translate(0, 0, -26).rotate(80 * td, 0, 0, 1).rotate(10 * std::sin(2 * td), 0, 1, 0);
    auto unit = [](double c) { return float(std::min(1.0, std::max(0.0, c))); };
    std::vector<ExpectedStrip> strips;
    for (int pass = 0; pass < 5; ++pass) {
        double R = 0.7;
        // The radii are R = 0.7, 5.05 and 11.575, each one 1.5 R + 4 of the one before.
        for (int k = 1; k <= 3; ++k, R = 1.5 * R + 4) {
            ExpectedStrip strip{pass >= 3, figure, {}};
            // Each ring's own tilt, 17 sin(k - 5t) degrees about y, acts on its vertices before
            // the shared figure transform.
            strip.transform.rotate(17 * std::sin(k - 5 * td), 0, 1, 0);
            int m = 0;
            // Eleven angles from 36° to 396°, the last overlapping the first to close the ring; m
            // counts them.
            for (double theta = 0.6283184; theta <= 7.068582; theta += 0.6283184, ++m) {
                // Tips (odd m) reach R inside and 1.5 R + 2 outside; notches reach 0.5 R inside
                // and 0.75 R + 1 outside.
                const double ri = m % 2 ? R : 0.5 * R;
                const double ro = m % 2 ? 1.5 * R + 2 : 0.75 * R + 1;
                double r = 0, g = 0, b = 0;
                // The face's blue, sin(t + θ) + 0.7, can pass 1; unit clamps it, as it clamps
                // every channel.
                if (pass == 0)
                    r = 0.3 * (std::sin(R) + 1), g = 0.5 * (std::sin(td) + 1),
                    b = std::sin(td + theta) + 0.7;
                else if (pass < 3)
                    r = 0.6, g = 0.2 * (std::sin(theta * 0.3183099524062959) + 1),
                    b = 1 - std::sin(td + theta * 0.3183099524062959);
                const ExpectedVertex inner_top{
                    {ri * std::sin(theta), ri * std::cos(theta), 6}, unit(r), unit(g), unit(b)};
                const ExpectedVertex outer_top{
                    {ro * std::sin(theta), ro * std::cos(theta), 6}, unit(r), unit(g), unit(b)};
                ExpectedVertex inner_bottom = inner_top, outer_bottom = outer_top;
                // The top face is at z = 6 and the bottom at z = 0.
                inner_bottom.at.z = outer_bottom.at.z = 0;
                switch (pass) {
                    case 0:
                        strip.vertices.push_back(inner_top);
                        strip.vertices.push_back(outer_top);
                        break;
                    case 1:
                        strip.vertices.push_back(inner_bottom);
                        strip.vertices.push_back(inner_top);
                        break;
                    case 2:
                        strip.vertices.push_back(outer_bottom);
                        strip.vertices.push_back(outer_top);
                        break;
                    // Outline points keep the top face's positions but are black.
                    case 3: strip.vertices.push_back({outer_top.at, 0, 0, 0}); break;
                    case 4: strip.vertices.push_back({inner_top.at, 0, 0, 0}); break;
                }
            }
            strips.push_back(strip);
        }
    }
    begin_ortho_probe(kExtent);
    expect_strips(capture([&] { gfx_star_rings(t, 3, 1); }), strips, kExtent, 2e-3);
}

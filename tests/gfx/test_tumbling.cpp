// The tumbling objects: the swarm's triangles and colours, the ball's bands
// and rings, the outlines winning over the faces, and the state both leave.
#include "gfx/gfx.h"
#include "tests/gfx/harness.h"

#include <GL/gl.h>

#include <cmath>

namespace {

constexpr double kExtent = 3;

double px(const FbVertex& v) { return probe_x(v.x, kExtent); }
double py(const FbVertex& v) { return probe_y(v.y, kExtent); }

void expect_tumbler_state(const GlState& before, const GlState& after) {
    EXPECT_FALSE(after.cull_face);
    EXPECT_FALSE(after.depth_test);
    EXPECT_FALSE(after.texture_2d);
    EXPECT_FALSE(after.polygon_offset_fill);
    EXPECT_EQ(after.line_width, 1);
    expect_colour(after, 1, 1, 1);
    EXPECT_EQ(after.matrix_mode, GL_MODELVIEW);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(after.modelview[i], before.modelview[i]);
}

}  // namespace

class Tumbling : public GlTest {};

TEST_F(Tumbling, SwarmOfBrightnessZeroIsBlack) {
    begin_frame(0.5f, 0.5f, 0.5f);
    gfx_triangle_swarm(3.3f, 0);
    const Image frame = read_frame();
    size_t black = 0;
    for (int i = 0; i < kFrameWidth * kFrameHeight; ++i) {
        const uint8_t* p = &frame.rgba[size_t(i) * 4];
        EXPECT_TRUE((p[0] == 0 && p[1] == 0 && p[2] == 0) || (p[0] == 128 && p[1] == 128))
            << "pixel " << i;
        black += p[0] == 0;
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(black, 1000u);
}

TEST_F(Tumbling, BallBandsAreSeparateBreathingShades) {
    // At t = 0 nothing is turned; the upper edges have radius sin 0 = 0 and
    // the lower ones sin 1 x cos(latitude).
    begin_ortho_probe(kExtent);
    const std::vector<FbPrimitive> ball = capture([] { gfx_textured_ball(0); });
    EXPECT_EQ(count_kind(ball, FbPrimitive::polygon), 8u * 32);
    EXPECT_EQ(count_kind(ball, FbPrimitive::line), 16u * 16);
    double widest[17] = {};
    for (const FbPrimitive& p : ball)
        for (const FbVertex& v : p.vertices) {
            // The texture row names the latitude: t = 0 at the bottom pole.
            const int row = int(std::lround(v.t * 16));
            ASSERT_FLOAT_EQ(v.t * 16, float(row));
            EXPECT_NEAR(py(v), std::sin(row * 0.1963495 - 1.570796), 1e-4);
            if (p.kind == FbPrimitive::line) { EXPECT_EQ(v.r + v.g + v.b, 0.0f) << "black rings"; }
            widest[row] = std::max(widest[row], px(v));
        }
    for (int row = 0; row <= 16; row += 2) {
        SCOPED_TRACE(row);
        const double lower_edge =
            row < 16 ? std::sin(1.0) * std::cos(row * 0.1963495 - 1.570796) : 0;
        EXPECT_NEAR(widest[row], lower_edge, 1e-4);
    }
}

TEST_F(Tumbling, Frames) {
    FixtureData data;
    ASSERT_EQ(gfx_load_pictures(), 1) << gfx_error();
    begin_frame();
    gfx_triangle_swarm(5.5f, 1);
    expect_matches_reference("triangle_swarm", read_frame());
    begin_frame();
    gfx_textured_ball(0.8f);
    expect_matches_reference("textured_ball", read_frame());
}

TEST_F(Tumbling, OutlinesWinOverTheirOwnFaces) {
    // Each outline lies exactly on its triangle's edge, three pixels wide:
    // with the faces pushed back, the half of every outline that falls on its
    // own face shows, so outline pixels are about as many as face pixels;
    // without the offset the face hides that half.
    size_t outline = 0, face = 0;
    for (float t : {0.5f, 2.5f, 5.5f, 9.5f}) {
        begin_frame();
        gfx_triangle_swarm(t, 1);
        const Image frame = read_frame();
        for (int i = 0; i < kFrameWidth * kFrameHeight; ++i) {
            const uint8_t* p = &frame.rgba[size_t(i) * 4];
            if (std::abs(p[2] - 51) > 2) continue;  // blue 0.2 marks the swarm
            if (std::abs(p[0] - 128) <= 2) ++outline;
            if (p[0] >= 250) ++face;
        }
    }
    EXPECT_GT(2 * outline, face);
}

TEST_F(Tumbling, BothLeaveTheirStateOff) {
    FixtureData data;
    ASSERT_EQ(gfx_load_pictures(), 1) << gfx_error();
    begin_frame();
    dirty_state();
    GlState before = snapshot();
    gfx_triangle_swarm(1.5f, 1);
    expect_tumbler_state(before, snapshot());

    dirty_state();
    before = snapshot();
    gfx_textured_ball(1.5f);
    const GlState after = snapshot();
    expect_tumbler_state(before, after);
    EXPECT_EQ(uint32_t(after.bound_texture), gfx_picture_textures[4]);
}

namespace {

// The three turns both figures share, in their order: y, then z, then x.
Transform tumbled(double z, double t) {
    Transform turn;
    turn.translate(0, 0, z).rotate(35 * t, 0, 1, 0).rotate(25 * t, 0, 0, 1).rotate(55 * t, 1, 0, 0);
    return turn;
}

}  // namespace

// Both figures at a phase where all three turns and both breathing radii are
// well away from 0, every vertex and colour stated from the formulas.
TEST_F(Tumbling, SwarmFollowsItsFormulasWhileTumbling) {
    const float t = 2.5f, k = 0.8f;
    const double p = double(t * 0.002f + 100.0f);
    const Transform turn = tumbled(-2, t);
    std::vector<ExpectedStrip> strips;
    for (int j = 0; j < 128; ++j) {
        const double g = j / 128.0, rho = double(float(g * 1.4)), s = (j + 1) * p;
        const Xyz p1 = {rho * std::sin(5 * s), rho * std::cos(7 * s),
                        rho * std::cos(3 * s) * std::sin(3 * s)};
        const Xyz p2 = {rho * std::sin(5 * s + 0.3), rho * std::cos(7 * s + 0.3),
                        rho * std::cos(3 * s + 0.3) * std::sin(3 * s + 0.3)};
        const Xyz p0 = {0.4 * p1.x, 0.4 * p1.y, 0.4 * p1.z};
        const float fr = k, fg = float(k * g), fb = 0.2f * k;
        // The faces are pushed back by the polygon offset: their depth is not compared.
        strips.push_back(
            {false, turn, {{p0, fr, fg, fb}, {p1, fr, fg, fb}, {p2, fr, fg, fb}}, false});
        const float lr = 0.5f * k, lg = float(0.5 * k * g);
        strips.push_back(
            {true, turn, {{p0, lr, lg, fb}, {p1, lr, lg, fb}, {p2, lr, lg, fb}, {p0, lr, lg, fb}}});
    }
    begin_ortho_probe(kExtent);
    expect_strips(capture([&] { gfx_triangle_swarm(t, k); }), strips, kExtent);
}

TEST_F(Tumbling, BallRingsFollowTheirFormulasWhileTumbling) {
    // The black edge rings trace both radii of every band: the upper edge
    // breathes with sin t, the lower with sin(t + 1).
    const float t = 0.8f;
    const double A = std::sin(double(t)), B = std::sin(double(t) + 1);
    const Transform turn = tumbled(-1, t);
    std::vector<ExpectedStrip> rings;
    for (int j = 0; j < 16; j += 2) {
        const double lower = j * 0.1963495 - 1.570796, upper = (j + 2) * 0.1963495 - 1.570796;
        for (const double* edge : {&upper, &lower}) {
            const double radius = (edge == &upper ? A : B) * std::cos(*edge),
                         height = std::sin(*edge);
            ExpectedStrip ring{true, turn, {}};
            for (int k = 0; k <= 16; ++k) {
                const double theta = 2 * k * 0.1963495;
                ring.vertices.push_back(
                    {{radius * std::cos(theta), height, radius * std::sin(theta)}, 0, 0, 0});
            }
            rings.push_back(ring);
        }
    }
    FixtureData data;
    ASSERT_EQ(gfx_load_pictures(), 1) << gfx_error();
    begin_ortho_probe(kExtent);
    expect_strips(lines_of(capture([&] { gfx_textured_ball(t); })), rings, kExtent);
}

// The wavy picture: the sheet's vertices follow the wave formulas, it covers
// the whole view with the picture upright, it is depth-tested but writes no
// depth, and a bad picture index is ignored.
#include "gfx/gfx.h"
#include "tests/gfx/harness.h"

#include <GL/gl.h>

#include <cmath>

class WavyPicture : public GlTest {};

TEST_F(WavyPicture, VerticesFollowTheWaves) {
    constexpr double kExtent = 4;
    struct Case {
        float a, b;
    };
    // The first case keeps the sheet flat. The second moves only the a-wave, because b = 0 zeroes
    // the terms scaled by B. The third moves both waves.
    for (const Case c : {Case{0, 0}, Case{2.5f, 0}, Case{-1.75f, 0.3f}}) {
        SCOPED_TRACE(testing::Message() << "a " << c.a << " b " << c.b);
        begin_ortho_probe(kExtent);
        // Picture index 3 is passed. The 16 by 16 grid gives 256 quads, each drawn as two
        // triangles.
        const std::vector<FbPrimitive> sheet = capture([&] { gfx_wavy_picture(c.a, 3, c.b); });
        ASSERT_EQ(sheet.size(), 512u);  // 256 quads as triangle pairs
        // 3a and 5b are rounded through float, so the expected values carry the same rounding as
        // the drawn sheet.
        const double A = float(3 * c.a), B = float(5 * c.b);
        for (const FbPrimitive& triangle : sheet)
            for (const FbVertex& v : triangle.vertices) {
                // The texture coordinate names the grid vertex: (c / 16, r / 16).
                const int column = int(std::lround(v.s * 16)), row = int(std::lround(v.t * 16));
                ASSERT_FLOAT_EQ(v.s * 16, float(column));
                ASSERT_FLOAT_EQ(v.t * 16, float(row));
                // Columns step 0.28125 and rows step -0.21875, so the 16 steps span 4.5 by 3.5.
                // Subtracting 2.25 and adding 1.75 centres the sheet on the origin.
                const double x = 0.28125 * column + 0.1 * std::sin(column + A) +
                                 0.1 * B * std::sin(row + column + B) - 2.25;
                const double y = -0.21875 * row + 0.1 * std::cos(row + A) +
                                 0.1 * B * std::cos(row + column + B) + 1.75;
                ASSERT_NEAR(probe_x(v.x, kExtent), x, 1e-4) << row << "," << column;
                ASSERT_NEAR(probe_y(v.y, kExtent), y, 1e-4) << row << "," << column;
            }
    }
    // The corners named by the formulas at a = b = 0, before the centring.
    begin_ortho_probe(kExtent);
    const std::vector<FbPrimitive> sheet = capture([] { gfx_wavy_picture(0, 0, 0); });
    bool top_left = false, bottom_right = false;
    for (const FbPrimitive& triangle : sheet)
        for (const FbVertex& v : triangle.vertices) {
            // This undoes the centring, so the corners can be compared with the raw formulas.
            const double x = probe_x(v.x, kExtent) + 2.25, y = probe_y(v.y, kExtent) - 1.75;
            if (v.s == 0 && v.t == 0) {
                top_left = true;
                EXPECT_NEAR(x, 0, 1e-4);
                // At column 0, row 0 and a = 0, x is 0.1 * sin 0 = 0 and y is 0.1 * cos 0 = 0.1.
                EXPECT_NEAR(y, 0.1, 1e-4);
            }
            if (v.s == 1 && v.t == 1) {
                bottom_right = true;
                // Column and row 16 give 16 * 0.28125 = 4.5 plus the wave 0.1 * sin 16, and -3.5
                // plus 0.1 * cos 16.
                EXPECT_NEAR(x, 4.5 + 0.1 * std::sin(16.0), 1e-4);
                EXPECT_NEAR(y, -3.5 + 0.1 * std::cos(16.0), 1e-4);
            }
        }
    // Both corner vertices must actually be drawn, or the checks above never ran.
    EXPECT_TRUE(top_left && bottom_right);
}

TEST_F(WavyPicture, CoversTheViewWithThePictureUpright) {
    FixtureData data;
    ASSERT_EQ(gfx_load_pictures(), 1) << gfx_error();
    for (int picture : {9, 4}) {
        for (float a : {0.0f, 0.52f, 7.3f}) {
            SCOPED_TRACE(testing::Message() << "picture " << picture << " a " << a);
            // Any pixel with strong red and blue but little green is counted as clear colour left
            // uncovered.
            begin_frame(1, 0, 1);  // magenta shows wherever the sheet fails to reach
            gfx_wavy_picture(a, picture, 0);
            const Image frame = read_frame();
            size_t uncovered = 0;
            for (int y = 0; y < kFrameHeight; ++y)
                for (int x = 0; x < kFrameWidth; ++x) {
                    const uint8_t* p = frame.at(x, y);
                    uncovered += p[0] > 200 && p[1] < 60 && p[2] > 200;
                }
            EXPECT_EQ(uncovered, 0u);
            // Quadrant colours in the view's corners: red top-left, green
            // top-right, blue bottom-left, yellow bottom-right.
            const int corners[4][2] = {{60, 40}, {580, 40}, {60, 440}, {580, 440}};
            for (int q = 0; q < 4; ++q) {
                const uint8_t* p = frame.at(corners[q][0], corners[q][1]);
                int worst = 0;
                for (int ch = 0; ch < 3; ++ch)
                    worst = std::max(worst, std::abs(p[ch] - quadrant_colours[q][ch]));
                // The worst of the three channel differences decides each corner.
                EXPECT_LT(worst, 40) << "corner " << q;
            }
            // The centre square's gray names the picture.
            EXPECT_NEAR(frame.at(320, 240)[1], 10 + 20 * picture, 8);
        }
    }
    begin_frame();
    gfx_wavy_picture(1.3f, 9, 0);
    // Phase a = 1.3 with picture 9 is also compared against a stored reference frame.
    expect_matches_reference("wavy_picture", read_frame());
}

TEST_F(WavyPicture, IsDepthTestedButWritesNoDepth) {
    FixtureData data;
    ASSERT_EQ(gfx_load_pictures(), 1) << gfx_error();
    begin_frame();
    // A white square in front of the sheet, depth written.
    glEnable(GL_DEPTH_TEST);
    glColor3f(1, 1, 1);
    glBegin(GL_QUADS);
    glVertex3f(-0.2f, -0.2f, -0.5f);
    glVertex3f(0.2f, -0.2f, -0.5f);
    glVertex3f(0.2f, 0.2f, -0.5f);
    glVertex3f(-0.2f, 0.2f, -0.5f);
    glEnd();
    std::vector<float> depth_before(kFrameWidth * kFrameHeight);
    // This records the depth buffer with only the square drawn.
    glReadPixels(0, 0, kFrameWidth, kFrameHeight, GL_DEPTH_COMPONENT, GL_FLOAT,
                 depth_before.data());
    gfx_wavy_picture(0.4f, 2, 0);
    const Image frame = read_frame();
    const uint8_t* centre = frame.at(320, 240);
    // The centre must stay pure white (3 * 255), so the sheet must lose the depth test against the
    // nearer square.
    EXPECT_EQ(centre[0] + centre[1] + centre[2], 3 * 255) << "the sheet hid a nearer square";
    std::vector<float> depth_after(kFrameWidth * kFrameHeight);
    glReadPixels(0, 0, kFrameWidth, kFrameHeight, GL_DEPTH_COMPONENT, GL_FLOAT, depth_after.data());
    // An identical depth buffer shows that the sheet wrote no depth anywhere.
    EXPECT_EQ(depth_before, depth_after);
}

TEST_F(WavyPicture, LeavesDepthWritesOnAndTheRestOff) {
    begin_frame();
    // State is set away from the expected values first, so the checks below show what the call
    // sets and not leftover defaults.
    dirty_state();
    const GlState before = snapshot();
    gfx_wavy_picture(0.9f, 7, 0);
    const GlState after = snapshot();
    EXPECT_FALSE(after.cull_face);
    EXPECT_FALSE(after.depth_test);
    EXPECT_FALSE(after.texture_2d);
    // Depth writes are turned back on after the sheet drew with them off.
    EXPECT_TRUE(after.depth_mask);
    EXPECT_EQ(uint32_t(after.bound_texture), gfx_picture_textures[7]);
    expect_colour(after, 1, 1, 1);
    EXPECT_EQ(after.matrix_mode, GL_MODELVIEW);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(after.modelview[i], before.modelview[i]);
}

TEST_F(WavyPicture, IndexOutsideTheTwelvePicturesIsIgnored) {
    begin_frame();
    // -2147483647 - 1 is the most negative int, written this way because 2147483648 does not fit
    // in an int.
    for (int picture : {-1, 12, 1000, -2147483647 - 1}) {
        SCOPED_TRACE(picture);
        dirty_state();
        const GlState before = snapshot();
        EXPECT_TRUE(capture([&] { gfx_wavy_picture(1, picture, 0); }).empty());
        // A refused index must draw nothing and change no state at all.
        expect_same_state(before, snapshot());
    }
}

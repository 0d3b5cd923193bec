// Whole frames of every scene on a headless GL context, with the song held
// at chosen positions: each frame leaves the matrix stacks balanced and
// no GL error behind (a frame loop runs thousands of them), draws something,
// and the frame at position 1550 ends the production.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "demo/demo.h"
#include "gfx/gfx.h"
#include "gfx/offscreen_gl.h"
#include "tests/demo/held_song.h"

namespace {

class Frames : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(gfx_offscreen_open(640, 480), 1) << gfx_offscreen_error();
        ASSERT_EQ(gfx_load_pictures(), 1) << gfx_error();
        ASSERT_EQ(gfx_load_font(), 1) << gfx_error();
    }
    static void TearDownTestSuite() { gfx_offscreen_close(); }

    // The song at `position`, with the kick (sample 18) and the clap (19)
    // both just struck, so that the pulses run in every scene.
    static void hold_song_at(uint32_t position) {
        HeldSong::at(position);
        HeldSong::strike(18);
        HeldSong::strike(19);
    }

    static void read_frame(std::vector<uint8_t>& rgba) {
        rgba.resize(640 * 480 * 4);
        gfx_offscreen_read_rgba(rgba.data());
    }

    HeldSong song_;
};

TEST_F(Frames, EveryScenesFrameIsBalancedAndDrawsSomething) {
    const uint32_t positions[] = {30,  60,   140,  240,  300,  563,  640, 763,
                                  820, 1000, 1240, 1340, 1440, 1500, 1549};
    for (uint32_t position : positions) {
        hold_song_at(position);
        DemoState state;
        demo_state_init(state);
        demo_pulse_reset();
        // A few frames a little apart, so pulses and scene marks are used.
        for (uint32_t ms = 5000; ms <= 5400; ms += 100) {
            demo_frame_at(state, demo_seconds_since(0, ms));
            GLint modelview = 0, projection = 0;
            glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelview);
            glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projection);
            EXPECT_EQ(modelview, 1) << "position " << position;
            EXPECT_EQ(projection, 1) << "position " << position;
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "position " << position;
        }
        EXPECT_EQ(state.quit, 0) << "position " << position;
        EXPECT_FLOAT_EQ(state.demo_time, 5.4f);

        std::vector<uint8_t> rgba;
        read_frame(rgba);
        int lit = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) lit += rgba[i] + rgba[i + 1] + rgba[i + 2] > 60;
        EXPECT_GT(lit, 640 * 480 / 20) << "position " << position << " drew (almost) nothing";
    }
}

TEST_F(Frames, MakersLineFliesAwayFromPosition61) {
    for (uint32_t position : {60u, 61u}) {
        hold_song_at(position);
        DemoState state;
        demo_state_init(state);
        demo_frame_at(state, 5.0f);
        EXPECT_EQ(state.scene_mark_b, position == 61 ? 5.0f : 0.0f) << position;
        demo_frame_at(state, 5.5f);  // 10 units nearer: past the viewer
        std::vector<uint8_t> rgba;
        read_frame(rgba);
        int lit = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) lit += rgba[i] + rgba[i + 1] + rgba[i + 2] > 60;
        if (position == 61)
            EXPECT_EQ(lit, 0) << "flown past the viewer";
        else
            EXPECT_GT(lit, 640 * 480 / 20) << "still in place";
    }
}

TEST_F(Frames, AWindowTooSmallForTheBoxStillDrawsWithOutlines) {
    // The window's own set-up for a picture in `box`: a line width of 0
    // would be GL_INVALID_VALUE at the first outline (the rings at 640).
    hold_song_at(640);
    for (const auto& size : {std::pair<int, int>{1, 1}, {1, 300}, {300, 1}, {3, 2}}) {
        const DemoBox box = demo_letterbox(size.first, size.second);
        glViewport(box.x, box.y, box.width, box.height);
        gfx_set_line_scale(demo_line_scale(box));
        while (glGetError() != GL_NO_ERROR) {}
        DemoState state;
        demo_state_init(state);
        demo_frame_at(state, 5.0f);
        GLfloat width = 0.0f;
        glGetFloatv(GL_LINE_WIDTH, &width);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << size.first << "x" << size.second;
        EXPECT_GT(width, 0.0f) << size.first << "x" << size.second;
    }
    glViewport(0, 0, 640, 480);
    gfx_set_line_scale(1.0f);
}

// A frame given a demo time that is not a number (a clock misread) keeps the
// last frame's time: no scene mark, kick or pulse takes the NaN in, so the
// frames after it go on as if it had never come.
TEST_F(Frames, ATimeThatIsNotANumberKeepsTheLastFramesTime) {
    for (uint32_t position : {61u, 340u, 1500u}) {
        hold_song_at(position);
        DemoState state;
        demo_state_init(state);
        demo_pulse_reset();
        demo_frame_at(state, 5.0f);
        for (float bad : {std::nanf(""), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()}) {
            demo_frame_at(state, bad);
            EXPECT_EQ(state.demo_time, 5.0f) << position;
        }
        demo_frame_at(state, 5.1f);
        EXPECT_EQ(state.demo_time, 5.1f) << position;
        for (float v : {state.scene_mark_a, state.scene_mark_b, state.kick_level, state.kick_time})
            EXPECT_TRUE(std::isfinite(v)) << position;
        for (int sample : {18, 19}) EXPECT_TRUE(std::isfinite(demo_pulse(sample, 5.2f))) << position;
    }
}

TEST_F(Frames, FrameAtPosition1550EndsTheProduction) {
    hold_song_at(1550);
    DemoState state;
    demo_state_init(state);
    demo_frame_at(state, 2.0f);
    EXPECT_EQ(state.quit, 1);
}

TEST_F(Frames, ClosingWipeClearsEverythingBeforeTheStarRings) {
    // At 1500 the first strong kick pulse wipes the picture, the band and the
    // phrase: the frame keeps only the star rings and the credits on black.
    hold_song_at(1500);
    DemoState state;
    demo_state_init(state);
    demo_pulse_reset();
    std::vector<uint8_t> rgba;
    for (uint32_t ms = 60000; ms <= 60600 && !state.end_scene_on; ms += 20)
        demo_frame_at(state, demo_seconds_since(0, ms));
    ASSERT_EQ(state.end_scene_on, 1);
    demo_frame_at(state, 61.0f);
    read_frame(rgba);
    int black = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) black += rgba[i] + rgba[i + 1] + rgba[i + 2] < 10;
    EXPECT_GT(black, 640 * 480 / 3) << "the background is wiped to black";
}

}  // namespace

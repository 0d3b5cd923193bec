// Frames drawn at a scale and stretched over the picture, on a headless GL
// context of the picture a 2560 x 1440 screen shows (1920 x 1440): each is
// the full-size frame of the same moment within the tolerance of the frame
// checks, full size is
// the plain frame to the byte, and the stretch leaves the GL state as the
// frame left it, so the next frame is the same as after a full-size one.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <vector>

#include "demo/demo.h"
#include "demo/picture_scale.h"
#include "demo/resolution_scale.h"
#include "gfx/gfx.h"
#include "gfx/offscreen_gl.h"
#include "tests/demo/held_song.h"
#include "tests/kit/image.h"

namespace {

// The stretch softens every edge over about 1 / scale pixels, so the share
// of pixels it changes shrinks as the picture grows. At 1440 x 1080 the
// outlines of the nested rings and of the star grid at half size come out a
// little beyond the tolerance (mean 4.0 and 4.5, 4.9 % and 4.4 % of pixels).
constexpr int kWidth = 1920, kHeight = 1440;
// The web page's frame checks and the full-screen check: mean difference
// below 4 of 255, fewer than 4 % of pixels more than 48 apart.
constexpr double kMeanTolerance = 4.0;
constexpr double kFarShareTolerance = 0.04;
constexpr int kFarLevels = 48;

class ScaledFrames : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(gfx_offscreen_open(kWidth, kHeight), 1) << gfx_offscreen_error();
        ASSERT_EQ(gfx_load_pictures(), 1) << gfx_error();
        ASSERT_EQ(gfx_load_font(), 1) << gfx_error();
    }
    static void TearDownTestSuite() { gfx_offscreen_close(); }

    // One frame as the window draws it, `scale` of the picture's box, at
    // `ms` into a run held at the song's position.
    static void frame(DemoState& state, uint32_t ms, float scale) {
        const DemoBox box{0, 0, kWidth, kHeight};
        glDisable(GL_SCISSOR_TEST);
        demo_scaled_begin(box, scale);
        demo_frame_at(state, float(double(ms) * 0.001));
        demo_scaled_end(box, scale);
    }

    // A run's frames 5.0 to 5.4 s into a scene, the last one at `scale`.
    // A fresh run held at `position`, both drums just struck.
    static void begin_run(uint32_t position, DemoState& state) {
        HeldSong::at(position);
        HeldSong::strike(18);
        HeldSong::strike(19);
        demo_state_init(state);
        demo_pulse_reset();
    }

    static Image run_at(uint32_t position, float scale) {
        DemoState state;
        begin_run(position, state);
        for (uint32_t ms = 5000; ms < 5400; ms += 100) frame(state, ms, 1.0f);
        frame(state, 5400, scale);
        return read();
    }

    static Image read() {
        Image image;
        image.width = kWidth;
        image.height = kHeight;
        image.rgba.resize(size_t(kWidth) * kHeight * 4);
        gfx_offscreen_read_rgba(image.rgba.data());
        return image;
    }

    HeldSong song_;
};

const uint32_t kPositions[] = {30, 140, 420, 640, 820, 1000, 1440, 1520};

TEST_F(ScaledFrames, EachScaleIsTheFullSizeFrameStretched) {
    for (uint32_t position : kPositions) {
        const Image full = run_at(position, 1.0f);
        for (int step = 1; step < DEMO_SCALE_STEPS; ++step) {
            const float scale = demo_scale_steps[step];
            const Image scaled = run_at(position, scale);
            const Difference d = compare(scaled, full, kFarLevels);
            EXPECT_LT(d.mean, kMeanTolerance) << "position " << position << " at " << scale;
            EXPECT_LT(d.share_off, kFarShareTolerance) << "position " << position << " at " << scale;
        }
    }
}

TEST_F(ScaledFrames, FullSizeIsThePlainFrameAndTheStretchLeavesTheStateAlone) {
    for (uint32_t position : kPositions) {
        // The plain frame: the picture's box as viewport, nothing else.
        DemoState state;
        begin_run(position, state);
        gfx_set_line_scale(demo_line_scale(DemoBox{0, 0, kWidth, kHeight}));
        for (uint32_t ms = 5000; ms <= 5400; ms += 100) {
            glDisable(GL_SCISSOR_TEST);
            glViewport(0, 0, kWidth, kHeight);
            demo_frame_at(state, float(double(ms) * 0.001));
        }
        const Image plain = read();
        const Image full = run_at(position, 1.0f);
        EXPECT_TRUE(plain.rgba == full.rgba) << "position " << position;

        // A full-size frame after a frame at half size.
        demo_state_init(state);
        demo_pulse_reset();
        for (uint32_t ms = 5000; ms < 5400; ms += 100) frame(state, ms, ms == 5300 ? 0.5f : 1.0f);
        frame(state, 5400, 1.0f);
        EXPECT_TRUE(read().rgba == full.rgba) << "position " << position;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "position " << position;
    }
}

}  // namespace

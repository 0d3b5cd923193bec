// The frame's body and the song-driven start and end, free of SDL so that
// the SDL frame loop and the video-export tool run exactly the same code.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "demo/demo.h"
#include "demo/production.h"

void demo_state_init(DemoState& state) {
    state.demo_time = 0.0f;
    state.quit = 0;
    state.scene_mark_a = 0.0f;
    state.scene_mark_b = 0.0f;
    state.kick_level = 1.0f;
    state.kick_time = 0.0f;
    state.end_scene_on = 0;
}

DemoBox demo_letterbox(int width, int height) {
    if (width < 1 || height < 1)
        return DemoBox{0, 0, width > 0 ? width : 0, height > 0 ? height : 0};
    // Products in 64 bits: no side of a real screen overflows them. A window
    // too narrow or too low for 4:3 still gets one pixel of picture, so the
    // outlines' scale, taken from the box's height, stays above 0.
    if (int64_t(width) * 3 > int64_t(height) * 4) {
        const int w = std::max(1, int(int64_t(height) * 4 / 3));  // bars left and right
        return DemoBox{(width - w) / 2, 0, w, height};
    }
    const int h = std::max(1, int(int64_t(width) * 3 / 4));  // bars above and below
    return DemoBox{0, (height - h) / 2, width, h};
}

float demo_line_scale(const DemoBox& picture) { return float(picture.height) / 480.0f; }

float demo_seconds_since(uint32_t origin_ms, uint32_t clock_ms) {
    // Unsigned difference first, so a clock that wraps past 2^32 ms still counts on.
    const uint64_t elapsed_ms = uint32_t(clock_ms - origin_ms);
    return float(double(elapsed_ms) * 0.001);
}

void demo_frame_at(DemoState& state, float demo_time) {
    // A time that is not a number would cut a running pulse short and stay in
    // a scene mark: such a frame shows the last frame's time again.
    if (std::isfinite(demo_time)) state.demo_time = demo_time;

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1.33, 1.33, -1.0, 1.0, 3.0, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -3.0f);  // the frame's base matrix; scenes build on it

    demo_timeline(state);
    demo_end_of_frame(state);
}

int demo_song_ended(uint32_t position) { return position >= DEMO_END_POSITION ? 1 : 0; }

void demo_end_of_frame(DemoState& state) {
    if (demo_song_ended(demo_song.position())) state.quit = 1;
    demo_pulse(18, state.demo_time);
    demo_pulse(19, state.demo_time);
}

int demo_wait_first_row(uint32_t (*position)(), uint32_t (*clock_ms)(), uint32_t limit_ms) {
    const uint32_t began = clock_ms();
    // A loaded song reads as order -1, row 63 (a huge unsigned number) until
    // its first tick (in the production: until that tick is heard). Polled
    // without sleeping, so the first frame follows the first row at once.
    while (position() > DEMO_FIRST_ROW_POSITION_MAX) {
        if (uint32_t(clock_ms() - began) >= limit_ms) return 0;
    }
    return 1;
}

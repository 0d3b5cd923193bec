// The picture's resolution follows the frame time: a machine that cannot
// fill the window's pixels sixty times a second draws fewer of them and has
// them stretched to the window, instead of showing every picture twice.
//
// Free of SDL and OpenGL: the desktop's frame loop and the web page feed it
// the same way, and the tests feed it made-up frame times.
#pragma once

#include <cstdint>

// The linear scales of the drawing size, full size first. Never below the last.
constexpr int DEMO_SCALE_STEPS = 5;
extern const float demo_scale_steps[DEMO_SCALE_STEPS];

// The interval the frames aim at: sixty a second. A screen that refreshes
// slower (50 Hz) is given as its own interval; a faster one is not chased.
constexpr int64_t DEMO_TARGET_INTERVAL_US = 16667;
// The slowest display interval believed (20 frames a second); what comes
// slower than this is the machine, not the display.
constexpr int64_t DEMO_SLOWEST_DISPLAY_US = 50000;

// The display's interval from the shortest time between frames seen so far
// (0 or less: none seen): that time, but never below the target interval nor
// above the slowest display interval.
int64_t demo_display_interval_us(int64_t shortest_seen_us);

struct DemoResolution {
    int adaptive = 1;                 // 0: always full size
    int step = 0;                     // index into demo_scale_steps
    int64_t clock_us = 0;             // the sum of the intervals fed
    int64_t changed_us = 0;           // when the step last changed
    int64_t room_since_us = 0;        // since when every frame has been on time
    int64_t raised_us = -1;           // when the step last went up (-1: held since)
    int64_t probe_wait_us = 0;        // room needed before a step up the frames cannot show
    float late_share = 0.0f;          // late frames, smoothed over about eight
    float interval_us = 0.0f;         // the interval between frames, smoothed likewise
    int64_t screen_floor_us = -1;     // the shortest time to the screen seen (-1: none)
};

// A fresh controller at full size; `adaptive` 0 keeps it there.
void demo_resolution_reset(DemoResolution& r, int adaptive);

// The scale the next frame is drawn at.
float demo_resolution_scale(const DemoResolution& r);

// One frame: `interval_us` since the frame before it, `display_us` the
// display's interval (demo_display_interval_us), and `screen_us` the time
// from a frame to the screen where the platform measures it (-1 where it
// does not). Returns 1 when the scale changed, 0 when it did not.
//
// Steps down when most recent frames come later than the display's interval
// (a fifth more allows for jitter), up after two seconds in which every
// frame came in time, and never twice within a second. Where the frames come
// clearly faster than the display's interval, they show what the larger
// size would cost (drawing time grows with the pixels), and it is taken
// only where it would fit. Where they come paced by the display, the cost is
// hidden and a step up is a trial; one that fails within four seconds
// doubles the room the next trial needs (up to half a minute), so that a
// machine at the edge of a step does not swing across it. A time to the
// screen more than an interval above the shortest one seen means frames
// queue in the browser: no step up then.
int demo_resolution_frame(DemoResolution& r, int64_t interval_us, int64_t display_us,
                          int64_t screen_us);

// The part of a box of width x height pixels a frame at `scale` is drawn in:
// each side in proportion, rounded, at least one pixel.
void demo_scaled_size(int width, int height, float scale, int* scaled_width, int* scaled_height);

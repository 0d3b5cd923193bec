// How far ahead of the moment it is drawn a frame shows the song (see demo.h).
#include "demo/demo.h"

int64_t demo_frame_ahead_us(DemoFramePace& pace, int64_t now_us) {
    if (pace.last_us >= 0 && now_us >= pace.last_us) {
        int64_t frame_us = now_us - pace.last_us;
        if (frame_us > DEMO_FRAME_INTERVAL_MAX_US) frame_us = DEMO_FRAME_INTERVAL_MAX_US;
        // An eighth of each new interval: steady within a few frames, and one
        // slow frame moves it by an eighth of its excess.
        pace.interval_us = pace.interval_us == 0 ? frame_us
                                                 : pace.interval_us + (frame_us - pace.interval_us) / 8;
    }
    pace.last_us = now_us;
    return pace.interval_us * 3 / 2;
}

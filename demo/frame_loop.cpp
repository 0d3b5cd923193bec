// The SDL frame loop: draw, swap, drain the events, as fast as the swap
// returns. Animation follows the song as it is heard, never the frame count:
// the demo time is the heard song frame over the output rate, so pictures
// hold while the sound stalls and go on with it. Each frame shows the song
// as heard in the middle of its time on the screen. With --loop the song's
// end begins the next run.
#include <SDL/SDL.h>

#include "audio/audio.h"
#include "audio/heard_clock.h"
#include "demo/demo.h"
#include "demo/production.h"
#include "demo/resolution_scale.h"

namespace {

// Key presses, button presses and close requests end the production; key
// releases, motion and window events do not (a resize is followed). Returns
// 1 when the viewer asked for the end.
int demo_drain_events(DemoState& state) {
    int asked = 0;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_KEYDOWN || event.type == SDL_MOUSEBUTTONDOWN ||
            event.type == SDL_QUIT)
            asked = state.quit = 1;
        else if (event.type == SDL_VIDEORESIZE)
            demo_window_resized(event.resize.w, event.resize.h);
    }
    return asked;
}

}  // namespace

void demo_run_frames(DemoState& state, int adaptive_resolution, int loop) {
    DemoFramePace pace;
    int64_t ahead_us = 0;
    int asked = 0;
    // SDL 1.2 does not tell the screen's refresh rate, and Xvfb has none:
    // a frame is in time when it takes at most a 60th of a second.
    DemoResolution resolution;
    demo_resolution_reset(resolution, adaptive_resolution);
    int64_t last_frame_us = -1;
    for (;;) {
        do {
            const float scale = demo_resolution_scale(resolution);
            demo_window_begin_frame(scale);
            ahead_us = demo_frame_ahead_us(pace, snd_now_us());
            const double heard = snd_heard_frame_now(ahead_us);
            snd_heard_look(heard);
            demo_frame_at(state, float(heard / SND_OUTPUT_RATE));
            demo_window_end_frame(scale);
            SDL_GL_SwapBuffers();
            asked = demo_drain_events(state);
            const int64_t now_us = snd_now_us();
            if (last_frame_us >= 0)
                demo_resolution_frame(resolution, now_us - last_frame_us, DEMO_TARGET_INTERVAL_US, -1);
            last_frame_us = now_us;
        } while (!state.quit);
        const int ended = demo_song_ended(snd_heard_position());
        // The last frame saw the song's end that much before it is heard.
        if (ended) SDL_Delay(uint32_t(ahead_us / 1000));
        if (asked || !ended || !loop || !demo_run_again(state)) return;
    }
}

// The SDL frame loop: draw, swap, drain the events, as fast as the swap
// returns. Animation follows the song as it is heard, never the frame count:
// the demo time is the heard song frame over the output rate, so pictures
// hold while the sound stalls and go on with it. Each frame shows the song
// as heard in the middle of its time on the screen.
#include <SDL/SDL.h>

#include "audio/audio.h"
#include "audio/heard_clock.h"
#include "demo/demo.h"
#include "demo/production.h"

namespace {

// Key presses, button presses and close requests end the production; key
// releases, motion and window events do not (a resize is followed).
void demo_drain_events(DemoState& state) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_KEYDOWN || event.type == SDL_MOUSEBUTTONDOWN ||
            event.type == SDL_QUIT)
            state.quit = 1;
        else if (event.type == SDL_VIDEORESIZE)
            demo_window_resized(event.resize.w, event.resize.h);
    }
}

}  // namespace

void demo_run_frames(DemoState& state) {
    DemoFramePace pace;
    int64_t ahead_us = 0;
    do {
        demo_window_begin_frame();
        ahead_us = demo_frame_ahead_us(pace, snd_now_us());
        const double heard = snd_heard_frame_now(ahead_us);
        snd_heard_look(heard);
        demo_frame_at(state, float(heard / DEMO_OUTPUT_RATE));
        SDL_GL_SwapBuffers();
        demo_drain_events(state);
    } while (!state.quit);
    // The last frame saw the song's end that much before it is heard.
    if (demo_song_ended(snd_heard_position())) SDL_Delay(uint32_t(ahead_us / 1000));
}

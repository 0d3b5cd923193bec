// The start of a run of the production: the song's start below the pictures
// (snd_run_start) and the pictures' own state, for the desktop's first run
// and its --loop runs, the page's every run and the video export alike.
//
// Main thread, while nothing renders.
#include "audio/audio.h"
#include "demo/demo.h"

int demo_run_start(DemoState& state, uint8_t* module, size_t length) {
    demo_state_init(state);
    demo_pulse_reset();
    return snd_run_start(module, length);
}

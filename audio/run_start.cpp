// The start of a run of the song: everything below the pictures that a run
// has, put back as the program starts, for the first run and every run after
// it alike.
//
// Main thread, while nothing renders: after snd_open or snd_open_offline and
// before pt_start, or with playback held (snd_hold).
#include "audio/audio.h"
#include "driver/sound_driver.h"
#include "mixer/mixer.h"
#include "player/player.h"

namespace {

const char* run_error = "";

}  // namespace

int snd_run_start(uint8_t* module, size_t length) {
    // A mixer built afresh: every voice silent, the echoes' lines empty, the
    // vowel filter at its first vowel, exactly as the output's opening left it.
    if (snd_opened_frames <= 0 || !mix_init(SND_OUTPUT_RATE, snd_opened_frames)) {
        run_error = "not enough memory for the mixer";
        return 0;
    }
    // What a load leaves as it was: the channels, their panning and the
    // trigger ages. Kept over, the last run's ages would strike this run's
    // pulses on its first frame.
    pt_restore_program_start();
    const int loaded = pt_load(module, length);
    run_error = loaded ? "" : pt_error();
    // The next render starts with the song's first tick, at frame 0, and the
    // heard clock has heard nothing yet.
    snd_clock_reset();
    return loaded;
}

const char* snd_run_error() { return run_error; }

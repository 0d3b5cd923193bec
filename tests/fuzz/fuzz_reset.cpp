#include "tests/fuzz/fuzz_reset.h"

#include <cmath>
#include <cstring>

#include "mixer/mixer.h"
#include "audio/audio.h"
#include "player/player.h"

void zk_fuzz_restore_start_state() {
    // A second mix_init hands back the first one's memory and resets every
    // voice, sample record and delay line: the state start-up leaves.
    snd_open_offline(44100, 4096);
    pt_restore_program_start();
}

bool zk_fuzz_mix_is_finite() {
    for (int b = 0; b < MIX_BUS_COUNT; ++b) {
        const MixTap tap = mix_tap(b);
        for (int k = 0; k < 2 * tap.frames; ++k)
            if (!std::isfinite(tap.samples[k])) return false;
    }
    return true;
}

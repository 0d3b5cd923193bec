#include "tests/fuzz/fuzz_reset.h"

#include <cmath>
#include <cstring>

#include "mixer/mixer.h"
#include "audio/audio.h"
#include "player/player.h"

int zk_fuzz_start_run(uint8_t* module, size_t size) {
    // Opened once; every input then begins the way every run of the
    // production does.
    static const int opened = snd_open_offline(44100, 4096);
    (void)opened;
    return snd_run_start(module, size);
}

bool zk_fuzz_mix_is_finite() {
    for (int b = 0; b < MIX_BUS_COUNT; ++b) {
        const MixTap tap = mix_tap(b);
        for (int k = 0; k < 2 * tap.frames; ++k)
            if (!std::isfinite(tap.samples[k])) return false;
    }
    return true;
}

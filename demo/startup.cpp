// The production's start-up and shutdown: audio output, module file,
// textures, playback, and the wait for the song's first row.
//
// Every failure closes SDL first, then writes one line on stderr.
#include <SDL/SDL.h>

#include <cstdint>
#include <cstdio>

#include "demo/demo.h"
#include "demo/production.h"
#include "gfx/gfx.h"
#include "audio/audio.h"
#include "audio/heard_clock.h"
#include "player/player.h"

namespace {

// The player converts the patterns in place and keeps pointers into this
// buffer, and the mixer plays the samples straight from it: it lives as long
// as the process.
uint8_t demo_module_buffer[DEMO_MODULE_BUFFER_BYTES];

int demo_fail(const char* line) {
    SDL_Quit();
    std::fputs(line, stderr);
    return 0;
}

uint32_t demo_clock_ms() { return SDL_GetTicks(); }

// The song as the listener hears it now.
uint32_t heard_position_now() {
    snd_heard_look(snd_heard_frame_now());
    return snd_heard_position();
}

}  // namespace

int demo_startup(const DemoOptions& options) {
    if (!snd_open(DEMO_OUTPUT_RATE, DEMO_DEVICE_FRAMES)) return demo_fail("VYL failure\n");
    // The user's word on the output's latency, for a device that misreports it.
    if (options.audio_latency_ms >= 0) snd_set_latency_override_ms(options.audio_latency_ms);
    snd_latency_start(DEMO_OUTPUT_RATE);

    // Wherever it was looked for, the line says so: data can be in more
    // than one place.
    size_t length = 0;
    if (!demo_read_module(demo_data_file("afro.mod").c_str(), demo_module_buffer, &length)) {
        SDL_Quit();
        std::fprintf(stderr, "Mod not found: %s\n", demo_module_looked().c_str());
        return 0;
    }

    // A rejected module has no tempo to clock by: nothing is played.
    if (!pt_load(demo_module_buffer, length)) {
        SDL_Quit();
        std::fprintf(stderr, "Mod rejected: %s\n", pt_error());
        return 0;
    }
    if (!gfx_load_pictures() || !gfx_load_font()) {
        SDL_Quit();
        std::fprintf(stderr, "%s\n", gfx_error());
        return 0;
    }
    if (!pt_start(1)) return demo_fail("zorvandu: playback did not start\n");

    // The frames show the song as it is heard, from its first row on.
    demo_song = DemoSongView{snd_heard_position, snd_heard_trigger_age};
    if (!demo_wait_first_row(heard_position_now, demo_clock_ms, DEMO_FIRST_ROW_LIMIT_MS)) {
        snd_latency_stop();
        pt_stop();
        return demo_fail(
            "zorvandu: the audio device never asked for sound; the music did not start\n");
    }
    return 1;
}

void demo_shutdown() {
    snd_latency_stop();
    pt_stop();
}

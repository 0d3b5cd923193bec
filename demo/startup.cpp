// The production's start-up and shutdown: audio output, module file,
// textures, playback, and the wait for the song's first row.
//
// Every failure closes SDL first, then writes one line on stderr.
#include <SDL/SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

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
// With --loop, the module file as read: the player converts the buffer above
// in place, so every run after the first starts from this copy.
std::vector<uint8_t> demo_module_file;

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

// Playback from the run's start to the song's first row as heard. 1, or 0
// (playback stopped) when the device never asks for sound.
int demo_play_from_start() {
    if (!pt_start(1)) return 0;
    if (!demo_wait_first_row(heard_position_now, demo_clock_ms, DEMO_FIRST_ROW_LIMIT_MS)) {
        snd_latency_stop();
        pt_stop();
        return 0;
    }
    return 1;
}

constexpr char kNeverAsked[] =
    "zorvandu: the audio device never asked for sound; the music did not start\n";

}  // namespace

int demo_startup(const DemoOptions& options, DemoState& state) {
    if (!snd_open(SND_OUTPUT_RATE, DEMO_DEVICE_FRAMES)) return demo_fail("VYL failure\n");
    // The user's word on the output's latency, for a device that misreports it.
    if (options.audio_latency_ms >= 0) snd_set_latency_override_ms(options.audio_latency_ms);
    snd_latency_start();

    // Wherever it was looked for, the line says so: data can be in more
    // than one place.
    size_t length = 0;
    if (!demo_read_module(demo_data_file("afro.mod").c_str(), demo_module_buffer, &length)) {
        SDL_Quit();
        std::fprintf(stderr, "Mod not found: %s\n", demo_module_looked().c_str());
        return 0;
    }

    if (options.loop) demo_module_file.assign(demo_module_buffer, demo_module_buffer + length);
    // A rejected module has no tempo to clock by: nothing is played.
    if (!demo_run_start(state, demo_module_buffer, length)) {
        SDL_Quit();
        std::fprintf(stderr, "Mod rejected: %s\n", snd_run_error());
        return 0;
    }
    if (!gfx_load_pictures() || !gfx_load_font()) {
        SDL_Quit();
        std::fprintf(stderr, "%s\n", gfx_error());
        return 0;
    }
    // The frames show the song as it is heard, from its first row on.
    demo_song = DemoSongView{snd_heard_position, snd_heard_trigger_age};
    if (!demo_play_from_start()) return demo_fail(kNeverAsked);
    return 1;
}

int demo_run_again(DemoState& state) {
    const size_t length = demo_module_file.size();
    if (length == 0 || length > sizeof demo_module_buffer) return 0;
    snd_hold();
    std::memcpy(demo_module_buffer, demo_module_file.data(), length);
    if (!demo_run_start(state, demo_module_buffer, length)) {
        std::fprintf(stderr, "zorvandu: %s\n", snd_run_error());
        return 0;
    }
    if (!demo_play_from_start()) {
        std::fputs(kNeverAsked, stderr);
        return 0;
    }
    return 1;
}

void demo_shutdown() {
    snd_latency_stop();
    pt_stop();
}

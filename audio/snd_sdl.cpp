// The SDL side of the audio output: the audio device, its callback, and the
// timer that clocks the sequencer when no device has been opened.
//
// Audio thread: snd_audio_callback (through snd_render, the same clock the
// offline tools use). Timer thread: snd_timer_callback. Neither allocates,
// locks, prints or touches a file. Everything else runs on the main thread,
// before the device is un-paused or after it has been closed.
//
// What the main thread builds before playback (the mixer, the table, the
// clock's reset in snd_open; the song in pt_load) is handed to the callback
// and the timer through one atomic word, stored with release at the end of
// snd_open and again by pt_start, and loaded with acquire at the top of each
// callback. SDL orders the un-pausing before the callbacks too, but inside
// a library that a race checker does not see; this states it in our own
// code, so that the checker can follow the production's real callback path.
#include <SDL/SDL.h>

#include <atomic>
#include <chrono>

#include "audio/audio.h"
#include "audio/heard_clock.h"
#include "mixer/mixer.h"
#include "player/player.h"
#include "driver/sound_driver.h"

// Written on the main thread before the callback or the timer can run.
SndOutputMode snd_output_mode = SND_TIMER_FALLBACK;
const char* snd_driver_name = "";
const char* snd_driver_error = "";

namespace {

// 1 once snd_open (and then pt_start) has handed over what it built.
std::atomic<int> handed_over{0};

// The callbacks' side of the hand-over: 0 when nothing was handed over yet.
int take_hand_over() { return handed_over.load(std::memory_order_acquire); }

uint32_t timer_interval_ms = 1000;
int device_rate = 0;  // what snd_open opened, for the heard clock (0: none)
int mixer_ready = 0;  // what mix_init said, for snd_open to report

void sdl_init(int rate, int frames) { mixer_ready = mix_init(rate, frames); }
void sdl_close() { SDL_CloseAudio(); }
void sdl_nothing() {}  // the device starts paused; pt_start un-pauses it

}  // namespace

int snd_sdl_open_device(int rate, int frames) {
    SDL_AudioSpec request = {};
    request.freq = rate;
    // Signed 16-bit at every rate: the callback always writes two signed
    // 16-bit samples per frame, so asking for 8-bit below 44100 Hz would
    // have the device misread them. SDL converts to what the device wants.
    request.format = AUDIO_S16LSB;
    request.channels = 2;
    request.samples = uint16_t(frames);
    request.callback = snd_audio_callback;
    request.userdata = nullptr;
    // No obtained format is asked for: SDL converts to the device's own format if it differs.
    return SDL_OpenAudio(&request, nullptr) >= 0 ? 1 : 0;
}

int snd_sdl_install(int rate, int frames) {
    if (!snd_sdl_open_device(rate, frames)) {
        snd_driver_error = "SDL audio error";
        return 0;
    }
    SoundDriver.init = sdl_init;  // the mixer, for the device's rate and buffer
    SoundDriver.start = sdl_nothing;
    SoundDriver.stop = sdl_nothing;
    SoundDriver.close = sdl_close;  // SDL_CloseAudio
    mix_install();                  // the nine voice operations
    snd_driver_name = "SDL audio";
    return 1;
}

int snd_open(int rate, int frames) {
    snd_output_mode = SND_AUDIO_DEVICE;
    device_rate = rate;
    const SoundDriverTable before = SoundDriver;
    const char* const name_before = snd_driver_name;
    if (!snd_sdl_install(rate, frames)) return 0;
    SoundDriver.init(rate, frames);
    if (!mixer_ready) {
        // Without its buffers the mixer must never render: give the device up,
        // and with it the operations that would reach the unbuilt mixer.
        SDL_CloseAudio();
        SoundDriver = before;
        snd_driver_name = name_before;
        snd_driver_error = "SDL audio error";
        return 0;
    }
    SoundDriver.set_master_volume(64);
    // What is left of the last run's tick must not shorten this run's first.
    snd_clock_reset();
    SoundDriver.start();
    pt_set_output_rate(rate);  // ticks counted in the device's frames
    handed_over.store(1, std::memory_order_release);
    return 1;
}

int pt_start(int ticks_per_second) {
    // Without a song there is no tempo to clock by.
    if (!pt_song_loaded() || ticks_per_second < 1) return 0;
    pt_update_tick_length();
    timer_interval_ms = uint32_t(1000 / ticks_per_second);
    if (timer_interval_ms == 0) timer_interval_ms = 1;  // SDL_SetTimer(0) would remove the timer
    // The song pt_load built since, for the callback (or the timer) to play.
    handed_over.store(1, std::memory_order_release);
    if (snd_output_mode == SND_AUDIO_DEVICE) {
        SDL_PauseAudio(0);
    } else {
        SDL_Init(SDL_INIT_TIMER);
        SDL_SetTimer(timer_interval_ms, snd_timer_callback);
    }
    return 1;
}

void pt_stop() {
    if (snd_output_mode == SND_TIMER_FALLBACK) {
        SDL_SetTimer(0, nullptr);
        return;
    }
    if (SoundDriver.stop != nullptr) SoundDriver.stop();
    if (SoundDriver.close != nullptr) SoundDriver.close();
}

void snd_audio_callback(void* userdata, uint8_t* stream, int length) {
    (void)userdata;
    if (!take_hand_over() || snd_output_mode != SND_AUDIO_DEVICE) return;
    const int frames = length / 4;
    if (frames <= 0) return;
    // The device's length, not the one asked for: SDL may have obtained another.
    snd_heard_device_took(snd_frames_rendered, frames, device_rate, snd_now_us());
    snd_render(reinterpret_cast<int16_t*>(stream), frames);
}

int64_t snd_now_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

uint32_t snd_timer_callback(uint32_t interval) {
    // The timer runs only once pt_start has handed over; the load is what
    // orders the song's set-up before its ticks.
    take_hand_over();
    if (snd_output_mode == SND_TIMER_FALLBACK) {
        pt_tick();
        pt_update_trigger_ages();
    }
    return interval;  // keeps the timer periodic
}

// Audio output and the playback clock.
//
// snd_render is the playback clock: it fills an interleaved signed 16-bit
// stereo buffer of any length, running one sequencer tick at each tick
// boundary and letting the mixer render the frames between them. The SDL
// audio callback and every offline tool call this same function, so what is
// tested is what plays. It is SDL-free (audio/clock.cpp).
//
// snd_open, pt_start, pt_stop, the callback and the timer fallback are the SDL
// side (audio/snd_sdl.cpp).
#pragma once

#include <cstdint>

// Fills `frames` stereo frames (4 bytes each) at `out`, exactly as the audio
// device receives them. Audio thread (or a tool's own thread). Allocates
// nothing, locks nothing, prints nothing. Without a loaded song it runs no
// tick and renders the mixer alone (silence once the echoes have died away).
void snd_render(int16_t* out, int frames);

// Output frames still to render before the next tick (0: the next
// snd_render starts with a tick).
extern int32_t snd_frames_left_in_tick;

// Song frames rendered since the clock's last reset: the frame at which the
// next snd_render starts. Audio thread (or a tool's own thread).
extern uint64_t snd_frames_rendered;

// Puts the clock back to its start state (the next snd_render starts with a
// tick, at song frame 0) and forgets the heard clock's ticks and timing.
void snd_clock_reset();

// Called by snd_render_observed right after each tick (pt_tick,
// pt_update_trigger_ages, pt_update_tick_length), with the index within `out`
// of the first frame rendered after that tick.
using SndTickObserver = void (*)(void* context, int frame);

// snd_render with an observer of the ticks (null: none). snd_render is this
// with no observer, so a tool that watches the ticks renders exactly what the
// device receives.
void snd_render_observed(int16_t* out, int frames, SndTickObserver on_tick, void* context);

// Fills SoundDriver with the mixer's voice operations and a mixer-only init
// (no device), then runs init(rate, frames) and set_master_volume(64): the
// state snd_open leaves, for tools and tests that render without SDL; ticks
// are then counted at `rate` (pt_set_output_rate). Resets the clock. Returns
// 1, or 0 when the mixer could not be built (mix_init); SoundDriver and the
// player's output rate are then as they were before the call.
int snd_open_offline(int rate, int frames);

// --- SDL side (audio/snd_sdl.cpp) ------------------------------------------

// Timer fallback until snd_open; audio device from snd_open on.
enum SndOutputMode { SND_TIMER_FALLBACK = 0, SND_AUDIO_DEVICE = 1 };
extern SndOutputMode snd_output_mode;
extern const char* snd_driver_name;   // "SDL audio" once installed
extern const char* snd_driver_error;  // "SDL audio error" when the device cannot open

// Opens the SDL audio device, paused, at `rate` Hz with a `frames`-frame
// buffer, fills SoundDriver (device operations and the mixer's voice
// operations), builds the mixer, sets master volume 64 and has the player
// count its ticks at `rate`, so the song keeps its tempo at any rate the
// device is opened with. Returns 1, or 0 when the device cannot be opened
// or the mixer cannot be built; then the device is closed and SoundDriver,
// snd_driver_name and the player's output rate are as they were before the
// call. Puts the playback clock back to its start, so that a song loaded
// next starts with a tick. Main thread, before pt_load; the web page opens
// it again for every run, and each open builds the mixer afresh.
int snd_open(int rate, int frames);
// The device half of snd_open: opens it and fills the table's device entries
// and the voice operations; 0 (table left empty) when SDL refuses the device.
int snd_sdl_install(int rate, int frames);
// SDL_OpenAudio with our request (stereo, signed 16-bit at every rate,
// callback snd_audio_callback, no obtained format asked for). 1 or 0.
int snd_sdl_open_device(int rate, int frames);

// Starts playback: with a device, un-pauses it (the callback then clocks the
// sequencer); otherwise starts an SDL timer running one tick every
// 1000 / ticks_per_second ms (the tempo has no effect there). Returns 1, or
// 0 without starting anything when no song is loaded or ticks_per_second < 1.
// Main thread.
int pt_start(int ticks_per_second);
// Stops playback: removes the timer (the position stays where it was), or
// stops and closes the device (the callback no longer runs when it returns).
// Main thread.
void pt_stop();
// The SDL audio callback: in device mode fills `length` / 4 frames through
// snd_render; otherwise leaves the stream alone. Audio thread.
void snd_audio_callback(void* userdata, uint8_t* stream, int length);
// The SDL timer callback of the fallback clock: in timer mode one pt_tick and
// pt_update_trigger_ages. Returns `interval`, which keeps the timer periodic.
// Timer thread.
uint32_t snd_timer_callback(uint32_t interval);

// A monotonic clock in microseconds: the device's timing and the frames'
// readings of the heard clock are taken on it. Any thread.
int64_t snd_now_us();

// --- The desktop output's latency (audio/output_latency.cpp) ------------------

// The range a user may give as the output's latency (milliseconds).
constexpr int SND_LATENCY_OVERRIDE_MIN_MS = 0;
constexpr int SND_LATENCY_OVERRIDE_MAX_MS = 1000;

// The user's word for the output's latency: from the moment the device
// takes a buffer (at its own pace) to the moment its first frame is heard.
// Returns 1, or 0 (nothing changed) outside the range above. Main thread,
// before snd_latency_start.
int snd_set_latency_override_ms(int ms);

// Where this build takes the output's latency from when the user gives none
// (for --version): the sound server's report, or, in a build made without
// libpulse-dev, one device buffer.
const char* snd_latency_source();

// After snd_open: the latency the heard clock uses is the user's override,
// else what the sound server reports (asked a few times a second when SDL
// plays through PulseAudio or PipeWire), else one device buffer of the
// length the device asks for (none for SDL's disk and dummy drivers), for a
// device at `rate` Hz. Main thread.
void snd_latency_start(int rate);
// Stops asking the sound server (before SDL_Quit). Main thread.
void snd_latency_stop();
// The latency in microseconds, as above. Main thread.
int64_t snd_output_latency_us();
// The song frame the listener hears `ahead_us` microseconds from now
// (snd_heard_frame_at with the device's rate, the latency above and the
// look-ahead). Main thread.
double snd_heard_frame_now(int64_t ahead_us = 0);

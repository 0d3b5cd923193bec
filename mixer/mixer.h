// The software mixer: voices with 32.32 fixed-point resampling, the fixed
// graph of eight stereo float buses with its effect units, and the conversion
// to clipped signed 16-bit stereo. Free of SDL and OpenGL.
//
// This is all the mixer shows: set-up, the voice operations behind the
// driver table, the render, a reset, and a read-only tap on the buses. Its
// records and tables stay behind mixer/mixer_state.h, so the graph that
// mix_init builds is the only graph there is and the fused pass that renders
// it needs no check at run time.
//
// Threads: mix_install, mix_init, mix_reset, mix_define_sample,
// mix_set_voice_count and mix_set_master_volume run on the main thread while
// nothing renders. Every other voice operation runs inside the sequencer
// tick, and mix_render between ticks, both on the audio thread.
//
// Files: voices.cpp (records, voice operations, commit, gains, resampling),
// graph.cpp (buses, mix_init, mix_render, the tap), standard_graph.h (the
// graph mix_init builds, as tables), graph_fused.cpp (the one-pass render of
// that graph), output.cpp (mix_to_int16); the effect units are declared in
// mixer/fx.h, their per-sample steps in mixer/fx_inline.h.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int MIX_MAX_VOICES = 32;
constexpr int MIX_MAX_SAMPLES = 32;
constexpr int MIX_BUS_COUNT = 8;
constexpr int MIX_BUS_INPUTS = 6;
constexpr int MIX_BUS_UNITS = 10;

// --- Set-up (main thread) -----------------------------------------------------

// Puts the nine voice operations into SoundDriver.
void mix_install();

// Builds the whole mixer for an output rate (Hz) and a buffer length (frames):
// bus buffers, effect units, delay lines. Returns 1, or 0 when memory could
// not be had, the rate is not SND_OUTPUT_RATE (the echoes' delays and the
// vowel filter are tuned to it) or the length is not positive (then nothing
// renders: mix_render writes silence). Main thread, while nothing renders; a second call gives
// back what the first one allocated and starts from silence.
int mix_init(int rate, int frames);

// 1 after a successful mix_init, else 0.
int mix_ready();

// Silences every voice and forgets every sample's data (the routing of
// samples to buses stays): after it, nothing the mixer holds points into a
// module's memory, so the caller may free or overwrite that memory. The
// echoes ring out. Main thread, while nothing renders.
void mix_reset();

// --- The nine voice operations (installed into SoundDriver) -------------------

// Registers sample n (1..31; others ignored). The loop is kept inside the
// data: loop_end is cut to length and loop_start to loop_end. Returns 1.
int mix_define_sample(int n, const int8_t* data, uint32_t length, uint32_t loop_start,
                      uint32_t loop_end, int looped);
void mix_select_voice(int n);       // 0..31; others ignored
void mix_set_sample(int n);         // 0..31; takes data and loop, no restart
void mix_set_period(int period);    // step = 3546836 / (44100 * period); <= 0 gives step 0
void mix_set_volume(int volume);    // not clamped
void mix_set_panning(int panning);  // not clamped
void mix_set_position(uint32_t offset);
void mix_set_master_volume(int volume);  // values above 252 store 252
void mix_set_voice_count(int count);     // kept within 0..32

// --- Render (graph.cpp, output.cpp) -------------------------------------------

// Renders `frames` frames: commits the voices, mixes them through the bus
// graph with the song `position` handed to the effect units, and, when
// `convert` is not 0, writes interleaved int16 stereo to `out`. More frames
// than the buffer length given to mix_init are rendered in pieces of that
// length (one commit). Before a successful mix_init it writes silence.
// Audio thread: allocates nothing, locks nothing, prints nothing.
void mix_render(int16_t* out, int frames, int convert, int32_t position);

// Converts 2 x frames floats to clipped signed 16-bit (full scale 32763).
// Audio thread.
void mix_to_int16(const float* src, int16_t* dst, int frames);

// A read-only view of bus `bus` (0..7) as the last render block left it:
// `frames` interleaved stereo frames. Both passes leave every bus filled.
// Empty (null, 0) before a successful mix_init or for another bus number.
// For the tools that measure a bus; main thread, between renders.
struct MixTap {
    const float* samples;
    int frames;
};
MixTap mix_tap(int bus);

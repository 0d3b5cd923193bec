// The mixer's own records and tables, shared between its files and read by
// its tests and benchmarks. Nothing outside mixer/ may change them: the
// fused pass relies on the graph staying the one mix_init built.
#pragma once

#include "mixer/mixer.h"

struct FxUnit;
struct MixBus;

// One registered sample: mono signed 8-bit data that belongs to the player's
// module image (read only; mix_reset lets go of it), and the bus its voices
// feed.
struct MixSample {
    const int8_t* data;
    uint32_t length;      // bytes
    uint32_t loop_start;  // byte index where the loop begins
    uint32_t loop_end;    // loop start + loop length; never beyond length
    int32_t looped;       // non-zero: the sample loops
    MixBus* bus;          // bus 0 unless mix_init routes the sample elsewhere
};

// One voice (one music channel). Position and step are unsigned 32.32 fixed
// point, fraction word first.
struct MixVoice {
    const int8_t* data;
    int32_t sample;          // sample number; selects the bus at render time
    int32_t volume;          // 0..64 (an effect parameter may give up to 255); 0: not mixed
    uint32_t position_frac;  // fraction of the byte position, units of 2^-32
    uint32_t position;       // byte index into data
    uint32_t step_frac;      // advance per output frame; low 8 bits always 0
    uint32_t step;
    uint32_t loop_start;
    uint32_t loop_end;
    int32_t looped;  // mix_set_position can clear it
    uint32_t length;
    int32_t panning;           // 0 = full left .. 255 = full right
    int32_t step_changed;      // the player set a new period since the last commit
    int32_t position_changed;  // the player set a new position since the last commit
    int32_t ended;             // live only: ran off the end of an unlooped sample;
                               // silent until the player sets a new period or position
};

// One stereo float bus of the graph.
struct MixBusInput {
    MixBus* source;  // null: free entry
    float gain;
};
struct MixBus {
    float* buffer;  // interleaved stereo, frames * channels values
    int32_t frames;
    int32_t channels;  // always 2
    MixBusInput inputs[MIX_BUS_INPUTS];
    FxUnit* units[MIX_BUS_UNITS];  // run in slot order; null: free slot
};

// --- State (static tables of the mixer) --------------------------------------

extern MixSample mix_samples[MIX_MAX_SAMPLES];
extern MixVoice mix_pending_voices[MIX_MAX_VOICES];  // written by the voice operations
extern MixVoice mix_live_voices[MIX_MAX_VOICES];     // owned and advanced by the renderer
extern MixVoice* mix_current_voice;  // pending voice the operations act on (voice 0 until selected)
extern int32_t mix_rate;             // Hz, 44100 until mix_init
extern int32_t mix_master_volume;    // 0..252, 63 until set
extern int32_t mix_voice_count;      // voices committed and mixed, 4 until set
extern MixBus mix_buses[MIX_BUS_COUNT];

// --- For the tests and benchmarks of the mixer ---------------------------------

// Where mix_init and the effect units get their memory: zero-filled bytes, or
// null when none can be had. calloc by default; tests replace it to provoke
// allocation failure. Main thread, during mix_init only.
extern void* (*mix_allocate)(size_t bytes);

// 1 (default): the graph that mix_init builds is rendered by one fused pass
// over the frames, with results identical to the general bus-by-bus pass,
// built for AVX-512 where the processor has it; 2: the fused pass, but
// always its SSE2 build; 0: always the general pass (tests compare all).
extern int mix_fused_graph;

// 1 where the fused pass runs its AVX-512 build (with mix_fused_graph 1),
// else 0.
int mix_fused_graph_wide();

// 1 (default): the resampler renders its runs eight frames at a time in
// AVX2 where the processor has it, else four at a time in SSE2; 0: always
// SSE2. The values are the same (tests compare both with a plain oracle).
extern int mix_wide_voices;

// 1 where the resampler runs its AVX2 build (with mix_wide_voices 1), else 0.
int mix_voices_wide();

// 1 when mix_render would take the fused pass now: the mixer is built,
// mix_fused_graph is not 0, the build has the fused render (SSE2) and no
// echo's high-pass has a resonance in use (mix_fused_graph_fits). The
// graph's shape is always the one it was written for: nothing outside the
// mixer can change it.
int mix_takes_fused_path();

// --- Voice layer used by mix_render and mix_init ------------------------------

void mix_voice_reset(MixVoice* voice);     // panning 127, both flags 1, the rest 0
void mix_sample_reset(MixSample* sample);  // all 0, bus = bus 0

// Copies pending over live; the live position and step survive unless the
// pending voice set them since the last commit. Clears the pending flags.
void mix_commit_voice(MixVoice* live, MixVoice* pending);

// Left and right gain of a voice from panning, volume and master volume.
void mix_voice_gains(const MixVoice* voice, float* left, float* right);

// Adds `frames` resampled stereo frames of the voice into `buffer` (interleaved
// floats) and advances the voice. Audio thread.
void mix_render_voice(MixVoice* voice, float* buffer, int frames, float left, float right);

// 32.32 addition with carry; the integer word wraps modulo 2^32.
inline void mix_advance(uint32_t* position_frac, uint32_t* position, uint32_t step_frac,
                        uint32_t step) {
    uint64_t p = (uint64_t(*position) << 32 | *position_frac) + (uint64_t(step) << 32 | step_frac);
    *position_frac = uint32_t(p);
    *position = uint32_t(p >> 32);
}

// --- Graph (graph.cpp) --------------------------------------------------------

// Allocates frames * channels floats for the bus, empties its inputs and unit
// slots. 1, or 0 when the memory could not be had.
int mix_bus_init(MixBus* bus, int frames, int channels);
// Zeroes the first `frames` frames of the bus (what one render uses).
void mix_bus_clear(MixBus* bus, int frames);
// First free input entry; a seventh input is dropped.
void mix_bus_add_input(MixBus* bus, MixBus* source, float gain);
// First free unit slot; an eleventh unit is dropped.
void mix_bus_add_unit(MixBus* bus, FxUnit* unit);

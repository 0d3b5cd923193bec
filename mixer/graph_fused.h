// The fused render of the standard graph (mixer/graph_fused.cpp), used by
// mix_render; internal to the mixer.
#pragma once

#include <cstdint>

struct FxEcho;
struct FxFormant;

// The units of the graph mix_init builds; the gains come from the tables
// in mixer/standard_graph.h.
struct FusedGraph {
    FxEcho* short_echo;  // bus 3, slot 0
    FxFormant* formant;  // bus 3, slot 1
    FxEcho* long_echo;   // bus 4, slot 0
};

// 1 where the fused render is built (SSE2), else 0.
bool mix_fused_graph_available();

// Whether the fused render gives this graph's values: true unless an echo's
// high-pass has a resonance in use (feedback factors not 0), which only the
// units' own render functions follow.
bool mix_fused_graph_fits(const FusedGraph& graph);

// Buses 3, 4 and 7 from the voice buses 0, 1, 2 over `frames` frames, the
// formant's next set from `position`, int16 to `out` unless it is null:
// the same values as the general bus-by-bus pass. `wide`: with the AVX-512
// build where the processor has it, else the SSE2 build; both give the
// same values. Only for a graph that mix_takes_fused_path accepts. Audio
// thread.
void mix_render_fused_graph(const FusedGraph& graph, int frames, int32_t position, int16_t* out,
                            bool wide);

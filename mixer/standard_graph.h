// The graph mix_init builds, described once: which samples feed which voice
// bus, the effect units with their settings, and every bus input in slot
// order. mix_init builds from these tables, and the fused render takes its
// gains from them (and fails to compile if their shape changes).
// Internal to the mixer.
#pragma once

enum class StandardUnit { short_echo, formant, long_echo };

// The echo settings of fx_echo_new.
struct StandardEcho {
    int length_a, length_b;
    float feedback_a, feedback_b, dry, wet;
};

struct StandardUnitSlot {
    int bus;
    StandardUnit unit;
};

struct StandardInput {
    int bus;
    int source;
    float gain;
};

// Samples whose voices feed bus 1 (heard dry and through the long echo) and
// bus 2 (dry, through the short echo and the vowel filter, then the long
// echo); every other sample feeds bus 0 (dry only).
constexpr int kStandardBus1Samples[] = {9, 10, 11, 12, 21, 1, 2, 5, 6, 7, 8, 19};
constexpr int kStandardBus2Samples[] = {3, 4};

constexpr StandardEcho kStandardShortEcho = {440, 850, 0.5993f, 0.5398f, 0.5f, 0.5f};
constexpr StandardEcho kStandardLongEcho = {15140, 16850, 0.4393f, 0.4298f, 1.0f, 0.9f};
constexpr int kStandardFormantSet = 3;  // the vowel before the first render

// Units in the order they are made (which fixes the order of allocations)
// and, per bus, in slot order.
constexpr StandardUnitSlot kStandardUnits[] = {
    {3, StandardUnit::short_echo},
    {3, StandardUnit::formant},
    {4, StandardUnit::long_echo},
};

// Inputs per bus in slot order; a bus sums them in this order.
constexpr StandardInput kStandardInputs[] = {
    {3, 2, 1.0f}, {4, 1, 1.0f}, {4, 3, 1.0f}, {7, 0, 0.6f},
    {7, 1, 0.5f}, {7, 2, 0.5f}, {7, 3, 0.5f}, {7, 4, 0.3f},
};

// 1 for a bus that sums inputs (3, 4 and the output bus 7): the fused pass
// writes every frame of those, so a render need not clear them first.
constexpr bool standard_bus_sums_inputs(int bus) {
    for (const StandardInput& input : kStandardInputs)
        if (input.bus == bus) return true;
    return false;
}

// The mix graph: eight stereo float buses, their inputs and effect units,
// the set-up of the whole mixer (mix_init) and the render call.
//
// Audio thread: mix_render and mix_bus_clear. They allocate nothing, lock
// nothing, print nothing and touch no file.
#include <cstdlib>
#include <cstring>

#include "mixer/fx.h"
#include "mixer/fx_inline.h"
#include "mixer/graph_fused.h"
#include "mixer/mixer.h"
#include "mixer/mixer_state.h"
#include "mixer/standard_graph.h"

MixBus mix_buses[MIX_BUS_COUNT];

namespace {

// What the default allocator handed out during mix_init, so that the next
// mix_init can give it back (the web page builds the mixer for every run,
// the tests and the fuzzer many times). Units made outside mix_init belong
// to whoever made them.
void* default_blocks[64];
int default_block_count = 0;
bool building = false;  // inside mix_init

void* allocate_zeroed(size_t bytes) {
    void* p = std::calloc(1, bytes);
    if (p != nullptr && building &&
        default_block_count < int(sizeof default_blocks / sizeof default_blocks[0]))
        default_blocks[default_block_count++] = p;
    return p;
}

void release_default_blocks() {
    while (default_block_count > 0) std::free(default_blocks[--default_block_count]);
}

int mixer_ready = 0;

// The units mix_init made, indexed by StandardUnit, for the fused render.
constexpr int kStandardUnitCount = 3;
static_assert(sizeof kStandardUnits / sizeof kStandardUnits[0] == kStandardUnitCount,
              "each unit of the standard graph once");
FxUnit* standard_units[kStandardUnitCount] = {};

FxEcho* standard_echo(StandardUnit unit) {
    return reinterpret_cast<FxEcho*>(standard_units[int(unit)]);
}

FusedGraph standard_fused_graph() {
    return FusedGraph{
        standard_echo(StandardUnit::short_echo),
        reinterpret_cast<FxFormant*>(standard_units[int(StandardUnit::formant)]),
        standard_echo(StandardUnit::long_echo),
    };
}

}  // namespace

void* (*mix_allocate)(size_t bytes) = allocate_zeroed;
int mix_fused_graph = 1;

int mix_ready() { return mixer_ready; }

// --- Buses ----------------------------------------------------------------------

int mix_bus_init(MixBus* bus, int frames, int channels) {
    bus->buffer =
        static_cast<float*>(mix_allocate(sizeof(float) * size_t(frames) * size_t(channels)));
    bus->frames = frames;
    bus->channels = channels;
    for (MixBusInput& input : bus->inputs) input = MixBusInput{nullptr, 0.0f};
    for (FxUnit*& unit : bus->units) unit = nullptr;
    return bus->buffer != nullptr;
}

void mix_bus_clear(MixBus* bus, int frames) {
    // Only the frames this render uses: nothing reads beyond them.
    std::memset(bus->buffer, 0, sizeof(float) * size_t(frames) * size_t(bus->channels));
}

void mix_bus_add_input(MixBus* bus, MixBus* source, float gain) {
    for (MixBusInput& input : bus->inputs)
        if (input.source == nullptr) {
            input = MixBusInput{source, gain};
            return;
        }
}

void mix_bus_add_unit(MixBus* bus, FxUnit* unit) {
    for (FxUnit*& slot : bus->units)
        if (slot == nullptr) {
            slot = unit;
            return;
        }
}

// --- Set-up ---------------------------------------------------------------------

namespace {

int build_mixer(int rate, int frames) {
    mixer_ready = 0;
    for (FxUnit*& unit : standard_units) unit = nullptr;
    release_default_blocks();
    for (MixBus& bus : mix_buses) bus = MixBus{};
    if (rate <= 0 || frames <= 0) return 0;
    mix_rate = rate;
    for (MixBus& bus : mix_buses)
        if (!mix_bus_init(&bus, frames, 2)) return 0;
    for (int n = 0; n < MIX_MAX_VOICES; ++n) {
        mix_voice_reset(&mix_pending_voices[n]);
        mix_voice_reset(&mix_live_voices[n]);
    }
    for (MixSample& sample : mix_samples) mix_sample_reset(&sample);
    for (int n : kStandardBus1Samples) mix_samples[n].bus = &mix_buses[1];
    for (int n : kStandardBus2Samples) mix_samples[n].bus = &mix_buses[2];

    auto make_echo = [](const StandardEcho& e) {
        return fx_echo_new(2, e.length_a, e.length_b, e.feedback_a, e.feedback_b, e.dry, e.wet);
    };
    FxUnit* units[kStandardUnitCount] = {};
    for (const StandardUnitSlot& slot : kStandardUnits) {
        FxUnit*& unit = units[int(slot.unit)];
        switch (slot.unit) {
            case StandardUnit::short_echo: unit = make_echo(kStandardShortEcho); break;
            case StandardUnit::formant: unit = fx_formant_new(2, kStandardFormantSet); break;
            case StandardUnit::long_echo: unit = make_echo(kStandardLongEcho); break;
        }
        if (unit == nullptr) return 0;
    }
    // Slot order follows the order of the tables.
    for (const StandardInput& input : kStandardInputs)
        mix_bus_add_input(&mix_buses[input.bus], &mix_buses[input.source], input.gain);
    for (const StandardUnitSlot& slot : kStandardUnits)
        mix_bus_add_unit(&mix_buses[slot.bus], units[int(slot.unit)]);
    for (int k = 0; k < kStandardUnitCount; ++k) standard_units[k] = units[k];
    mixer_ready = 1;
    return 1;
}

}  // namespace

int mix_init(int rate, int frames) {
    building = true;
    const int built = build_mixer(rate, frames);
    building = false;
    return built;
}

// --- Render ---------------------------------------------------------------------

namespace {

void render_voices(int frames) {
    for (int n = 0; n < mix_voice_count; ++n) {
        MixVoice* v = &mix_live_voices[n];
        float left, right;
        mix_voice_gains(v, &left, &right);
        if (v->length != 0 && v->volume != 0)
            mix_render_voice(v, mix_samples[v->sample].bus->buffer, frames, left, right);
    }
}

// One pass of the graph over `frames` frames (at most the bus capacity), in
// bus order; writes int16 to `out` unless it is null.
void render_general_graph(int frames, int32_t position, int16_t* out) {
    // Inputs come only from lower buses, so each is complete when summed.
    for (MixBus& bus : mix_buses) {
        float* dst = bus.buffer;
        for (const MixBusInput& input : bus.inputs) {
            if (input.source == nullptr) continue;
            const float* src = input.source->buffer;
            const float gain = input.gain;
            for (int k = 0; k < 2 * frames; ++k) dst[k] += gain * src[k];
        }
        for (FxUnit* unit : bus.units)
            if (unit != nullptr) unit->render(unit, dst, dst, frames, 2, position);
    }
    if (out != nullptr) mix_to_int16(mix_buses[7].buffer, out, frames);
}

int last_block_frames = 0;  // what mix_tap shows

void render_block(int frames, int32_t position, int16_t* out) {
    last_block_frames = frames;
    if (mix_takes_fused_path()) {
        // The fused pass writes every frame of the buses that sum inputs
        // without reading them first, so only the others need clearing.
        for (int b = 0; b < MIX_BUS_COUNT; ++b)
            if (!standard_bus_sums_inputs(b)) mix_bus_clear(&mix_buses[b], frames);
        render_voices(frames);
        mix_render_fused_graph(standard_fused_graph(), frames, position, out, mix_fused_graph != 2);
    } else {
        for (MixBus& bus : mix_buses) mix_bus_clear(&bus, frames);
        render_voices(frames);
        render_general_graph(frames, position, out);
    }
}

}  // namespace

int mix_takes_fused_path() {
    return mixer_ready && mix_fused_graph && mix_fused_graph_available() &&
           mix_fused_graph_fits(standard_fused_graph());
}

MixTap mix_tap(int bus) {
    if (!mixer_ready || bus < 0 || bus >= MIX_BUS_COUNT) return MixTap{nullptr, 0};
    return MixTap{mix_buses[bus].buffer, last_block_frames};
}

void mix_render(int16_t* out, int frames, int convert, int32_t position) {
    if (frames < 0) frames = 0;
    if (!mixer_ready) {
        if (convert && frames > 0) std::memset(out, 0, sizeof(int16_t) * 2 * size_t(frames));
        return;
    }
    for (int n = 0; n < mix_voice_count; ++n)
        mix_commit_voice(&mix_live_voices[n], &mix_pending_voices[n]);

    const int capacity = mix_buses[0].frames;
    int done = 0;
    do {
        const int n = frames - done < capacity ? frames - done : capacity;
        render_block(n, position, convert ? out + 2 * done : nullptr);
        done += n;
    } while (done < frames);
}

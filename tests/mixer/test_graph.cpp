// The bus graph: routing by sample, the render call, conversion to 16-bit,
// and the set-up's failure when memory cannot be had.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "mixer/fx.h"
#include "mixer/mixer.h"
#include "mixer/mixer_state.h"

namespace {

struct Graph : ::testing::Test {
    std::vector<int8_t> data = std::vector<int8_t>(2000, 0);
    void SetUp() override {
        ASSERT_EQ(mix_init(44100, 4096), 1);
        mix_set_master_volume(64);
        mix_set_voice_count(4);
        for (size_t i = 0; i < data.size(); ++i) data[i] = int8_t((i * 37) % 200 - 100);
        for (int n = 1; n < 32; ++n) mix_define_sample(n, data.data(), 2000, 0, 2000, 1);
    }
    void play(int voice, int sample) {
        mix_select_voice(voice);
        mix_set_sample(sample);
        mix_set_volume(64);
        mix_set_panning(64);
        mix_set_period(300);
        mix_set_position(0);
    }
    static bool bus_sounds(int b, int frames) {
        for (int i = 0; i < 2 * frames; ++i)
            if (std::fabs(mix_buses[b].buffer[i]) > 1e-6f) return true;
        return false;
    }
};

// Both echoes' delay lines and filter states, for comparing two renders.
void append_echo_lines(std::vector<float>* state, const FxEcho* e) {
    state->insert(state->end(), e->line_a, e->line_a + e->capacity_a);
    state->insert(state->end(), e->line_b, e->line_b + e->capacity_b);
    state->insert(state->end(), &e->filter->state[0][0], &e->filter->state[0][0] + 8);
}

// run(fused setting, state) renders and fills state; the widest build (1)
// and the SSE2 build (2) of the fused pass must match the bus-by-bus pass
// (0) in every output sample and every bit of the state.
template <typename Run>
void expect_fused_builds_match_general(Run run) {
    std::vector<float> general_state;
    const std::vector<int16_t> general = run(0, &general_state);
    for (int fused : {1, 2}) {
        SCOPED_TRACE(fused == 1 ? "widest build" : "SSE2 build");
        std::vector<float> fused_state;
        EXPECT_TRUE(run(fused, &fused_state) == general);
        ASSERT_EQ(fused_state.size(), general_state.size());
        EXPECT_EQ(std::memcmp(fused_state.data(), general_state.data(),
                              fused_state.size() * sizeof(float)),
                  0);
    }
}

int allocations_left = 0;
std::vector<void*> test_blocks;  // what failing_allocator gave, freed by the test
void* failing_allocator(size_t bytes) {
    if (allocations_left-- <= 0) return nullptr;
    test_blocks.push_back(std::calloc(1, bytes));
    return test_blocks.back();
}

}  // namespace

// The graph as mix_init builds it, read back through the public records: each
// bus's inputs and units in slot order, each echo's lines, feedbacks and gains,
// and the bus every sample is routed to.
TEST(BuiltGraph, BusesInputsAndUnitsAreTheProductionsGraph) {
    ASSERT_EQ(mix_init(44100, 4096), 1);
    struct Input {
        int source;
        float gain;
    };
    struct Echo {
        int length_a, length_b;
        float feedback_a, feedback_b, dry, wet;
    };
    struct Bus {
        std::vector<Input> inputs;
        std::vector<Echo> echoes;  // units that are echoes, in slot order
        int formant_slot;          // -1: none; else the slot of the vowel filter, set 3
        int unit_count;
    };
    const Bus expected[MIX_BUS_COUNT] = {
        {{}, {}, -1, 0},
        {{}, {}, -1, 0},
        {{}, {}, -1, 0},
        {{{2, 1.0f}}, {{440, 850, 0.5993f, 0.5398f, 0.5f, 0.5f}}, 1, 2},
        {{{1, 1.0f}, {3, 1.0f}}, {{15140, 16850, 0.4393f, 0.4298f, 1.0f, 0.9f}}, -1, 1},
        {{}, {}, -1, 0},
        {{}, {}, -1, 0},
        {{{0, 0.6f}, {1, 0.5f}, {2, 0.5f}, {3, 0.5f}, {4, 0.3f}}, {}, -1, 0},
    };
    for (int b = 0; b < MIX_BUS_COUNT; ++b) {
        const MixBus& bus = mix_buses[b];
        const Bus& want = expected[b];
        EXPECT_EQ(bus.frames, 4096) << "bus " << b;
        EXPECT_EQ(bus.channels, 2) << "bus " << b;
        for (int k = 0; k < MIX_BUS_INPUTS; ++k) {
            if (k < int(want.inputs.size())) {
                EXPECT_EQ(bus.inputs[k].source, &mix_buses[want.inputs[k].source])
                    << "bus " << b << " input " << k;
                EXPECT_EQ(bus.inputs[k].gain, want.inputs[k].gain) << "bus " << b << " input " << k;
            } else {
                EXPECT_EQ(bus.inputs[k].source, nullptr) << "bus " << b << " input " << k;
            }
        }
        size_t echo = 0;
        for (int k = 0; k < MIX_BUS_UNITS; ++k) {
            FxUnit* unit = bus.units[k];
            if (k >= want.unit_count) {
                EXPECT_EQ(unit, nullptr) << "bus " << b << " unit " << k;
                continue;
            }
            ASSERT_NE(unit, nullptr) << "bus " << b << " unit " << k;
            if (k == want.formant_slot) {
                EXPECT_EQ(unit->render, fx_formant_render) << "bus " << b << " unit " << k;
                EXPECT_EQ(reinterpret_cast<FxFormant*>(unit)->set, 3);
                continue;
            }
            ASSERT_EQ(unit->render, fx_echo_render) << "bus " << b << " unit " << k;
            ASSERT_LT(echo, want.echoes.size());
            const Echo& e = want.echoes[echo++];
            const FxEcho* got = reinterpret_cast<const FxEcho*>(unit);
            EXPECT_EQ(got->length_a, e.length_a) << "bus " << b;
            EXPECT_EQ(got->length_b, e.length_b) << "bus " << b;
            EXPECT_EQ(got->capacity_a, e.length_a) << "bus " << b;
            EXPECT_EQ(got->capacity_b, e.length_b) << "bus " << b;
            EXPECT_EQ(got->feedback_a, e.feedback_a) << "bus " << b;
            EXPECT_EQ(got->feedback_b, e.feedback_b) << "bus " << b;
            EXPECT_EQ(got->dry_left, e.dry) << "bus " << b;
            EXPECT_EQ(got->dry_right, e.dry) << "bus " << b;
            EXPECT_EQ(got->wet_left, e.wet) << "bus " << b;
            EXPECT_EQ(got->wet_right, e.wet) << "bus " << b;
            ASSERT_NE(got->filter, nullptr);
            EXPECT_EQ(got->filter->coef_1, 0.01f) << "bus " << b;
            EXPECT_EQ(got->filter->res_1, 0.0f) << "bus " << b;
            EXPECT_EQ(got->filter->coef_2, 0.12f) << "bus " << b;
            EXPECT_EQ(got->filter->res_2, 0.0f) << "bus " << b;
        }
        EXPECT_EQ(echo, want.echoes.size()) << "bus " << b;
    }
    const std::vector<int> bus1 = {1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 19, 21};
    const std::vector<int> bus2 = {3, 4};
    for (int n = 0; n < MIX_MAX_SAMPLES; ++n) {
        const int want = std::count(bus1.begin(), bus1.end(), n)   ? 1
                         : std::count(bus2.begin(), bus2.end(), n) ? 2
                                                                   : 0;
        EXPECT_EQ(mix_samples[n].bus, &mix_buses[want]) << "sample " << n;
    }
}

TEST_F(Graph, EachSampleReachesTheBusesItIsRoutedTo) {
    // Buses that carry sound after one render of a single voice of that sample.
    struct Case {
        int sample;
        bool buses[8];
    };
    const Case cases[] = {
        {3, {0, 0, 1, 1, 1, 0, 0, 1}},  {4, {0, 0, 1, 1, 1, 0, 0, 1}},
        {13, {1, 0, 0, 0, 0, 0, 0, 1}}, {18, {1, 0, 0, 0, 0, 0, 0, 1}},
        {1, {0, 1, 0, 0, 1, 0, 0, 1}},  {19, {0, 1, 0, 0, 1, 0, 0, 1}},
        {21, {0, 1, 0, 0, 1, 0, 0, 1}}, {31, {1, 0, 0, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(mix_init(44100, 4096), 1);
        for (int n = 1; n < 32; ++n) mix_define_sample(n, data.data(), 2000, 0, 2000, 1);
        play(0, c.sample);
        int16_t out[2 * 512];
        mix_render(out, 512, 1, 0);
        for (int b = 0; b < 8; ++b)
            EXPECT_EQ(bus_sounds(b, 512), c.buses[b]) << "sample " << c.sample << " bus " << b;
    }
}

TEST_F(Graph, OutputBusIsTheWeightedSumOfItsInputs) {
    play(0, 13);  // bus 0
    play(1, 1);   // bus 1
    play(2, 3);   // bus 2
    int16_t out[2 * 300];
    mix_render(out, 300, 1, 0);
    for (int i = 0; i < 600; ++i) {
        float expected = 0.0f;
        expected += 0.6f * mix_buses[0].buffer[i];
        expected += 0.5f * mix_buses[1].buffer[i];
        expected += 0.5f * mix_buses[2].buffer[i];
        expected += 0.5f * mix_buses[3].buffer[i];
        expected += 0.3f * mix_buses[4].buffer[i];
        ASSERT_EQ(mix_buses[7].buffer[i], expected) << i;
    }
}

TEST(Output, ConversionClipsAt32763) {
    struct Case {
        float in;
        int16_t out;
    };
    // A NaN (either sign) is silence, an infinity full scale: in the first
    // four cases, so that the bulk call below meets them in its eight-value
    // loop as the one-frame calls do in the scalar one.
    const Case cases[] = {
        {NAN, 0},         {INFINITY, 32763}, {0.0f, 0},        {-NAN, 0},
        {0.5f, 16383},    {-0.5f, -16383},   {1.0f, 32763},    {5.0f, 32763},
        {-1.0f, -32763},  {-7.0f, -32763},   {0.9999f, 32763}, {0.99985f, 32762},
        {1e-5f, 0},       {-1e-4f, -3},      {0.25f, 8191},    {0.99990004f, 32763},
        {0.3333f, 10921}, {1e30f, 32763},    {0.75f, 24575},
    };
    // One value at a time, and all of them in one call (the bulk of a
    // buffer goes eight values at a time).
    std::vector<float> src;
    std::vector<int16_t> expected;
    for (const Case& c : cases) {
        float one[2] = {c.in, -c.in};
        int16_t dst[2];
        mix_to_int16(one, dst, 1);
        EXPECT_EQ(dst[0], c.out) << c.in;
        EXPECT_EQ(dst[1], int16_t(-c.out)) << c.in;
        src.insert(src.end(), {c.in, -c.in});
        expected.insert(expected.end(), {c.out, int16_t(-c.out)});
    }
    std::vector<int16_t> bulk(src.size());
    mix_to_int16(src.data(), bulk.data(), int(src.size() / 2));
    EXPECT_EQ(bulk, expected);
}

TEST_F(Graph, ConvertZeroAdvancesEverythingAndWritesNothing) {
    play(0, 3);
    std::vector<int16_t> untouched(2 * 256, 1234);
    mix_render(untouched.data(), 256, 0, 0);
    for (int16_t v : untouched) ASSERT_EQ(v, 1234);
    EXPECT_GT(mix_live_voices[0].position, 0u);
    auto* echo = reinterpret_cast<FxEcho*>(mix_buses[3].units[0]);
    EXPECT_EQ(echo->write_a, 256);
}

TEST_F(Graph, ZeroFramesCommitsAndMovesTheVowelOn) {
    play(0, 3);
    mix_render(nullptr, 0, 1, 1207);
    EXPECT_EQ(mix_live_voices[0].volume, 64);
    EXPECT_EQ(mix_live_voices[0].position, 0u);
    EXPECT_EQ(reinterpret_cast<FxFormant*>(mix_buses[3].units[1])->set, 3);
    mix_render(nullptr, 0, 1, 0);
    EXPECT_EQ(reinterpret_cast<FxFormant*>(mix_buses[3].units[1])->set, 0);
}

TEST_F(Graph, SkippedVoiceKeepsItsPosition) {
    play(0, 13);
    int16_t out[2 * 100];
    mix_render(out, 100, 1, 0);
    const uint32_t where = mix_live_voices[0].position;
    mix_set_volume(0);
    mix_render(out, 100, 1, 0);
    EXPECT_EQ(mix_live_voices[0].position, where);
    mix_set_volume(30);
    mix_render(out, 100, 1, 0);
    EXPECT_GT(mix_live_voices[0].position, where);
}

TEST_F(Graph, LongerThanTheBufferRendersInPieces) {
    // Built for 256 frames, asked for 1000: the same as four calls of at most 256.
    ASSERT_EQ(mix_init(44100, 256), 1);
    for (int n = 1; n < 32; ++n) mix_define_sample(n, data.data(), 2000, 0, 2000, 1);
    play(0, 3);
    play(1, 13);
    std::vector<int16_t> whole(2 * 1000);
    mix_render(whole.data(), 1000, 1, 0);

    ASSERT_EQ(mix_init(44100, 4096), 1);
    for (int n = 1; n < 32; ++n) mix_define_sample(n, data.data(), 2000, 0, 2000, 1);
    play(0, 3);
    play(1, 13);
    std::vector<int16_t> pieces(2 * 1000);
    int done = 0;
    for (int n : {256, 256, 256, 232}) {
        mix_render(pieces.data() + 2 * done, n, 1, 0);
        done += n;
    }
    EXPECT_EQ(whole, pieces);
}

TEST_F(Graph, SilentOnceTheEchoesHaveDied) {
    std::vector<int8_t> click(64, 0);
    click[0] = 127;
    click[1] = -128;
    mix_define_sample(3, click.data(), 64, 0, 0, 0);
    play(0, 3);
    std::vector<int16_t> out(2 * 4096);
    bool heard = false;
    for (int call = 0; call < 200; ++call) {
        mix_render(out.data(), 4096, 1, 100 * call);
        for (int16_t v : out) heard = heard || v != 0;
    }
    EXPECT_TRUE(heard);
    for (int16_t v : out) ASSERT_EQ(v, 0);
}

TEST(Setup, AllocationFailureLeavesTheMixerSilent) {
    void* (*saved)(size_t) = mix_allocate;
    // Fail at every allocation in turn: 8 buses, then the units and their lines.
    for (int budget = 0; budget < 17; ++budget) {
        allocations_left = budget;
        mix_allocate = failing_allocator;
        EXPECT_EQ(mix_init(44100, 4096), 0) << budget;
        EXPECT_EQ(mix_ready(), 0);
        std::vector<int16_t> out(2 * 64, 99);
        mix_render(out.data(), 64, 1, 0);
        for (int16_t v : out) ASSERT_EQ(v, 0) << budget;
    }
    allocations_left = 17;
    EXPECT_EQ(mix_init(44100, 4096), 1) << "just enough memory";
    mix_allocate = saved;
    EXPECT_EQ(mix_init(44100, 4096), 1);
    for (void* p : test_blocks) std::free(p);
    test_blocks.clear();
    EXPECT_EQ(mix_init(44100, 4096), 1);
    EXPECT_EQ(mix_init(44100, 0), 0);
    EXPECT_EQ(mix_init(0, 4096), 0);
    EXPECT_EQ(mix_init(44100, 4096), 1);
}

TEST_F(Graph, FusedPassEqualsTheBusByBusPass) {
    // Every sample sounding on a voice of its own, so that every routing the
    // graph has is rendered by both passes (a fused pass that drops the
    // voices of one bus differs at once); loud voices on all three voice
    // buses (the saturator and the clamps work), then silence long enough
    // for the filters to reach their floor.
#if defined(__SSE2__)
    const bool fused_built = true;
#else
    const bool fused_built = false;
#endif
    auto run = [&](int fused, std::vector<float>* buses) {
        mix_fused_graph = fused;
        EXPECT_EQ(mix_init(44100, 4096), 1);
        EXPECT_EQ(mix_takes_fused_path(), fused != 0 && fused_built);
        mix_set_master_volume(252);
        for (int n = 1; n < 32; ++n) mix_define_sample(n, data.data(), 2000, 0, 2000, 1);
        mix_set_voice_count(MIX_MAX_VOICES);
        for (int n = 1; n < MIX_MAX_SAMPLES; ++n) {
            play(n, n);
            mix_set_volume(12);
            mix_set_period(200 + 13 * n);
        }
        std::vector<int16_t> all;
        const int chunks[] = {882, 1, 4096, 57, 3000, 882, 882};
        for (int round = 0; round < 30; ++round) {
            if (round < 12) {
                play(round % 4, round % 3 == 0 ? 3 : round % 3 == 1 ? 1 : 13);
                mix_set_panning(round * 20);
                mix_set_period(120 + 40 * round);
                mix_set_volume(round % 2 ? 255
                                         : 40);  // effect C's raw 255: far past every threshold
            } else if (round == 12) {
                for (int v = 0; v < MIX_MAX_VOICES; ++v) {
                    mix_select_voice(v);
                    mix_set_volume(0);
                }
            }
            for (int n : chunks) {
                std::vector<int16_t> out(2 * n);
                mix_render(out.data(), n, 1, 100 * round + n % 64);
                all.insert(all.end(), out.begin(), out.end());
            }
        }
        for (int b = 0; b < 8; ++b)
            buses->insert(buses->end(), mix_buses[b].buffer, mix_buses[b].buffer + 2 * 882);
        auto* e = reinterpret_cast<FxEcho*>(mix_buses[4].units[0]);
        buses->insert(buses->end(), &e->filter->state[0][0], &e->filter->state[0][0] + 8);
        buses->insert(buses->end(), e->line_b, e->line_b + e->capacity_b);
        mix_fused_graph = 1;
        return all;
    };
    std::vector<float> general_buses;
    int loud = 0;
    for (int16_t v : run(0, &general_buses)) loud += std::abs(int(v)) > 30000;
    EXPECT_GT(loud, 100) << "the test must drive the clamps";
    expect_fused_builds_match_general(run);
}

// A resonance given to an echo's high-pass after set-up is heard the same
// whichever pass renders: the fused pass must not ignore what the unit's
// record says.
TEST_F(Graph, BothPassesFollowAResonanceSetAfterSetUp) {
    struct Case {
        const char* name;
        int bus;  // 3: the short echo, 4: the long echo
        float res_1, res_2;
    };
    const Case cases[] = {
        {"short echo, stage 1", 3, 0.3f, 0.0f},
        {"short echo, stage 2", 3, 0.0f, 0.2f},
        {"long echo, both stages", 4, 0.25f, 0.25f},
        {"none", 3, 0.0f, 0.0f},
    };
    auto run = [&](const Case& c, int fused, std::vector<float>* state) {
        mix_fused_graph = fused;
        EXPECT_EQ(mix_init(44100, 4096), 1);
        mix_set_master_volume(64);
        for (int n = 1; n < 32; ++n) mix_define_sample(n, data.data(), 2000, 0, 2000, 1);
        FxHighpass* filter = reinterpret_cast<FxEcho*>(mix_buses[c.bus].units[0])->filter;
        filter->res_1 = c.res_1;
        filter->res_2 = c.res_2;
        fx_highpass_tune(filter);
        play(0, 3);  // bus 2: through the short echo, then the long one
        play(1, 1);  // bus 1: the long echo
        std::vector<int16_t> all;
        for (int k = 0; k < 12; ++k) {
            std::vector<int16_t> out(2 * 2000);
            mix_render(out.data(), 2000, 1, 0);
            all.insert(all.end(), out.begin(), out.end());
        }
        for (int bus : {3, 4})
            append_echo_lines(state, reinterpret_cast<const FxEcho*>(mix_buses[bus].units[0]));
        mix_fused_graph = 1;
        return all;
    };
    std::vector<float> unused;
    const std::vector<int16_t> plain = run(cases[3], 0, &unused);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unused.clear();
        const bool resonant = c.res_1 != 0.0f || c.res_2 != 0.0f;
        EXPECT_EQ(run(c, 0, &unused) != plain, resonant) << "the resonance must be heard";
        expect_fused_builds_match_general(
            [&](int fused, std::vector<float>* state) { return run(c, fused, state); });
    }
}

// An echo fed on one side only: its other side stays near silence (where
// the filter's tiny offset takes the slow conversions) until the cross-feed
// arrives, 849 or 16849 frames later, so the lanes of one echo part ways.
TEST_F(Graph, FusedPassEqualsTheBusByBusPassWithOneSideOfAnEchoSilent) {
    struct Case {
        const char* name;
        int sample;
        int panning;
    };
    const Case cases[] = {
        {"long echo, left only", 1, 0},
        {"long echo, right only", 1, 255},
        {"short echo, left only", 3, 0},
        {"short echo, right only", 3, 255},
    };
    auto run = [&](const Case& c, int fused, std::vector<float>* state) {
        mix_fused_graph = fused;
        EXPECT_EQ(mix_init(44100, 4096), 1);
        mix_set_master_volume(64);
        for (int n = 1; n < 32; ++n) mix_define_sample(n, data.data(), 2000, 0, 2000, 1);
        play(0, c.sample);
        mix_set_panning(c.panning);
        std::vector<int16_t> all;
        for (int k = 0; k < 12; ++k) {
            std::vector<int16_t> out(2 * 2000);
            mix_render(out.data(), 2000, 1, 0);
            all.insert(all.end(), out.begin(), out.end());
        }
        for (int bus : {3, 4}) {
            append_echo_lines(state, reinterpret_cast<const FxEcho*>(mix_buses[bus].units[0]));
        }
        mix_fused_graph = 1;
        return all;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_fused_builds_match_general(
            [&](int fused, std::vector<float>* state) { return run(c, fused, state); });
    }
}

// The playback clock (audio/clock.cpp) driving the real player and mixer:
// where the ticks fall in the output, the position each chunk gets, and an
// end-to-end render of a small module checked against what its cells imply.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "mixer/fx.h"
#include "mixer/mixer.h"
#include "mixer/mixer_state.h"
#include "audio/audio.h"
#include "player/player.h"
#include "driver/sound_driver.h"
#include "tests/kit/module_builder.h"

namespace {

std::vector<uint8_t> module_image;

// Loads `b` into a buffer with room to spare, as the production's is.
void load(const ModBuilder& b, int frames = 4096) {
    ASSERT_EQ(snd_open_offline(SND_OUTPUT_RATE, frames), 1);
    module_image = b.build();
    module_image.resize(module_image.size() + 64, 0);
    ASSERT_EQ(pt_load(module_image.data(), module_image.size() - 64), 1) << pt_error();
}

ModBuilder square_song() {
    ModBuilder b;
    std::vector<int8_t> square(32);
    for (int i = 0; i < 32; ++i) square[i] = int8_t(i < 16 ? 100 : -100);
    b.sample_data(13, square, 0, 32);
    b.sample_data(3, square, 0, 32);
    return b;
}

std::vector<int> tick_frames;
void record_tick(void*, int frame) { tick_frames.push_back(frame); }

}  // namespace

TEST(Clock, TicksAtTempo125InA4096FrameBuffer) {
    load(square_song());
    std::vector<int16_t> out(2 * 4096);
    tick_frames.clear();
    snd_render_observed(out.data(), 4096, record_tick, nullptr);
    EXPECT_EQ(tick_frames, (std::vector<int>{0, 882, 1764, 2646, 3528}));
    EXPECT_EQ(snd_frames_left_in_tick, 314);
    EXPECT_EQ(pt_position(), 0u);

    // The next buffer finishes the carried-over tick before its first tick.
    tick_frames.clear();
    snd_render_observed(out.data(), 4096, record_tick, nullptr);
    EXPECT_EQ(tick_frames, (std::vector<int>{314, 1196, 2078, 2960, 3842}));
    EXPECT_EQ(pt_position(), 1u) << "six ticks make a row";

    // No frames: no tick.
    tick_frames.clear();
    snd_render_observed(out.data(), 0, record_tick, nullptr);
    EXPECT_TRUE(tick_frames.empty());
}

TEST(Clock, TickLengthFollowsTheTempoSetInTheRow) {
    struct Case {
        int param;
        int frames;
    };
    const Case cases[] = {{255, 432}, {32, 3445}, {125, 882}, {150, 735}};
    for (const Case& c : cases) {
        ModBuilder b = square_song();
        b.cell(0, 0, 1, 0, 0, 0xF, c.param);
        load(b);
        std::vector<int16_t> out(2 * 10000);
        tick_frames.clear();
        snd_render_observed(out.data(), 10000, record_tick, nullptr);
        ASSERT_GE(tick_frames.size(), 3u);
        // The tempo read on the first tick already sets that tick's length.
        EXPECT_EQ(tick_frames[1] - tick_frames[0], c.frames) << c.param;
        EXPECT_EQ(tick_frames[2] - tick_frames[1], c.frames) << c.param;
    }
}

TEST(Clock, ASecondOfOutputIsFiftyTicksAtTempo125) {
    // At tempo 125 a tick is a fiftieth of a second of the output's frames:
    // a second is 50 ticks, row 8 at six ticks a row.
    load(square_song());
    std::vector<int16_t> out(2 * 4096);
    tick_frames.clear();
    snd_render_observed(out.data(), 4096, record_tick, nullptr);
    ASSERT_GE(tick_frames.size(), 2u);
    for (size_t k = 0; k < tick_frames.size(); ++k)
        EXPECT_EQ(tick_frames[k], int(k) * SND_OUTPUT_RATE / 50) << "tick " << k;
    for (int done = 4096; done < SND_OUTPUT_RATE; done += 4096)
        snd_render(out.data(), std::min(4096, SND_OUTPUT_RATE - done));
    EXPECT_EQ(pt_position(), 8u) << "one second into the song";
}

TEST(Clock, TicksFallOnTheSameFramesWhateverTheBufferSizes) {
    // F-effects change the tempo at row 10 (200: 5512500 / 10000 = 551 frames
    // a tick, from that row's first tick on) and the speed at row 30 (3 ticks
    // a row, row 30 included). Device buffers of odd sizes must not move a
    // tick: each lands on the frame the tempo rule gives, counted from the
    // start of playback.
    ModBuilder b = square_song();
    b.cell(0, 0, 0, 13, 254, 0, 0);
    b.cell(0, 10, 2, 0, 0, 0xF, 200);
    b.cell(0, 30, 2, 0, 0, 0xF, 3);
    std::vector<long> expected;
    long frame = 0;
    for (int row = 0; row < 40; ++row)
        for (int tick = 0; tick < (row < 30 ? 6 : 3); ++tick) {
            expected.push_back(frame);
            frame += row < 10 ? 882 : 551;
        }

    load(b);
    struct Seen {
        long base;
        std::vector<long> ticks;
    } seen{0, {}};
    const int sizes[] = {4096, 1, 7, 881, 882, 3000, 4096, 17, 4096, 2500, 4000, 883, 551, 550};
    std::vector<int16_t> out(2 * 4096);
    for (int round = 0; seen.base < frame; ++round) {
        const int n = sizes[round % (sizeof sizes / sizeof sizes[0])];
        snd_render_observed(
            out.data(), n,
            [](void* context, int at) {
                auto* s = static_cast<Seen*>(context);
                s->ticks.push_back(s->base + at);
            },
            &seen);
        seen.base += n;
    }
    seen.ticks.resize(expected.size());
    EXPECT_EQ(seen.ticks, expected);
}

TEST(Clock, ChunksTakeThePositionAfterTheirTick) {
    // The vowel filter takes its next set from the position of the chunk
    // just rendered: after the tick that starts row 2 that is set 1.
    load(square_song());
    std::vector<int16_t> out(2 * (6 * 882 * 2 + 1));
    snd_render(out.data(), 6 * 882 * 2 + 1);
    EXPECT_EQ(pt_position(), 2u);
    auto* formant = reinterpret_cast<FxFormant*>(mix_buses[3].units[1]);
    EXPECT_EQ(formant->set, 1);
}

// The caller may free a module's memory as soon as the next one is loaded:
// the voices let go of it (a voice still reading it shows as a use after
// free under AddressSanitizer, and as sound here).
TEST(Clock, LoadingAnotherModuleLetsGoOfTheOneBefore) {
    ModBuilder playing = square_song();
    playing.cell(0, 0, 0, 13, 254, 0, 0);  // sample 13: the dry bus, no echo to ring on
    auto first = std::make_unique<std::vector<uint8_t>>(playing.build());
    ASSERT_EQ(snd_open_offline(44100, 4096), 1);
    ASSERT_EQ(pt_load(first->data(), first->size()), 1);
    std::vector<int16_t> out(2 * 4096);
    snd_render(out.data(), 4096);
    int peak = 0;
    for (int16_t v : out) peak = std::max(peak, std::abs(int(v)));
    ASSERT_GT(peak, 10000) << "the first module sounds";

    first.reset();
    std::vector<uint8_t> silent = ModBuilder().build();
    ASSERT_EQ(pt_load(silent.data(), silent.size()), 1) << pt_error();
    snd_render(out.data(), 4096);
    for (int16_t v : out) ASSERT_EQ(v, 0);
}

TEST(Clock, WithoutASongItRendersSilenceAndRunsNoTick) {
    ASSERT_EQ(snd_open_offline(44100, 4096), 1);
    std::vector<uint8_t> junk(2000, 0x55);
    ASSERT_EQ(pt_load(junk.data(), junk.size()), 0);
    std::vector<int16_t> out(2 * 4096, 7);
    tick_frames.clear();
    snd_render_observed(out.data(), 4096, record_tick, nullptr);
    EXPECT_TRUE(tick_frames.empty());
    for (int16_t v : out) ASSERT_EQ(v, 0);
}

TEST(Clock, OfflineOpenFailsWhenTheMixerCannotBeBuilt) {
    // Whatever the table held stays: a loader run after the failure must not
    // register samples with the unbuilt mixer.
    SoundDriver = {};
    SoundDriver.select_voice = [](int) {};
    const SoundDriverTable before = SoundDriver;
    void* (*saved)(size_t) = mix_allocate;
    mix_allocate = [](size_t) -> void* { return nullptr; };
    EXPECT_EQ(snd_open_offline(44100, 4096), 0);
    mix_allocate = saved;
    EXPECT_EQ(std::memcmp(&SoundDriver, &before, sizeof before), 0) << "the table as before";
    EXPECT_EQ(snd_open_offline(44100, 4096), 1);
    EXPECT_EQ(mix_master_volume, 64);
}

TEST(Clock, TheProductionsGraphTakesTheFusedPass) {
    // Opened as the production opens it, with a song playing: nothing on
    // the way leaves the fast pass.
    load(square_song());
    std::vector<int16_t> out(2 * 4096);
    for (int call = 0; call < 20; ++call) snd_render(out.data(), 4096);
#if defined(__SSE2__)
    EXPECT_EQ(mix_takes_fused_path(), 1);
#else
    EXPECT_EQ(mix_takes_fused_path(), 0);
#endif
}

TEST(Clock, APeriodSoundsAtItsPitch) {
    // Period 254 of a 32-byte square: 3546836 / (254 * 32) = 436.4 Hz, 81
    // half-cycles in 4096 frames at 44100 Hz.
    ModBuilder b = square_song();
    b.cell(0, 0, 0, 13, 254, 0, 0);
    load(b, 2048);
    std::vector<int16_t> out(2 * 4096);
    snd_render(out.data(), 4096);
    int crossings = 0;
    for (int i = 1; i < 4096; ++i) crossings += (out[2 * i] > 0) != (out[2 * i - 2] > 0);
    EXPECT_NEAR(crossings, 2 * 4096 * 436.4 / SND_OUTPUT_RATE, 2);
}

TEST(EndToEnd, SmallModuleSoundsAsItsCellsSay) {
    // Channel 0 (left) plays a square on sample 13 (dry bus) for rows 0..15,
    // then C00 silences it. Channel 1 (right) plays it from row 32.
    // Channel 2 plays sample 3 (echoes, vowel) at row 48, cut at row 52.
    ModBuilder b = square_song();
    b.cell(0, 0, 0, 13, 254, 0, 0);
    b.cell(0, 16, 0, 0, 0, 0xC, 0);
    b.cell(0, 32, 1, 13, 254, 0, 0);
    b.cell(0, 40, 1, 0, 0, 0xC, 0);
    b.cell(0, 48, 2, 3, 254, 0, 0);
    b.cell(0, 52, 2, 0, 0, 0xC, 0);
    load(b);
    const int row = 6 * 882;
    std::vector<int16_t> song(2 * 64 * row);
    for (int done = 0; done < 64 * row; done += 4096) {
        const int n = 64 * row - done < 4096 ? 64 * row - done : 4096;
        snd_render(song.data() + 2 * done, n);
    }
    auto peak = [&](int channel, int from_row, int to_row) {
        int p = 0;
        for (int i = from_row * row; i < to_row * row; ++i)
            p = std::max(p, std::abs(int(song[2 * i + channel])));
        return p;
    };
    // 100/128 x left gain 129/128 x bus weight 0.6 x 32767.
    EXPECT_NEAR(peak(0, 0, 16), int(100.0f / 128 * 129.0f / 128 * 0.6f * 32767), 3);
    EXPECT_EQ(peak(1, 0, 16), 0);
    int crossings = 0;
    for (int i = 1; i < 16 * row; ++i) crossings += (song[2 * i] > 0) != (song[2 * i - 2] > 0);
    EXPECT_NEAR(crossings, 2 * 16 * row * (3546836.0 / (44100.0 * 254)) / 32, 3);

    EXPECT_EQ(peak(0, 17, 32), 0) << "C00 silences the dry bus at once";
    EXPECT_NEAR(peak(1, 32, 40), int(100.0f / 128 * 121.0f / 128 * 0.6f * 32767), 3)
        << "panning 240";
    EXPECT_LT(peak(0, 32, 40), peak(1, 32, 40) / 10) << "channel 1 sits right";
    EXPECT_EQ(peak(0, 41, 48) + peak(1, 41, 48), 0);

    EXPECT_GT(peak(0, 48, 52), 1000);
    // After the cut the echoes still sound, and die away.
    EXPECT_GT(peak(0, 52, 54), 100);
    EXPECT_GT(peak(0, 54, 56), peak(0, 62, 64));
}

TEST(Clock, RowStartsAreSeenAfterTheirTick) {
    // Row 0 repeats once (E61 with the loop at row 0): the row starts twice,
    // though the position shows the row the loop wrote (-1) once its first
    // tick is done. Row 8 is held for two more rows by EE2: one start only.
    ModBuilder b = square_song();
    b.cell(0, 0, 1, 0, 0, 0xE, 0x61);
    b.cell(0, 8, 0, 0, 0, 0xE, 0xE2);
    load(b);
    std::vector<uint32_t> starts;
    auto on_tick = [](void* context, int) {
        auto* seen = static_cast<std::vector<uint32_t>*>(context);
        if (pt_row_started()) seen->push_back(pt_started_row_position());
        if (pt_row_started()) seen->push_back(pt_position());
    };
    std::vector<int16_t> out(2 * 4096);
    for (int i = 0; i < 20; ++i) snd_render_observed(out.data(), 4096, on_tick, &starts);
    ASSERT_GE(starts.size(), 24u);
    // Pairs: the row that started, the position after its tick.
    EXPECT_EQ(
        std::vector<uint32_t>(starts.begin(), starts.begin() + 24),
        (std::vector<uint32_t>{
            0, uint32_t(-1), 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10}));
}

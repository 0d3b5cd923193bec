#include <gtest/gtest.h>

#include <algorithm>

#include "tests/player/player_fixture.h"

namespace {

using Calls = std::vector<std::string>;

void run_ticks(int n) {
    for (int i = 0; i < n; i++) {
        pt_tick();
        pt_update_trigger_ages();
    }
}

ModBuilder two_channel_song() {
    ModBuilder mod;
    mod.set_tag("2CHN", 2);
    mod.sample(1, 16, 40, 0, 0, 0);
    mod.sample(2, 16, 20, 3, 0, 0);
    mod.sample(18, 16, 64, 0, 0, 0);
    return mod;
}

}  // namespace

// The mixer relies on this order: the sample and its loudness reach the
// voice before the pitch and the restart.
TEST(Sequencer, FirstTickCallsComeInTheDocumentedOrder) {
    ModBuilder mod = two_channel_song();
    mod.cell(0, 0, 0, 1, 428);            // sample, note, effect 0
    mod.cell(0, 0, 1, 2, 0, 0, 0);        // sample only: new data, no restart
    mod.cell(0, 1, 0, 1, 428, 8, 0x80);   // 8xx: only the effect's panning
    mod.cell(0, 1, 1, 2, 428, 12, 0x30);  // Cxx: only the effect's volume
    mod.cell(0, 2, 0, 1, 428, 9, 0x02);   // 9xx: the offset replaces position 0
    mod.cell(0, 2, 1, 0, 428, 0, 0);      // note without sample: previous sample's finetune
    ASSERT_TRUE(load_module(mod));
    EXPECT_EQ(tick_calls(true), (Calls{"voice 0", "volume 40", "pan 0", "sample 1", "period 428",
                                       "pos 0", "voice 1", "volume 20", "pan 240", "sample 2"}));
    EXPECT_EQ(tick_calls(true), (Calls{"voice 0", "voice 1"}));
    run_ticks(4);
    EXPECT_EQ(tick_calls(true),
              (Calls{"voice 0", "volume 40", "sample 1", "period 428", "pos 0", "pan 128",
                     "voice 1", "pan 240", "sample 2", "period 419", "pos 0", "volume 48"}));
    run_ticks(5);
    EXPECT_EQ(tick_calls(true), (Calls{"voice 0", "volume 40", "pan 0", "sample 1", "period 428",
                                       "pos 512", "voice 1", "period 419", "pos 0"}));
}

TEST(Sequencer, PositionRunsRowsAndOrders) {
    ModBuilder mod = two_channel_song();
    mod.song_length = 2;
    mod.orders[1] = 1;
    ASSERT_TRUE(load_module(mod));
    EXPECT_EQ(pt_position(), 4294967259u);
    run_ticks(1);
    EXPECT_EQ(pt_position(), 0u);
    run_ticks(5);
    EXPECT_EQ(pt_position(), 0u);
    run_ticks(1);
    EXPECT_EQ(pt_position(), 1u);
    run_ticks(62 * 6);
    EXPECT_EQ(pt_position(), 63u);
    run_ticks(6);
    EXPECT_EQ(pt_position(), 100u);
    EXPECT_EQ(pt_current_pattern, 1);
    run_ticks(64 * 6);
    EXPECT_EQ(pt_position(), 0u) << "after the last order comes the restart order";
}

TEST(Sequencer, RestartOrderAfterTheLastOrder) {
    struct Case {
        uint8_t song_length, restart;
        int32_t order_after_last;
    };
    const Case cases[] = {{1, 0, 0}, {3, 200, 0}, {3, 1, 1}, {3, 126, 126}};
    for (const Case& c : cases) {
        ModBuilder mod = two_channel_song();
        mod.song_length = c.song_length;
        mod.restart = c.restart;
        ASSERT_TRUE(load_module(mod));
        run_ticks(1 + 64 * 6 * c.song_length - 6);
        EXPECT_EQ(pt_position(), 100u * (c.song_length - 1) + 63) << int(c.song_length);
        run_ticks(6);
        EXPECT_EQ(pt_order_index, c.order_after_last) << int(c.restart);
        EXPECT_EQ(pt_row, 0);
    }
}

TEST(Sequencer, TickLengthFollowsTheTempo) {
    struct Case {
        int32_t tempo, frames;
    };
    // A tick lasts 2.5 / tempo seconds: 5512500 / (tempo * 50) frames.
    // clang-format off
    const Case cases[] = {
        {125,  882}, { 32, 3445}, {255,  432},
        {100, 1102}, { 33, 3340},  // 1102.5 and 3340.9 drop their fractions
        {  0, 3340}, { -5, 3340},  // not a tempo: the last length stays
        {125,  882},
    };
    // clang-format on
    for (const Case& c : cases) {
        pt_tempo = c.tempo;
        pt_update_tick_length();
        EXPECT_EQ(pt_samples_per_tick, c.frames) << "tempo " << c.tempo;
    }
}

TEST(Sequencer, PatternDelayRepeatsTheRowWithoutItsFirstTick) {
    ModBuilder mod = two_channel_song();
    mod.cell(0, 0, 0, 18, 428, 14, 0xE2);  // EE2
    mod.cell(0, 0, 1, 1, 0, 10, 0x00);     // A00: other-tick work to count, volume stays 40
    mod.cell(0, 1, 0, 2, 428);
    ASSERT_TRUE(load_module(mod));
    int first_ticks = 0, other_ticks = 0, silent_ticks = 0, ticks_in_row = 0;
    while (true) {
        Calls calls = tick_calls(true);
        if (pt_position() != 0) break;
        ticks_in_row++;
        if (calls.empty()) {
            silent_ticks++;
            EXPECT_EQ(pt_trigger_age[18].load(), 0) << "a delay tick counts as a trigger again";
        } else if (std::find(calls.begin(), calls.end(), "sample 18") != calls.end()) {
            first_ticks++;
        } else {
            EXPECT_EQ(calls, (Calls{"voice 0", "voice 1", "volume 40"}));
            other_ticks++;
        }
    }
    EXPECT_EQ(ticks_in_row, 18);
    EXPECT_EQ(first_ticks, 1);
    EXPECT_EQ(silent_ticks, 2);
    EXPECT_EQ(other_ticks, 15);
}

TEST(Sequencer, SpeedZeroFreezesTheRowAndRestartsItsNotes) {
    ModBuilder mod = two_channel_song();
    mod.cell(0, 3, 0, 1, 428, 15, 0x00);
    ASSERT_TRUE(load_module(mod));
    run_ticks(1 + 3 * 6);
    EXPECT_EQ(pt_position(), 3u);
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(tick_calls(), (Calls{"volume 40", "pan 0", "sample 1", "period 428", "pos 0"}));
        EXPECT_EQ(pt_position(), 3u);
        EXPECT_EQ(pt_trigger_age[1].load(), 0);
    }
}

// The beat pulses read these ages: the reset rule is by sample number and by
// "note index not 0", tone portamento excepted.
TEST(Sequencer, TriggerAgesResetByTheCellsOfARow) {
    struct Case {
        const char* what;
        int sample, period, effect, param;
        int32_t age_after_row;
    };
    const Case cases[] = {
        {"note", 18, 428, 0, 0, 5},
        {"sample without note", 18, 0, 0, 0, 5},
        {"note at index 0", 18, 3424, 0, 0, -1},
        {"tone portamento", 18, 428, 3, 0x10, -1},
        {"portamento + slide", 18, 428, 5, 0x01, -1},
        {"note delay", 18, 428, 14, 0xD3, 5},
        {"no sample: entry 0", 0, 428, 0, 0, -1},
    };
    for (const Case& c : cases) {
        ModBuilder mod = two_channel_song();
        mod.cell(0, 0, 1, c.sample, c.period, c.effect, c.param);
        ASSERT_TRUE(load_module(mod));
        for (auto& age : pt_trigger_age) age.store(1000);
        run_ticks(1);
        const int32_t first = pt_trigger_age[18].load();
        run_ticks(5);
        const int32_t expected = c.age_after_row < 0 ? 1006 : c.age_after_row;
        EXPECT_EQ(pt_trigger_age[18].load(), expected) << c.what;
        EXPECT_EQ(first, expected - 5) << c.what;
        // Every row of the empty channel 0 carries sample 0 without a note.
        EXPECT_EQ(pt_trigger_age[0].load(), 5) << c.what;
    }
}

TEST(Sequencer, TriggerAgesSaturateInsteadOfWrapping) {
    ASSERT_TRUE(load_module(two_channel_song()));
    pt_trigger_age[7].store(INT32_MAX - 1);
    run_ticks(3);
    EXPECT_EQ(pt_trigger_age[7].load(), INT32_MAX);
    pt_trigger_age[7].store(999999);
}

// Bxx moves the order index outside the song; a later channel's E6y then
// keeps the row from reaching 64. The next row must still land in the song.
TEST(Sequencer, OrderIndexOutsideTheSongFallsBackToTheRestartOrder) {
    struct Case {
        int jump;
    };
    const Case cases[] = {{0x00}, {0xFF}, {0x80}};
    for (const Case& c : cases) {
        ModBuilder mod = two_channel_song();
        mod.song_length = 2;
        mod.restart = 1;
        mod.orders[1] = 1;
        mod.cell(0, 0, 1, 0, 0, 14, 0x60);
        mod.cell(0, 5, 0, 0, 0, 11, c.jump);
        mod.cell(0, 5, 1, 0, 0, 14, 0x61);
        ASSERT_TRUE(load_module(mod));
        run_ticks(1 + 5 * 6 + 6);
        EXPECT_EQ(pt_order_index, 1) << c.jump;
        EXPECT_EQ(pt_row, 0) << c.jump;
    }
}

TEST(Sequencer, NewSamplesTakeTheChannelsDefaultPanning) {
    // Left, right, left, right, then 7, 9, 9, 7 (times 16) for every further
    // channel up to the last of 32.
    ModBuilder mod;
    mod.set_tag("32CH", 32);
    mod.sample(1, 16, 40, 0, 0, 0);
    for (int c = 0; c < 32; c++) mod.cell(0, 0, c, 1, 0);
    ASSERT_TRUE(load_module(mod));
    Calls expected = {"pan 0", "pan 240", "pan 0", "pan 240"};
    const char* const wider[4] = {"pan 112", "pan 144", "pan 144", "pan 112"};
    for (int c = 4; c < 32; c++) expected.push_back(wider[c % 4]);
    Calls pans;
    for (const std::string& call : tick_calls())
        if (call.rfind("pan ", 0) == 0) pans.push_back(call);
    EXPECT_EQ(pans, expected);
}

// A program that plays one module after another as if each were the first
// (the fuzzer) gets the channels, their panning and the ages back as the
// program started, whatever the last song did to them.
TEST(Sequencer, RestoringProgramStartUndoesWhatASongLeft) {
    uint8_t pan_at_start[32];
    std::copy(pt_channel_pan, pt_channel_pan + 32, pan_at_start);
    ModBuilder mod;
    mod.sample(18, 8, 64, 0, 0, 0);
    mod.cell(0, 0, 0, 18, 428, 0xE, 0x83);  // E83: channel 0's panning changes
    mod.cell(0, 0, 5, 18, 428, 0x4, 0x44);  // vibrato leaves channel 5's state behind
    ASSERT_TRUE(load_module(mod));
    run_ticks(12);
    ASSERT_NE(pt_channel_pan[0], pan_at_start[0]);
    ASSERT_LT(pt_trigger_age[18].load(), 999999);

    pt_restore_program_start();
    EXPECT_TRUE(std::equal(pan_at_start, pan_at_start + 32, pt_channel_pan));
    for (int s = 0; s < 32; ++s) EXPECT_EQ(pt_trigger_age[s].load(), 999999) << s;
    const PtChannel fresh{};
    for (int c = 0; c < PT_MAX_CHANNELS; ++c)
        EXPECT_EQ(std::memcmp(&pt_chan[c], &fresh, sizeof fresh), 0) << "channel " << c;
}

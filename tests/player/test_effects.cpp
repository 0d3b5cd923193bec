/*
 * Checks the player's effect handling by building small two-channel songs, playing them through
 * the recording driver and comparing the calls channel 0 makes on each tick with expected lists.
 * song_with_rows puts one cell per row into channel 0 of pattern 0, and ticks_of_last_row plays
 * every row but the last unrecorded, then records the last row tick by tick. Other tests read
 * player globals directly instead: waveform tables and selections, loop counters, order and row,
 * speed and tempo. All cases share one player state in sequence, so the loops clear the
 * per-channel settings that a new load keeps.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/player/player_fixture.h"

namespace {

using Calls = std::vector<std::string>;

// One cell for channel 0, handed to ModBuilder::cell in this order; `period` is the stored period,
// which the loader turns into a note.
struct Cell {
    int sample, period, effect, param;
};

// The calls that channel 0 makes, without its select_voice.
Calls channel0(const Calls& calls) {
    // Calls arrive grouped behind "voice n" lines because the player selects each voice before
    // driving it.
    Calls out;
    // Starts false, so calls sent before any voice is selected, such as a reset, are dropped.
    bool in_channel0 = false;
    for (const std::string& call : calls) {
        if (call.rfind("voice ", 0) == 0) {
            // An exact match rather than a prefix test, so "voice 10" does not count as channel 0.
            in_channel0 = call == "voice 0";
            continue;
        }
        if (in_channel0) out.push_back(call);
    }
    return out;
}

// Builds a song whose channel 0 holds `rows` from row 0 of pattern 0; all other cells stay empty.
ModBuilder song_with_rows(const std::vector<Cell>& rows) {
    ModBuilder mod;
    // Two channels, so each row spans two cells.
    mod.set_tag("2CHN", 2);
    // Sample 1 is 16 words long with volume 40 and sample 2 has volume 20; both have finetune 0
    // and no loop, which is where the expected "volume 40" and "volume 20" calls come from.
    mod.sample(1, 16, 40, 0, 0, 0);
    mod.sample(2, 16, 20, 0, 0, 0);
    for (size_t r = 0; r < rows.size(); r++)
        mod.cell(0, static_cast<int>(r), 0, rows[r].sample, rows[r].period, rows[r].effect,
                 rows[r].param);
    return mod;
}

// Plays the rows at speed 6 and returns channel 0's calls on each tick of the last one.
std::vector<Calls> ticks_of_last_row(const std::vector<Cell>& rows) {
    // Loading leaves speed 6, which the tick counts below depend on.
    EXPECT_TRUE(load_module(song_with_rows(rows)));
    // Rows 0 to n-2 take six ticks each; their calls are discarded. With two rows this is 6 ticks,
    // so the next tick starts row 1.
    for (size_t i = 0; i < 6 * (rows.size() - 1); i++) tick_calls();
    std::vector<Calls> ticks;
    for (int t = 0; t < 6; t++) {
        driver_calls.clear();
        // The same two steps as tick_calls, but the "voice" lines are kept here because channel0
        // needs them to split the calls.
        pt_tick();
        pt_update_trigger_ages();
        ticks.push_back(channel0(driver_calls));
    }
    return ticks;
}

// A plain trigger of sample 1 at period 428: the sample's volume, the channel's panning of 0, the
// sample, the period and start position 0, in the order the player sends them.
const Calls NOTE_428 = {"volume 40", "pan 0", "sample 1", "period 428", "pos 0"};
// No call at all on that tick for channel 0.
const Calls NONE = {};

struct EffectCase {
    const char* what;
    // One Cell per row; only the last row is recorded.
    std::vector<Cell> rows;    // channel 0, rows 0..n-1
    // Six entries, since ticks_of_last_row always records six ticks.
    std::vector<Calls> ticks;  // the last row, ticks 0..5
};

}  // namespace

// Each case is read against its ticks. For 1xx, 0x0A from period 30 would reach 20 after one tick,
// but the player stops at 27. For 2xx, 0xC4 = 196 takes 3424 to 3620, and the next step stops at
// 3628. For "C50 then A01", volume 80 is sent as stored, then limited to 64 before the slide
// lowers it from 63 on the first tick.
TEST(Effects, EachEffectOnFirstAndOtherTicks) {
    const Calls start_856 = {"volume 40", "pan 0", "sample 1", "period 856", "pos 0"};
    // clang-format off
    const EffectCase cases[] = {
        {"0xy arpeggio 37 on note 24", {{1, 856, 0x0, 0x37}},
         {{"volume 40", "pan 0", "sample 1", "period 856", "pos 0", "period 856"},
          {"period 720"}, {"period 570"}, {"period 856"}, {"period 720"}, {"period 570"}}},
        {"000 is no arpeggio", {{1, 428, 0x0, 0x00}}, {NOTE_428, NONE, NONE, NONE, NONE, NONE}},
        {"arpeggio past the row plays its top entry", {{1, 40, 0x0, 0xF1}},
         {{"volume 40", "pan 0", "sample 1", "period 40", "pos 0", "period 40"},
          {"period 28"}, {"period 37"}, {"period 40"}, {"period 28"}, {"period 37"}}},
        {"1xx stops at 27", {{1, 30, 0x1, 0x0A}},
         {{"volume 40", "pan 0", "sample 1", "period 30", "pos 0"},
          {"period 27"}, {"period 27"}, {"period 27"}, {"period 27"}, {"period 27"}}},
        {"2xx stops at 3628", {{1, 3424, 0x2, 0xC4}},
         {{"volume 40", "pan 0", "sample 1", "period 3424", "pos 0"},
          {"period 3620"}, {"period 3628"}, {"period 3628"}, {"period 3628"}, {"period 3628"}}},
        {"3xx slides to the target and stays", {{1, 428, 0, 0}, {0, 404, 0x3, 0x10}},
         {NONE, {"period 412"}, {"period 404"}, {"period 404"}, {"period 404"}, {"period 404"}}},
        {"3xx with a sample: no restart", {{1, 428, 0, 0}, {2, 404, 0x3, 0x10}},
         {{"volume 20", "pan 0", "sample 2"}, {"period 412"}, {"period 404"}, {"period 404"}, {"period 404"},
          {"period 404"}}},
        {"300 keeps the speed of the last 3xx", {{1, 428, 0, 0}, {0, 404, 0x3, 0x08}, {0, 428, 0x3, 0x00}},
         {NONE, {"period 412"}, {"period 420"}, {"period 428"}, {"period 428"}, {"period 428"}}},
        {"4xy sine vibrato", {{1, 428, 0x4, 0x48}},
         {NOTE_428, {"period 428"}, {"period 434"}, {"period 439"}, {"period 442"}, {"period 444"}}},
        {"4xy square at depth 15 reaches -30", {{1, 428, 0xE, 0x42}, {0, 0, 0x4, 0xCF}},
         {NONE, {"period 428"}, {"period 428"}, {"period 458"}, {"period 428"}, {"period 398"}}},
        {"vibrato never sends a period below 1", {{1, 28, 0xE, 0x42}, {0, 0, 0x4, 0xCF}},
         {NONE, {"period 28"}, {"period 28"}, {"period 58"}, {"period 28"}, {"period 1"}}},
        {"vibrato without a pitch stays still", {{1, 0, 0xE, 0x42}, {0, 0, 0x4, 0xCF}},
         {NONE, {"period 0"}, {"period 0"}, {"period 0"}, {"period 0"}, {"period 0"}}},
        {"5xy slides with the stored speed", {{1, 428, 0, 0}, {0, 404, 0x3, 0x10}, {0, 360, 0x5, 0x02}},
         {NONE, {"period 388", "volume 38"}, {"period 372", "volume 36"}, {"period 360", "volume 34"},
          {"period 360", "volume 32"}, {"period 360", "volume 30"}}},
        {"6xy vibrates with the stored depth", {{1, 428, 0x4, 0x48}, {0, 0, 0x6, 0x10}},
         {NONE, {"period 442", "volume 41"}, {"period 439", "volume 42"}, {"period 434", "volume 43"},
          {"period 428", "volume 44"}, {"period 422", "volume 45"}}},
        // The two waveform selections are separate: each effect reads its own.
        {"4xy keeps the sine when E72 selects tremolo's square", {{1, 428, 0xE, 0x72}, {0, 0, 0x4, 0xCF}},
         {NONE, {"period 428"}, {"period 455"}, {"period 449"}, {"period 417"}, {"period 398"}}},
        {"7xy on the square that E72 selects", {{1, 428, 0xE, 0x72}, {0, 0, 0x7, 0xCF}},
         {NONE, {"volume 40"}, {"volume 40"}, {"volume 64"}, {"volume 40"}, {"volume 0"}}},
        {"7xy keeps the sine when E42 selects vibrato's square", {{1, 428, 0xE, 0x42}, {0, 0, 0x7, 0xCF}},
         {NONE, {"volume 40"}, {"volume 64"}, {"volume 64"}, {"volume 18"}, {"volume 0"}}},
        {"7xy sine tremolo", {{1, 428, 0x7, 0x48}},
         {NOTE_428, {"volume 40"}, {"volume 52"}, {"volume 62"}, {"volume 64"}, {"volume 64"}}},
        // Volume 32, depth 16, positions 0, 12, 24, 36, 48: 235 x 16 / 127 = 29, 180 -> 22,
        // -97 -> -12 (truncated towards zero, not down), -255 -> -32 (dividing by 128 gives -31).
        {"7C8 tremolo divides by 127 and truncates towards zero", {{1, 428, 0xC, 0x20}, {0, 0, 0x7, 0xC8}},
         {NONE, {"volume 32"}, {"volume 61"}, {"volume 54"}, {"volume 20"}, {"volume 0"}}},
        {"8xx panning replaces the sample's", {{1, 428, 0x8, 0x42}},
         {{"volume 40", "sample 1", "period 428", "pos 0", "pan 66"}, NONE, NONE, NONE, NONE, NONE}},
        {"9xx offset replaces position 0", {{1, 428, 0x9, 0x10}},
         {{"volume 40", "pan 0", "sample 1", "period 428", "pos 4096"}, NONE, NONE, NONE, NONE, NONE}},
        {"9xx without a note", {{1, 428, 0, 0}, {0, 0, 0x9, 0x00}}, {{"pos 0"}, NONE, NONE, NONE, NONE, NONE}},
        {"A31 raises by 3", {{1, 428, 0xA, 0x31}},
         {NOTE_428, {"volume 43"}, {"volume 46"}, {"volume 49"}, {"volume 52"}, {"volume 55"}}},
        {"A0F lowers by 15 down to 0", {{2, 428, 0xA, 0x0F}},
         {{"volume 20", "pan 0", "sample 2", "period 428", "pos 0"},
          {"volume 5"}, {"volume 0"}, {"volume 0"}, {"volume 0"}, {"volume 0"}}},
        {"C50 sends 80, then A01 stores 64 (79 limited)", {{1, 428, 0xC, 0x50}, {0, 0, 0xA, 0x01}},
         {NONE, {"volume 64"}, {"volume 63"}, {"volume 62"}, {"volume 61"}, {"volume 60"}}},
        {"Cxx replaces the sample's volume", {{1, 428, 0xC, 0x50}},
         {{"pan 0", "sample 1", "period 428", "pos 0", "volume 80"}, NONE, NONE, NONE, NONE, NONE}},
        {"E1y moves by one whatever y", {{1, 428, 0xE, 0x1F}},
         {{"volume 40", "pan 0", "sample 1", "period 428", "pos 0", "period 427"}, NONE, NONE, NONE, NONE, NONE}},
        {"E1y from 28 still reaches 27", {{1, 28, 0xE, 0x11}},
         {{"volume 40", "pan 0", "sample 1", "period 28", "pos 0", "period 27"}, NONE, NONE, NONE, NONE, NONE}},
        {"E1y stops at 27", {{1, 28, 0xE, 0x11}, {0, 0, 0xE, 0x11}}, {NONE, NONE, NONE, NONE, NONE, NONE}},
        {"E2y moves by one whatever y", {{1, 428, 0xE, 0x2F}},
         {{"volume 40", "pan 0", "sample 1", "period 428", "pos 0", "period 429"}, NONE, NONE, NONE, NONE, NONE}},
        {"E2y stops at 3628", {{1, 3424, 0x2, 0xFF}, {0, 0, 0xE, 0x21}}, {NONE, NONE, NONE, NONE, NONE, NONE}},
        {"E2y from 3627 still reaches 3628", {{1, 3424, 0x2, 0xFF}, {0, 0, 0xE, 0x11}, {0, 0, 0xE, 0x21}},
         {{"period 3628"}, NONE, NONE, NONE, NONE, NONE}},
        {"E5y sets the finetune of later look-ups", {{1, 856, 0xE, 0x58}, {0, 0, 0x0, 0x10}},
         {{"period 907"}, {"period 856"}, {"period 907"}, {"period 907"}, {"period 856"}, {"period 907"}}},
        {"E8y panning", {{1, 428, 0xE, 0x85}},
         {{"volume 40", "pan 0", "sample 1", "period 428", "pos 0", "pan 80"}, NONE, NONE, NONE, NONE, NONE}},
        {"E8y becomes the channel's panning for later samples", {{0, 0, 0xE, 0x85}, {1, 428, 0, 0}},
         {{"volume 40", "pan 80", "sample 1", "period 428", "pos 0"}, NONE, NONE, NONE, NONE, NONE}},
        {"E92 retriggers every second tick", {{1, 428, 0x1, 0x01}, {0, 404, 0xE, 0x92}},
         {{"period 404", "pos 0"}, NONE, {"volume 40", "period 404", "pos 0"}, NONE,
          {"volume 40", "period 404", "pos 0"}, NONE}},
        {"E93 without a note does nothing", {{1, 428, 0, 0}, {0, 0, 0xE, 0x93}}, {NONE, NONE, NONE, NONE, NONE, NONE}},
        {"EAy raises by one", {{2, 428, 0xE, 0xA7}},
         {{"volume 20", "pan 0", "sample 2", "period 428", "pos 0", "volume 21"}, NONE, NONE, NONE, NONE, NONE}},
        {"EAy stops at 64", {{1, 428, 0xC, 0x40}, {0, 0, 0xE, 0xA1}}, {NONE, NONE, NONE, NONE, NONE, NONE}},
        {"EAy from 63 still reaches 64", {{1, 428, 0xC, 0x3F}, {0, 0, 0xE, 0xA1}},
         {{"volume 64"}, NONE, NONE, NONE, NONE, NONE}},
        {"EBy lowers by one", {{2, 428, 0xE, 0xB7}},
         {{"volume 20", "pan 0", "sample 2", "period 428", "pos 0", "volume 19"}, NONE, NONE, NONE, NONE, NONE}},
        {"EBy stops at 0", {{1, 428, 0xC, 0x00}, {0, 0, 0xE, 0xB1}}, {NONE, NONE, NONE, NONE, NONE, NONE}},
        {"EBy from 1 still reaches 0", {{1, 428, 0xC, 0x01}, {0, 0, 0xE, 0xB1}},
         {{"volume 0"}, NONE, NONE, NONE, NONE, NONE}},
        {"EC3 cuts on tick 3", {{1, 428, 0xE, 0xC3}}, {NOTE_428, NONE, NONE, {"volume 0"}, NONE, NONE}},
        {"EC9 cuts on the last tick", {{1, 428, 0xE, 0xC9}}, {NOTE_428, NONE, NONE, NONE, NONE, {"volume 0"}}},
        {"EC0 never cuts", {{1, 428, 0xE, 0xC0}}, {NOTE_428, NONE, NONE, NONE, NONE, NONE}},
        {"note cut keeps the stored volume", {{1, 428, 0xE, 0xC1}, {0, 0, 0xA, 0x10}},
         {NONE, {"volume 41"}, {"volume 42"}, {"volume 43"}, {"volume 44"}, {"volume 45"}}},
        {"ED3 starts the note on tick 3", {{1, 428, 0xE, 0xD3}},
         {{"volume 40", "pan 0", "sample 1"}, NONE, NONE, {"volume 40", "period 428", "pos 0"}, NONE, NONE}},
        {"ED9 starts the note on the last tick", {{1, 428, 0xE, 0xD9}},
         {{"volume 40", "pan 0", "sample 1"}, NONE, NONE, NONE, NONE, {"volume 40", "period 428", "pos 0"}}},
        {"ED3's note is the one a later arpeggio plays around", {{1, 856, 0xE, 0xD3}, {0, 0, 0x0, 0x37}},
         {{"period 856"}, {"period 720"}, {"period 570"}, {"period 856"}, {"period 720"}, {"period 570"}}},
        {"ED0 never starts its note", {{1, 428, 0xE, 0xD0}},
         {{"volume 40", "pan 0", "sample 1"}, NONE, NONE, NONE, NONE, NONE}},
        {"E0y and EFy do nothing", {{1, 428, 0xE, 0x05}, {0, 0, 0xE, 0xF5}}, {NONE, NONE, NONE, NONE, NONE, NONE}},
    };
    // clang-format on
    for (const EffectCase& c : cases) {
        // The case text goes with any failure, so a mismatch names its case.
        EXPECT_EQ(ticks_of_last_row(c.rows), c.ticks) << c.what;
        // Loading does not clear the glissando flag or the channel panning, so an E3y or E8y case
        // would otherwise change every case after it.
        pt_chan[0].glissando = 0;
        // For instance, "E8y panning" leaves 80 here, and every later trigger would then send "pan
        // 80" instead of "pan 0".
        pt_channel_pan[0] = 0;
    }
}

TEST(Effects, GlissandoAppliesToTonePortamentoAlone) {
    // With the flag on, 3xx sends the nearest note whose period is not below
    // the slid one, while the period itself slides on smoothly; 5xy slides
    // and vibrato swings without it.
    const std::vector<Calls> glided = {NONE,           {"period 428"}, {"period 404"},
                                       {"period 381"}, {"period 381"}, {"period 360"}};
    // A 3xx speed of 16 from 428 towards 360 gives 412, 396, 380, 364 and then stops at 360,
    // because 348 would pass the target. With glissando each of those is sent as the nearest note
    // period not below it: 412 becomes 428, 396 becomes 404, 380 and 364 become 381, and 360 stays
    // 360.
    const std::vector<Calls> smooth = {NONE,           {"period 412"}, {"period 396"},
                                       {"period 380"}, {"period 364"}, {"period 360"}};
    // clang-format off
    const EffectCase cases[] = {
        {"E31 then 3xx", {{1, 428, 0xE, 0x31}, {0, 360, 0x3, 0x10}}, glided},
        {"any y but 0 turns it on", {{1, 428, 0xE, 0x32}, {0, 360, 0x3, 0x10}}, glided},
        {"E30 turns it off", {{1, 428, 0xE, 0x31}, {0, 0, 0xE, 0x30}, {0, 360, 0x3, 0x10}}, smooth},
        {"5xy slides smoothly", {{1, 428, 0xE, 0x31}, {0, 0, 0x3, 0x10}, {0, 360, 0x5, 0x00}},
         {NONE, {"period 412", "volume 40"}, {"period 396", "volume 40"}, {"period 380", "volume 40"},
          {"period 364", "volume 40"}, {"period 360", "volume 40"}}},
        {"vibrato swings around the period", {{1, 428, 0xE, 0x31}, {0, 0, 0x4, 0xCF}},
         {NONE, {"period 428"}, {"period 455"}, {"period 449"}, {"period 417"}, {"period 398"}}},
    };
    // clang-format on
    for (const EffectCase& c : cases) {
        // Each case gets its own load, but the flag survives loading.
        EXPECT_EQ(ticks_of_last_row(c.rows), c.ticks) << c.what;
        // Cleared so that the next case only sees the E3y it sets itself.
        pt_chan[0].glissando = 0;
    }
    // Plays the glided slide again and leaves the flag on for the load check below.
    ticks_of_last_row({{1, 428, 0xE, 0x31}, {0, 360, 0x3, 0x10}});
    // The stored period slides smoothly to the target; glissando changes only the value sent to
    // the driver.
    EXPECT_EQ(pt_chan[0].period, 360);
    // Loading keeps the flag: it belongs to the channel, not to the song.
    ASSERT_TRUE(load_module(song_with_rows({})));
    // Still 1 from the E31 played just before.
    EXPECT_EQ(pt_chan[0].glissando, 1);
    // Cleared so that later tests start without glissando.
    pt_chan[0].glissando = 0;
}

TEST(Effects, WaveformSelectionIsGlobalAndMayKeepThePosition) {
    // `param` is the E4y parameter; `resets` says whether the channel's modulation position goes
    // back to 0.
    struct Case {
        int param;
        int32_t wave;
        bool resets;
    };
    // clang-format off
    const Case cases[] = {
        {0x40, PT_WAVE_SINE, true},  {0x41, PT_WAVE_RAMP, true},   {0x42, PT_WAVE_SQUARE, true},
        {0x43, PT_WAVE_RANDOM, true}, {0x45, PT_WAVE_RAMP, false}, {0x4F, PT_WAVE_RANDOM, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The cases show the wave as the low two bits of y, with y & 4 keeping the position: 0x45
        // gives ramp and 0x4F gives random, both kept.
        for (int which = 0; which < 2; which++) {  // E4y vibrato, E7y tremolo
            const int modulate = which == 0 ? 0x4 : 0x7;
            // E7y is E4y plus 0x30, for example 0x42 becomes 0x72.
            const int select = which == 0 ? c.param : c.param + 0x30;
            // Row 0 runs the modulation at speed 5, depth 15 for six ticks. Row 1 then selects the
            // waveform on its first tick without modulating.
            ticks_of_last_row({{1, 428, modulate, 0x5F}, {0, 0, 0xE, select}});
            // Read from globals, not from pt_chan, because the selection is shared by all
            // channels.
            const int32_t wave = which == 0 ? pt_vibrato_wave : pt_tremolo_wave;
            const int32_t pos = which == 0 ? pt_chan[0].vibrato_pos : pt_chan[0].tremolo_pos;
            EXPECT_EQ(wave, c.wave) << std::hex << select;
            // A kept position shows the five steps of row 0's ticks 1 to 5: 5 × 5 = 25, wrapped to
            // the 64-entry table.
            EXPECT_EQ(pos, c.resets ? 0 : (5 * 5) & 63) << std::hex << select;
        }
    }
    // A new song starts both on the sine again, whatever the last one chose.
    ticks_of_last_row({{0, 0, 0xE, 0x42}, {0, 0, 0xE, 0x71}});
    ASSERT_TRUE(load_module(song_with_rows({})));
    EXPECT_EQ(pt_vibrato_wave, PT_WAVE_SINE);
    EXPECT_EQ(pt_tremolo_wave, PT_WAVE_SINE);
}

TEST(Effects, RampAndRandomWaveformsAreFilledOnReset) {
    // The random table is the next 64 values of rand(), each (r mod 511) - 256.
    std::srand(12345);
    int expected_random[64];
    for (int& value : expected_random) value = std::rand() % 511 - 256;
    std::srand(12345);
    ASSERT_TRUE(load_module(song_with_rows({})));
    for (int i = 0; i < 64; i++) {
        // The ramp falls by 8 per entry: 255 at entry 0, 7 at entry 31, -249 at entry 63.
        EXPECT_EQ(pt_waveforms[PT_WAVE_RAMP][i], 255 - 8 * i);
        EXPECT_EQ(pt_waveforms[PT_WAVE_RANDOM][i], expected_random[i]) << i;
    }
    // Entries 16 and 48 are the quarter points of the 64-entry cycle, where the sine peaks at +255
    // and -255.
    EXPECT_EQ(pt_waveforms[PT_WAVE_SINE][16], 255);
    EXPECT_EQ(pt_waveforms[PT_WAVE_SINE][48], -255);
    EXPECT_EQ(pt_waveforms[PT_WAVE_SQUARE][16], 255);
    // The square's low half is -256, one lower than the sine's trough.
    EXPECT_EQ(pt_waveforms[PT_WAVE_SQUARE][48], -256);
}

TEST(Effects, PatternLoopPlaysItsRowsYPlusOneTimes) {
    ModBuilder mod = song_with_rows({});
    // E60 on channel 1 at row 4 marks the loop start.
    mod.cell(0, 4, 1, 0, 0, 0xE, 0x60);
    // E62 at row 10 plays rows 4 to 10 twice more.
    mod.cell(0, 10, 1, 0, 0, 0xE, 0x62);
    ASSERT_TRUE(load_module(mod));
    std::vector<int32_t> rows;
    // Four rows before the loop, three passes of seven rows and then rows 11 and 12: 27 rows.
    for (int r = 0; r < 4 + 3 * 7 + 2; r++) {
        // The row is read after the first tick of each row, before the five ticks that complete
        // speed 6.
        pt_tick();
        // The difference counts cells, not rows.
        rows.push_back(pt_current_row - pt_patterns[0]);
        for (int t = 1; t < 6; t++) pt_tick();
    }
    std::vector<int32_t> expected = {0, 1, 2, 3};
    for (int pass = 0; pass < 3; pass++)
        for (int r = 4; r <= 10; r++) expected.push_back(r);
    expected.push_back(11);
    expected.push_back(12);
    // With two channels a row is two cells, so for example cell 8 is row 4.
    for (int32_t& r : rows) r /= 2;  // cells -> rows (two channels)
    EXPECT_EQ(rows, expected);
    // After the last pass the counter is back to 0.
    EXPECT_EQ(pt_chan[1].loop_count, 0);
}

TEST(Effects, JumpsAndBreaksChooseTheNextRow) {
    struct Case {
        const char* what;
        int effect, param;
        int32_t order, row;
    };
    // clang-format off
    const Case cases[] = {
        {"B02 jumps to order 2",              0xB, 0x02, 2, 0},
        {"B07 beyond the song: restart",      0xB, 0x07, 1, 0},
        {"D32 breaks to row 32",              0xD, 0x32, 1, 32},
        {"D63 breaks to the last row",        0xD, 0x63, 1, 63},
        {"D70 beyond the pattern: row 0",     0xD, 0x70, 1, 0},
        {"DFF beyond the pattern: row 0",     0xD, 0xFF, 1, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        ModBuilder mod = song_with_rows({});
        // Three orders with restart at order 1; orders 1 and 2 play patterns 1 and 2, order 0
        // keeps pattern 0.
        mod.song_length = 3;
        mod.restart = 1;
        mod.orders[1] = 1;
        mod.orders[2] = 2;
        // The effect sits on channel 1, row 5 of pattern 0.
        mod.cell(0, 5, 1, 0, 0, c.effect, c.param);
        ASSERT_TRUE(load_module(mod));
        // Tick 1 starts row 0, and ticks 2 to 31 finish rows 0 to 4 and start row 5, whose effect
        // is then in force.
        for (int i = 0; i < 1 + 5 * 6; i++) pt_tick();
        // After a jump or break on row 5, pt_row reads 63 until that row ends.
        EXPECT_EQ(pt_row, 63) << c.what << ": shown for the rest of the row";
        // Six ticks finish row 5 and start the chosen row.
        for (int i = 0; i < 6; i++) pt_tick();
        // B07 is beyond the song length of 3, so play restarts at order 1. A break goes to the
        // next order, row 32 for D32. D70 and DFF exceed 63 and give row 0.
        EXPECT_EQ(pt_order_index, c.order) << c.what;
        EXPECT_EQ(pt_row, c.row) << c.what;
    }
}

TEST(Effects, SpeedAndTempo) {
    struct Case {
        int param;
        int32_t speed, tempo;
    };
    const Case cases[] = {
        {0x01, 1, 125}, {0x03, 3, 125}, {0x1F, 31, 125}, {0x20, 6, 32}, {0xFF, 6, 255}};
    for (const Case& c : cases) {
        ModBuilder mod = song_with_rows({{0, 0, 0xF, c.param}});
        ASSERT_TRUE(load_module(mod));
        // The first tick reads row 0, where the Fxx cell sits.
        pt_tick();
        EXPECT_EQ(pt_speed, c.speed) << c.param;
        EXPECT_EQ(pt_tempo, c.tempo) << c.param;
        // The new speed counts from the next tick: row 1 starts after `speed` ticks.
        for (int t = 1; t < c.speed; t++) pt_tick();
        // Still 0 after `speed` ticks: for 0x03, ticks 1 to 3 all belong to row 0.
        EXPECT_EQ(pt_position(), 0u);
        pt_tick();
        // The next tick starts row 1, so the position reads 1.
        EXPECT_EQ(pt_position(), 1u);
    }
}

// The frame's clock, the song as the frames read it, and the wait for the
// song's first row.
#include <gtest/gtest.h>

#include "demo/demo.h"
#include "player/player.h"

namespace {

TEST(DemoTime, SecondsSinceTheOriginSurviveTheClockWrapping) {
    const struct {
        uint32_t origin, clock;
        float seconds;
    } cases[] = {
        {1000, 1000, 0.0f},
        {1000, 1016, 0.016f},
        {500, 121700, 121.2f},
        {0xFFFFFF00u, 0x00000100u, 0.512f},  // the 49-day wrap of a 32-bit ms clock
    };
    for (const auto& c : cases)
        EXPECT_EQ(demo_seconds_since(c.origin, c.clock), c.seconds) << c.origin << " " << c.clock;
}

TEST(DemoTime, IsTheMillisecondCountTimesTheDoubleConstantRoundedOnce) {
    // Widened, multiplied by the double 0.001, rounded once to a float: for
    // these counts a float product (or a float 0.001) lands one step off.
    const struct {
        uint32_t ms;
        float seconds;
    } cases[] = {
        {123457, 123.457f},
        {3600001, 3600.001f},
        {16777217, 16777.217f},
        {4294967295u, 4294967.295f},
    };
    for (const auto& c : cases) EXPECT_EQ(demo_seconds_since(0, c.ms), c.seconds) << c.ms;
}

TEST(DemoState, StartsWithTheInitialValues) {
    DemoState s;
    s.quit = 7;
    s.kick_level = -3.0f;
    s.end_scene_on = 1;
    s.scene_mark_b = 9.0f;
    demo_state_init(s);
    EXPECT_EQ(s.quit, 0);
    EXPECT_EQ(s.end_scene_on, 0);
    EXPECT_EQ(s.kick_level, 1.0f);
    EXPECT_EQ(s.kick_time, 0.0f);
    EXPECT_EQ(s.scene_mark_a, 0.0f);
    EXPECT_EQ(s.scene_mark_b, 0.0f);
}

// A fake song and clock for the wait: the song reaches its first row after
// `first_row_after` polls; the clock advances 1 ms per reading.
uint32_t fake_ms = 0;
int polls = 0;
int first_row_after = 0;
uint32_t fake_clock() { return fake_ms++; }
uint32_t fake_position() {
    ++polls;
    return first_row_after >= 0 && polls > first_row_after ? 0u : uint32_t(-37);
}

TEST(FirstRow, WaitEndsOnTheFirstTick) {
    for (int after : {0, 1, 1000}) {
        fake_ms = 0xFFFFFF00u;  // also across the clock's wrap
        polls = 0;
        first_row_after = after;
        EXPECT_EQ(demo_wait_first_row(fake_position, fake_clock, 5000), 1) << after;
        EXPECT_EQ(polls, after + 1);
    }
}

TEST(FirstRow, WaitGivesUpWhenTheAudioNeverTicks) {
    fake_ms = 0xFFFFF000u;
    polls = 0;
    first_row_after = -1;  // never
    EXPECT_EQ(demo_wait_first_row(fake_position, fake_clock, 5000), 0);
    EXPECT_GE(polls, 4990);
    EXPECT_LE(polls, 5001);
}

TEST(FirstRow, PositionsUpTo1500CountAsStarted) {
    // Only the huge unsigned reading of a song before its first tick waits.
    for (uint32_t p : {0u, 1u, 1500u}) {
        static uint32_t fixed;
        fixed = p;
        EXPECT_EQ(demo_wait_first_row([] { return fixed; }, fake_clock, 10), 1) << p;
    }
    static uint32_t fixed_late = 1501;
    EXPECT_EQ(demo_wait_first_row([] { return fixed_late; }, fake_clock, 10), 0);
}

// A song reading of the test's own, as a tool binds one.
uint32_t bound_position = 0;
int32_t bound_ages[32] = {};
uint32_t read_bound_position() { return bound_position; }
int32_t read_bound_age(int sample) { return bound_ages[sample]; }

struct BoundSong {
    BoundSong() { demo_song = DemoSongView{read_bound_position, read_bound_age}; }
    ~BoundSong() { demo_song = demo_song_from_player(); }
};

TEST(SongView, ThePlayerIsReadUnlessAToolBindsAnother) {
    EXPECT_EQ(demo_song.position, &pt_position);
    const int32_t saved = pt_trigger_age[19].load();
    pt_trigger_age[19].store(4);
    EXPECT_EQ(demo_song.trigger_age(19), 4);
    pt_trigger_age[19].store(saved);
}

// The end of the production and the pulses follow the bound reading, not
// the player (which a tool may run far ahead of the frames).
TEST(SongView, TheEndOfFrameReadsTheBoundSong) {
    BoundSong bound;
    for (int32_t& age : bound_ages) age = 999999;
    pt_trigger_age[18].store(999999);
    demo_pulse_reset();
    const struct {
        uint32_t position;
        int quit;
    } cases[] = {
        {0, 0}, {1549, 0}, {1550, 1}, {1600, 1}, {uint32_t(-37), 1},
    };
    for (const auto& c : cases) {
        bound_position = c.position;
        DemoState state;
        demo_state_init(state);
        demo_end_of_frame(state);
        EXPECT_EQ(state.quit, c.quit) << c.position;
    }
    bound_ages[18] = 0;  // a trigger only the bound song shows
    demo_pulse(18, 10.0f);
    EXPECT_GT(demo_pulse(18, 10.1f), 0.0) << "the pulse began at 10 s";
    demo_pulse_reset();
}

}  // namespace

// The frame's clock, the song as the frames read it, and the wait for the
// song's first row.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "demo/demo.h"
#include "player/player.h"
#include "tests/demo/held_song.h"
#include "tests/kit/module_builder.h"
#include "tests/player/player_fixture.h"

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

// A frame shows the song one and a half frame intervals ahead of the moment
// it reads it; the interval is followed smoothly and capped, so that a stall or a
// clock that steps back never throws the pictures far ahead.
TEST(FramePace, ShowsTheSongAFrameAndAHalfAhead) {
    struct Case {
        const char* name;
        std::vector<int64_t> frame_times_us;
        int64_t ahead_us;  // after the last frame
    };
    const Case cases[] = {
        {"the first frame: nothing to go by", {5000}, 0},
        {"60 frames a second", {0, 16667, 33334, 50001}, 25000},
        {"30 frames a second", {0, 33333, 66666}, 49999},
        // One frame 2 s late counts as 100 ms, an eighth of whose excess moves the pace.
        {"a stall", {0, 16000, 32000, 2032000}, (16000 + (100000 - 16000) / 8) * 3 / 2},
        {"the clock steps back", {0, 16000, 10000}, 24000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DemoFramePace pace;
        int64_t ahead = -1;
        for (int64_t t : c.frame_times_us) ahead = demo_frame_ahead_us(pace, t);
        EXPECT_EQ(ahead, c.ahead_us);
    }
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
    EXPECT_EQ(polls, 5000) << "gives up on the reading 5000 ms after the first, not later";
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

TEST(SongView, ThePlayerIsReadUnlessAToolBindsAnother) {
    EXPECT_EQ(demo_song.position, &pt_position);
    // Sample 19 struck on row 0 of a one-order song, played through its first row.
    ModBuilder b;
    b.sample_data(19, std::vector<int8_t>(64, 30));
    b.cell(0, 0, 0, 19, 428);
    static std::vector<uint8_t> image;  // the player points into it
    image = b.build();
    install_silent_driver();
    ASSERT_EQ(pt_load(image.data(), image.size()), 1) << pt_error();
    const DemoSongView player = demo_song_from_player();
    const struct {
        int ticks;  // run before the reading
        uint32_t position;
        int32_t age_19;
    } readings[] = {{1, 0, 0}, {5, 0, 5}, {1, 1, 6}, {6, 2, 12}};
    for (const auto& r : readings) {
        for (int i = 0; i < r.ticks; ++i) {
            pt_tick();
            pt_update_trigger_ages();
        }
        EXPECT_EQ(player.position(), r.position);
        EXPECT_EQ(player.trigger_age(19), r.age_19);
        EXPECT_GT(player.trigger_age(18), 999999) << "never struck";
    }
    SoundDriver = {};
}

// The end of the production and the pulses follow the bound reading, not
// the player (which a tool may run far ahead of the frames).
TEST(EndOfFrame, QuitsFromPosition1550OfTheBoundSong) {
    HeldSong song;
    const struct {
        uint32_t position;
        int quit;
    } cases[] = {
        {0, 0}, {1549, 0}, {1550, 1}, {1600, 1}, {uint32_t(-37), 1},
    };
    for (const auto& c : cases) {
        HeldSong::at(c.position);
        DemoState state;
        demo_state_init(state);
        demo_end_of_frame(state);
        EXPECT_EQ(state.quit, c.quit) << c.position;
    }
}

// Each frame steps both pulses, whatever its scenes read: a strike seen by the
// step starts that sample's pulse at the frame's time and leaves the other idle.
TEST(EndOfFrame, StepsEachPulseOnItsOwn) {
    const struct {
        int struck, idle;
        double rate;
    } cases[] = {{18, 19, 15.0}, {19, 18, 80.0}};
    const float frame = 10.0f, later = 10.05f;
    for (const auto& c : cases) {
        HeldSong song;
        demo_pulse_reset();
        DemoState state;
        demo_state_init(state);
        state.demo_time = frame;
        HeldSong::strike(c.struck);
        demo_end_of_frame(state);
        HeldSong::clear();  // the strike is old news; the pulse runs on
        EXPECT_DOUBLE_EQ(demo_pulse(c.struck, later),
                         std::sin(std::sqrt((double(later) - double(frame)) * c.rate)))
            << "sample " << c.struck << " began with the frame";
        EXPECT_EQ(demo_pulse(c.idle, later), 0.0) << "sample " << c.idle;
    }
    demo_pulse_reset();
}

}  // namespace

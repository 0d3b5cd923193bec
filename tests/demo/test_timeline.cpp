// The timeline's pure parts: the greeting numbers, the star-grid size, the
// kick of scene 4, the closing wipe of scene 7 and the end of the production.
// Which scene draws what at which position is checked on whole frames
// (test_scenes_gl.cpp).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "demo/demo.h"

namespace {

// Packs an order and row into a timeline position as order * 100 + row, so pos(13, 16) is 1316 and
// rows 64..99 of each order are positions that are never played.
uint32_t pos(int order, int row) { return uint32_t(order * 100 + row); }

// The index works in position units, not played rows: it is (position - 900) / 26. Order 10 row 3
// is 1003, 103 / 26 = 3; row 4 is 1004, which gives 4. That is why the first index of an order
// starts at an odd row.
TEST(Greetings, NumberFollowsThePositionIn26PositionSteps) {
    const struct {
        int order, first_row, last_row, index;
    } table[] = {
        {9, 0, 25, 0},  {9, 26, 51, 1},  {9, 52, 63, 2},   {10, 0, 3, 3},
        {10, 4, 29, 4}, {10, 30, 55, 5}, {10, 56, 63, 6},  {11, 0, 7, 7},
        {11, 8, 33, 8}, {11, 34, 59, 9}, {11, 60, 63, 10},
    };
    for (const auto& row : table)
        for (int r = row.first_row; r <= row.last_row; ++r)
            EXPECT_EQ(demo_greeting_index(pos(row.order, r)), row.index) << row.order << ":" << r;
    // The largest position gives 16, so the index stops at 16 however far the position goes.
    EXPECT_EQ(demo_greeting_index(0xFFFFFFFFu), 16) << "capped";
}

// Every entry is passed to strlen, so each must be a terminated string. The checks allow only
// 'a'..'z', so a capital letter, digit or space fails.
TEST(Greetings, NamesAreShortLowerCaseWords) {
    for (const char* name : demo_greetings) {
        const size_t n = std::strlen(name);
        EXPECT_GE(n, 3u) << name;
        EXPECT_LE(n, 11u) << name;
        for (size_t i = 0; i < n; ++i) EXPECT_TRUE(name[i] >= 'a' && name[i] <= 'z') << name;
    }
    for (const char* credit : demo_credits) {
        const size_t n = std::strlen(credit);
        EXPECT_TRUE(n == 3 || n == 4) << credit;
        for (size_t i = 0; i < n; ++i) EXPECT_TRUE(credit[i] >= 'a' && credit[i] <= 'z') << credit;
    }
}

// Scenes 1 to 3 each last 100 positions and scenes 4 to 6 each last 300. From 1200 on, every
// position is scene 7, up to the largest value.
TEST(SceneNumber, FollowsTheWindows) {
    const struct {
        uint32_t p;
        int scene;
    } cases[] = {
        {0, 1},   {99, 1},  {100, 2}, {199, 2},  {200, 3},  {299, 3},  {300, 4},  {599, 4},
        {600, 5}, {899, 5}, {900, 6}, {1199, 6}, {1200, 7}, {1550, 7}, {1563, 7}, {0xFFFFFFFFu, 7},
    };
    for (const auto& c : cases) EXPECT_EQ(demo_scene_number(c.p), c.scene) << "position " << c.p;
}

// The grid is 0 through order 12. During order 13 it goes up by one every 16 rows, from 1 to 4.
// From order 14 on it is 7.
TEST(GridSize, GrowsThroughOrder13) {
    const struct {
        uint32_t p;
        int size;
    } cases[] = {
        {pos(12, 0), 0},
        {pos(12, 63), 0},
        {pos(13, 0), 1},
        {pos(13, 15), 1},
        {pos(13, 16), 2},
        {pos(13, 31), 2},
        {pos(13, 32), 3},
        {pos(13, 47), 3},
        {pos(13, 48), 4},
        {pos(13, 63), 4},
        {pos(14, 0), 7},
        {pos(15, 49), 7},
        // Row 99 shows during a pattern loop back to row 0 of the next order.
        {1299, 0},
        {1399, 7},
    };
    for (const auto& c : cases) EXPECT_EQ(demo_grid_size(c.p), c.size) << "position " << c.p;
}

// SetUp calls demo_state_init before each test, and a test can call it again to start a case over.
class Kick : public ::testing::Test {
protected:
    DemoState state;
    void SetUp() override { demo_state_init(state); }
};

// A trigger age of 999999 is never a kick, so kick_time stays 0 and the level is min(4, 20 / t).
// For example, t = 8 gives 2.5 and t = 80 gives 0.25.
TEST_F(Kick, WithoutAnyTriggerTheLevelIs20OverTCappedAt4) {
    const struct {
        float t, level;
    } cases[] = {
        {0.0f, 4.0f}, {1.0f, 4.0f}, {5.0f, 4.0f}, {8.0f, 2.5f}, {40.0f, 0.5f}, {80.0f, 0.25f},
    };
    for (const auto& c : cases) {
        demo_kick(state, 999999, c.t);
        EXPECT_FLOAT_EQ(state.kick_level, c.level) << "t " << c.t;
        EXPECT_EQ(state.kick_time, 0.0f);
    }
}

// Once a trigger is accepted, the level is min(4, 20 / (t - kick_time)). At 36 this is 20 / 5 = 4,
// and at 41 it is 20 / 10 = 2.
TEST_F(Kick, AcceptedTriggerTopsTheLevelUpAndItDecaysAfterFiveSeconds) {
    demo_kick(state, 999999, 30.0f);  // level 20/30 = 0.67: still above 0.5
    demo_kick(state, 3, 31.0f);       // age below 4: accepted
    EXPECT_EQ(state.kick_time, 31.0f);
    EXPECT_EQ(state.kick_level, 4.0f) << "a zero interval counts as above the cap";
    demo_kick(state, 50, 36.0f);
    EXPECT_FLOAT_EQ(state.kick_level, 4.0f);
    demo_kick(state, 50, 41.0f);
    EXPECT_FLOAT_EQ(state.kick_level, 2.0f);
}

// The trigger is rejected, so the level still counts from time 0: 20 / 10 = 2.
TEST_F(Kick, TriggerAgeOfFourOrMoreIsNotAKick) {
    demo_kick(state, 4, 10.0f);
    EXPECT_EQ(state.kick_time, 0.0f);
    EXPECT_FLOAT_EQ(state.kick_level, 2.0f);
}

TEST_F(Kick, AfterFortySecondsOfSilenceNoTriggerBringsItBack) {
    // The level a trigger finds is the one the frame before left: 20 / silence.
    const struct {
        float silence;
        bool accepted;
    } cases[] = {
        {39.0f, true},
        {40.0f, false},  // exactly 0.5 is not above it
        {41.0f, false},
    };
    for (const auto& c : cases) {
        // Each case needs a fresh state, so SetUp runs by hand here.
        SetUp();
        demo_kick(state, 0, 10.0f);
        demo_kick(state, 99, 10.0f + c.silence);
        demo_kick(state, 0, 10.0f + c.silence + 2.0f);
        EXPECT_EQ(state.kick_time, c.accepted ? 10.0f + c.silence + 2.0f : 10.0f) << c.silence;
        // When the trigger is rejected, kick_time stays at 10, so the level is 20 / (silence + 2).
        EXPECT_FLOAT_EQ(state.kick_level, c.accepted ? 4.0f : 20.0f / (c.silence + 2.0f))
            << c.silence;
    }
}

// The wipe latches: the first pulse strictly above 0.5 turns end_scene_on to 1. It stays 1
// whatever pulses come later.
TEST(ClosingWipe, FirstPulseAboveOneHalfWipesForGood) {
    DemoState state;
    demo_state_init(state);
    const struct {
        double pulse;
        int clear_colour;
    } steps[] = {
        {0.0, 0}, {0.3, 0}, {0.5, 0}, {0.5000001, 1}, {0.0, 1}, {0.9, 1}, {0.0, 1},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(demo_closing_wipe(state, s.pulse), s.clear_colour) << "pulse " << s.pulse;
        EXPECT_EQ(state.end_scene_on, s.clear_colour);
    }
}

// The song ends at 1550, which is 350 positions after scene 7 begins at 1200.
TEST(End, ProductionEndsFromPosition1550) {
    const struct {
        uint32_t p;
        int ended;
    } cases[] = {
        {0, 0}, {1500, 0}, {1549, 0}, {1550, 1}, {1563, 1}, {0xFFFFFFFFu, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(demo_song_ended(c.p), c.ended) << c.p;
}

}  // namespace

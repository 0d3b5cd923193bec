// The resolution controller fed the frame times of made-up machines: a
// drawing cost that grows with the pixels drawn, frames either paced by a
// 60 Hz display (a late frame waits for the next refresh) or shown as soon
// as they are drawn (Xvfb, no vertical sync).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "demo/resolution_scale.h"

namespace {

constexpr int64_t kDisplayUs = 16667;
constexpr int64_t kSecondUs = 1000000;

// Microseconds one frame costs to draw at `scale`, `at_us` into the run.
using Load = std::function<int64_t(int64_t at_us, float scale)>;

// Fixed work plus work in proportion to the pixels.
Load costs(int64_t fixed_us, int64_t full_fill_us) {
    return [=](int64_t, float s) { return fixed_us + int64_t(double(full_fill_us) * s * s); };
}

struct Change {
    int64_t at_us;
    int step;
};

struct Played {
    std::vector<Change> changes;
    int64_t late_us_after[2] = {0, 0};  // time in late frames after `settle_us`, of all
    int final_step = 0;
};

Played play(const Load& load, bool paced, int64_t seconds, int64_t settle_us = 5 * kSecondUs,
         int adaptive = 1) {
    DemoResolution r;
    demo_resolution_reset(r, adaptive);
    Played run;
    int64_t now = 0;
    while (now < seconds * kSecondUs) {
        const int64_t cost = load(now, demo_resolution_scale(r));
        const int64_t interval =
            paced ? (cost + kDisplayUs - 1) / kDisplayUs * kDisplayUs : cost;
        now += interval;
        if (now >= settle_us) {
            run.late_us_after[1] += interval;
            if (interval * 5 > kDisplayUs * 6) run.late_us_after[0] += interval;
        }
        if (demo_resolution_frame(r, interval, kDisplayUs, -1)) run.changes.push_back({now, r.step});
    }
    run.final_step = r.step;
    return run;
}

double late_share(const Played& run) {
    return run.late_us_after[1] ? double(run.late_us_after[0]) / double(run.late_us_after[1]) : 0.0;
}

std::string describe(const Played& run) {
    std::string s;
    for (const Change& c : run.changes)
        s += " " + std::to_string(c.at_us / 1000) + "ms->" + std::to_string(c.step);
    return s.empty() ? " (no change)" : s;
}

TEST(ResolutionScale, StepsAreTheFiveLinearScales) {
    EXPECT_EQ(std::vector<float>(demo_scale_steps, demo_scale_steps + DEMO_SCALE_STEPS),
              (std::vector<float>{1.0f, 0.85f, 0.7f, 0.6f, 0.5f}));
}

TEST(ResolutionScale, FollowsTheLoadOfEachMachine) {
    // 33 ms at full size; 17.7 ms at 0.7, 13.8 ms at 0.6.
    const Load slow = costs(3000, 30000);
    const Load fast = costs(2000, 6000);
    struct Case {
        const char* name;
        Load load;
        int64_t seconds;
        // The deepest step reached and the step at the end, paced and
        // unpaced (unpaced, 17.7 ms at 0.7 is on time: within a fifth).
        int lowest_step[2], final_step[2];
        int most_changes;
        double most_late_share;  // of the time after the first five seconds
    };
    const std::vector<Case> cases = {
        {"steady fast", costs(4000, 8000), 60, {0, 0}, {0, 0}, 0, 0.0},
        {"steady slow", slow, 90, {3, 2}, {3, 2}, 14, 0.08},
        {"one spike", [](int64_t at, float) { return at / 100000 == 50 ? 180000 : 9000; }, 30,
         {0, 0}, {0, 0}, 0, 0.02},
        {"a few slow frames",
         [](int64_t at, float) { return at / 50000 == 100 ? 40000 : 9000; }, 30, {0, 0},
         {0, 0}, 0, 0.02},
        {"a slow scene then a fast one",
         [&](int64_t at, float s) { return at < 20 * kSecondUs ? slow(at, s) : fast(at, s); },
         70, {3, 2}, {0, 0}, 16, 0.06},
        {"load that swings every 1.5 s",
         [&](int64_t at, float s) { return (at / 1500000) % 2 ? fast(at, s) : slow(at, s); }, 60,
         {3, 2}, {3, 2}, 12, 0.1},
        {"every other frame slow",
         [](int64_t at, float s) { return (at / 16667) % 2 ? 9000 : 3000 + int64_t(28000 * s * s); },
         60, {3, 2}, {-1, -1}, 12, 0.2},
    };
    for (const Case& c : cases) {
        for (bool paced : {true, false}) {
            const Played run = play(c.load, paced, c.seconds);
            SCOPED_TRACE(std::string(c.name) + (paced ? ", paced by the display" : ", unpaced") +
                         ":" + describe(run));
            int lowest = 0;
            for (size_t i = 0; i < run.changes.size(); ++i) {
                lowest = std::max(lowest, run.changes[i].step);
                EXPECT_LE(run.changes[i].step, DEMO_SCALE_STEPS - 1);  // never below 0.5
                if (i > 0) {
                    EXPECT_GE(run.changes[i].at_us - run.changes[i - 1].at_us, kSecondUs);
                }
            }
            const int i = paced ? 0 : 1;
            if (c.lowest_step[i] == 0) {
                EXPECT_TRUE(run.changes.empty());
            } else {
                EXPECT_GE(lowest, c.lowest_step[i]);
            }
            // -1: it may rest on either side of the step's edge.
            if (c.final_step[i] >= 0) {
                EXPECT_EQ(run.final_step, c.final_step[i]);
            }
            EXPECT_LE(int(run.changes.size()), c.most_changes);
            EXPECT_LE(late_share(run), c.most_late_share);
        }
    }
}

TEST(ResolutionScale, NeverBelowHalfSizeHoweverSlow) {
    for (bool paced : {true, false}) {
        // Up to 400 ms a frame at full size, as llvmpipe on a 2560 x 1440
        // screen of a busy machine.
        const Played run = play(costs(40000, 360000), paced, 40);
        EXPECT_EQ(run.final_step, DEMO_SCALE_STEPS - 1);
        ASSERT_EQ(run.changes.size(), size_t(DEMO_SCALE_STEPS - 1)) << describe(run);
        for (size_t i = 1; i < run.changes.size(); ++i)
            EXPECT_GE(run.changes[i].at_us - run.changes[i - 1].at_us, kSecondUs);
    }
}

TEST(ResolutionScale, FullSizeAskedForStaysFullSize) {
    const Played run = play(costs(3000, 30000), true, 30, 0, 0);
    EXPECT_TRUE(run.changes.empty());
    EXPECT_EQ(run.final_step, 0);
}

TEST(ResolutionScale, StallsAreNoAccountOfTheDrawing) {
    // A machine that draws in time, whose window is dragged now and then.
    DemoResolution r;
    demo_resolution_reset(r, 1);
    for (int frame = 0; frame < 3000; ++frame) {
        const int64_t interval = frame % 200 == 100 ? 2 * kSecondUs : 12000;
        EXPECT_EQ(demo_resolution_frame(r, interval, kDisplayUs, -1), 0) << frame;
    }
}

TEST(ResolutionScale, NoStepUpWhileFramesQueueOnTheirWayToTheScreen) {
    DemoResolution r;
    demo_resolution_reset(r, 1);
    int64_t frame = 0;
    for (; r.step == 0; ++frame) demo_resolution_frame(r, 33333, kDisplayUs, 40000);
    // On time again, but the way to the screen is two intervals longer than
    // it was at its shortest: no step up.
    for (int i = 0; i < 600; ++i) EXPECT_EQ(demo_resolution_frame(r, 16667, kDisplayUs, 75000), 0);
    int up = 0;
    for (int i = 0; i < 600; ++i) up += demo_resolution_frame(r, 16667, kDisplayUs, 45000);
    EXPECT_EQ(up, 1);
    EXPECT_EQ(r.step, 0);
}

TEST(ResolutionScale, DisplayIntervalFromTheShortestSeen) {
    const int64_t cases[][2] = {
        {0, 16667},      {-5, 16667},     {6944, 16667},  // none seen, a 144 Hz screen
        {16100, 16667},  {19800, 19800},                  // jitter at 60 Hz, a 50 Hz screen
        {200000, 50000},                                  // a machine too slow to tell
    };
    for (const auto& c : cases) EXPECT_EQ(demo_display_interval_us(c[0]), c[1]) << c[0];
}

}  // namespace

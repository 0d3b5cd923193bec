// A run started again, as a viewer meets it: the production plays, is
// stopped at some moment, and starts again from the start of a run. What the
// second run gives (the song position and the trigger ages the frames read,
// the beat pulses, the demo state, the sound and the pictures of its first
// seconds) must be what the first run of a fresh process gives. ctest runs
// every test in a process of its own, so the first run here is that fresh
// run.
//
// The frames read the heard clock, as the production and the page do; the
// sound goes through snd_render in the device's buffers, and the output is
// opened once, as the desktop's --loop keeps its device (the page opens it
// again for every run, which only adds to what is put back).
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <cstring>
#include <functional>
#include <vector>

#include "audio/audio.h"
#include "audio/heard_clock.h"
#include "demo/demo.h"
#include "demo/production.h"
#include "gfx/gfx.h"
#include "gfx/offscreen_gl.h"
#include "player/player.h"

namespace {

constexpr int kFps = 30;
constexpr int kWidth = 320, kHeight = 240;
constexpr int kLongest = 60 * kFps;  // no run here plays longer

// What one frame showed and left behind.
struct FrameSeen {
    uint32_t position;
    int32_t age_18, age_19;
    double pulse_18, pulse_19;
    DemoState state;
    uint64_t picture;  // a hash of the frame's pixels (0 where not read)
};

struct RunSeen {
    std::vector<int16_t> sound;
    std::vector<FrameSeen> frames;
};

uint64_t hash_pixels() {
    std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4);
    gfx_offscreen_read_rgba(rgba.data());
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : rgba) h = (h ^ b) * 1099511628211ull;
    return h;
}

class RunStart : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(gfx_offscreen_open(kWidth, kHeight), 1) << gfx_offscreen_error();
        ASSERT_EQ(gfx_load_pictures(), 1) << gfx_error();
        ASSERT_EQ(gfx_load_font(), 1) << gfx_error();
        ASSERT_EQ(snd_open_offline(SND_OUTPUT_RATE, DEMO_DEVICE_FRAMES), 1);
        file_.resize(DEMO_MODULE_BUFFER_BYTES);
        size_t length = 0;
        ASSERT_EQ(demo_read_module(demo_data_file("afro.mod").c_str(), file_.data(), &length), 1);
        file_.resize(length);
        demo_song = DemoSongView{snd_heard_position, snd_heard_trigger_age};
    }
    static void TearDownTestSuite() { gfx_offscreen_close(); }

    // One run from its start, frame by frame at kFps, until `stop` says so
    // after a frame (given the frame's index and what it saw); the pictures
    // are read for the first `pictures` frames.
    static RunSeen play(const std::function<bool(int, const FrameSeen&)>& stop, int pictures) {
        static uint8_t buffer[DEMO_MODULE_BUFFER_BYTES];
        std::memcpy(buffer, file_.data(), file_.size());
        DemoState state;
        EXPECT_EQ(demo_run_start(state, buffer, file_.size()), 1) << snd_run_error();
        RunSeen run;
        int16_t device[2 * DEMO_DEVICE_FRAMES];
        for (int k = 0;; ++k) {
            const int64_t frame = int64_t(k) * SND_OUTPUT_RATE / kFps;
            while (int64_t(run.sound.size() / 2) <= frame) {
                snd_render(device, DEMO_DEVICE_FRAMES);
                run.sound.insert(run.sound.end(), device, device + 2 * DEMO_DEVICE_FRAMES);
            }
            snd_heard_look(double(frame));
            const float t = float(double(frame) / SND_OUTPUT_RATE);
            demo_frame_at(state, t);
            FrameSeen seen;
            seen.position = snd_heard_position();
            seen.age_18 = snd_heard_trigger_age(18);
            seen.age_19 = snd_heard_trigger_age(19);
            // Every run makes these calls alike, so their steps of the pulses
            // are alike too: they differ only where the pulses already did.
            seen.pulse_18 = demo_pulse(18, t);
            seen.pulse_19 = demo_pulse(19, t);
            seen.state = state;
            seen.picture = k < pictures ? hash_pixels() : 0;
            run.frames.push_back(seen);
            if (stop(k, seen) || k >= kLongest) return run;
        }
    }

    static std::vector<uint8_t> file_;
};

std::vector<uint8_t> RunStart::file_;

void expect_same_start(const RunSeen& fresh, const RunSeen& again, const char* how) {
    const size_t frames = std::min(fresh.frames.size(), again.frames.size());
    ASSERT_GT(frames, 0u);
    for (size_t k = 0; k < frames; ++k) {
        const FrameSeen& a = fresh.frames[k];
        const FrameSeen& b = again.frames[k];
        EXPECT_EQ(a.position, b.position) << how << ", frame " << k;
        EXPECT_EQ(a.age_18, b.age_18) << how << ", frame " << k;
        EXPECT_EQ(a.age_19, b.age_19) << how << ", frame " << k;
        EXPECT_EQ(a.pulse_18, b.pulse_18) << how << ", frame " << k;
        EXPECT_EQ(a.pulse_19, b.pulse_19) << how << ", frame " << k;
        EXPECT_EQ(std::memcmp(&a.state, &b.state, sizeof a.state), 0)
            << how << ", frame " << k << ": the demo state differs";
        EXPECT_EQ(a.picture, b.picture) << how << ", frame " << k << ": the picture differs";
        if (::testing::Test::HasFailure()) return;
    }
    const size_t samples = std::min(fresh.sound.size(), again.sound.size());
    EXPECT_TRUE(std::equal(fresh.sound.begin(), fresh.sound.begin() + samples, again.sound.begin()))
        << how << ": the sound differs";
}

}  // namespace

TEST_F(RunStart, ARunStartedAgainIsTheFirstRunOfAFreshProcess) {
    constexpr int kCompared = 4 * kFps;  // the first four seconds
    constexpr int kPictures = 2 * kFps;  // pictures read over the first two
    const RunSeen fresh =
        play([](int k, const FrameSeen&) { return k + 1 >= kCompared; }, kPictures);

    // Where a run is stopped: right after a kick (sample 18's age below 6, so
    // ages kept over would strike the next run's pulse at once), in the
    // middle of a clap's pulse, and before the song's first row is heard.
    struct Case {
        const char* how;
        std::function<bool(int, const FrameSeen&)> stop;
    };
    const Case cases[] = {
        {"stopped right after a kick",
         [](int k, const FrameSeen& s) { return k > kFps && s.age_18 < 3; }},
        {"stopped during a clap's pulse",
         [](int k, const FrameSeen& s) { return k > kFps && s.pulse_19 > 0.5; }},
        {"stopped on its first frame", [](int, const FrameSeen&) { return true; }},
    };
    for (const Case& c : cases) {
        const RunSeen stopped = play(c.stop, 0);
        ASSERT_LE(stopped.frames.size(), size_t(kLongest)) << c.how << ": never stopped";
        const RunSeen again =
            play([](int k, const FrameSeen&) { return k + 1 >= kCompared; }, kPictures);
        expect_same_start(fresh, again, c.how);
    }
}

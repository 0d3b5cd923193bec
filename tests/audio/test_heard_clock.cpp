// The heard clock against a fake device: the playback clock renders buffers
// of a small song while the test plays the device, telling the clock when it
// took each buffer; the frame heard at a given moment and the song read
// there are checked against what the ticks did, as an observer of the same
// render saw them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/audio.h"
#include "audio/heard_clock.h"
#include "player/player.h"
#include "tests/kit/module_builder.h"

namespace {

// One tick per row (speed 1), so the position moves every tick; sample 18
// every fourth row, so its trigger age runs 0..3.
ModBuilder fast_song() {
    ModBuilder b;
    b.sample_data(18, std::vector<int8_t>(64, 30));
    b.cell(0, 0, 1, 0, 0, 0xF, 1);
    for (int row = 0; row < 64; row += 4) b.cell(0, row, 0, 18, 428, 0, 0);
    return b;
}

// What an observer of the render saw at each tick.
struct SeenTick {
    uint64_t frame;
    uint32_t position;
    int32_t age_18;
};

struct FakeDevice {
    int rate;
    int buffer_frames;
    int64_t started_us = 1000000;
    std::vector<uint8_t> image;
    std::vector<SeenTick> ticks;
    std::vector<int16_t> out;

    FakeDevice(int r, int n) : rate(r), buffer_frames(n), out(2 * size_t(n)) {
        EXPECT_EQ(snd_open_offline(rate, n), 1);
        image = fast_song().build();
        EXPECT_EQ(pt_load(image.data(), image.size()), 1) << pt_error();
        snd_clock_reset();
    }

    // When buffer k is taken at the device's own pace.
    int64_t paced_us(int k) const {
        return started_us + int64_t(std::llround(double(k) * buffer_frames * 1e6 / rate));
    }

    // The device takes buffer k at `at_us` and the clock renders it.
    void take(int k, int64_t at_us) {
        EXPECT_EQ(snd_frames_rendered, uint64_t(k) * uint64_t(buffer_frames));
        snd_heard_device_took(snd_frames_rendered, buffer_frames, rate, at_us);
        const uint64_t first = snd_frames_rendered;
        struct Context {
            FakeDevice* device;
            uint64_t first;
        } context{this, first};
        snd_render_observed(
            out.data(), buffer_frames,
            [](void* c, int frame) {
                auto* x = static_cast<Context*>(c);
                x->device->ticks.push_back(
                    {x->first + uint64_t(frame), pt_position(), pt_trigger_age[18].load()});
            },
            &context);
    }

    double frames_given_now() const { return double(snd_frames_rendered); }

    void take_paced(int from, int to) {
        for (int k = from; k < to; ++k) take(k, paced_us(k));
    }

    // The song as the observer saw it at `frame`.
    SeenTick seen_at(double frame) const {
        SeenTick last = {0, SND_POSITION_BEFORE_SONG, 999999};
        for (const SeenTick& t : ticks)
            if (double(t.frame) <= frame) last = t;
        return last;
    }
};

void expect_reads_as_seen(const FakeDevice& d, double frame) {
    snd_heard_look(frame);
    const SeenTick want = d.seen_at(frame);
    EXPECT_EQ(snd_heard_position(), want.position) << "frame " << frame;
    EXPECT_EQ(snd_heard_trigger_age(18), want.age_18) << "frame " << frame;
}

}  // namespace

// At the device's pace, a frame is heard `latency` after the device would
// have taken it; at buffer boundaries, inside buffers, at both rates, and
// with the song read there as the ticks left it. Off by one buffer, the
// position read differs by more than four rows.
TEST(HeardClock, FollowsTheDevicePaceAndReadsTheSongAtTheHeardFrame) {
    struct Case {
        int rate, buffer_frames;
        int64_t latency_us;
    };
    const Case cases[] = {{44100, 4096, 92880},
                          {44100, 4096, 0},
                          {48000, 4096, 150000},
                          {44100, 1024, 40000},
                          {48000, 512, 20000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rate << " Hz, " << c.buffer_frames
                                          << " frames, latency " << c.latency_us << " us");
        FakeDevice d(c.rate, c.buffer_frames);
        d.take_paced(0, 12);
        for (int k : {0, 1, 5, 9}) {
            for (double into : {0.0, 0.25, 0.999}) {
                const double want = (k + into) * c.buffer_frames;
                const int64_t now = d.paced_us(k) + c.latency_us +
                                    int64_t(std::llround(into * c.buffer_frames * 1e6 / c.rate));
                const double heard = snd_heard_frame_at(now, c.rate, c.latency_us);
                EXPECT_NEAR(heard, want, 1.0) << "buffer " << k << " + " << into;
                expect_reads_as_seen(d, heard);
                // Rendered one buffer on, the song is elsewhere.
                snd_heard_look(heard + c.buffer_frames);
                if (k > 0 && c.buffer_frames >= 4096) {
                    EXPECT_NE(snd_heard_position(), d.seen_at(heard).position);
                }
            }
        }
    }
}

TEST(HeardClock, NothingIsHeardBeforeTheFirstFrameArrives) {
    FakeDevice d(44100, 4096);
    EXPECT_LT(snd_heard_frame_at(d.started_us, 44100, 90000), 0.0) << "the device never asked";
    EXPECT_EQ(snd_heard_look(-1.0), 0);
    EXPECT_EQ(snd_heard_position(), SND_POSITION_BEFORE_SONG);
    EXPECT_EQ(snd_heard_trigger_age(18), 999999);

    d.take_paced(0, 2);
    const double early = snd_heard_frame_at(d.started_us + 50000, 44100, 90000);
    EXPECT_LT(early, 0.0) << "taken but not yet heard";
    EXPECT_EQ(snd_heard_look(early), 0);
    EXPECT_EQ(snd_heard_position(), SND_POSITION_BEFORE_SONG);

    const double first = snd_heard_frame_at(d.started_us + 90000, 44100, 90000);
    EXPECT_NEAR(first, 0.0, 1.0);
    EXPECT_EQ(snd_heard_look(first + 0.5), 1);
    EXPECT_EQ(snd_heard_position(), 0u) << "the first row, as soon as it is heard";
}

// A device that stops asking holds the sound, so the heard frame holds; when
// it asks again both go on from there together, not from where the wall
// clock would have put them.
TEST(HeardClock, HoldsThroughAStallAndGoesOnFromWhereItHeld) {
    const int64_t latency = 90000;
    FakeDevice d(44100, 4096);
    d.take_paced(0, 5);
    const double before = snd_heard_frame_at(d.paced_us(4) + latency, 44100, latency);
    EXPECT_NEAR(before, 4 * 4096.0, 1.0);

    // Two seconds without a buffer: the frame stops within what was given,
    // whatever the clock says.
    double held = 0;
    for (int64_t ms : {200, 500, 1000, 2000}) {
        const double heard = snd_heard_frame_at(d.paced_us(4) + ms * 1000, 44100, latency);
        EXPECT_LE(heard, 5 * 4096.0) << ms << " ms into the stall";
        if (held > 0) { EXPECT_EQ(heard, held) << ms << " ms into the stall"; }
        held = heard;
    }

    // The device resumes: buffer 5 taken 2 s late, then on at its pace.
    const int64_t resumed = d.paced_us(4) + 2000000;
    for (int k = 5; k < 12; ++k) d.take(k, resumed + d.paced_us(k) - d.paced_us(5));
    for (int k : {5, 6, 8, 11}) {
        const double heard =
            snd_heard_frame_at(resumed + d.paced_us(k) - d.paced_us(5) + latency, 44100, latency);
        EXPECT_NEAR(heard, k * 4096.0, 1.0) << "buffer " << k << " after the stall";
        expect_reads_as_seen(d, heard);
    }
}

// A thread that wakes late for one buffer does not move the pace; the heard
// frame never goes back, even when a reading's inputs would have it.
TEST(HeardClock, ALateCallbackNeitherMovesThePaceNorTurnsTheFrameBack) {
    FakeDevice d(44100, 4096);
    d.take_paced(0, 4);
    d.take(4, d.paced_us(4) + 12000);  // 12 ms late
    d.take_paced(5, 8);
    EXPECT_NEAR(snd_heard_frame_at(d.paced_us(7) + 90000, 44100, 90000), 7 * 4096.0, 1.0);
    const double later = snd_heard_frame_at(d.paced_us(7) + 120000, 44100, 90000);
    EXPECT_EQ(snd_heard_frame_at(d.paced_us(7) + 110000, 44100, 90000), later);
    EXPECT_EQ(snd_heard_frame_at(d.paced_us(7) + 120000, 44100, 150000), later)
        << "a larger latency reported later";
}

// A sound server that takes two buffers at a time (as PulseAudio's null sink
// does) asks for every other one early: the pace stays put, so the heard
// frame runs on evenly instead of hopping by a buffer (the latency, measured
// against the same pace, places it).
TEST(HeardClock, BuffersTakenInPairsKeepAnEvenPace) {
    FakeDevice d(44100, 4096);
    d.take_paced(0, 2);
    double lead = 0.0;
    for (int k = 2; k < 24; ++k) {
        d.take(k, d.paced_us(k - k % 2) + 300 * (k % 2));
        if (k < 10) continue;  // the pace has seen pairs for a while
        for (int64_t into : {0, 40000, 80000}) {
            const int64_t now = d.paced_us(k) + into;
            const double heard = snd_heard_frame_at(now, 44100, 60000);
            if (heard >= d.frames_given_now()) continue;  // held at what was given
            const double this_lead = heard - double(now - d.started_us) * 0.0441;
            if (lead != 0.0) {
                EXPECT_NEAR(this_lead, lead, 1.0) << "buffer " << k << " + " << into;
            }
            lead = this_lead;
        }
    }
}

// The history keeps the last ticks; an old frame reads the oldest kept tick
// rather than whatever now fills its slot.
TEST(HeardClock, HistoryWrapsAndKeepsTheNewestTicks) {
    FakeDevice d(44100, 4096);
    const int buffers = 2 * SND_TICK_HISTORY * 882 / 4096 + 3;
    d.take_paced(0, buffers);
    ASSERT_GT(d.ticks.size(), size_t(SND_TICK_HISTORY) + 100);
    for (size_t back : {size_t(1), size_t(50), size_t(SND_TICK_HISTORY / 2)}) {
        const SeenTick& t = d.ticks[d.ticks.size() - back];
        expect_reads_as_seen(d, double(t.frame));
        expect_reads_as_seen(d, double(t.frame) + 881.0);
    }
    EXPECT_EQ(snd_heard_look(0.0), 1) << "long gone";
    const uint32_t oldest_kept = snd_heard_position();
    bool seen = false;
    for (size_t i = d.ticks.size() - SND_TICK_HISTORY; i < d.ticks.size(); ++i)
        seen = seen || d.ticks[i].position == oldest_kept;
    EXPECT_TRUE(seen) << "a position of one of the kept ticks";
}

// The web page's output reports its schedule: the frames given end
// `queued` seconds after the frame heard now.
TEST(HeardClock, FromTheQueueOfAScheduledOutput) {
    FakeDevice d(44100, 4096);
    d.take_paced(0, 3);
    EXPECT_NEAR(snd_heard_frame_from_queue(0.25, 44100), 3 * 4096.0 - 0.25 * 44100, 1e-6);
    EXPECT_EQ(snd_heard_frame_from_queue(0.30, 44100), 3 * 4096.0 - 0.25 * 44100) << "never back";
    EXPECT_EQ(snd_heard_frame_from_queue(-1.0, 44100), 3 * 4096.0) << "never past what was given";
    snd_clock_reset();
    EXPECT_LT(snd_heard_frame_from_queue(0.1, 44100), 0.0) << "a reset forgets the run";
}

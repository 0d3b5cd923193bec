// The heard clock against a fake device: the playback clock renders buffers
// of a small song while the test plays the device, telling the clock when it
// took each buffer; the frame heard at a given moment and the song read
// there are checked against what the ticks did, as an observer of the same
// render saw them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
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
        // The song renders at the one output rate; the device's pace below
        // may be another's, which the estimate follows all the same.
        EXPECT_EQ(snd_open_offline(SND_OUTPUT_RATE, n), 1);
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

// A sound server takes the song's buffers n at a time, in a rhythm of its
// own with a few ms of jitter, after a first burst that fills its queue; the
// frames read the clock at 60 Hz, at 30 Hz or as fast as an unsynced display
// lets them, each looking ahead one and a half intervals. Frames at every
// moment of the device's period (1 ms steps) must show the song at an even
// pace: none holds still, none jumps more than two intervals, and each shows
// what is heard then.
TEST(HeardClock, EveryRhythmOfTheDeviceKeepsAnEvenPace) {
    constexpr int kRate = 44100, kFrames = 4096;
    const double buffer_us = kFrames * 1e6 / kRate;
    struct Reading {
        int64_t interval_us, ahead_us;
    };
    const Reading readings[] = {{8000, 0}, {16667, 25000}, {33333, 50000}};
    for (int per_request = 1; per_request <= 4; ++per_request) {
        for (int extra_at_start : {0, 3}) {
            const int burst = per_request + extra_at_start;
            // What the server holds once its queue is full, and its sink's delay.
            const int64_t latency_us = int64_t((burst - 1) * buffer_us) + 10000;
            for (const Reading& r : readings) {
                SCOPED_TRACE(::testing::Message()
                             << per_request << " buffers a request, first burst " << burst
                             << ", a frame every " << r.interval_us << " us looking "
                             << r.ahead_us << " us ahead");
                const int64_t period_us = int64_t(per_request * buffer_us);
                long frames_read = 0, held = 0, jumps = 0, off = 0;
                double worst_off_ms = 0.0;
                for (int64_t phase_us = 0; phase_us < period_us; phase_us += 1000) {
                    snd_heard_reset();
                    const int64_t t0 = 1000000;
                    uint32_t jitter_seed = uint32_t(phase_us) * 2654435761u + 1;
                    int next_buffer = 0;
                    int64_t next_request_us = t0;
                    int request = 0;
                    // The device's own pace: the last buffer of each request on time.
                    const double pace_origin_us = t0 - (burst - 1) * buffer_us;
                    double last = -1.0;
                    for (int64_t now = t0 + phase_us; now < t0 + 3000000; now += r.interval_us) {
                        while (next_request_us <= now) {
                            const int n = request == 0 ? burst : per_request;
                            for (int i = 0; i < n; ++i)  // rendered one after another
                                snd_heard_device_took(uint64_t(next_buffer + i) * kFrames, kFrames,
                                                      kRate, next_request_us + 200 * i);
                            next_buffer += n;
                            ++request;
                            jitter_seed = jitter_seed * 1664525u + 1013904223u;
                            const int64_t jitter_us = int64_t(jitter_seed >> 8) % 3000;
                            next_request_us = t0 +
                                              int64_t((next_buffer - burst + per_request) *
                                                      buffer_us) +
                                              jitter_us;
                        }
                        const double heard = snd_heard_frame_at(now, kRate, latency_us, r.ahead_us);
                        if (heard < 0.0) continue;  // nothing heard yet
                        const double want =
                            (double(now + r.ahead_us) - pace_origin_us - double(latency_us)) *
                            kRate / 1e6;
                        const double off_ms = std::fabs(heard - want) * 1e3 / kRate;
                        if (off_ms > worst_off_ms) worst_off_ms = off_ms;
                        if (off_ms > 4.0) ++off;
                        if (last >= 0.0) {
                            ++frames_read;
                            if (heard <= last) ++held;
                            if (heard - last > 2.0 * r.interval_us * kRate / 1e6) ++jumps;
                        }
                        last = heard;
                    }
                }
                EXPECT_GT(frames_read, 100);
                EXPECT_EQ(held, 0) << "frames held still, of " << frames_read;
                EXPECT_EQ(jumps, 0) << "jumps over two intervals, of " << frames_read;
                EXPECT_EQ(off, 0) << "frames more than 4 ms from the heard song, of "
                                  << frames_read << " (worst " << worst_off_ms << " ms)";
            }
        }
    }
}

// A sound server tells when the end of the queue it holds will be heard.
// Read at any moment of the device's rhythm (just after it took its
// buffers, or just before it asks again, one to four at a time, with
// jitter and a first burst), that must give one and the same latency from
// the device's pace: the picture may not depend on when the server was
// asked. Figures that make no delay give none.
TEST(HeardClock, TheLatencyFromTheEndOfTheQueueIsTheSameAtEveryMoment) {
    constexpr int kRate = 44100, kFrames = 4096;
    const double buffer_us = kFrames * 1e6 / kRate;
    for (int per_request = 1; per_request <= 4; ++per_request) {
        for (int64_t sink_us : {int64_t(5000), int64_t(60000), int64_t(380000)}) {
            snd_heard_reset();
            const int64_t t0 = 1000000;
            const int burst = per_request + 2;
            // The first burst fills the queue; the sink's delay comes after it.
            const int64_t behind_us = int64_t((burst - 1) * buffer_us) + sink_us;
            SCOPED_TRACE(::testing::Message() << per_request << " buffers a request, heard "
                                              << behind_us << " us after the pace");
            // Frame f is heard at a steady line: the sink plays on, whatever
            // the requests do; the last buffer of each request on time.
            const double pace_origin_us = t0 - (burst - 1) * buffer_us;
            auto heard_at_us = [&](double f) {
                return pace_origin_us + double(behind_us) + f * 1e6 / kRate;
            };
            uint32_t seed = uint32_t(per_request * 7919 + behind_us);
            int next_buffer = 0, request = 0;
            int64_t next_request_us = t0;
            double lowest = 1e18, highest = -1e18;
            for (int64_t now = t0; now < t0 + 3000000; now += 700) {
                while (next_request_us <= now) {
                    const int n = request == 0 ? burst : per_request;
                    for (int i = 0; i < n; ++i)
                        snd_heard_device_took(uint64_t(next_buffer + i) * kFrames, kFrames, kRate,
                                              next_request_us + 200 * i);
                    next_buffer += n;
                    ++request;
                    seed = seed * 1664525u + 1013904223u;
                    next_request_us = t0 + int64_t((next_buffer - burst + per_request) * buffer_us) +
                                      int64_t(seed >> 8) % 3000;
                }
                const SndDeviceTiming t = snd_heard_device_timing();
                const int64_t tail_after_us =
                    int64_t(std::llround(heard_at_us(double(t.frames_given)) - double(now)));
                const int64_t latency = snd_heard_latency_from_tail(t, kRate, now, tail_after_us);
                ASSERT_GE(latency, 0) << "at " << now - t0 << " us";
                lowest = std::min(lowest, double(latency));
                highest = std::max(highest, double(latency));
            }
            // Within the jitter of the requests, which moves the pace itself.
            EXPECT_NEAR(lowest, double(behind_us), 3000.0);
            EXPECT_NEAR(highest, double(behind_us), 3000.0);
        }
    }
    SndDeviceTiming none{};
    EXPECT_EQ(snd_heard_latency_from_tail(none, kRate, 1000000, 50000), -1) << "nothing taken";
    SndDeviceTiming t{};
    t.origin_us = 1000000;
    t.frames_given = 4096;
    t.buffers_taken = 1;
    const int64_t paced_end = 1000000 + int64_t(4096 * 1e6 / kRate);
    EXPECT_EQ(snd_heard_latency_from_tail(t, kRate, paced_end, -1), -1) << "a negative queue";
    EXPECT_EQ(snd_heard_latency_from_tail(t, kRate, paced_end, 20000000), -1) << "beyond 10 s";
    EXPECT_EQ(snd_heard_latency_from_tail(t, kRate, paced_end - 50000, 10000), -1)
        << "heard before it was given";
    EXPECT_EQ(snd_heard_latency_from_tail(t, 0, paced_end, 50000), -1) << "no rate";
    EXPECT_NEAR(double(snd_heard_latency_from_tail(t, kRate, paced_end, 50000)), 50000.0, 1.0);
}

// SDL 2 feeding a sound server: the server asks for room after each block
// its sink renders, SDL writes what it asks for, and SDL's callback runs
// for the next buffer only when the last one is all written. So part of
// the last buffer given is often in SDL's hands when the server is asked,
// and an answer drawn through the end of the server's queue comes out
// early by that (up to a buffer). Asked now and then at every phase, the
// line kept must never be late, and early by a few milliseconds at most
// (what SDL held at the best of the answers kept), and so must the frames
// heard by it, at the default latency and at a long one.
TEST(HeardClock, TheLineKeptFromTheServersAnswersIsTheHeardOne) {
    constexpr int kRate = 44100, kFrames = 4096;
    struct Server {
        int block_frames, queue_frames;  // the sink's block, the stream's queue when full
    };
    for (const Server& server : {Server{1164, 2940}, Server{7938, 9702}}) {
        SCOPED_TRACE(::testing::Message() << "blocks of " << server.block_frames
                                          << " frames, queue " << server.queue_frames);
        snd_heard_reset();
        SndHeardLine line;
        const int64_t t0 = 1000000;
        const double block_us = server.block_frames * 1e6 / kRate;
        // The sink starts to play at t0 + 50 ms: frame f is heard then.
        const double heard_zero_us = t0 + 50000.0;
        int64_t given = 0, written = 0, asked_for = server.queue_frames;
        double earliest_answer_off_us = 0.0;
        // SDL writes what the server asked for, and fills the next buffer
        // whenever the last one is all written.
        auto feed = [&](int64_t now) {
            for (;;) {
                written = std::min(given, asked_for);
                if (written < given || asked_for <= given) return;
                snd_heard_device_took(uint64_t(given), kFrames, kRate, now);
                given += kFrames;
            }
        };
        feed(t0);
        int64_t line_zero = 0;
        uint32_t seed = uint32_t(server.block_frames);
        for (int k = 1; k * block_us < 8e6; ++k) {
            // The sink renders block k - 1 as it starts to play and asks for room.
            const int64_t render = int64_t(heard_zero_us + (k - 1) * block_us);
            asked_for = int64_t(k) * server.block_frames + server.queue_frames;
            feed(render);
            // The server is asked now and then between two renders.
            seed = seed * 1664525u + 1013904223u;
            if (seed % 3 != 0) continue;
            const int64_t asked = render + 1000 + int64_t(seed >> 8) % int64_t(block_us - 2000);
            const SndDeviceTiming t = snd_heard_device_timing();
            const int64_t tail_after = int64_t(heard_zero_us + written * 1e6 / kRate) - asked;
            const int64_t latency = snd_heard_latency_from_tail(t, kRate, asked, tail_after);
            ASSERT_GE(latency, 0);
            const int64_t zero = t.origin_us + latency;
            earliest_answer_off_us = std::min(earliest_answer_off_us, double(zero) - heard_zero_us);
            line_zero = snd_heard_line_note(line, zero);
            if (line.count < SND_LINE_ANSWERS / 2) continue;
            EXPECT_LE(double(line_zero), heard_zero_us + 500.0) << "at " << asked - t0 << " us";
            EXPECT_GE(double(line_zero), heard_zero_us - 8000.0) << "at " << asked - t0 << " us";
            // What the frames read by it: the song heard then.
            const double heard = snd_heard_frame_at(asked, kRate, line_zero - t.origin_us);
            const double off_ms = (heard - (asked - heard_zero_us) * kRate / 1e6) * 1e3 / kRate;
            EXPECT_TRUE(off_ms > -0.5 && off_ms < 8.0) << off_ms << " ms ahead";
        }
        // Single answers were early by much of a buffer: the case is real.
        EXPECT_LT(earliest_answer_off_us, -20000.0);
    }
}

// A device that takes its buffers three at a time and then stops asking:
// the frames go on through its rhythm and hold once it is overdue, at a
// frame it was given, however far they look ahead of the real time.
TEST(HeardClock, ADeviceOfLongRhythmHoldsOnlyWhenOverdue) {
    constexpr int kRate = 44100, kFrames = 4096;
    const int64_t buffer_us = 92880;
    const int64_t latency_us = 2 * buffer_us + 10000;
    for (int64_t ahead_us : {int64_t(0), int64_t(50000)}) {
        snd_heard_reset();
        for (int k = 0; k < 15; ++k)  // five requests of three buffers
            snd_heard_device_took(uint64_t(k) * kFrames, kFrames, kRate,
                                  1000000 + (k / 3) * 3 * buffer_us + 200 * (k % 3));
        const int64_t last_request = 1000000 + 4 * 3 * buffer_us;
        // Through the whole of its rhythm, and a little past it, the sound plays.
        double last = -1.0;
        for (int64_t t = last_request; t < last_request + 3 * buffer_us + 15000; t += 5000) {
            const double heard = snd_heard_frame_at(t, kRate, latency_us, ahead_us);
            EXPECT_GT(heard, last) << "held " << (t - last_request) << " us after the request";
            last = heard;
        }
        // Well past it the device has stopped: the frames hold.
        const double held = snd_heard_frame_at(last_request + 3 * buffer_us + 30000, kRate,
                                               latency_us, ahead_us);
        for (int64_t ms : {100, 500, 2000})
            EXPECT_EQ(snd_heard_frame_at(last_request + ms * 1000 + 3 * buffer_us, kRate,
                                         latency_us, ahead_us),
                      held)
                << ahead_us << " us ahead, " << ms << " ms into the stall";
        EXPECT_LE(held - double(ahead_us) * kRate / 1e6, 15.0 * kFrames);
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

// Values from outside the clock that are not numbers, or absurd: a queue
// length of NaN or infinity from the page's script, a latency or look-ahead
// no output has. None of them moves the clock, lets it go back afterwards,
// or turns a reading into NaN.
TEST(HeardClock, ValuesThatAreNotNumbersChangeNothing) {
    const double kNaN = std::nan("");
    const double kInf = std::numeric_limits<double>::infinity();
    FakeDevice d(44100, 4096);
    d.take_paced(0, 3);
    const double first = snd_heard_frame_from_queue(0.25, 44100);
    for (double queued : {kNaN, kInf, -kInf, -kNaN}) {
        EXPECT_EQ(snd_heard_frame_from_queue(queued, 44100), first) << queued;
    }
    EXPECT_EQ(snd_heard_frame_from_queue(0.30, 44100), first) << "still never back";
    EXPECT_NEAR(snd_heard_frame_from_queue(0.20, 44100), 3 * 4096.0 - 0.20 * 44100, 1e-6);

    snd_clock_reset();
    d.take_paced(0, 3);
    const int64_t now = d.paced_us(2) + 50000;
    const double right = snd_heard_frame_at(now, 44100, 0);
    for (int64_t latency : {INT64_MIN, int64_t(-5000), INT64_MAX}) {
        const double heard = snd_heard_frame_at(now, 44100, latency, INT64_MAX);
        EXPECT_TRUE(std::isfinite(heard)) << latency;
        EXPECT_EQ(heard, right) << latency << ": as with none";
    }
}

// Once the first row has been heard, no reading goes back to before the
// song: not a frame before the first tick, not a frame that is not a number
// (which once read the oldest tick kept, ten seconds back).
TEST(HeardClock, AfterTheFirstRowNoReadingGoesBackBeforeTheSong) {
    const double kInf = std::numeric_limits<double>::infinity();
    for (int buffers : {3, 2 * SND_TICK_HISTORY * 882 / 4096 + 3}) {  // the second wraps
        SCOPED_TRACE(::testing::Message() << buffers << " buffers");
        FakeDevice d(44100, 4096);
        d.take_paced(0, buffers);
        const double now = double(d.ticks.back().frame) + 10.0;
        ASSERT_EQ(snd_heard_look(now), 1);
        const SeenTick newest = d.seen_at(now);
        ASSERT_EQ(snd_heard_position(), newest.position);
        std::vector<double> frames = {std::nan(""), kInf, -kInf};
        if (buffers == 3) frames.insert(frames.end(), {-1.0, -1e9});  // before the first tick
        for (double frame : frames) {
            EXPECT_EQ(snd_heard_look(frame), 1) << frame;
            EXPECT_EQ(snd_heard_position(), newest.position) << frame;
            EXPECT_EQ(snd_heard_trigger_age(18), newest.age_18) << frame;
        }
        snd_clock_reset();
        EXPECT_EQ(snd_heard_look(now), 0) << "a new run starts before the song";
        EXPECT_EQ(snd_heard_position(), SND_POSITION_BEFORE_SONG);
    }
}

// Playback as the production runs it: an audio-like thread ticks the
// sequencer (through snd_render, or as fast as it can) while the main thread
// polls the song position and the trigger ages of the pulse samples without
// a lock, as the frame loop does. Built under ThreadSanitizer it must run
// with no report; in every build every position the main thread reads must
// be one the song really has, and every age a whole value.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "audio/audio.h"
#include "audio/heard_clock.h"
#include "player/player.h"
#include "tests/kit/heard_stress.h"
#include "tests/kit/module_builder.h"

namespace {

// Positions of the songs here lie in -128..383; index = position + 128.
using PositionSet = std::array<bool, 512>;

bool in_set(const PositionSet& set, int32_t position) {
    const int32_t i = position + 128;
    return i >= 0 && i < int32_t(set.size()) && set[size_t(i)];
}

// Every position the song shows between two ticks over its first `ticks`
// ticks, -37 before the first one included, with nothing running beside it.
// The song is then left loaded afresh, at its start. The loader converts its
// buffer in place, so each load gets a fresh copy; the copies live as long
// as the process, because the mixer's voices keep pointing into the sample
// data of a song after another is loaded.
PositionSet positions_between_ticks(const std::vector<uint8_t>& bytes, int ticks) {
    static std::deque<std::vector<uint8_t>> loaded;
    PositionSet shown{};
    std::vector<uint8_t>& copy = loaded.emplace_back(bytes);
    EXPECT_EQ(pt_load(copy.data(), copy.size()), 1) << pt_error();
    for (int i = 0; i <= ticks; ++i) {
        const int32_t p = int32_t(pt_position());
        EXPECT_TRUE(p >= -128 && p < 384) << p;
        if (p >= -128 && p < 384) shown[size_t(p + 128)] = true;
        pt_tick();
        pt_update_trigger_ages();
    }
    std::vector<uint8_t>& playing = loaded.emplace_back(bytes);
    EXPECT_EQ(pt_load(playing.data(), playing.size()), 1) << pt_error();
    return shown;
}

// Two orders at one tick per row. Order 0 breaks at row 10 to row 20 of
// order 1, which plays to its end; so order 0 only ever shows rows 0..9 and
// 63, order 1 only rows 20..63. A read that takes the row of one position
// and the order of another (rows 20..62 with order 0, rows 0..10 with order
// 1) is then a position this song never has.
std::vector<uint8_t> break_song() {
    ModBuilder m;
    m.song_length = 2;
    m.orders[0] = 0;
    m.orders[1] = 1;
    m.sample(18, 32, 64);
    m.cell(0, 0, 0, 18, 428, 15, 1);   // speed 1: every tick starts a row
    m.cell(0, 10, 1, 0, 0, 13, 0x20);  // break to row 20 of the next order
    m.cell(1, 20, 0, 18, 428, 0, 0);
    return m.build();
}

// Every effect at one tick per row (many position changes), opened offline
// and loaded at its start; returns the positions it shows between ticks.
PositionSet open_song_of_every_effect() {
    ModBuilder m = mod_all_effects();
    m.cell(0, 0, 0, 18, 428, 15, 1);
    snd_open_offline(44100, 4096);
    // 300 buffers hold at most 2,900 ticks (tempo 255); the song loops long before.
    const PositionSet shown = positions_between_ticks(m.build(), 20000);
    snd_clock_reset();
    return shown;
}

}  // namespace

TEST(ThreadedPlayback, MainThreadReadsWhileAudioThreadTicks) {
    const PositionSet shown = open_song_of_every_effect();

    // The renders are over in some 20 ms, less than a busy machine may keep
    // this thread waiting for a core: they start once it polls.
    std::atomic<bool> done{false}, polling{false};
    std::thread audio([&] {
        while (!polling.load(std::memory_order_acquire)) std::this_thread::yield();
        static int16_t out[4096 * 2];
        for (int i = 0; i < 300; ++i) snd_render(out, 4096);
        done.store(true, std::memory_order_release);
    });

    // The start-up wait: the first tick moves the song from -37 to 0.
    long polls = 0, bad_positions = 0, bad_ages = 0;
    while (!done.load(std::memory_order_acquire)) {
        ++polls;
        polling.store(true, std::memory_order_release);
        if (!in_set(shown, int32_t(pt_position()))) ++bad_positions;
        for (int s : {18, 19}) {
            // -1 between a trigger and the same tick's increment.
            int32_t age = pt_trigger_age[s].load(std::memory_order_relaxed);
            if (age < -1) ++bad_ages;
        }
    }
    audio.join();
    EXPECT_GT(polls, 0);
    EXPECT_EQ(bad_positions, 0);
    EXPECT_EQ(bad_ages, 0);
    EXPECT_LT(pt_trigger_age[18].load(), 100) << "the kick of every row was never seen";
}

// The frame loop ends the production on the position it reads, so a read
// must always give a position the song really had. A writer ticks as fast as
// it can while the main thread checks every position it reads against those
// the same song shows between ticks when nothing runs beside it. That the
// reader sees the song move must not hang on how the threads are scheduled:
// after each round of ticks the writer waits until the reader has read the
// position it left, so the reader sees at least one position per round
// however little time it gets.
TEST(ThreadedPlayback, PositionIsNeverTornAcrossAnOrderChange) {
    const std::vector<uint8_t> bytes = break_song();
    snd_open_offline(44100, 4096);
    const PositionSet shown = positions_between_ticks(bytes, 1000);
    ASSERT_TRUE(in_set(shown, 163) && in_set(shown, 0) && in_set(shown, 63));
    ASSERT_FALSE(in_set(shown, 20)) << "the song must leave room for a torn read to show";
    ASSERT_FALSE(in_set(shown, 105));

    // The song cycles every 55 ticks (rows 0..10 of order 0, 20..63 of order
    // 1, one tick a row), which shares no factor with 1024: each of the first
    // 55 rounds ends at a position of its own.
    constexpr int kTicksPerRound = 1024;
    constexpr int kMinRounds = 16;
    std::atomic<bool> done{false};
    std::atomic<int> rounds_done{0};  // the writer's, after its round's last tick
    std::atomic<int> rounds_read{0};  // the reader's, once it has read that position
    std::atomic<int32_t> left_at[kMinRounds] = {};
    std::thread writer([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
        int round = 0;
        do {
            for (int i = 0; i < kTicksPerRound; ++i) {
                pt_tick();
                pt_update_trigger_ages();
            }
            if (round < kMinRounds) {
                left_at[round].store(int32_t(pt_position()), std::memory_order_relaxed);
                rounds_done.store(round + 1, std::memory_order_release);
                while (rounds_read.load(std::memory_order_acquire) <= round)
                    std::this_thread::yield();
            }
            ++round;
        } while (round < kMinRounds || std::chrono::steady_clock::now() < until);
        done.store(true, std::memory_order_release);
    });

    long torn = 0, bad_ages = 0;
    int32_t first_torn = 0;
    std::vector<int32_t> read_after_round;
    while (!done.load(std::memory_order_acquire)) {
        const int round = rounds_done.load(std::memory_order_acquire);
        const int32_t p = int32_t(pt_position());
        if (!in_set(shown, p) && torn++ == 0) first_torn = p;
        if (pt_trigger_age[18].load(std::memory_order_relaxed) < -1) ++bad_ages;
        if (round > int(read_after_round.size())) {
            // The writer waits for this: the position is still the one it left.
            read_after_round.push_back(p);
            rounds_read.store(round, std::memory_order_release);
        }
    }
    writer.join();
    EXPECT_EQ(torn, 0) << "positions this song never has were read, the first " << first_torn;
    EXPECT_EQ(bad_ages, 0);
    ASSERT_EQ(read_after_round.size(), size_t(kMinRounds));
    for (int r = 0; r < kMinRounds; ++r)
        EXPECT_EQ(read_after_round[size_t(r)], left_at[r].load()) << "round " << r;
    std::sort(read_after_round.begin(), read_after_round.end());
    EXPECT_EQ(
        std::unique(read_after_round.begin(), read_after_round.end()) - read_after_round.begin(),
        kMinRounds)
        << "the reader saw the song move";
}

// The heard clock as the frames read it while the audio thread records its
// ticks and the device's timing: every song position read through it is one
// the song really has, every age a whole one, and the heard frame only goes
// forward and never past the frames given.
TEST(ThreadedPlayback, HeardClockIsReadWholeWhileTheAudioThreadRecords) {
    const PositionSet shown = open_song_of_every_effect();

    std::atomic<bool> done{false};
    std::thread audio([&] {
        static int16_t out[4096 * 2];
        for (int k = 0; k < 300; ++k) {
            // The device's pace on a clock of its own: 4,096 frames at 44.1 kHz.
            snd_heard_device_took(snd_frames_rendered, 4096, 44100, int64_t(k) * 92880);
            snd_render(out, 4096);
        }
        done.store(true, std::memory_order_release);
    });

    long reads = 0, failed = 0, bad_positions = 0, bad_ages = 0, backwards = 0;
    bool heard_first_row = false;
    double last = -1.0;
    while (!done.load(std::memory_order_acquire)) {
        // Far in the future: the newest frame given, whose ticks are being written.
        const double heard = snd_heard_frame_at(int64_t(1) << 40, 44100, 0);
        if (heard < last) ++backwards;
        last = heard;
        for (double frame : {heard, heard - 20000.0}) {
            const int found = snd_heard_look(frame);
            if (!heard_first_row) {
                // Until the first row is heard a look may find nothing.
                heard_first_row = found == 1;
                if (!found) continue;
            }
            ++reads;
            // After it, a look that finds nothing would end the production.
            if (!found || snd_heard_position() == SND_POSITION_BEFORE_SONG) ++failed;
            if (!in_set(shown, int32_t(snd_heard_position()))) ++bad_positions;
            for (int s : {18, 19})
                if (snd_heard_trigger_age(s) < 0) ++bad_ages;
        }
    }
    audio.join();
    EXPECT_GT(reads, 0);
    EXPECT_EQ(failed, 0) << "looks after the first row that found no song";
    EXPECT_EQ(bad_positions, 0);
    EXPECT_EQ(bad_ages, 0);
    EXPECT_EQ(backwards, 0);
    EXPECT_EQ(snd_heard_frame_at(int64_t(1) << 40, 44100, 0), 300.0 * 4096);
}

// The real song on two threads, the writer running its ticks far faster than
// a device would (see tests/kit/heard_stress.h): once the first row has been
// heard, not one reading may say "before the song" (the position then reads
// past 1550 and the production ends), nor fail, nor give a position the song
// never shows. On two cores the threads race; on one the reader is
// preempted at any point of a look, with the writer going round the history
// meanwhile. bench/realtime's bench_heard_reads runs it for 50 million reads.
TEST(ThreadedPlayback, TheRealSongIsNeverReadAsBeforeTheSongAfterItsFirstRow) {
    std::ifstream file(ZK_SOURCE_DIR "/data/afro.mod", std::ios::binary);
    ASSERT_TRUE(file.good());
    const std::vector<uint8_t> song{std::istreambuf_iterator<char>(file), {}};
    for (bool one_core : {false, true}) {
        SCOPED_TRACE(one_core ? "one core" : "two cores");
        HeardStressOptions options;
        options.reads = 20000000;
        options.seconds = 1.5;
        options.one_core = one_core;
        const HeardStressResult r = heard_stress_run(song, options);
        EXPECT_GT(r.reads, 10000u);
        EXPECT_GT(r.ticks, 2u * SND_TICK_HISTORY) << "the history went round";
        EXPECT_EQ(r.before_song, 0u) << "of " << r.reads << " reads";
        EXPECT_EQ(r.failed, 0u) << "of " << r.reads << " reads";
        EXPECT_EQ(r.unknown_positions, 0u) << "of " << r.reads << " reads";
    }
}

// The heard clock's two-thread stress run (heard_stress.h).
#include "tests/kit/heard_stress.h"

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <thread>

#include "audio/audio.h"
#include "audio/heard_clock.h"
#include "player/player.h"

namespace {

constexpr int kRate = 44100;
constexpr int kDeviceFrames = 4096;

// Every position the song shows between ticks over its first `ticks` ticks
// (it loops long before), with nothing running beside it.
std::vector<bool> positions_shown(int ticks) {
    std::vector<bool> shown(1 << 16, false);
    for (int i = 0; i < ticks; ++i) {
        pt_tick();
        pt_update_trigger_ages();
        const uint32_t p = pt_position();
        if (p < shown.size()) shown[p] = true;
    }
    return shown;
}

// The player keeps pointers into the loaded bytes for as long as the song
// plays, and the mixer's voices into its samples after that: every copy
// loaded here lives as long as the process.
bool load(const std::vector<uint8_t>& module) {
    static std::deque<std::vector<uint8_t>> loaded;
    std::vector<uint8_t>& copy = loaded.emplace_back(module);
    return pt_load(copy.data(), copy.size()) == 1;
}

void to_first_core() {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(0, &one);
    pthread_setaffinity_np(pthread_self(), sizeof one, &one);
}

}  // namespace

HeardStressResult heard_stress_run(const std::vector<uint8_t>& module,
                                   const HeardStressOptions& options) {
    HeardStressResult result;
    if (!snd_open_offline(kRate, kDeviceFrames) || !load(module)) return result;
    const std::vector<bool> shown = positions_shown(20000);
    if (!load(module)) return result;
    snd_clock_reset();

    std::atomic<bool> stop{false};
    std::atomic<uint64_t> ticks{0};
    std::thread writer([&] {
        if (options.one_core) to_first_core();
        uint64_t frame = 0, next_buffer = 0, n = 0;
        int64_t device_us = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            if (frame >= next_buffer) {
                snd_heard_device_took(next_buffer, kDeviceFrames, kRate, device_us);
                next_buffer += kDeviceFrames;
                device_us += 92880;
            }
            pt_tick();
            pt_update_trigger_ages();
            pt_update_tick_length();
            snd_heard_record_tick(frame);
            frame += uint64_t(pt_samples_per_tick > 0 ? pt_samples_per_tick : 882);
            ++n;
        }
        ticks.store(n, std::memory_order_relaxed);
    });

    if (options.one_core) to_first_core();
    // Now, and as the frames of a display, a loaded machine and a long
    // latency read it: up to two seconds behind the newest frame given.
    const double lags[] = {0.0, 2205.0, 8820.0, 88200.0};
    const auto began = std::chrono::steady_clock::now();
    bool heard = false;
    uint64_t looks = 0;
    while (result.reads < options.reads) {
        const double given = double(snd_heard_device_timing().frames_given);
        const double frame = given - lags[looks++ & 3];
        const int found = snd_heard_look(frame);
        if (!heard) {
            heard = found == 1 && snd_heard_position() != SND_POSITION_BEFORE_SONG;
            if (!heard && looks > (uint64_t(1) << 32)) break;  // the song never started
            continue;
        }
        ++result.reads;
        const uint32_t position = snd_heard_position();
        if (found != 1) ++result.failed;
        if (position == SND_POSITION_BEFORE_SONG)
            ++result.before_song;
        else if (position >= shown.size() || !shown[position])
            ++result.unknown_positions;
        if ((result.reads & ((1u << 16) - 1)) == 0) {
            if (options.progress != nullptr && (result.reads & ((1u << 20) - 1)) == 0)
                options.progress(result.reads);
            if (options.seconds > 0.0 &&
                std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() >
                    options.seconds)
                break;
        }
    }
    stop.store(true, std::memory_order_relaxed);
    writer.join();
    result.ticks = ticks.load(std::memory_order_relaxed);
    return result;
}

// How long each 4,096-frame audio buffer takes to render, over a whole run of
// the song as the production plays it (from the first tick to position
// 1550), against the buffer's deadline of 4096 / 44100 s = 92.9 ms. The goal
// is a worst case below 1 % of the deadline. Uses data/afro.mod when it is
// there; otherwise a generated song with every effect, for two minutes.
// Both the wall time and the thread's CPU time of each buffer are reported:
// on a busy machine the wall time also holds the time the thread was not
// scheduled, which no code of ours can change.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <vector>

#include "demo/production.h"
#include "audio/audio.h"
#include "player/player.h"
#include "tests/kit/module_builder.h"

namespace {

constexpr int kFrames = DEMO_DEVICE_FRAMES;
constexpr double kDeadlineMs = 1000.0 * kFrames / SND_OUTPUT_RATE;
constexpr int kMaxBuffers = 2 * 60 * SND_OUTPUT_RATE / kFrames;  // a song that never ends
constexpr size_t kModuleBuffer = DEMO_MODULE_BUFFER_BYTES;

double thread_cpu_ms() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
}

struct Summary {
    double worst, p99, mean;
};

Summary summarise(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double t : v) sum += t;
    return {v.back(), v[std::min(v.size() - 1, size_t(v.size() * 0.99))], sum / v.size()};
}

std::vector<uint8_t> song(const char** name) {
    std::ifstream in(ZK_SOURCE_DIR "/data/afro.mod", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    if (!bytes.empty()) {
        *name = "data/afro.mod";
        return bytes;
    }
    *name = "generated song with every effect";
    return mod_all_effects().build();
}

void BM_SongBufferRenderTime(benchmark::State& state) {
    const char* name = nullptr;
    const std::vector<uint8_t> pristine = song(&name);
    static std::vector<uint8_t> buffer(kModuleBuffer);
    static int16_t out[kFrames * 2];
    std::vector<double> times_ms, cpu_ms;
    times_ms.reserve(kMaxBuffers);
    cpu_ms.reserve(kMaxBuffers);
    for (auto _ : state) {
        // The loader converts in place: every run starts from the file's bytes.
        std::fill(buffer.begin(), buffer.end(), 0);
        std::copy(pristine.begin(), pristine.begin() + std::min(pristine.size(), kModuleBuffer),
                  buffer.begin());
        snd_open_offline(SND_OUTPUT_RATE, kFrames);
        if (!snd_run_start(buffer.data(), buffer.size())) {
            state.SkipWithError(snd_run_error());
            return;
        }
        times_ms.clear();
        cpu_ms.clear();
        for (int b = 0; b < kMaxBuffers; ++b) {
            const double c0 = thread_cpu_ms();
            auto t0 = std::chrono::steady_clock::now();
            snd_render(out, kFrames);
            auto t1 = std::chrono::steady_clock::now();
            cpu_ms.push_back(thread_cpu_ms() - c0);
            times_ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            benchmark::DoNotOptimize(out);
            if (int32_t(pt_position()) >= int32_t(DEMO_END_POSITION)) break;
        }
    }
    const Summary wall = summarise(times_ms), cpu = summarise(cpu_ms);
    state.counters["buffers"] = double(times_ms.size());
    state.counters["worst_ms"] = wall.worst;
    state.counters["worst_pct_deadline"] = 100.0 * wall.worst / kDeadlineMs;
    state.counters["cpu_worst_ms"] = cpu.worst;
    state.counters["cpu_worst_pct_deadline"] = 100.0 * cpu.worst / kDeadlineMs;
    state.counters["mean_ms"] = wall.mean;
    std::fprintf(stderr,
                 "realtime: %s, %zu buffers of %d frames, deadline %.1f ms (last run)\n"
                 "realtime:   wall  worst %.3f ms = %.2f %%, p99 %.3f ms, mean %.3f ms = %.2f %%\n"
                 "realtime:   cpu   worst %.3f ms = %.2f %%, p99 %.3f ms, mean %.3f ms = %.2f %%\n",
                 name, times_ms.size(), kFrames, kDeadlineMs, wall.worst,
                 100.0 * wall.worst / kDeadlineMs, wall.p99, wall.mean,
                 100.0 * wall.mean / kDeadlineMs, cpu.worst, 100.0 * cpu.worst / kDeadlineMs,
                 cpu.p99, cpu.mean, 100.0 * cpu.mean / kDeadlineMs);
}

}  // namespace

BENCHMARK(BM_SongBufferRenderTime)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();

// bench_sync_clicks: the sound server's own account of when a sound is heard,
// for the sync benchmark to calibrate its recording against.
//
//   bench_sync_clicks SECONDS
//
// Plays, through PulseAudio's default sink, a stream that is silent in the
// left channel and has a short click in the right channel every half second
// or so (irregularly, so that no click is taken for its neighbour). After
// each click is handed over it prints the wall-clock time (seconds, the
// clock ffmpeg stamps its recordings with) at which the server says the
// click's first sample is played: what it holds before it and the sink's
// own delay, as a player that keeps pictures in step with a sound server
// reads them.
//
// The left channel stays untouched, so the benchmark still finds the
// program's sound bit for bit there; the clicks are what the right channel
// holds beyond the program's own. The stream asks for a long latency, so
// that the sink's block length keeps following the program measured.
#include <pulse/error.h>
#include <pulse/simple.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr int kRate = 44100;
constexpr int kChunkFrames = 441;        // 10 ms handed over at a time
constexpr int kClickFrames = 8;
constexpr int16_t kClickLevel = 3000;    // well clear of clipping on top of the song
constexpr unsigned kLatencyMs = 1000;

volatile std::sig_atomic_t stop = 0;

int64_t wall_clock_us() {
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// 0.45 to 0.65 s between clicks, the same sequence every run.
int next_gap(uint32_t* seed) {
    *seed = *seed * 1664525u + 1013904223u;
    return kRate * 45 / 100 + int((*seed >> 8) % uint32_t(kRate / 5));
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc == 2 ? std::atoi(argv[1]) : 0;
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: bench_sync_clicks SECONDS\n");
        return 2;
    }
    std::signal(SIGTERM, [](int) { stop = 1; });
    std::signal(SIGINT, [](int) { stop = 1; });
    const pa_sample_spec format = {PA_SAMPLE_S16LE, kRate, 2};
    pa_buffer_attr attr;
    std::memset(&attr, 0xff, sizeof attr);  // the server's defaults, but for the length
    attr.tlength = uint32_t(pa_usec_to_bytes(pa_usec_t(kLatencyMs) * 1000, &format));
    int error = 0;
    pa_simple* stream = pa_simple_new(nullptr, "bench_sync_clicks", PA_STREAM_PLAYBACK, nullptr,
                                      "clicks", &format, nullptr, &attr, &error);
    if (stream == nullptr) {
        std::fprintf(stderr, "bench_sync_clicks: no sound server: %s\n", pa_strerror(error));
        return 1;
    }
    uint32_t seed = 12345;
    int64_t frames = 0, click_at = kRate;
    const int64_t end = int64_t(seconds) * kRate;
    int16_t chunk[2 * kChunkFrames];
    while (!stop && frames < end) {
        std::memset(chunk, 0, sizeof chunk);
        const bool click = click_at >= frames && click_at < frames + kChunkFrames;
        if (click)
            for (int i = int(click_at - frames); i < kChunkFrames && i < click_at - frames + kClickFrames; ++i)
                chunk[2 * i + 1] = kClickLevel;
        if (pa_simple_write(stream, chunk, sizeof chunk, &error) < 0) {
            std::fprintf(stderr, "bench_sync_clicks: the stream broke: %s\n", pa_strerror(error));
            break;
        }
        if (click) {
            // The latency is that of the last frame handed over.
            const pa_usec_t latency = pa_simple_get_latency(stream, &error);
            const int64_t after = frames + kChunkFrames - click_at;
            const int64_t played_us = wall_clock_us() + int64_t(latency) - after * 1000000 / kRate;
            std::printf("%.6f\n", double(played_us) / 1e6);
            std::fflush(stdout);
            click_at += next_gap(&seed);
        }
        frames += kChunkFrames;
    }
    pa_simple_free(stream);
    return 0;
}

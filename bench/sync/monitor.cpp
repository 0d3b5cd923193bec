// bench_sync_monitor: when the sink plays its sound, by the sink's own
// rhythm rather than anyone's account of it.
//
//   bench_sync_monitor SOURCE SOUND_FILE ARRIVALS_FILE
//
// Records SOURCE (the sink's monitor) in small fragments and writes the
// sound (16-bit stereo, as it came) to SOUND_FILE and, for every fragment,
// a line "TIME FIRST FRAMES" to ARRIVALS_FILE: the wall-clock time
// (CLOCK_REALTIME, the clock ffmpeg stamps its recordings with) at which
// it arrived, the index of its first frame in the sound file and its length.
//
// A null sink renders a block from its streams as the block starts to play;
// its monitor holds back what the sink has not played yet (the sink could
// still take it back) and lets it go at the next block, together with the
// first piece of that block, which starts to play then. So the arrivals come
// in bursts, one per block, and each ends with the piece that starts to play
// when it arrives (analysis.arrival_bursts). That holds whatever the sink's
// block length, and it asks no one for a latency. The stream is made
// without PA_STREAM_ADJUST_LATENCY, so that its small fragments do not pull
// the sink's latency down and change what is measured.
#include <pulse/pulseaudio.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

constexpr int kRate = 44100;
constexpr uint32_t kFragmentFrames = 441;  // 10 ms

volatile std::sig_atomic_t stop = 0;

struct Recorder {
    std::FILE* sound = nullptr;
    std::FILE* arrivals = nullptr;
    uint64_t frames = 0;
    bool failed = false;
};

double wall_clock() {
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void on_read(pa_stream* stream, size_t, void* data) {
    auto* rec = static_cast<Recorder*>(data);
    const double now = wall_clock();
    const void* bytes = nullptr;
    size_t length = 0;
    while (pa_stream_readable_size(stream) > 0) {
        if (pa_stream_peek(stream, &bytes, &length) < 0) {
            rec->failed = true;
            return;
        }
        if (length == 0) break;
        const uint64_t frames = length / 4;
        if (bytes == nullptr) {
            // A hole in the stream: silence in the file keeps the indices right.
            static const char zeros[4096] = {};
            for (size_t left = length; left > 0;) {
                const size_t n = left < sizeof zeros ? left : sizeof zeros;
                std::fwrite(zeros, 1, n, rec->sound);
                left -= n;
            }
        } else {
            std::fwrite(bytes, 1, length, rec->sound);
        }
        std::fprintf(rec->arrivals, "%.6f %llu %llu\n", now, static_cast<unsigned long long>(rec->frames),
                     static_cast<unsigned long long>(frames));
        rec->frames += frames;
        pa_stream_drop(stream);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_sync_monitor SOURCE SOUND_FILE ARRIVALS_FILE\n");
        return 2;
    }
    Recorder rec;
    rec.sound = std::fopen(argv[2], "wb");
    rec.arrivals = std::fopen(argv[3], "w");
    if (rec.sound == nullptr || rec.arrivals == nullptr) {
        std::fprintf(stderr, "bench_sync_monitor: cannot write %s or %s\n", argv[2], argv[3]);
        return 1;
    }
    std::signal(SIGTERM, [](int) { stop = 1; });
    std::signal(SIGINT, [](int) { stop = 1; });

    pa_mainloop* loop = pa_mainloop_new();
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "bench_sync_monitor");
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0) {
        std::fprintf(stderr, "bench_sync_monitor: no sound server: %s\n", pa_strerror(pa_context_errno(context)));
        return 1;
    }
    while (!stop) {
        const pa_context_state_t state = pa_context_get_state(context);
        if (state == PA_CONTEXT_READY) break;
        if (!PA_CONTEXT_IS_GOOD(state)) {
            std::fprintf(stderr, "bench_sync_monitor: no sound server: %s\n",
                         pa_strerror(pa_context_errno(context)));
            return 1;
        }
        pa_mainloop_iterate(loop, 1, nullptr);
    }
    const pa_sample_spec format = {PA_SAMPLE_S16LE, kRate, 2};
    pa_stream* stream = pa_stream_new(context, "monitor", &format, nullptr);
    pa_buffer_attr attr;
    std::memset(&attr, 0xff, sizeof attr);
    attr.fragsize = kFragmentFrames * 4;
    pa_stream_set_read_callback(stream, on_read, &rec);
    if (pa_stream_connect_record(stream, argv[1], &attr, PA_STREAM_NOFLAGS) < 0) {
        std::fprintf(stderr, "bench_sync_monitor: cannot record %s: %s\n", argv[1],
                     pa_strerror(pa_context_errno(context)));
        return 1;
    }
    while (!stop && !rec.failed) {
        const pa_stream_state_t state = pa_stream_get_state(stream);
        if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
            std::fprintf(stderr, "bench_sync_monitor: the recording broke: %s\n",
                         pa_strerror(pa_context_errno(context)));
            break;
        }
        // Woken by the server's data or, at the latest, by a signal.
        if (pa_mainloop_iterate(loop, 1, nullptr) < 0) break;
        std::fflush(rec.arrivals);
    }
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    pa_context_disconnect(context);
    pa_context_unref(context);
    pa_mainloop_free(loop);
    std::fclose(rec.sound);
    std::fclose(rec.arrivals);
    return rec.failed ? 1 : 0;
}

// libbench_sync_pace.so: a synced display for the sync benchmark, loaded
// into the production with LD_PRELOAD. Xvfb has no vertical sync, so the
// production would draw as fast as it can; a viewer's display shows a new
// picture only at its refresh, 60 or 30 times a second.
//
//   BENCH_SYNC_PACE_HZ=60       each SDL_GL_SwapBuffers waits for the next
//                               1/60 s boundary of CLOCK_MONOTONIC and then
//                               swaps, so that the picture reaches the screen
//                               at the refresh, as a vsynced swap does; a
//                               frame that misses a boundary waits for the next
//   BENCH_SYNC_FRAMES=PATH      every frame, as it is swapped: the refresh it
//                               waited for and the moment the swap returned
//                               (CLOCK_REALTIME nanoseconds, the clock the
//                               recording is stamped with, as two 64-bit
//                               integers), then the picture at 160 by 120 in
//                               grey, for the smoothness figures
//   BENCH_SYNC_CALLBACKS=PATH   the CLOCK_REALTIME time of every call of the
//                               audio callback: how the sound device takes its
//                               buffers
//
// Nothing here changes what the production draws or plays.
#include <GL/gl.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

// The parts of SDL 1.2's audio request that the wrapper needs; its layout
// is SDL 1.2's public one.
struct AudioSpec {
    int freq;
    uint16_t format;
    uint8_t channels;
    uint8_t silence;
    uint16_t samples;
    uint16_t padding;
    uint32_t size;
    void (*callback)(void* userdata, uint8_t* stream, int len);
    void* userdata;
};

struct Surface {  // the leading fields of SDL 1.2's SDL_Surface
    uint32_t flags;
    void* format;
    int w, h;
};

constexpr int kGrabW = 160, kGrabH = 120;

int64_t clock_ns(clockid_t id) {
    timespec t;
    clock_gettime(id, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

int64_t period_ns() {
    static const int64_t period = [] {
        const char* text = std::getenv("BENCH_SYNC_PACE_HZ");
        const int hz = text ? std::atoi(text) : 0;
        return hz > 0 && hz <= 1000 ? 1000000000LL / hz : 0LL;
    }();
    return period;
}

void sleep_until_next_refresh() {
    const int64_t period = period_ns();
    if (period == 0) return;
    const int64_t next = (clock_ns(CLOCK_MONOTONIC) / period + 1) * period;
    timespec until = {time_t(next / 1000000000), long(next % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
    }
}

// Box-filtered to 160 by 120 and turned grey as the recording's frames are
// (BT.709 luma in the video range), so that the two compare alike.
uint8_t grey[kGrabW * kGrabH];

bool grab_frame(int width, int height) {
    static std::vector<uint8_t> pixels;
    if (width < kGrabW || height < kGrabH) return false;
    pixels.resize(size_t(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    for (int gy = 0; gy < kGrabH; ++gy) {
        const int y0 = gy * height / kGrabH, y1 = (gy + 1) * height / kGrabH;
        for (int gx = 0; gx < kGrabW; ++gx) {
            const int x0 = gx * width / kGrabW, x1 = (gx + 1) * width / kGrabW;
            double sum = 0;
            for (int y = y0; y < y1; ++y) {
                // OpenGL's rows run bottom up.
                const uint8_t* p = pixels.data() + (size_t(height - 1 - y) * width + x0) * 4;
                for (int x = x0; x < x1; ++x, p += 4) sum += 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
            }
            const double luma = sum / double((y1 - y0) * (x1 - x0));
            grey[gy * kGrabW + gx] = uint8_t(16.0 + luma * 219.0 / 255.0 + 0.5);
        }
    }
    return true;
}

void write_frame(std::FILE* out, int64_t refresh_ns, int64_t shown_ns) {
    std::fwrite(&refresh_ns, sizeof refresh_ns, 1, out);
    std::fwrite(&shown_ns, sizeof shown_ns, 1, out);
    std::fwrite(grey, 1, sizeof grey, out);
}

std::FILE* frames_file() {
    static std::FILE* file = [] {
        const char* path = std::getenv("BENCH_SYNC_FRAMES");
        return path && *path ? std::fopen(path, "wb") : nullptr;
    }();
    return file;
}

// The audio callback's times go to a fixed table from the audio thread
// (no allocation, no lock there) and are written when the program ends.
constexpr size_t kMaxCallbacks = 1 << 16;
int64_t callback_ns[kMaxCallbacks];
std::atomic<size_t> callbacks{0};
void (*real_callback)(void*, uint8_t*, int) = nullptr;

void timed_callback(void* userdata, uint8_t* stream, int len) {
    const size_t n = callbacks.load(std::memory_order_relaxed);
    if (n < kMaxCallbacks) {
        callback_ns[n] = clock_ns(CLOCK_REALTIME);
        callbacks.store(n + 1, std::memory_order_release);
    }
    real_callback(userdata, stream, len);
}

struct CallbackLog {
    ~CallbackLog() {
        const char* path = std::getenv("BENCH_SYNC_CALLBACKS");
        if (!path || !*path || real_callback == nullptr) return;
        if (std::FILE* out = std::fopen(path, "w")) {
            const size_t n = callbacks.load(std::memory_order_acquire);
            for (size_t i = 0; i < n; ++i) std::fprintf(out, "%.6f\n", double(callback_ns[i]) / 1e9);
            std::fclose(out);
        }
    }
} callback_log;

template <typename F>
F next_symbol(const char* name) {
    void* symbol = dlsym(RTLD_NEXT, name);
    if (symbol == nullptr) {
        std::fprintf(stderr, "libbench_sync_pace: no %s to wrap\n", name);
        std::abort();
    }
    return reinterpret_cast<F>(symbol);
}

}  // namespace

extern "C" {

void SDL_GL_SwapBuffers(void) {
    static auto real = next_symbol<void (*)(void)>("SDL_GL_SwapBuffers");
    static auto surface = reinterpret_cast<Surface* (*)(void)>(dlsym(RTLD_DEFAULT, "SDL_GetVideoSurface"));
    std::FILE* out = frames_file();
    // The picture is read before the swap (afterwards the back buffer holds
    // nothing defined) and before the wait, while the frame would be idle.
    Surface* screen = out && surface ? surface() : nullptr;
    const bool grabbed = screen && grab_frame(screen->w, screen->h);
    sleep_until_next_refresh();
    const int64_t refresh_ns = clock_ns(CLOCK_REALTIME);
    real();
    if (grabbed) write_frame(out, refresh_ns, clock_ns(CLOCK_REALTIME));
}

int SDL_OpenAudio(AudioSpec* desired, AudioSpec* obtained) {
    static auto real = next_symbol<int (*)(AudioSpec*, AudioSpec*)>("SDL_OpenAudio");
    if (std::getenv("BENCH_SYNC_CALLBACKS") && desired && desired->callback) {
        real_callback = desired->callback;
        desired->callback = timed_callback;
    }
    return real(desired, obtained);
}

}  // extern "C"

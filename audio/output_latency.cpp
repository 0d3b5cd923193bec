// The desktop output's latency: how long after the device's pace a frame is
// heard. A user's override comes first; else the sound server's own report
// where SDL plays through one that gives it (PulseAudio, and PipeWire's
// PulseAudio service): what it holds for our stream and the sink's delay
// when it has just taken a block, asked for a few times a second on the
// server's connection thread; else one device buffer, what a sound card
// with two buffers holds before the one being filled (on Windows plus the
// audio engine's period, output_latency_windows.cpp).
//
// Main thread: everything but the server's replies, which arrive on the
// connection's own thread (PulseAudio's threaded main loop) and publish
// their result as one atomic word. Nothing here runs on the audio thread.
#include <SDL/SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "audio/audio.h"
#include "audio/heard_clock.h"
#include "driver/sound_driver.h"

#if defined(_WIN32)
#include "audio/output_latency_windows.h"
#endif

#if defined(ZK_HAVE_PULSE)
#include <pulse/pulseaudio.h>
#include <unistd.h>

#include <cstdlib>
#endif

namespace {

// Written by the main thread (override) or the connection thread (measured),
// read by the frames; -1: none.
std::atomic<int64_t> override_us{-1};
std::atomic<int64_t> measured_us{-1};
bool started = false;           // snd_latency_start has run (a device is open)
bool immediate_driver = false;  // the driver hands the sound on as it takes it
// Added to the one device buffer of the last resort: on Windows the audio
// engine's period, through which every output passes.
int64_t engine_us = 0;

#if defined(ZK_HAVE_PULSE)

// How often the server is asked, and how many answers the median is taken over.
constexpr pa_usec_t kAskEveryUs = 200000;
constexpr int kAnswers = 9;

pa_threaded_mainloop* loop = nullptr;
pa_context* context = nullptr;

// The connection thread's own.
int64_t answers[kAnswers];
int answer_count = 0;

// A reading beyond this is the server's "not known" (PA_USEC_INVALID) or a
// misreading, not a delay.
constexpr pa_usec_t kLongestAnswerUs = 10000000;

void note_answer(pa_usec_t reply_us) {
    if (reply_us > kLongestAnswerUs) return;
    const int64_t latency_us = int64_t(reply_us);
    answers[answer_count % kAnswers] = latency_us;
    ++answer_count;
    const int n = std::min(answer_count, kAnswers);
    int64_t sorted[kAnswers];
    std::copy(answers, answers + n, sorted);
    std::nth_element(sorted, sorted + n / 2, sorted + n);
    measured_us.store(sorted[n / 2], std::memory_order_relaxed);
}

// What the server holds for our stream (its buffer, which follows the
// latency the stream asked for), kept between the two replies of one asking.
pa_usec_t stream_buffer_us = 0;

// The sink's own delay, counted as it stands just after the sink has taken
// a block from its streams: that is when the server asks for more, so when
// SDL's callback runs. A sink renders ahead in blocks and its delay falls
// through each block, so a reading at a random moment (its current latency)
// is half a block short on average; the sink's configured latency is the
// length of its blocks.
void on_sink(pa_context*, const pa_sink_info* info, int eol, void*) {
    if (eol != 0 || info == nullptr) return;
    const pa_usec_t block = std::max(info->configured_latency, info->latency);
    if (stream_buffer_us > kLongestAnswerUs || block > kLongestAnswerUs) return;
    note_answer(stream_buffer_us + block);
}

// One sink input of the server: ours is the one our process opened. What
// the server holds for it, and then the delay of the sink it plays on, are,
// together, the time from the moment a buffer is handed over at the device's
// pace to the moment its first frame is heard.
void on_sink_input(pa_context* c, const pa_sink_input_info* info, int eol, void*) {
    if (eol != 0 || info == nullptr || info->corked) return;
    const char* pid = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
    if (pid == nullptr || std::atol(pid) != long(getpid())) return;
    if (snd_heard_device_timing().buffers_taken == 0) return;  // not playing yet
    stream_buffer_us = info->buffer_usec;
    pa_operation* op = pa_context_get_sink_info_by_index(c, info->sink, on_sink, nullptr);
    if (op != nullptr) pa_operation_unref(op);
}

void on_timer(pa_mainloop_api*, pa_time_event* event, const struct timeval*, void*) {
    pa_operation* op = pa_context_get_sink_input_info_list(context, on_sink_input, nullptr);
    if (op != nullptr) pa_operation_unref(op);
    pa_context_rttime_restart(context, event, pa_rtclock_now() + kAskEveryUs);
}

void on_state(pa_context* c, void*) {
    if (pa_context_get_state(c) == PA_CONTEXT_READY)
        pa_context_rttime_new(c, pa_rtclock_now() + kAskEveryUs, on_timer, nullptr);
}

// Connects to the server SDL plays through (the same environment finds it);
// without one, nothing is measured.
void start_asking() {
    loop = pa_threaded_mainloop_new();
    if (loop == nullptr) return;
    context = pa_context_new(pa_threaded_mainloop_get_api(loop), "Zorvandu Kelemba latency");
    if (context == nullptr ||
        pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        if (context != nullptr) pa_context_unref(context);
        context = nullptr;
        pa_threaded_mainloop_free(loop);
        loop = nullptr;
        return;
    }
    pa_context_set_state_callback(context, on_state, nullptr);
    pa_threaded_mainloop_start(loop);
}

void stop_asking() {
    if (loop == nullptr) return;
    pa_threaded_mainloop_stop(loop);
    pa_context_disconnect(context);
    pa_context_unref(context);
    pa_threaded_mainloop_free(loop);
    loop = nullptr;
    context = nullptr;
}

#else

void start_asking() {}
void stop_asking() {}

#endif

bool driver_is(const char* name, const char* const* names) {
    for (; *names != nullptr; ++names)
        if (std::strcmp(name, *names) == 0) return true;
    return false;
}

}  // namespace

const char* snd_latency_source() {
#if defined(_WIN32)
    return "one device buffer plus the Windows audio engine's period";
#elif defined(ZK_HAVE_PULSE)
    return "the sound server's own report (PulseAudio, PipeWire), else one device buffer";
#else
    return "one device buffer (93 ms): built without libpulse-dev, so PulseAudio and "
           "PipeWire are not asked";
#endif
}

int snd_set_latency_override_ms(int ms) {
    if (ms < SND_LATENCY_OVERRIDE_MIN_MS || ms > SND_LATENCY_OVERRIDE_MAX_MS) return 0;
    override_us.store(int64_t(ms) * 1000, std::memory_order_relaxed);
    return 1;
}

void snd_latency_start() {
    started = true;
    measured_us.store(-1, std::memory_order_relaxed);
    char name[32] = "";
    if (SDL_AudioDriverName(name, sizeof name) == nullptr) name[0] = '\0';
    // Drivers that hand the sound on as they take it: a file, or nowhere.
    static const char* const kImmediate[] = {"disk", "dummy", nullptr};
    static const char* const kServers[] = {"pulseaudio", "pipewire", nullptr};
    immediate_driver = driver_is(name, kImmediate);
#if defined(_WIN32)
    engine_us = immediate_driver ? 0 : std::max<int64_t>(0, snd_windows_engine_period_us());
#endif
    if (override_us.load(std::memory_order_relaxed) < 0 && driver_is(name, kServers))
        start_asking();
}

void snd_latency_stop() { stop_asking(); }

int64_t snd_output_latency_us() {
    const int64_t user = override_us.load(std::memory_order_relaxed);
    if (user >= 0) return user;
    const int64_t server = measured_us.load(std::memory_order_relaxed);
    if (server >= 0) return server;
    if (immediate_driver || !started) return 0;
    // One buffer of the length the device actually asks for.
    return int64_t(double(snd_heard_device_timing().buffer_frames) * 1e6 / SND_OUTPUT_RATE) + engine_us;
}

double snd_heard_frame_now(int64_t ahead_us) {
    if (!started) return snd_heard_frame_at(snd_now_us(), 0, 0, ahead_us);  // nothing heard
    return snd_heard_frame_at(snd_now_us(), SND_OUTPUT_RATE, snd_output_latency_us(), ahead_us);
}

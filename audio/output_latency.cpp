// The desktop output's latency: how long after the device's pace a frame is
// heard. A user's override comes first; else the sound server's own report
// where SDL plays through one that gives it (PulseAudio, and PipeWire's
// PulseAudio service): when the last frame handed over will be heard (what
// it holds for our stream and the sink's delay), set against the device's
// pace, asked for a few times a second on the server's connection thread;
// else one device buffer, what a sound card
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
// read by the frames (override -1, measured false: none). What is measured
// is when song frame 0 is heard, a line the device's pace does not move:
// the pace is the earliest of the device's last few requests, and where
// the server takes buffers several at a time it shifts by up to a buffer
// as they come, so a latency from the pace of one moment would be wrong at
// the next.
std::atomic<int64_t> override_us{-1};
std::atomic<bool> measured{false};
std::atomic<int64_t> measured_zero_us{0};
// No output's latency is longer: beyond it a reading is a misreading.
constexpr int64_t kLongestLatencyUs = 10000000;
bool started = false;           // snd_latency_start has run (a device is open)
bool immediate_driver = false;  // the driver hands the sound on as it takes it
// Added to the one device buffer of the last resort: on Windows the audio
// engine's period, through which every output passes.
int64_t engine_us = 0;

#if defined(ZK_HAVE_PULSE)

// How often the server is asked: the line is the latest of the last
// SND_LINE_ANSWERS answers, five seconds.
constexpr pa_usec_t kAskEveryUs = 200000;

pa_threaded_mainloop* loop = nullptr;
pa_context* context = nullptr;

// The connection thread's own. A run started again (--loop) starts its
// song frames from 0 again: the answers of the last run say nothing of it.
SndHeardLine line;
uint32_t answers_buffers_taken = 0;

// A reading beyond kLongestLatencyUs is the server's "not known"
// (PA_USEC_INVALID) or a misreading, not a delay.
constexpr pa_usec_t kLongestAnswerUs = pa_usec_t(kLongestLatencyUs);

void note_answer(int64_t zero_us) {
    measured_zero_us.store(snd_heard_line_note(line, zero_us), std::memory_order_relaxed);
    measured.store(true, std::memory_order_release);
}

// The device's timing when the server was last asked, and when. A buffer
// taken since then, or so shortly before that it may not have reached the
// server, leaves the end of the stream's queue uncertain: that answer is
// not used.
SndDeviceTiming asked_timing{};
int64_t asked_us = 0;
constexpr int64_t kSettleUs = 10000;
// The server reads its queue somewhere between the asking and the answer.
// An answer that took longer than this (our thread held up on a busy
// machine) could draw the line late by half of it, and the latest line is
// the one kept: it is not used.
constexpr int64_t kLongestRoundTripUs = 4000;

// Our sink input: the one our process opened. What the server holds for it
// and the sink's delay as they stand now are when the last frame handed
// over will be heard. Measured against the device's pace at that moment,
// that is the latency, whatever rhythm the server takes its buffers in:
// read just after a request or long after, two or four buffers at a time,
// the end of the queue falls on the same line.
void on_sink_input(pa_context*, const pa_sink_input_info* info, int eol, void*) {
    if (eol != 0 || info == nullptr || info->corked) return;
    const char* pid = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
    if (pid == nullptr || std::atol(pid) != long(getpid())) return;
    const int64_t answered_us = snd_now_us();
    const SndDeviceTiming now = snd_heard_device_timing();
    if (now.buffers_taken < answers_buffers_taken) line.count = 0;
    answers_buffers_taken = now.buffers_taken;
    if (now.buffers_taken == 0 || now.frames_given != asked_timing.frames_given ||
        asked_us - now.last_took_us < kSettleUs || answered_us - asked_us > kLongestRoundTripUs)
        return;
    const pa_usec_t tail = info->buffer_usec + info->sink_usec;
    if (info->buffer_usec > kLongestAnswerUs || info->sink_usec > kLongestAnswerUs) return;
    const int64_t latency_us = snd_heard_latency_from_tail(now, SND_OUTPUT_RATE,
                                                           asked_us + (answered_us - asked_us) / 2,
                                                           int64_t(tail));
    if (latency_us >= 0) note_answer(now.origin_us + latency_us);
}

void on_timer(pa_mainloop_api*, pa_time_event* event, const struct timeval*, void*) {
    asked_timing = snd_heard_device_timing();
    asked_us = snd_now_us();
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
    // A device opened again: its song frames start from 0, and no thread
    // of a former connection runs any more.
    line.count = 0;
    answers_buffers_taken = 0;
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
    measured.store(false, std::memory_order_relaxed);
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
    if (measured.load(std::memory_order_acquire)) {
        // From the device's pace as it stands now to the heard line.
        const int64_t latency_us =
            measured_zero_us.load(std::memory_order_relaxed) - snd_heard_device_timing().origin_us;
        // Else the line is a run's before this one, until the server is asked again.
        if (latency_us >= 0 && latency_us <= kLongestLatencyUs) return latency_us;
    }
    if (immediate_driver || !started) return 0;
    // One buffer of the length the device actually asks for.
    return int64_t(double(snd_heard_device_timing().buffer_frames) * 1e6 / SND_OUTPUT_RATE) + engine_us;
}

double snd_heard_frame_now(int64_t ahead_us) {
    if (!started) return snd_heard_frame_at(snd_now_us(), 0, 0, ahead_us);  // nothing heard
    return snd_heard_frame_at(snd_now_us(), SND_OUTPUT_RATE, snd_output_latency_us(), ahead_us);
}

// The heard clock: the tick history and the device's timing that the audio
// thread writes, and the estimate of the frame being heard that the frames
// read (see heard_clock.h).
//
// Audio thread: snd_heard_record_tick and snd_heard_device_took. They
// allocate nothing, lock nothing, print nothing and touch no file. Each
// record is published as a sequence lock over atomic words: the writer makes
// its counter odd, writes, and makes it even again; a reader that sees the
// counter change under it, or odd, does not use what it read.
#include "audio/heard_clock.h"

#include <array>
#include <atomic>

#include "player/player.h"

namespace {

constexpr int kAges = 32;
constexpr int32_t kAgeBeforeSong = 999999;
static_assert((SND_TICK_HISTORY & (SND_TICK_HISTORY - 1)) == 0, "a power of two");

// A callback later than this after the next one was due means the device has
// stopped (a stall), not a late thread.
constexpr int64_t kStallMarginUs = 20000;
// The device's pace is the earliest it has asked for its buffers over the
// last few: a thread that wakes late, or a sound server that takes two
// buffers at a time, only ever asks later than the pace. A buffer asked for
// more than two buffers' time plus this margin later than the pace follows
// a stall, and starts the pace afresh.
constexpr int kPaceWindow = 8;
constexpr int64_t kResumeMarginUs = 50000;

struct TickRecord {
    std::atomic<uint64_t> sequence{0};  // 2 x (tick number + 1) once written; odd while writing
    std::atomic<uint64_t> frame{0};
    std::atomic<uint32_t> position{0};
    std::atomic<int32_t> ages[kAges] = {};
};

TickRecord history[SND_TICK_HISTORY];
// Written by the audio thread after each record, read by the frames.
std::atomic<uint64_t> ticks_recorded{0};

struct DeviceRecord {
    std::atomic<uint64_t> sequence{0};
    std::atomic<int64_t> origin_us{0};
    std::atomic<int64_t> last_took_us{0};
    std::atomic<uint64_t> frames_given{0};
    std::atomic<int32_t> buffer_frames{0};
    std::atomic<uint32_t> buffers_taken{0};
};
DeviceRecord device;

// The audio thread's own: the offsets (taken time less the song time of the
// buffer's first frame) of the last buffers.
int64_t pace_offsets_us[kPaceWindow];
int pace_count = 0;

int64_t earliest_offset_us() {
    int64_t earliest = pace_offsets_us[0];
    for (int i = 1; i < pace_count && i < kPaceWindow; ++i)
        earliest = pace_offsets_us[i] < earliest ? pace_offsets_us[i] : earliest;
    return earliest;
}

// The frames' side: what the last reading found (main thread only).
constexpr double kNothingHeard = -1.0;  // a frame before the song's first
double last_heard_frame = kNothingHeard;
uint32_t seen_position = SND_POSITION_BEFORE_SONG;
constexpr std::array<int32_t, kAges> kAgesBeforeSong = [] {
    std::array<int32_t, kAges> ages{};
    for (int32_t& age : ages) age = kAgeBeforeSong;
    return ages;
}();
std::array<int32_t, kAges> seen_ages = kAgesBeforeSong;

void forget_seen() {
    seen_position = SND_POSITION_BEFORE_SONG;
    seen_ages = kAgesBeforeSong;
}

// Reads record `tick` whole; 0 when it has been overwritten or is being written.
int read_tick(uint64_t tick, uint64_t* frame, uint32_t* position, int32_t* ages) {
    const TickRecord& r = history[tick & (SND_TICK_HISTORY - 1)];
    const uint64_t before = r.sequence.load(std::memory_order_acquire);
    if (before != 2 * (tick + 1)) return 0;
    *frame = r.frame.load(std::memory_order_relaxed);
    if (position != nullptr) *position = r.position.load(std::memory_order_relaxed);
    if (ages != nullptr)
        for (int i = 0; i < kAges; ++i) ages[i] = r.ages[i].load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    return r.sequence.load(std::memory_order_relaxed) == before;
}

// Nothing newer than the last reading: the estimate never goes back.
double keep_forward(double frame) {
    if (frame < last_heard_frame) return last_heard_frame;
    last_heard_frame = frame;
    return frame;
}

}  // namespace

void snd_heard_reset() {
    for (TickRecord& r : history) r.sequence.store(0, std::memory_order_relaxed);
    ticks_recorded.store(0, std::memory_order_release);
    device.sequence.store(0, std::memory_order_relaxed);
    device.buffers_taken.store(0, std::memory_order_relaxed);
    device.frames_given.store(0, std::memory_order_release);
    pace_count = 0;
    last_heard_frame = kNothingHeard;
    forget_seen();
}

void snd_heard_record_tick(uint64_t frame) {
    const uint64_t tick = ticks_recorded.load(std::memory_order_relaxed);
    TickRecord& r = history[tick & (SND_TICK_HISTORY - 1)];
    r.sequence.store(2 * tick + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    r.frame.store(frame, std::memory_order_relaxed);
    r.position.store(pt_position(), std::memory_order_relaxed);
    for (int i = 0; i < kAges; ++i)
        r.ages[i].store(pt_trigger_age[i].load(std::memory_order_relaxed),
                        std::memory_order_relaxed);
    r.sequence.store(2 * (tick + 1), std::memory_order_release);
    ticks_recorded.store(tick + 1, std::memory_order_release);
}

void snd_heard_device_took(uint64_t first_frame, int frames, int rate, int64_t now_us) {
    if (rate <= 0 || frames <= 0) return;  // no device opened: no pace to keep
    const uint32_t taken = device.buffers_taken.load(std::memory_order_relaxed);
    const int64_t offset_us = now_us - int64_t(double(first_frame) * 1e6 / rate);
    const int64_t resume_us = 2 * int64_t(double(frames) * 1e6 / rate) + kResumeMarginUs;
    if (taken == 0 || pace_count == 0 || offset_us - earliest_offset_us() > resume_us)
        pace_count = 0;
    pace_offsets_us[pace_count % kPaceWindow] = offset_us;
    ++pace_count;
    const int64_t pace_origin_us = earliest_offset_us();

    const uint64_t sequence = device.sequence.load(std::memory_order_relaxed);
    device.sequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    device.origin_us.store(pace_origin_us, std::memory_order_relaxed);
    device.last_took_us.store(now_us, std::memory_order_relaxed);
    device.frames_given.store(first_frame + uint64_t(frames), std::memory_order_relaxed);
    device.buffer_frames.store(frames, std::memory_order_relaxed);
    device.buffers_taken.store(taken + 1, std::memory_order_relaxed);
    device.sequence.store(sequence + 2, std::memory_order_release);
}

SndDeviceTiming snd_heard_device_timing() {
    SndDeviceTiming t;
    for (;;) {
        const uint64_t before = device.sequence.load(std::memory_order_acquire);
        t.origin_us = device.origin_us.load(std::memory_order_relaxed);
        t.last_took_us = device.last_took_us.load(std::memory_order_relaxed);
        t.frames_given = device.frames_given.load(std::memory_order_relaxed);
        t.buffer_frames = device.buffer_frames.load(std::memory_order_relaxed);
        t.buffers_taken = device.buffers_taken.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if ((before & 1) == 0 && device.sequence.load(std::memory_order_relaxed) == before)
            return t;
    }
}

double snd_heard_frame_at(int64_t now_us, int rate, int64_t latency_us) {
    const SndDeviceTiming t = snd_heard_device_timing();
    if (t.buffers_taken == 0 || rate <= 0) return keep_forward(kNothingHeard);
    // Past the moment the next buffer was due the device has stopped asking,
    // and what it plays stops with it. A server that takes two buffers at a
    // time asks for the next one two buffers' time later.
    const int64_t due_us = t.last_took_us + 2 * int64_t(double(t.buffer_frames) * 1e6 / rate);
    if (now_us > due_us + kStallMarginUs) now_us = due_us + kStallMarginUs;
    double frame = double(now_us - t.origin_us - latency_us) * rate / 1e6;
    if (frame > double(t.frames_given)) frame = double(t.frames_given);
    return keep_forward(frame);
}

double snd_heard_frame_from_queue(double queued_seconds, int rate) {
    const double given = double(device.frames_given.load(std::memory_order_acquire));
    if (queued_seconds < 0.0) queued_seconds = 0.0;
    return keep_forward(given - queued_seconds * rate);
}

int snd_heard_look(double frame) {
    const uint64_t count = ticks_recorded.load(std::memory_order_acquire);
    // The oldest ticks may be overwritten while they are read: keep clear of them.
    const uint64_t guard = 8;
    uint64_t low = count > SND_TICK_HISTORY - guard ? count - (SND_TICK_HISTORY - guard) : 0;
    uint64_t high = count;  // the tick sought is in [low, high)
    uint64_t tick_frame = 0;
    if (low == high || !read_tick(low, &tick_frame, nullptr, nullptr)) {
        forget_seen();
        return 0;
    }
    if (double(tick_frame) > frame) {
        if (low == 0) {
            forget_seen();
            return 0;
        }
        high = low + 1;  // older than the history: its oldest tick
    }
    // The last tick at or before the frame.
    while (high - low > 1) {
        const uint64_t mid = low + (high - low) / 2;
        if (!read_tick(mid, &tick_frame, nullptr, nullptr)) {
            low = mid;  // overwritten under us: only newer ticks are left
            continue;
        }
        if (double(tick_frame) <= frame)
            low = mid;
        else
            high = mid;
    }
    uint32_t position;
    int32_t ages[kAges];
    if (!read_tick(low, &tick_frame, &position, ages))
        return seen_position != SND_POSITION_BEFORE_SONG;
    seen_position = position;
    for (int i = 0; i < kAges; ++i) seen_ages[i] = ages[i];
    return 1;
}

uint32_t snd_heard_position() { return seen_position; }

int32_t snd_heard_trigger_age(int sample) {
    return sample >= 0 && sample < kAges ? seen_ages[sample] : kAgeBeforeSong;
}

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
#include <cmath>

#include "player/player.h"

namespace {

constexpr int kAges = 32;
constexpr int32_t kAgeBeforeSong = 999999;
static_assert((SND_TICK_HISTORY & (SND_TICK_HISTORY - 1)) == 0, "a power of two");

// The device's pace is the earliest it has asked for its buffers over the
// last few: a thread that wakes late, or a sound server that takes its
// buffers n at a time, only ever asks later than the pace. How much later it
// asks while it plays is its own rhythm, learned over the same requests: a
// server taking n buffers at a time asks for the first of each n about n - 1
// buffers' time behind the pace, after a gap of n buffers; the burst with
// which a server fills its queue at start shows at once how long it can go
// without asking.
constexpr int kPaceWindow = 8;
// Later than its rhythm by this much, the device has stopped asking (a
// stall): the sound it has stops with it.
constexpr int64_t kStallMarginUs = 20000;
// A request later than the rhythm by more than this follows a stall, and
// starts the pace afresh.
constexpr int64_t kResumeMarginUs = 50000;
// A latency beyond this is no output's: a misreading, not a delay.
constexpr int64_t kLatencyMaxUs = 10000000;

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
    std::atomic<int64_t> rhythm_us{0};
};
DeviceRecord device;

// The audio thread's own: the offsets (taken time less the song time of the
// buffer's first frame) of the last buffers.
int64_t pace_offsets_us[kPaceWindow];
int pace_count = 0;
// The rhythm learned before the pace last started afresh: a device that
// resumes after a stall keeps its rhythm until the window has seen it again.
int64_t carried_rhythm_us = 0;

int64_t earliest_offset_us() {
    int64_t earliest = pace_offsets_us[0];
    for (int i = 1; i < pace_count && i < kPaceWindow; ++i)
        earliest = pace_offsets_us[i] < earliest ? pace_offsets_us[i] : earliest;
    return earliest;
}

// How far behind the pace the device has asked over the window.
int64_t rhythm_us() {
    int64_t latest = pace_offsets_us[0];
    for (int i = 1; i < pace_count && i < kPaceWindow; ++i)
        latest = pace_offsets_us[i] > latest ? pace_offsets_us[i] : latest;
    const int64_t seen = latest - earliest_offset_us();
    return pace_count < kPaceWindow && carried_rhythm_us > seen ? carried_rhythm_us : seen;
}

int64_t frames_to_us(double frames, int rate) { return int64_t(frames * 1e6 / rate); }

// The frames' side: what the last reading found (main thread only).
constexpr double kNothingHeard = -1.0;  // a frame before the song's first
double last_heard_frame = kNothingHeard;
// Once the run has heard its first row, no reading goes back to before the
// song: a reading that cannot be made keeps what the last one found.
uint32_t seen_position = SND_POSITION_BEFORE_SONG;
constexpr std::array<int32_t, kAges> kAgesBeforeSong = [] {
    std::array<int32_t, kAges> ages{};
    for (int32_t& age : ages) age = kAgeBeforeSong;
    return ages;
}();
std::array<int32_t, kAges> seen_ages = kAgesBeforeSong;

int heard_song() { return seen_position != SND_POSITION_BEFORE_SONG; }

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

// Nothing newer than the last reading: the estimate never goes back. A
// reading that is not a number changes nothing.
double keep_forward(double frame) {
    if (!std::isfinite(frame) || frame < last_heard_frame) return last_heard_frame;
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
    device.rhythm_us.store(0, std::memory_order_relaxed);
    pace_count = 0;
    carried_rhythm_us = 0;
    last_heard_frame = kNothingHeard;
    seen_position = SND_POSITION_BEFORE_SONG;
    seen_ages = kAgesBeforeSong;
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
    const int64_t offset_us = now_us - frames_to_us(double(first_frame), rate);
    if (taken == 0 || pace_count == 0) {
        pace_count = 0;
        carried_rhythm_us = 0;
    } else if (offset_us - earliest_offset_us() > rhythm_us() + kResumeMarginUs) {
        carried_rhythm_us = rhythm_us();
        pace_count = 0;
    }
    pace_offsets_us[pace_count % kPaceWindow] = offset_us;
    ++pace_count;
    const int64_t pace_origin_us = earliest_offset_us();
    const int64_t rhythm = rhythm_us();

    const uint64_t sequence = device.sequence.load(std::memory_order_relaxed);
    device.sequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    device.origin_us.store(pace_origin_us, std::memory_order_relaxed);
    device.last_took_us.store(now_us, std::memory_order_relaxed);
    device.frames_given.store(first_frame + uint64_t(frames), std::memory_order_relaxed);
    device.buffer_frames.store(frames, std::memory_order_relaxed);
    device.buffers_taken.store(taken + 1, std::memory_order_relaxed);
    device.rhythm_us.store(rhythm, std::memory_order_relaxed);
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
        t.rhythm_us = device.rhythm_us.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if ((before & 1) == 0 && device.sequence.load(std::memory_order_relaxed) == before)
            return t;
    }
}

int64_t snd_heard_latency_from_tail(const SndDeviceTiming& timing, int rate, int64_t measured_us,
                                    int64_t tail_after_us) {
    if (timing.buffers_taken == 0 || rate <= 0) return -1;
    if (tail_after_us < 0 || tail_after_us > kLatencyMaxUs) return -1;
    const int64_t tail_paced_us = timing.origin_us + frames_to_us(double(timing.frames_given), rate);
    const int64_t latency_us = measured_us + tail_after_us - tail_paced_us;
    return latency_us >= 0 && latency_us <= kLatencyMaxUs ? latency_us : -1;
}

int64_t snd_heard_line_note(SndHeardLine& line, int64_t zero_us) {
    line.answers[line.count % SND_LINE_ANSWERS] = zero_us;
    ++line.count;
    const int n = line.count < SND_LINE_ANSWERS ? line.count : SND_LINE_ANSWERS;
    int64_t latest = line.answers[0];
    for (int i = 1; i < n; ++i) latest = line.answers[i] > latest ? line.answers[i] : latest;
    return latest;
}

double snd_heard_frame_at(int64_t now_us, int rate, int64_t latency_us, int64_t ahead_us) {
    const SndDeviceTiming t = snd_heard_device_timing();
    if (t.buffers_taken == 0 || rate <= 0) return keep_forward(kNothingHeard);
    if (latency_us < 0 || latency_us > kLatencyMaxUs) latency_us = 0;
    if (ahead_us < 0 || ahead_us > kLatencyMaxUs) ahead_us = 0;
    // The device plays what it was given until its pace reaches the end of
    // it, and asks for more within its rhythm. Later than that it has stopped
    // asking, and what it plays stops with it. This is a matter of the real
    // time: the frame's look-ahead comes after.
    const int64_t due_us = t.origin_us + frames_to_us(double(t.frames_given), rate) + t.rhythm_us;
    if (now_us > due_us + kStallMarginUs) now_us = due_us + kStallMarginUs;
    double frame = double(now_us - t.origin_us - latency_us) * rate / 1e6;
    if (frame > double(t.frames_given)) frame = double(t.frames_given);
    return keep_forward(frame + double(ahead_us) * rate / 1e6);
}

double snd_heard_frame_from_queue(double queued_seconds, int rate) {
    const double given = double(device.frames_given.load(std::memory_order_acquire));
    if (!std::isfinite(queued_seconds) || rate <= 0) return last_heard_frame;
    if (queued_seconds < 0.0) queued_seconds = 0.0;
    return keep_forward(given - queued_seconds * rate);
}

namespace {

// One search of the history for the last tick at or before `frame`: 1 with
// what it left, 0 when the song was not heard yet there (before the first
// tick), -1 when the audio thread overwrote the ticks under the search.
int search_history(double frame, uint32_t* position, int32_t* ages) {
    const uint64_t count = ticks_recorded.load(std::memory_order_acquire);
    // The oldest ticks may be overwritten while they are read: keep clear of them.
    const uint64_t guard = 8;
    uint64_t low = count > SND_TICK_HISTORY - guard ? count - (SND_TICK_HISTORY - guard) : 0;
    uint64_t high = count;  // the tick sought is in [low, high)
    uint64_t tick_frame = 0;
    if (low == high) return 0;
    if (!read_tick(low, &tick_frame, nullptr, nullptr)) return -1;
    if (double(tick_frame) > frame) {
        if (low == 0) return 0;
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
    return read_tick(low, &tick_frame, position, ages) ? 1 : -1;
}

}  // namespace

int snd_heard_look(double frame) {
    // Not a frame at all: nothing to read, and nothing forgotten.
    if (!std::isfinite(frame)) return heard_song();
    // A frame thread held up while the audio thread went round the history
    // finds its ticks overwritten: it searches again, and should the audio
    // thread keep outrunning it, the song stays as it last read it.
    for (int attempt = 0; attempt < 4; ++attempt) {
        uint32_t position;
        int32_t ages[kAges];
        const int found = search_history(frame, &position, ages);
        if (found < 0) continue;
        if (found == 0) return heard_song();  // before the first tick: what was heard stays
        seen_position = position;
        for (int i = 0; i < kAges; ++i) seen_ages[i] = ages[i];
        return 1;
    }
    return heard_song();
}

uint32_t snd_heard_position() { return seen_position; }

int32_t snd_heard_trigger_age(int sample) {
    return sample >= 0 && sample < kAges ? seen_ages[sample] : kAgeBeforeSong;
}

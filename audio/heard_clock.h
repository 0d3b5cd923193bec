// The heard clock: which song frame the listener hears now, and the song as
// it stood at that frame.
//
// The playback clock renders ahead of the listener: a buffer handed to the
// device waits behind what is queued before it, in the sound server and in
// the hardware. The frames must show the song as it is heard, so the audio
// output keeps two records that its thread writes and the frames read,
// without a lock:
//   - every tick the playback clock runs: the song frame at which it ran
//     (frames counted from the run's start, as snd_render renders them), the song
//     position and the trigger ages it left, in a history of the last
//     SND_TICK_HISTORY ticks;
//   - the device's timing: when it took each buffer, how long the buffers
//     are, how many frames it has been given.
// From those and the output's latency, snd_heard_frame_at estimates the
// frame being heard at a given moment; snd_heard_look then reads the song as
// the last tick at or before that frame left it, exactly as the video export
// binds its frames to the ticks it has rendered.
//
// Writers (audio thread, or the page's main thread between frames):
// snd_heard_record_tick and snd_heard_device_took. They allocate nothing,
// lock nothing, print nothing and touch no file. Everything else: the thread
// that draws (the main thread). snd_heard_reset: while nothing renders.
//
// Times are in microseconds of a monotonic clock chosen by the caller; the
// estimate only compares them with each other.
#pragma once

#include <cstdint>

// Ticks kept: at the fastest tempo (255, about 102 ticks a second) five
// seconds, more than any output's latency.
constexpr int SND_TICK_HISTORY = 512;

// The frames heard before the first tick, and what reads as the song then.
constexpr uint32_t SND_POSITION_BEFORE_SONG = uint32_t(-37);

// Forgets every tick and the device's timing: the next song starts at frame
// 0. The playback clock's reset calls it.
void snd_heard_reset();

// Audio thread: the playback clock ran a tick at song frame `frame`; the
// player's position and trigger ages are what it left.
void snd_heard_record_tick(uint64_t frame);

// Audio thread: the device, playing at `rate` Hz, takes `frames` frames
// starting at song frame `first_frame`, at time `now_us` (before they are
// rendered).
void snd_heard_device_took(uint64_t first_frame, int frames, int rate, int64_t now_us);

// What the device has done so far, as one consistent reading.
struct SndDeviceTiming {
    int64_t origin_us;       // when song frame 0 would have been taken, at the device's pace
    int64_t last_took_us;    // when it last took a buffer
    uint64_t frames_given;   // song frames handed to it (the end of the last buffer)
    int32_t buffer_frames;   // the length of its buffers, as it asks for them
    uint32_t buffers_taken;  // 0: it has not asked for sound yet
    int64_t rhythm_us;       // how far behind its pace it asks while it plays (its own rhythm)
};
SndDeviceTiming snd_heard_device_timing();

// The latency snd_heard_frame_at wants, from an output that tells when the
// end of what it has been given will be heard: `tail_after_us` after
// `measured_us`, with `timing` read at that moment. Whatever the rhythm in
// which the device takes its buffers, the end of the frames given lies on
// its pace at origin + frames_given / rate; the latency is from there to
// when it is heard. -1 when the device has taken nothing or the figures make
// no delay of 0..10 s.
int64_t snd_heard_latency_from_tail(const SndDeviceTiming& timing, int rate, int64_t measured_us,
                                    int64_t tail_after_us);

// The line on which an output's song frames are heard, kept from its
// answers: each answer is the moment song frame 0 is heard, drawn through
// the end of the queue the output reported (the timing's origin plus
// snd_heard_latency_from_tail). An output that is handed only as much as it
// asks for (SDL 2 feeding a sound server) may have part of the last buffer
// given not yet in its queue: every answer is then the latest the line can
// be, early by what was held back. The line kept is the latest of the last
// SND_LINE_ANSWERS answers, the one read when the least was held.
constexpr int SND_LINE_ANSWERS = 25;
struct SndHeardLine {
    int64_t answers[SND_LINE_ANSWERS];
    int count = 0;  // 0: no answer yet (a new run starts here)
};
// Notes one answer and returns the line kept.
int64_t snd_heard_line_note(SndHeardLine& line, int64_t zero_us);

// The song frame heard `ahead_us` after `now_us`, for a device at `rate` Hz
// whose output plays a frame `latency_us` after it would have been taken at
// the device's pace (the queue before it and the sound server's own delay).
// It follows the device's pace between buffers and stops when the device
// stops asking within its own rhythm (a stall: the sound holds, so the
// pictures hold). The stall is judged at `now_us` itself, the look-ahead
// added after it: the frame heard at `now_us` never runs past the frames
// given. Never goes back from one reading to the next. Negative while
// nothing of the song is heard yet (before the device has asked for sound,
// or while its first frames are still on their way). A latency or
// look-ahead outside 0..10 s counts as none.
double snd_heard_frame_at(int64_t now_us, int rate, int64_t latency_us, int64_t ahead_us = 0);

// The song frame heard when the output reports its schedule itself (the web
// page): the frames given end `queued_seconds` of playing time after the
// frame heard now. Never runs past the frames given or goes back; negative
// while nothing is heard yet. A queue that is not a number (NaN, infinite)
// is no reading: the last frame stands.
double snd_heard_frame_from_queue(double queued_seconds, int rate);

// Reads the song at song frame `frame`: the last recorded tick at or before
// it. Returns 1, or 0 while the run has not heard its first row (then the
// position reads SND_POSITION_BEFORE_SONG and every age 999999). A frame
// older than the history reads its oldest tick. Once the first row has been
// heard a reading never goes back to before the song: a frame before the
// first tick, a frame that is not a number, or ticks overwritten faster than
// they can be read keep the song as the last reading found it, and return 1.
int snd_heard_look(double frame);

// The song as snd_heard_look last found it, for the frames' song view.
uint32_t snd_heard_position();
int32_t snd_heard_trigger_age(int sample);  // sample 0..31; others 999999

// The production's start-up of module and mixer without a device, the
// sound rendered exactly as the device receives it, and the song as a
// viewer sees it at any audio frame.
//
// The sound goes through snd_render in whole 4,096-frame buffers, as the
// audio callback (and modrender) render it: the vowel filter takes its
// vowel once per mixer call, so the samples depend on where the buffers are
// cut, and only the device's own cuts give the device's samples. The
// rendering therefore runs up to a buffer ahead of the picture, as it does
// in the production, and every tick's song position and trigger ages are
// recorded as it runs. The frames read the song through demo_song, which
// this file binds to the recorded state of the last tick at or before the
// frame's time; the player itself is only read, never written.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

#include "demo/demo.h"
#include "audio/audio.h"
#include "player/player.h"
#include "tools/capture/capture.h"

namespace {

// As the production's: the player converts the patterns in place and keeps
// pointers into it, and the mixer plays the samples straight from it.
uint8_t cap_module_buffer[DEMO_MODULE_BUFFER_BYTES];

// What a frame reads of the song, as one tick left it.
struct TickView {
    int64_t tick_frame = 0;  // audio frame at which the tick ran
    uint32_t position = 0;
    int32_t ages[32] = {};
};

std::deque<TickView> ticks;  // recorded ticks not yet passed by the frames
TickView shown;              // what the frames read, once view_shown
bool view_shown = false;

int64_t rendered = 0;          // audio frames rendered
int64_t pending_first = 0;     // first audio frame not yet handed on
std::vector<int16_t> pending;  // frames [pending_first, rendered), interleaved
int16_t device_buffer[2 * DEMO_DEVICE_FRAMES];

// Before the first view the frames read the player as it stands.
uint32_t shown_position() { return view_shown ? shown.position : pt_position(); }

int32_t shown_trigger_age(int sample) {
    return view_shown ? shown.ages[sample] : pt_trigger_age[sample].load(std::memory_order_relaxed);
}

void on_tick(void*, int frame) {
    TickView v;
    v.tick_frame = rendered + frame;
    v.position = pt_position();
    for (int i = 0; i < 32; ++i) v.ages[i] = pt_trigger_age[i].load(std::memory_order_relaxed);
    ticks.push_back(v);
}

void render_device_buffer() {
    snd_render_observed(device_buffer, DEMO_DEVICE_FRAMES, on_tick, nullptr);
    pending.insert(pending.end(), device_buffer, device_buffer + 2 * DEMO_DEVICE_FRAMES);
    rendered += DEMO_DEVICE_FRAMES;
}

}  // namespace

void cap_song_open(DemoState& state) {
    if (!snd_open_offline(SND_OUTPUT_RATE, DEMO_DEVICE_FRAMES))
        cap_fail("not enough memory for the mixer");

    const std::string path = demo_data_file("afro.mod");
    size_t length = 0;
    if (!demo_read_module(path.c_str(), cap_module_buffer, &length))
        cap_fail("cannot read " + path + ": " + std::strerror(errno));
    if (!demo_run_start(state, cap_module_buffer, length)) cap_fail(path + ": " + snd_run_error());
    demo_song = DemoSongView{shown_position, shown_trigger_age};
}

void cap_song_view_at(int64_t audio_frame) {
    // A tick at audio_frame runs when that frame is rendered.
    while (rendered <= audio_frame) render_device_buffer();
    while (ticks.size() >= 2 && ticks[1].tick_frame <= audio_frame) ticks.pop_front();
    if (ticks.empty() || ticks.front().tick_frame > audio_frame) return;  // before the first tick
    shown = ticks.front();
    view_shown = true;
}

void cap_song_deliver_until(int64_t audio_frame, const CapAudioSpan& span) {
    while (rendered < audio_frame) render_device_buffer();
    if (audio_frame <= pending_first) return;
    const int64_t a = pending_first > span.first ? pending_first : span.first;
    const int64_t b = audio_frame < span.end ? audio_frame : span.end;
    if (a < b && span.sink != nullptr)
        span.sink(span.context, pending.data() + 2 * (a - pending_first), int(b - a));
    pending.erase(pending.begin(), pending.begin() + 2 * (audio_frame - pending_first));
    pending_first = audio_frame;
}

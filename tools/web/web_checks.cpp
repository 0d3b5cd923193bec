// What the browser checks and the measurements ask of the web build, each
// the same code path as its desktop counterpart:
//
//   web_check_advance    a frame at a given demo time, exactly as capture
//                        --frame-at draws it (capture's own song schedule)
//   web_check_sound      the whole song's samples, as modrender renders them
//   web_bench_hold       a song position held still, as bench_demo does,
//   web_bench_frame        and one live frame at the page's clock
//   web_bench_sound      milliseconds of wasm time per second of sound
//
// The page calls them only when its address asks for a check (?check=...);
// a viewer's page never does. Each mode owns the player and the mixer for
// the whole page load.
#include <GL/gl.h>
#include <SDL/SDL.h>
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "demo/demo.h"
#include "demo/production.h"
#include "audio/audio.h"
#include "player/player.h"
#include "tools/capture/capture.h"

namespace {

bool song_open = false;
DemoState frames_state;
int64_t next_frame = 0;  // the first capture frame not yet run
std::vector<uint8_t> picture;
std::vector<int16_t> song;

void open_song_once() {
    if (song_open) return;
    cap_song_open();
    demo_state_init(frames_state);
    demo_pulse_reset();
    song_open = true;
}

// As capture does: frames that are not read back still run their logic
// (pulses, scene marks, the kick) with the rasteriser held to one pixel.
void draw_full_picture(bool full) {
    if (full) {
        glDisable(GL_SCISSOR_TEST);
    } else {
        glScissor(0, 0, 1, 1);
        glEnable(GL_SCISSOR_TEST);
    }
}

std::vector<uint8_t> module_file;
std::vector<uint8_t> module_buffer;
DemoState bench_state;
uint32_t bench_origin_ms = 0;  // SDL's clock when the held scene began, a minute back

}  // namespace

extern "C" {

// The checks draw on their own schedule: the viewer's frame loop stops.
EMSCRIPTEN_KEEPALIVE void web_checks_take_over() { emscripten_cancel_main_loop(); }

// Runs up to `budget` of capture's frames at `fps`, from where the last call
// stopped, toward the frame nearest `seconds`, drawing only that one in
// full (on the whole canvas). Returns 1 once that frame is drawn (read it
// with web_check_read_picture before the next call), 0 when more calls are
// needed, -1 when the production ended before it or the times came out of
// order. Small budgets let the page hand control back between calls.
// Times must come in ascending order, all at one fps (capture --fps gives
// the same schedule on the desktop).
EMSCRIPTEN_KEEPALIVE int web_check_advance(double seconds, int fps, int budget) {
    open_song_once();
    const int64_t target = cap_nearest_frame(seconds, fps);
    if (target < next_frame || frames_state.quit) return -1;
    const CapAudioSpan no_sound;
    for (int n = 0; n < budget; ++n) {
        const int64_t k = next_frame;
        cap_song_view_at(k * DEMO_OUTPUT_RATE / fps);
        draw_full_picture(k == target);
        demo_frame_at(frames_state, float(double(k) / double(fps)));
        cap_song_deliver_until(cap_audio_frame_of(k + 1, fps), no_sound);
        next_frame = k + 1;
        if (k == target) return 1;
        if (frames_state.quit) return -1;
    }
    return 0;
}

// The canvas's pixels, RGBA, top row first (width x height).
EMSCRIPTEN_KEEPALIVE const uint8_t* web_check_read_picture(int width, int height) {
    picture.resize(size_t(width) * size_t(height) * 4);
    std::vector<uint8_t> rows(picture.size());
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    const size_t stride = size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(&picture[size_t(y) * stride], &rows[size_t(height - 1 - y) * stride], stride);
    return picture.data();
}

// The whole song as modrender renders it by default: whole 4,096-frame
// buffers up to the end of the one in which the position reaches 1550.
// Returns interleaved 16-bit stereo frames; web_check_sound_frames gives
// their number.
EMSCRIPTEN_KEEPALIVE const int16_t* web_check_sound() {
    open_song_once();
    song.clear();
    int16_t buffer[2 * DEMO_DEVICE_FRAMES];
    const int64_t limit = int64_t(600) * DEMO_OUTPUT_RATE;  // modrender's default --seconds
    int64_t rendered = 0;
    bool reached = false;
    while (!reached && rendered < limit) {
        snd_render_observed(
            buffer, DEMO_DEVICE_FRAMES,
            [](void* context, int) {
                if (pt_position() >= DEMO_END_POSITION) *static_cast<bool*>(context) = true;
            },
            &reached);
        song.insert(song.end(), buffer, buffer + 2 * DEMO_DEVICE_FRAMES);
        rendered += DEMO_DEVICE_FRAMES;
    }
    return song.data();
}

EMSCRIPTEN_KEEPALIVE int web_check_sound_frames() { return int(song.size() / 2); }

// Loads the song afresh and ticks it silently to `position`, then puts the
// demo five seconds into a scene that began a minute ago, as bench_demo
// does. Returns 1, or 0 when the song never gets there.
EMSCRIPTEN_KEEPALIVE int web_bench_hold(uint32_t position) {
    if (module_file.empty()) {
        if (!snd_open_offline(DEMO_OUTPUT_RATE, DEMO_DEVICE_FRAMES)) return 0;
        module_file.resize(DEMO_MODULE_BUFFER_BYTES);
        size_t length = 0;
        if (!demo_read_module(demo_data_file("afro.mod").c_str(), module_file.data(), &length))
            return 0;
        module_file.resize(length);
    }
    module_buffer = module_file;
    if (!pt_load(module_buffer.data(), module_buffer.size())) return 0;
    bool there = false;
    for (int ticks = 0; ticks < 200000 && !there; ++ticks) {
        pt_tick();
        pt_update_trigger_ages();
        const uint32_t p = pt_position();
        there = p >= position && p < 100000;
    }
    // The frames read the player that was just ticked, not the page's heard
    // clock, which no device feeds here.
    demo_song = demo_song_from_player();
    demo_state_init(bench_state);
    demo_pulse_reset();
    bench_origin_ms = SDL_GetTicks() - 60000;
    bench_state.scene_mark_a = bench_state.scene_mark_b = 55.0f;
    return there ? 1 : 0;
}

// One frame of the held scene at the page's clock, on a canvas of
// width x height pixels.
EMSCRIPTEN_KEEPALIVE void web_bench_frame(int width, int height) {
    glViewport(0, 0, width, height);
    demo_frame_at(bench_state, demo_seconds_since(bench_origin_ms, SDL_GetTicks()));
    bench_state.quit = 0;
}

// Milliseconds of wasm time that the playback clock (sequencer and mixer,
// the audio callback's whole work) takes per second of sound, over the
// whole song.
EMSCRIPTEN_KEEPALIVE double web_bench_sound() {
    if (!web_bench_hold(0)) return -1.0;
    snd_clock_reset();
    static int16_t buffer[2 * DEMO_DEVICE_FRAMES];
    const int buffers = int(int64_t(130) * DEMO_OUTPUT_RATE / DEMO_DEVICE_FRAMES);
    const double began = emscripten_get_now();
    for (int i = 0; i < buffers; ++i) snd_render(buffer, DEMO_DEVICE_FRAMES);
    const double ms = emscripten_get_now() - began;
    return ms / (double(buffers) * DEMO_DEVICE_FRAMES / DEMO_OUTPUT_RATE);
}

}  // extern "C"

// capture's song schedule (song.cpp) and frame arithmetic (options.cpp) are
// compiled in as they are; its failures (a missing or rejected module) end
// the checks with one line on stderr, which the page shows.
void cap_fail(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::exit(1);
}

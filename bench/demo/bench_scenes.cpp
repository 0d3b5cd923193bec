// Frames per second of each scene in the production's own window: SDL 1.2's
// full-screen 640x480 OpenGL window, demo_frame_at and the buffer swap, as the
// frame loop runs them. Needs a display; on this machine run it as
//   xvfb-run -a -s "-screen 0 640x480x24" build/bench_demo
// (Mesa's llvmpipe). With --size WxH (before any benchmark flag) it draws
// instead on a headless context of that size, with the line widths scaled
// as the video export scales them, and waits for each frame to be finished:
//   build/bench_demo --size 1440x1080
// The song is held at a position inside each scene while the demo time runs
// on, so the pictures move as they do in the production. Reads data/ from
// the source tree.
#include <benchmark/benchmark.h>

#include <SDL/SDL.h>
#include <unistd.h>

#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "demo/demo.h"
#include "demo/production.h"
#include "gfx/gfx.h"
#include "gfx/offscreen_gl.h"
#include "audio/audio.h"
#include "player/player.h"

namespace {

std::vector<uint8_t> module_file;
std::vector<uint8_t> module_buffer;
bool window_open = false;
const char* setup_error = nullptr;
int offscreen_width = 0, offscreen_height = 0;  // 0: SDL's window

uint32_t clock_ms() {
    if (offscreen_width == 0) return SDL_GetTicks();
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool open_offscreen() {
    if (!gfx_offscreen_open(offscreen_width, offscreen_height)) {
        setup_error = gfx_offscreen_error();
        return false;
    }
    glViewport(0, 0, offscreen_width, offscreen_height);
    gfx_set_line_scale(demo_line_scale(DemoBox{0, 0, offscreen_width, offscreen_height}));
    return true;
}

void open_window_once() {
    if (window_open || setup_error) return;
    if (chdir(ZK_SOURCE_DIR) != 0) {
        setup_error = "cannot enter the source tree";
        return;
    }
    module_file.resize(DEMO_MODULE_BUFFER_BYTES);
    size_t length = 0;
    if (!demo_read_module("data/afro.mod", module_file.data(), &length)) {
        setup_error = "no data/afro.mod";
        return;
    }
    module_file.resize(length);
    if (offscreen_width > 0) {
        if (!open_offscreen()) return;
    } else {
        SDL_Init(SDL_INIT_VIDEO);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        char driver[32] = "";
        if (!SDL_SetVideoMode(640, 480, 32, SDL_OPENGL | SDL_DOUBLEBUF | SDL_FULLSCREEN) ||
            !SDL_VideoDriverName(driver, sizeof driver) || driver[0] == 'o' || driver[0] == 'd') {
            setup_error = "no display (run under xvfb-run)";
            return;
        }
    }
    if (!snd_open_offline(DEMO_OUTPUT_RATE, DEMO_DEVICE_FRAMES) || !gfx_load_pictures() ||
        !gfx_load_font()) {
        setup_error = "start-up failed";
        return;
    }
    window_open = true;
}

// Loads the song afresh and ticks it, silently, to `position`.
bool hold_song_at(uint32_t position) {
    module_buffer = module_file;
    if (!pt_load(module_buffer.data(), module_buffer.size())) return false;
    for (int ticks = 0; ticks < 200000; ++ticks) {
        pt_tick();
        pt_update_trigger_ages();
        const uint32_t p = pt_position();
        if (p >= position && p < 100000) return true;
    }
    return false;
}

void BM_Scene(benchmark::State& state) {
    open_window_once();
    if (setup_error) {
        state.SkipWithError(setup_error);
        return;
    }
    const uint32_t position = uint32_t(state.range(0));
    if (!hold_song_at(position)) {
        state.SkipWithError("the song never reaches the position");
        return;
    }

    DemoState demo;
    demo_state_init(demo);
    demo_pulse_reset();
    // Mid-scene: the scene began five seconds ago.
    const uint32_t origin = clock_ms() - 60000;
    demo.scene_mark_a = demo.scene_mark_b = 55.0f;
    // The held song sends no pulse, so the closing wipe, which the
    // production meets at the hit that opens order 15, is set by hand.
    demo.end_scene_on = int(state.range(1));
    for (auto _ : state) {
        demo_frame_at(demo, demo_seconds_since(origin, clock_ms()));
        if (offscreen_width > 0)
            glFinish();  // a software renderer draws behind the calls
        else
            SDL_GL_SwapBuffers();
        demo.quit = 0;
    }
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// One position inside each scene (and the changing parts of scenes 5 and 7).
BENCHMARK(BM_Scene)
    ->ArgNames({"position", "wiped"})
    ->Args({30, 0})    // 1 the makers' line
    ->Args({140, 0})   // 2 the title
    ->Args({240, 0})   // 3 the lesson
    ->Args({420, 0})   // 4 the animals
    ->Args({640, 0})   // 5 the phrases, nested rings
    ->Args({820, 0})   // 5 the phrases, star rings
    ->Args({1000, 0})  // 6 the greetings
    ->Args({1240, 0})  // 7 the finale, no grid
    ->Args({1440, 0})  // 7 the finale, 7 x 7 grid
    ->Args({1520, 0})  // 7 the closing part before the wipe: its first three frames
    ->Args({1520, 1})  // 7 the closing part as it plays, after the wipe
    // CPU is the whole process's, the renderer's worker threads included: a
    // figure that other work on a shared machine changes less than the rate.
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::strcmp(argv[1], "--size") == 0) {
        if (std::sscanf(argv[2], "%dx%d", &offscreen_width, &offscreen_height) != 2 ||
            offscreen_width < 16 || offscreen_height < 16) {
            std::fprintf(stderr, "bench_demo: --size needs WIDTHxHEIGHT, such as 1440x1080\n");
            return 1;
        }
        argv[2] = argv[0];
        argc -= 2;
        argv += 2;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

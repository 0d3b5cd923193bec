// The production in a web page: the browser's platform layer beside the
// desktop's SDL one (main.cpp, frame_loop.cpp, startup.cpp).
//
// A browser page must hand control back after every frame, and it allows
// sound only after a click or key press, so the desktop's straight sequence
// (window, start-up, busy wait for the first row, frame loop, shutdown)
// becomes the states of one frame callback:
//
//   title  --web_start-->  waiting  --first row-->  running  --quit-->  ended
//     ^                                                                   |
//     +-------------------------- web_start (play again) <----------------+
//
// The page (tools/web/page/) draws the title and end cards over the canvas
// and calls the exported web_* operations; this file tells the page about
// each change of state through window.zkPage. The frame body, the scenes,
// the player and the mixer are the desktop's own. Emscripten's SDL 1.2 runs
// the audio callback on the page's main thread, between frames, through the
// same snd_render the desktop's audio thread uses.
//
// The frames show the song as it is heard: Emscripten's SDL schedules each
// buffer on Web Audio's clock right after rendering it, so the frames given
// end at its next play time, and Web Audio says which moment of its clock
// leaves the speakers now. The demo time is that heard song frame over the
// output rate, so a tab that was frozen or starved of sound goes on with the
// sound, not ahead of it.
#include <SDL/SDL.h>
#include <GL/gl.h>
#include <emscripten.h>

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "demo/demo.h"
#include "demo/production.h"
#include "gfx/gfx.h"
#include "audio/audio.h"
#include "audio/heard_clock.h"
#include "player/player.h"

namespace {

enum WebPhase { WEB_TITLE, WEB_WAITING, WEB_RUNNING, WEB_ENDED, WEB_FAILED };

// As the desktop's: the player converts the patterns in place and keeps
// pointers into it, so each run reads the file into it afresh.
uint8_t web_module_buffer[DEMO_MODULE_BUFFER_BYTES];

WebPhase phase = WEB_TITLE;
DemoState state;
uint32_t waiting_since_ms = 0;
DemoFramePace frame_pace;  // each run starts afresh
int canvas_width = 640, canvas_height = 480;

// Buffers Emscripten's SDL keeps queued: two while the page is shown (close
// to a sound card's latency). While it is hidden the browser runs timers
// about once a second at best, and Emscripten's own feeding timer is set for
// when the queue is all but empty, so it comes too late: the page then feeds
// the queue itself every kHiddenFeedMs (which the browser stretches to about
// a second) and keeps about three seconds queued.
constexpr int kQueuedBuffersShown = 2;
constexpr int kQueuedBuffersHidden = 32;
constexpr int kHiddenFeedMs = 250;

// After the page's own frame the browser's compositor draws it at the
// display's next frame and the display shows it at the one after: two
// frames of a 60 Hz display later than a desktop program's frame reaches
// the screen (measured in Chromium with its compositor on the GPU: without
// them the pictures came 31 ms late, with them within a few milliseconds).
// Where the browser says when its frames reach the screen (below), its own
// figure counts instead: with its compositor in software it is a frame and
// a half sooner.
constexpr int64_t kBrowserCompositingUs = 2 * 16667;

// Every kProbeEveryFrames frames a new line of text is drawn under the
// canvas (black on black, behind the picture), and the browser's Element
// Timing reports when the frame that first painted it reached the screen.
// The median of the last kProbeSamples is the time from a frame callback
// to its picture on the screen: at 60 frames a second that is the last 1.2
// seconds, so a heavier scene that makes the browser late is followed
// within a second, and a single late frame is not.
// A probe that took longer than kProbeLongestMs was held up by something
// else (the page hidden or frozen, or coming back from it) and is not
// counted; nor are probes drawn as the page is hidden.
constexpr int kProbeEveryFrames = 8;
constexpr int kProbeSamples = 9;
constexpr int kProbeLongestMs = 250;

// The page's hooks; each takes at most one text.
void web_tell_page(const char* event, const char* text) {
    EM_ASM(
        {
            if (window.zkPage) window.zkPage.onPhase(UTF8ToString($0), $1 ? UTF8ToString($1) : "");
        },
        event, text);
}

void web_fail(const char* line) {
    phase = WEB_FAILED;
    web_tell_page("failed", line);
}

// Whatever arrived before the run (the start click or key itself, clicks
// on the cards) must not end it, so the queue is emptied unread.
void web_discard_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {}
}

// The desktop's rule: a key press or a button press on the picture ends the run.
void web_drain_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_KEYDOWN || event.type == SDL_MOUSEBUTTONDOWN ||
            event.type == SDL_QUIT)
            state.quit = 1;
    }
}

// Reads afro.mod from the packed data folder into the module buffer.
// Returns the length read, 0 when the file is missing.
size_t web_read_module() {
    size_t length = 0;
    demo_read_module(demo_data_file("afro.mod").c_str(), web_module_buffer, &length);
    return length;
}

// An output timestamp older than this is not used (the browser makes one
// every few milliseconds while it plays).
constexpr int kStampFreshestMs = 500;

// The song frame the last frame showed, for the page's checks.
double web_shown_frame = 0.0;

// The song frame heard `ahead_us` from now; negative before the first
// buffer is scheduled.
double web_heard_frame(int64_t ahead_us) {
    if (snd_heard_device_timing().buffers_taken == 0) return -1.0;
    const double queued = EM_ASM_DOUBLE({
        var audio = SDL.audio;
        var context = SDL.audioContext;
        if (!audio || !context) return NaN;  // no reading: the clock keeps its last
        // The moment of the context's clock that leaves the output now. The
        // output's own timestamp says it best, but only while it is fresh:
        // after a frozen tab Chromium's first one has no performance time,
        // and one taken before the context was held up would carry it
        // forward over the hold. Either would put the pictures as far ahead
        // as the queue reaches (seconds, after a hidden tab), and they never
        // go back.
        var now = performance.now();
        var heard = context.currentTime - (context.outputLatency || context.baseLatency || 0);
        if (context.getOutputTimestamp) {
            var stamp = context.getOutputTimestamp();
            if (stamp.contextTime > 0 && stamp.performanceTime > 0 &&
                Math.abs(now - stamp.performanceTime) < $0)
                heard = stamp.contextTime + (now - stamp.performanceTime) / 1000;
        }
        return audio.nextPlayTime - heard;
    }, kStampFreshestMs);
    // A queue that is not a number is no reading: the heard clock keeps its last.
    return snd_heard_frame_from_queue(queued - double(ahead_us) / 1e6, DEMO_OUTPUT_RATE);
}

// Sets up the probes of the browser's frames where it can report them (a
// browser without Element Timing keeps the fixed estimate), and forgets the
// last run's figures.
void web_watch_presentation() {
    EM_ASM(
        {
            var watch = SDL.zkPresent;
            if (!watch) {
                watch = SDL.zkPresent = {};
                watch.holder = null;
                var types = typeof PerformanceObserver == "function" && PerformanceObserver.supportedEntryTypes;
                var canvas = Module["canvas"];
                if (types && types.indexOf("element") >= 0 && canvas && canvas.parentNode) {
                    var holder = document.createElement("div");
                    holder.setAttribute("aria-hidden", "true");
                    holder.style.cssText = "position:absolute;left:0;top:0;z-index:-1;margin:0;" +
                                           "color:#000;font:8px monospace;pointer-events:none";
                    canvas.parentNode.insertBefore(holder, canvas);
                    watch.holder = holder;
                    new PerformanceObserver(function(list) {
                        list.getEntries().forEach(function(entry) {
                            var drawn = watch.probes[entry.identifier];
                            if (drawn === undefined) return;
                            delete watch.probes[entry.identifier];
                            var took = (entry.presentationTime || entry.renderTime) - drawn;
                            if (!(took > 0 && took < $1)) return;
                            watch.samples.push(took);
                            if (watch.samples.length > $0) watch.samples.shift();
                        });
                    }).observe({type : "element"});
                    document.addEventListener("visibilitychange", function() {
                        if (document.hidden) watch.probes = {};
                    });
                }
            }
            watch.probes = {};
            watch.samples = [];
            watch.count = 0;
        },
        kProbeSamples, kProbeLongestMs);
}

// Draws this frame's probe when it is due, and returns the median time from
// a frame callback to the screen in microseconds, -1 while not known.
int64_t web_presentation_us(int64_t now_us) {
    const double us = EM_ASM_DOUBLE(
        {
            var watch = SDL.zkPresent;
            if (!watch || !watch.holder) return -1;
            if (watch.count++ % $1 == 0) {
                var id = "zk-frame-" + watch.count;
                var line = document.createElement("p");
                line.style.margin = "0";
                line.setAttribute("elementtiming", id);
                line.textContent = id;
                watch.holder.replaceChildren(line);
                // A probe still unreported eight probes later was never painted: not waited for.
                delete watch.probes["zk-frame-" + (watch.count - 8 * $1)];
                watch.probes[id] = $0 / 1000;
            }
            if (watch.samples.length < 3) return -1;
            var sorted = watch.samples.slice().sort(function(a, b) { return a - b; });
            return sorted[sorted.length >> 1] * 1000;
        },
        double(now_us), kProbeEveryFrames);
    // The browser's figure only when it is one: a NaN would not convert.
    return std::isfinite(us) && us >= 0.0 && us < kProbeLongestMs * 1000.0 ? int64_t(us) : -1;
}

// Every buffer source the audio context makes is kept until it ends, so that
// sound still scheduled from a run that ended can be stopped before the next
// one, and the schedule's gaps are counted (context.zkGaps): a buffer that
// starts later than the one before it ends is a dropout the listener hears.
void web_track_scheduled_sound() {
    EM_ASM({
        var context = SDL.audioContext;
        if (!context) return;
        context.zkScheduledEnd = 0;
        context.zkGaps = 0;
        if (context.zkSources) return;
        context.zkSources = new Set();
        var make = context.createBufferSource.bind(context);
        context.createBufferSource = function() {
            var source = make();
            context.zkSources.add(source);
            source.addEventListener("ended", function() { context.zkSources.delete(source); });
            var start = source.start.bind(source);
            source.start = function(when) {
                when = when || 0;
                if (context.zkScheduledEnd > 0 && when > context.zkScheduledEnd + 0.001)
                    context.zkGaps++;
                context.zkScheduledEnd = when + (source.buffer ? source.buffer.duration : 0);
                return start(when);
            };
            return source;
        };
    });
}

// Sound still scheduled from a run that ended must not play into the next.
void web_silence_scheduled_sound() {
    EM_ASM({
        var context = SDL.audioContext;
        if (!context || !context.zkSources) return;
        context.zkSources.forEach(function(source) {
            try {
                source.stop();
            } catch (e) {
            }
            source.disconnect();
        });
        context.zkSources.clear();
    });
}

void web_stop_sound() {
    pt_stop();
    web_silence_scheduled_sound();
}

// The queue's depth and feeding for the page as it is now, shown or hidden.
void web_set_queue_depth() {
    EM_ASM({
        if (SDL.zkFollowVisibility) SDL.zkFollowVisibility();
    });
}

void web_clear() {
    glViewport(0, 0, canvas_width, canvas_height);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void web_wait_step() {
    // The first row heard (or, after a seek, the first tick heard).
    if (snd_heard_look(web_heard_frame(0))) {
        web_discard_events();
        phase = WEB_RUNNING;
        web_tell_page("running", nullptr);
        return;
    }
    if (uint32_t(SDL_GetTicks() - waiting_since_ms) >= DEMO_FIRST_ROW_LIMIT_MS) {
        web_stop_sound();
        web_fail("The browser never asked for sound, so the music did not start.");
    }
}

void web_run_step() {
    glViewport(0, 0, canvas_width, canvas_height);
    const int64_t now_us = int64_t(emscripten_get_now() * 1000.0);
    // The song as heard in the middle of this frame's time on the screen.
    int64_t ahead_us = demo_frame_ahead_us(frame_pace, now_us) + kBrowserCompositingUs;
    const int64_t shown_us = web_presentation_us(now_us);
    if (shown_us >= 0) ahead_us = shown_us + frame_pace.interval_us / 2;
    const double heard = web_heard_frame(ahead_us);
    web_shown_frame = heard;
    snd_heard_look(heard);
    demo_frame_at(state, float(heard / DEMO_OUTPUT_RATE));
    web_drain_events();
    if (state.quit) {
        // At the song's end what is already scheduled is the end as the
        // listener hears it (this frame saw it a little ahead): it plays
        // out. A key press stops the sound at once.
        if (demo_song_ended(snd_heard_position()))
            pt_stop();
        else
            web_stop_sound();
        phase = WEB_ENDED;
        web_tell_page("ended", nullptr);
    }
}

// The browser's frame callback: one state step, then back to the browser.
void web_frame() {
    switch (phase) {
        case WEB_WAITING: web_wait_step(); break;
        case WEB_RUNNING: web_run_step(); break;
        case WEB_TITLE:
        case WEB_ENDED:
        case WEB_FAILED: web_discard_events(); break;
    }
    // Between runs the canvas stays black under the page's cards.
    if (phase != WEB_RUNNING) web_clear();
}

}  // namespace

extern "C" {

// Starts a run (the title card's start control and the end card's "play
// again"), from the click or key handler itself, so that the browser lets
// the audio output start. `seek_seconds` > 0 renders that much of the song
// silently first and starts the pictures there (for checking the end
// without waiting two minutes); a seek at or past the production's end is
// refused. Returns 1, or 0 after telling the page why.
EMSCRIPTEN_KEEPALIVE int web_start(double seek_seconds) {
    if (phase == WEB_WAITING || phase == WEB_RUNNING) return 1;
    const size_t length = web_read_module();
    if (length == 0) {
        web_fail("The music (data/afro.mod) is missing from the page's data.");
        return 0;
    }
    // Nothing of a run ended early may still be playing when this one starts.
    web_silence_scheduled_sound();
    if (!snd_open(DEMO_OUTPUT_RATE, DEMO_DEVICE_FRAMES)) {
        web_fail("The browser refused to play sound (no Web Audio output).");
        return 0;
    }
    web_track_scheduled_sound();
    web_set_queue_depth();
    if (!pt_load(web_module_buffer, length)) {
        web_stop_sound();
        char line[200];
        std::snprintf(line, sizeof line, "The music could not be read: %s", pt_error());
        web_fail(line);
        return 0;
    }
    demo_state_init(state);
    demo_pulse_reset();
    frame_pace = DemoFramePace{};
    web_watch_presentation();
    if (seek_seconds > 0.0) {
        // Whole device buffers, as the audio callback renders them; the heard
        // clock then starts at the song frame where they end.
        // The song bounds the work: a seek of any size, even one too large
        // for an integer, renders at most up to the end, all in this click.
        static int16_t discard[2 * DEMO_DEVICE_FRAMES];
        const double seek_frames = seek_seconds * DEMO_OUTPUT_RATE;
        double rendered = 0.0;
        while (rendered + DEMO_DEVICE_FRAMES <= seek_frames) {
            snd_render(discard, DEMO_DEVICE_FRAMES);
            rendered += DEMO_DEVICE_FRAMES;
            if (demo_song_ended(pt_position())) {
                web_stop_sound();
                char line[200];
                std::snprintf(line, sizeof line,
                              "The address asks to start %g s into the song, but the production "
                              "ends about %.1f s in: give a smaller ?seek=.",
                              seek_seconds, rendered / DEMO_OUTPUT_RATE);
                web_fail(line);
                return 0;
            }
        }
    }
    if (!pt_start(1)) {
        web_stop_sound();
        web_fail("The music could not be started.");
        return 0;
    }
    waiting_since_ms = SDL_GetTicks();
    phase = WEB_WAITING;
    web_tell_page("waiting", nullptr);
    return 1;
}

// The canvas's drawing-buffer size in pixels, after the page has resized it
// to fill its letterboxed 4:3 box at the screen's own resolution.
EMSCRIPTEN_KEEPALIVE void web_resize(int width, int height) {
    if (width > 0 && height > 0) {
        canvas_width = width;
        canvas_height = height;
        // Outlines keep the production's proportions where the browser
        // draws wide lines (WebGL may clamp them to one pixel).
        gfx_set_line_scale(float(height) / 480.0f);
    }
}

// The song position (for the page's checks and its progress display).
EMSCRIPTEN_KEEPALIVE uint32_t web_position() { return pt_position(); }

// How far the sound rendered so far is ahead of the song the last frame
// showed, in seconds: the queue of sound not yet heard, less how far ahead
// of the heard sound a frame shows it (for the page's checks).
EMSCRIPTEN_KEEPALIVE double web_shown_behind_rendered() {
    return (double(snd_heard_device_timing().frames_given) - web_shown_frame) / DEMO_OUTPUT_RATE;
}

// The scene (1..7) the song position selects, for the page's frame timing.
EMSCRIPTEN_KEEPALIVE int web_scene() { return demo_scene_number(pt_position()); }

}  // extern "C"

int main() {
    demo_state_init(state);
    SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);  // the scenes sort their solids by depth
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (SDL_SetVideoMode(640, 480, 32, SDL_OPENGL) == nullptr) {
        web_fail("This browser cannot draw the production: WebGL is not available.");
        return 0;
    }
    SDL_WM_SetCaption("Zorvandu Kelemba", nullptr);
    if (!gfx_load_pictures() || !gfx_load_font()) {
        char line[300];
        std::snprintf(line, sizeof line, "The pictures could not be loaded: %s", gfx_error());
        web_fail(line);
        return 0;
    }
    if (web_read_module() == 0) {
        web_fail("The music (data/afro.mod) is missing from the page's data.");
        return 0;
    }
    // A page being hidden fills its deeper queue at once, before the
    // browser slows its timers down, and feeds it from then on.
    EM_ASM(
        {
            SDL.zkFollowVisibility = function() {
                var audio = SDL.audio;
                if (SDL.zkFeeder) clearInterval(SDL.zkFeeder);
                SDL.zkFeeder = undefined;
                if (!audio) return;
                audio.numSimultaneouslyQueuedBuffers = document.hidden ? $1 : $0;
                if (!document.hidden) return;
                var feed = function() {
                    if (SDL.audio && !SDL.audio.paused && SDL.audio.queueNewAudioData)
                        SDL.audio.queueNewAudioData();
                };
                feed();
                SDL.zkFeeder = setInterval(feed, $2);
            };
            document.addEventListener("visibilitychange", SDL.zkFollowVisibility);
        },
        kQueuedBuffersShown, kQueuedBuffersHidden, kHiddenFeedMs);
    demo_song = DemoSongView{snd_heard_position, snd_heard_trigger_age};
    web_tell_page("title", nullptr);
    // 0 fps: the browser's own frame callback (requestAnimationFrame).
    emscripten_set_main_loop(web_frame, 0, 0);
    return 0;
}

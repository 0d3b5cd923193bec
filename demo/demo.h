// The demo driver: the frame body, the timeline of seven scenes chosen by the
// song position, the beat pulses, and the production's start-up and end.
//
// Everything here runs on the main thread. The frame body (demo_frame_at), the
// timeline, the scenes, the pulses and the pure helpers below are free of SDL:
// the SDL frame loop (demo_run_frames) and the web page call demo_frame_at
// with the song frame the listener hears, in seconds, and the video-export
// tool calls the same function with each video frame's time on a headless GL
// context. They read the song position and the trigger ages through
// demo_song, which the production and the page bind to the heard clock (the
// song as it leaves the speakers, not as the audio thread renders it) and the
// video export to the ticks it has recorded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// --- the song as the frames read it -------------------------------------------

// All that the frame body, the timeline, the scenes and the pulses read of
// the song. Bound before the first frame, not changed while frames are drawn.
struct DemoSongView {
    uint32_t (*position)();              // the song position, as pt_position gives it
    int32_t (*trigger_age)(int sample);  // sample 0..31, as pt_trigger_age holds it
};

// The player's own reading: pt_position and pt_trigger_age.
DemoSongView demo_song_from_player();

// What the frames read: the player's own reading until a program binds
// another (the production and the page the heard clock, the video export its
// recorded ticks; benchmarks that hold the song keep the player's).
extern DemoSongView demo_song;

// The per-run state the scenes share; one instance for the whole run.
struct DemoState {
    float demo_time;     // the song time the frame shows, in seconds, set by demo_frame_at
    int quit;            // 1 ends the frame loop after the current frame
    float scene_mark_a;  // scene clocks: written by alternate scenes at the end of
    float scene_mark_b;  //   each frame they draw, read by the scene after them
    float kick_level;    // scene 4's sideways kick of the front picture
    float kick_time;     //   and the demo time of its last accepted trigger
    int end_scene_on;    // scene 7: 1 once the closing wipe has happened, never cleared
};

// The initial values of every field.
void demo_state_init(DemoState& state);

// --- the frame ----------------------------------------------------------------

// One frame's body at `demo_time` seconds (the song time it shows): clear,
// camera and base model-view matrix, the timeline, then the end-of-frame
// step. Does not swap buffers or read events. Needs a current GL context and
// a bound song. A time that is not a number (NaN, infinite) keeps the last
// frame's demo time.
void demo_frame_at(DemoState& state, float demo_time);

// Where the 4:3 picture lies in a drawable of width x height pixels: the
// largest 4:3 box, centred, with black bars on the two other sides. x and y
// count from the bottom left, as glViewport takes them.
struct DemoBox {
    int x, y, width, height;
};
DemoBox demo_letterbox(int width, int height);
// The outlines' scale for a picture in `picture`: their widths are given in
// pixels of the 640 x 480 window.
float demo_line_scale(const DemoBox& picture);

// How far ahead of now a frame shows the song. A frame reads the song, is
// drawn and swapped (about one interval between frames: the loop draws as
// fast as the swap returns, or the swap waits for the screen's next
// refresh), and is then on the screen until the next one replaces it (one
// more interval). It shows the song as heard in the middle of its time on
// the screen: one and a half intervals after the reading. The
// time between frames is followed smoothly (a long frame moves it little)
// and counted at most DEMO_FRAME_INTERVAL_MAX_US, so that a stall or a
// first frame after a pause does not throw the pictures ahead.
constexpr int64_t DEMO_FRAME_INTERVAL_MAX_US = 100000;
struct DemoFramePace {
    int64_t last_us = -1;     // when the last frame was drawn; -1: none yet
    int64_t interval_us = 0;  // the time between frames, smoothed
};
// Called once per frame with a monotonic clock's reading in microseconds;
// returns how many microseconds ahead of `now_us` this frame shows the song.
int64_t demo_frame_ahead_us(DemoFramePace& pace, int64_t now_us);

// Seconds between two readings of a millisecond clock (wrap-around safe), for
// the benchmarks that draw a held song at their own clock's pace.
float demo_seconds_since(uint32_t origin_ms, uint32_t clock_ms);

// The end-of-frame step: quit at song position 1550 or later, then one pulse
// call for sample 18 and one for sample 19 so the pulses follow the music even
// where no scene reads them.
void demo_end_of_frame(DemoState& state);

// 1 when the song has reached the end of the production (position >= 1550).
int demo_song_ended(uint32_t position);

// Busy-waits, without sleeping, until `position()` no longer reads above 1500
// (a freshly loaded song reads as a huge unsigned number until its first
// tick). Gives up when `clock_ms()` has advanced by `limit_ms` without that
// happening. Returns 1 when the first row has been reached, 0 on giving up.
int demo_wait_first_row(uint32_t (*position)(), uint32_t (*clock_ms)(), uint32_t limit_ms);

// --- the timeline -----------------------------------------------------------

// Draws whatever scenes the current song position selects. Each scene window
// is tested with a fresh read of the position, in ascending order.
void demo_timeline(DemoState& state);

// The number (1..7) of the scene whose window holds `position` (the wait
// before the first row reads as a huge position and gets 7). For the
// measurements that report per scene.
int demo_scene_number(uint32_t position);

// The seven scenes, each drawing one frame of itself. Called by demo_timeline.
void demo_scene_crew(DemoState& state);       // 1:    p < 100
void demo_scene_title(DemoState& state);      // 2:  100 <= p < 200
void demo_scene_lesson(DemoState& state);     // 3:  200 <= p < 300
void demo_scene_animals(DemoState& state);    // 4:  300 <= p < 600
void demo_scene_phrases(DemoState& state);    // 5:  600 <= p < 900
void demo_scene_greetings(DemoState& state);  // 6:  900 <= p < 1200
void demo_scene_finale(DemoState& state);     // 7: 1200 <= p

// One of scene 4's nine sub-windows: the animal w (front picture and word),
// the back picture v, where the triangle swarm stands and where the word does.
struct DemoAnimalWindow {
    uint32_t first, last;  // song positions, inclusive
    int animal;            // w: picture index and index into demo_animal_words
    int back_picture;      // v
    float figure_x, figure_y;
    float word_x, word_y;
};
// The sub-window holding `position` (positions outside 300..599 get the
// nearest one).
const DemoAnimalWindow& demo_animal_window(uint32_t position);

// Scene 4's kick: accepts a trigger of sample 18 (trigger age below 4) while
// kick_level is above 0.5, then recomputes kick_level = 20 / (t - kick_time),
// at most 4.
void demo_kick(DemoState& state, int32_t trigger_age_18, float t);

// Scene 6's greeting number for a position of its window: (p - 900) / 26, at most 16.
int demo_greeting_index(uint32_t position);

// Scene 7's star-grid size: 0 before 1300, 1..4 by 16-row steps in order 13, 7 from 1400.
int demo_grid_size(uint32_t position);

// Scene 7's closing wipe, given the first sample-18 pulse of the closing part:
// a pulse above 0.5 turns end_scene_on on for good. Returns 1 when the colour
// buffer is to be cleared as well as the depth buffer.
int demo_closing_wipe(DemoState& state, double pulse_18);

// --- constant tables --------------------------------------------------------

extern const char* const demo_animal_words[9];  // Swahili animal names, by picture index
extern const char* const demo_greetings[17];    // scene 6, by greeting number
extern const float demo_greeting_x[17];         // drawn at x = 2 * demo_greeting_x[i]
extern const float demo_greeting_y[17];
extern const char* const demo_credits[4];  // scene 7's closing credits, in order

// --- beat pulses ------------------------------------------------------------

// The pulse of sample 18 (long) or 19 (short): 0 while idle; after a trigger
// (trigger age below 6) seen by a call at demo time `start`, it is
// sin(sqrt(rate x (t - start))) until that phase reaches 3.141592, when the
// call returns 0 and the pulse is idle again. A trigger during a running
// pulse is ignored. Any other sample number gives 0 and changes nothing.
// Each call is a step of the pulse's state; pass the same t within a frame.
double demo_pulse(int sample, float t);

// Back to the initial state of both pulses (idle, start 0). For tests and
// for a tool that renders the production more than once.
void demo_pulse_reset();

// --- the command line (options.cpp) ---------------------------------------------

// The environment variable that names the data folder (--data wins over it).
constexpr const char* DEMO_DATA_ENV = "ZORVANDU_DATA";

// What the command line and the environment ask of a run. No argument and
// no variable: the production itself (full screen, the installed data).
struct DemoOptions {
    int window = 0;                     // --window: a resizable window, not full screen
    const char* data_folder = nullptr;  // --data DIR, else ZORVANDU_DATA; null: looked up
    // --audio-latency MS, else ZORVANDU_AUDIO_LATENCY_MS: the sound output's
    // latency for a device that misreports it, 0..1000; -1 when not given
    // (then measured).
    int audio_latency_ms = -1;
};

// Parses argv (and the two variables through `environment`, getenv's
// signature). Returns -1 when the production is to run, else the exit
// status after what was written: 0 after --help (usage) or --version on
// `out`; 2 after an unknown option, a stray argument or a missing value (one
// line and the usage on `err`); 1 after a latency that is not a whole
// number from 0 to 1000 (one line on `err`).
int demo_parse_options(int argc, char** argv, const char* (*environment)(const char*),
                       DemoOptions* options, std::FILE* out, std::FILE* err);

// --- the data folder and the module file (data_files.cpp) ---------------------

// The folder holding the running program (from /proc/self/exe), "" when unknown.
std::string demo_program_folder();

// Chooses the folder the module, the pictures and the font are read from,
// for demo_data_file and for the texture loaders (gfx_set_data_folder).
// `given` (from --data or ZORVANDU_DATA) is taken as it is. Otherwise, of
// `program_folder`/data (a build tree) and the installed data folder
// relative to `program_folder`, the first that holds afro.mod; when neither
// does, the installed one. Returns 1, or 0 with one line in *error when
// `given` is a file. Before any call the folder is data/ in the working
// directory.
int demo_choose_data_folder(const char* given, const std::string& program_folder,
                            std::string* error);

// The path of the data file `name` ("afro.mod") in the chosen folder.
std::string demo_data_file(const char* name);

// Every path at which the chooser looked for afro.mod, joined by " or ",
// for the line that reports it missing.
const std::string& demo_module_looked();

// Reads the module file at `path` into `buffer` (DEMO_MODULE_BUFFER_BYTES
// long; a longer file is cut, the rest of a shorter one's buffer is left as
// it was) and sets *length. Returns 1, or 0 with errno set and *length 0
// when the file cannot be opened or read. The one reader of the production,
// the video export and the web page.
int demo_read_module(const char* path, uint8_t* buffer, size_t* length);

// --- start-up, frame loop and end (SDL) ---------------------------------------
// These belong to the zorvandu program itself (main.cpp, frame_loop.cpp,
// startup.cpp), not to the SDL-free zk_demo library.

// The production's entry: window, start-up, frame loop, shutdown. Returns 0
// after a normal end, 1 after a start-up failure (one line on stderr).
int demo_main(int argc, char** argv);

// Start-up after the window is open: audio output, module file, textures,
// playback and the wait for the first row. 1, or 0 after SDL has been closed
// and one line written on stderr. `options.audio_latency_ms` is the user's
// override for the sound output's latency (-1: not given).
int demo_startup(const DemoOptions& options);

// Opens the window: full screen at the desktop's own resolution, or with
// `windowed` a resizable window of 640 x 480. The picture is drawn at the
// window's own size, letterboxed to 4:3, its outlines scaled to match. 1, or
// 0 when there is no display (SDL has then fallen back to an invisible
// driver, or could not make the window).
int demo_open_window(int windowed);

// Before each frame: the picture's box as viewport and scissor, black bars
// around it.
void demo_window_begin_frame();

// The window was resized to width x height (SDL_VIDEORESIZE): the drawable
// follows it.
void demo_window_resized(int width, int height);

// The frame loop: each frame at the song time the listener will hear while
// it is on the screen (the heard clock), swap, drain the events (a key press,
// mouse-button press or close request sets quit; a resize is followed),
// until quit is set; after the song's end, waits until that end is heard.
void demo_run_frames(DemoState& state);

// Stops playback and closes the audio device (before SDL_Quit).
void demo_shutdown();

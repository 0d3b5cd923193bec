// The production's entry: the command line, the data folder, the window, the
// start-up, the frame loop and the shutdown, in that order.
#include <SDL/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "demo/demo.h"

int demo_main(int argc, char** argv) {
    DemoOptions options;
    const int status = demo_parse_options(
        argc, argv, [](const char* name) -> const char* { return std::getenv(name); }, &options,
        stdout, stderr);
    if (status >= 0) return status;

    std::string error;
    if (!demo_choose_data_folder(options.data_folder, demo_program_folder(), &error)) {
        std::fprintf(stderr, "zorvandu: %s\n", error.c_str());
        return 1;
    }

    DemoState state;
    demo_state_init(state);

    // Video first and on its own: without a usable audio driver the joint
    // call fails as a whole and SDL 2 takes down what it brought up with it.
    // The window would then bring the video up a second time, and that
    // second connection to the X server is refused now and then on a busy
    // machine, so a missing sound card was reported as a missing display.
    SDL_Init(SDL_INIT_VIDEO);
    SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO);
    if (!demo_open_window(options.window)) {
        SDL_Quit();
        std::fputs("zorvandu: no display found; to make a video instead use build/capture\n",
                   stderr);
        return 1;
    }
    SDL_ShowCursor(SDL_DISABLE);
    SDL_WM_SetCaption("Zorvandu Kelemba", nullptr);

    if (!demo_startup(options)) return 1;

    demo_run_frames(state);

    demo_shutdown();
    SDL_Quit();
    return 0;
}

int main(int argc, char** argv) { return demo_main(argc, argv); }

// The window: full screen at the desktop's own resolution (or a resizable
// window), the picture drawn at that many pixels and letterboxed to 4:3.
//
// Asking SDL 1.2 for 640 x 480 full screen would make sdl12-compat draw
// 640 x 480 and scale it up to the screen, which blurs the one-pixel lines
// and the letters; at the screen's own size nothing is scaled.
#include <SDL/SDL.h>
#include <GL/gl.h>

#include <cstring>

#include "demo/demo.h"
#include "gfx/gfx.h"

namespace {

Uint32 window_flags = 0;
DemoBox picture = {0, 0, 640, 480};
int drawable_width = 640, drawable_height = 480;

// SDL 2 underneath SDL 1.2 falls back silently to an invisible "offscreen"
// (or "dummy") video driver when there is no display; that is no display.
int is_real_display() {
    char driver[32] = "";
    if (SDL_VideoDriverName(driver, sizeof driver) == nullptr) return 0;
    return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

void place_picture(int width, int height) {
    drawable_width = width;
    drawable_height = height;
    picture = demo_letterbox(width, height);
    gfx_set_line_scale(demo_line_scale(picture));
}

}  // namespace

int demo_open_window(int windowed) {
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);  // the scenes sort their solids by depth
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    int width = 640, height = 480;
    window_flags = SDL_OPENGL | SDL_DOUBLEBUF;
    if (windowed) {
        window_flags |= SDL_RESIZABLE;
    } else {
        window_flags |= SDL_FULLSCREEN;
        // Before the first mode is set this is the desktop's own mode.
        const SDL_VideoInfo* info = SDL_GetVideoInfo();
        if (info != nullptr && info->current_w > 0 && info->current_h > 0) {
            width = info->current_w;
            height = info->current_h;
        }
    }
    SDL_Surface* screen = SDL_SetVideoMode(width, height, 32, window_flags);
    if (screen == nullptr || !is_real_display()) return 0;
    place_picture(screen->w, screen->h);
    return 1;
}

void demo_window_resized(int width, int height) {
    if (width < 1 || height < 1) return;
    SDL_Surface* screen = SDL_SetVideoMode(width, height, 32, window_flags);
    if (screen != nullptr) place_picture(screen->w, screen->h);
}

void demo_window_begin_frame() {
    const bool bars = picture.width != drawable_width || picture.height != drawable_height;
    if (bars) {
        // The frame's own clear stays inside the picture's box (the scissor
        // test), so the bars are cleared here, in both buffers over time.
        glDisable(GL_SCISSOR_TEST);
        glClear(GL_COLOR_BUFFER_BIT);
        glScissor(picture.x, picture.y, picture.width, picture.height);
        glEnable(GL_SCISSOR_TEST);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    glViewport(picture.x, picture.y, picture.width, picture.height);
}

/* The production's own frame times, for the whole-run benchmark
 * (bench_window.py) and nothing else: preloaded into build/zorvandu, it
 * stands in front of SDL_GL_SwapBuffers and writes one line per frame to
 * the file named by ZK_FRAME_LOG:
 *
 *   MICROSECONDS WIDTH HEIGHT
 *
 * the monotonic clock just after the swap returned, and the viewport the
 * frame was drawn in (smaller than the picture while it is drawn at a
 * scale). The production itself keeps no such log. */
#define _GNU_SOURCE
#include <GL/gl.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static void (*real_swap)(void);
static FILE *frame_log;

void SDL_GL_SwapBuffers(void) {
    if (real_swap == NULL) {
        real_swap = (void (*)(void))dlsym(RTLD_NEXT, "SDL_GL_SwapBuffers");
        const char *path = getenv("ZK_FRAME_LOG");
        if (path != NULL) frame_log = fopen(path, "w");
        if (real_swap == NULL) abort();
    }
    GLint viewport[4] = {0, 0, 0, 0};
    if (frame_log != NULL) glGetIntegerv(GL_VIEWPORT, viewport);
    real_swap();
    if (frame_log == NULL) return;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    fprintf(frame_log, "%lld %d %d\n", (long long)now.tv_sec * 1000000 + now.tv_nsec / 1000,
            (int)viewport[2], (int)viewport[3]);
}

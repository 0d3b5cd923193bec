// SDL_SetTimer for the web build. Emscripten's SDL 1.2 declares it but has
// no implementation; its SDL_AddTimer fires once (a setTimeout), so the
// periodic timer re-arms itself for as long as the callback asks. The
// player's timer fallback (audio/snd_sdl.cpp) is what links to it; the
// page itself always plays through the audio device.
#include <SDL/SDL.h>

namespace {

SDL_OldTimerCallback periodic = nullptr;
SDL_TimerID armed = 0;

Uint32 fire(Uint32 interval, void*) {
    armed = 0;
    if (periodic == nullptr) return 0;
    const Uint32 next = periodic(interval);
    if (next > 0 && periodic != nullptr) armed = SDL_AddTimer(next, fire, nullptr);
    return 0;
}

}  // namespace

int SDL_SetTimer(Uint32 interval, SDL_OldTimerCallback callback) {
    if (armed != 0) SDL_RemoveTimer(armed);
    armed = 0;
    periodic = callback;
    if (interval > 0 && callback != nullptr) armed = SDL_AddTimer(interval, fire, nullptr);
    return 0;
}

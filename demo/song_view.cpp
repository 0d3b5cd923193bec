// The song as the frames read it: the player's own reading until a program
// binds another (the production and the page bind the heard clock).
#include "demo/demo.h"
#include "player/player.h"

namespace {

// Relaxed: the audio thread writes each age as one word, and a stale read
// only moves a pulse's start by one frame.
int32_t player_trigger_age(int sample) {
    return pt_trigger_age[sample].load(std::memory_order_relaxed);
}

}  // namespace

DemoSongView demo_song_from_player() { return DemoSongView{pt_position, player_trigger_age}; }

// Constant-initialised, so it is bound before any code runs.
DemoSongView demo_song = {pt_position, player_trigger_age};

// A song reading owned by a test: the position and the trigger ages the test
// sets, bound as demo_song while a HeldSong lives. The frames, scenes and
// pulses then see exactly the song a case needs, at any position (also
// positions a song shows only briefly, such as row 99 during a pattern loop
// back to row 0), and the player's own state is never touched.
#pragma once

#include <cstdint>

#include "demo/demo.h"

// What a sample that has never been struck reads.
constexpr int32_t kNeverStruck = 999999;

class HeldSong {
public:
    HeldSong() : previous_(demo_song) {
        clear();
        demo_song = DemoSongView{read_position, read_age};
    }
    ~HeldSong() { demo_song = previous_; }
    HeldSong(const HeldSong&) = delete;
    HeldSong& operator=(const HeldSong&) = delete;

    // Position 0, no sample ever struck.
    static void clear() {
        position_ = 0;
        for (int32_t& age : ages_) age = kNeverStruck;
    }
    static void at(uint32_t position) { position_ = position; }
    static void age(int sample, int32_t ticks) { ages_[sample] = ticks; }
    // A sample struck on every row reads as struck this very tick.
    static void strike(int sample) { ages_[sample] = 0; }

private:
    static uint32_t read_position() { return position_; }
    static int32_t read_age(int sample) { return ages_[sample]; }

    static inline uint32_t position_ = 0;
    static inline int32_t ages_[32] = {};
    DemoSongView previous_;
};

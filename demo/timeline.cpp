// The timeline: which scene draws at which song position.
//
// Every window test reads the position afresh. The heard clock and the
// export's ticks give one reading per frame, but a song view on the live
// player may change between two tests, so such a frame may see two
// neighbouring scenes; the windows never overlap, so it never sees the same
// scene twice.
#include "demo/demo.h"

namespace {

struct SceneWindow {
    uint32_t first, last;  // song positions, inclusive
    void (*draw)(DemoState&);
};

constexpr SceneWindow kSceneWindows[] = {
    // first   last          scene                    order
    {0, 99, demo_scene_crew},                //  0
    {100, 199, demo_scene_title},            //  1
    {200, 299, demo_scene_lesson},           //  2
    {300, 599, demo_scene_animals},          //  3-5
    {600, 899, demo_scene_phrases},          //  6-8
    {900, 1199, demo_scene_greetings},       //  9-11
    {1200, 0xFFFFFFFFu, demo_scene_finale},  // 12-
};
constexpr int kSceneCount = sizeof(kSceneWindows) / sizeof(kSceneWindows[0]);
static_assert(kSceneCount == 7, "seven scenes");

}  // namespace

void demo_timeline(DemoState& state) {
    for (const SceneWindow& window : kSceneWindows) {
        const uint32_t p = demo_song.position();
        if (p >= window.first && p <= window.last) window.draw(state);
    }
}

int demo_scene_number(uint32_t position) {
    for (int i = 0; i < kSceneCount; ++i)
        if (position >= kSceneWindows[i].first && position <= kSceneWindows[i].last) return i + 1;
    return 0;
}

// What each scene draws, where and when, through the real timeline: the frame
// of demo_frame_at is captured in GL feedback mode and must contain each
// element drawn on its own under the camera and the chain of transformations
// the scene is meant to apply. A wrong text, place, camera value, scene mark,
// missing push or pop, or a "base" step made local moves or changes an
// element and fails here. Unless a test strikes sample 18 or 19, neither is
// ever struck, so every pulse is 0.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "gfx/gfx.h"
#include "gfx/offscreen_gl.h"
#include "tests/demo/held_song.h"
#include "tests/gfx/harness.h"

namespace {

// The song at `position`; `struck` (18 or 19), when given, struck on every
// row, so that each frame sees it as just struck. Nothing else is ever struck.
void hold_song_at(uint32_t position, int struck = 0) {
    HeldSong::clear();
    HeldSong::at(position);
    if (struck) HeldSong::strike(struck);
}

// The frame loop's camera and base matrix.
void camera() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1.33, 1.33, -1.0, 1.0, 3.0, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -3.0f);
}

using Place = std::function<void()>;

// One text drawn alone under the camera and `place`.
std::vector<FbPrimitive> alone(const std::string& text, float t, const Place& place) {
    return capture([&] {
        camera();
        place();
        gfx_draw_text(text.c_str(), t);
    });
}

// Texture coordinates name the glyphs of a text; untextured figures carry
// whatever coordinate was current, so they are compared by place and colour.
enum class Match { glyphs, colours };

bool same_vertex(const FbVertex& a, const FbVertex& b, Match match) {
    const bool place = std::fabs(a.x - b.x) < 0.01f && std::fabs(a.y - b.y) < 0.01f &&
                       std::fabs(a.z - b.z) < 1e-4f;
    if (match == Match::glyphs) return place && a.s == b.s && a.t == b.t;
    return place && std::fabs(a.r - b.r) < 1e-4f && std::fabs(a.g - b.g) < 1e-4f &&
           std::fabs(a.b - b.b) < 1e-4f;
}

// True when `part` occurs in `whole` as one unbroken run of primitives.
bool contains_run(const std::vector<FbPrimitive>& whole, const std::vector<FbPrimitive>& part,
                  Match match = Match::glyphs) {
    if (part.empty()) return false;
    for (size_t start = 0; start + part.size() <= whole.size(); ++start) {
        bool all = true;
        for (size_t k = 0; k < part.size() && all; ++k) {
            const FbPrimitive& w = whole[start + k];
            const FbPrimitive& p = part[k];
            all = w.kind == p.kind && w.vertices.size() == p.vertices.size();
            for (size_t v = 0; v < p.vertices.size() && all; ++v)
                all = same_vertex(w.vertices[v], p.vertices[v], match);
        }
        if (all) return true;
    }
    return false;
}

class Scenes : public GlTest {
protected:
    static void SetUpTestSuite() {
        GlTest::SetUpTestSuite();
        ASSERT_EQ(gfx_load_pictures(), 1) << gfx_error();
        ASSERT_EQ(gfx_load_font(), 1) << gfx_error();
    }

    // The frame at the current song position, demo time t and marks a, b.
    std::vector<FbPrimitive> frame(DemoState& state, float t, float mark_a, float mark_b) {
        demo_state_init(state);
        demo_pulse_reset();
        state.scene_mark_a = mark_a;
        state.scene_mark_b = mark_b;
        return capture([&] { demo_frame_at(state, t); });
    }

    HeldSong song_;
};

double swing(double d) { return 6.0 * std::cos(2.0 * d) / (d * d + 1.0); }

// A frame at 4 s sees the held song's strike and starts the pulse; the frame
// 0.05 s later, captured, sees the pulse at sin(sqrt(80 x 0.05)) = sin 2.
constexpr float kStrikeFrame = 4.0f, kStruckFrame = 4.05f;
const double kPulseAfterStrike = std::sin(std::sqrt((double(kStruckFrame) - kStrikeFrame) * 80.0));

std::vector<FbPrimitive> frame_after_strike() {
    DemoState state;
    demo_state_init(state);
    demo_pulse_reset();
    demo_frame_at(state, kStrikeFrame);
    return capture([&] { demo_frame_at(state, kStruckFrame); });
}

struct TextCase {
    const char* what;
    uint32_t position;
    float t, mark_a, mark_b;
    std::string text;
    Place place;  // the transformations in force when the text is drawn
};

TEST_F(Scenes, TextsStandWhereTheirStepsPutThem) {
    // Times and marks are chosen so that every term of each formula is non-zero
    // and each text is on screen.
    const float t1 = 0.7f, t2 = 2.0f, t3 = 6.0f, t5a = 13.0f, t5b = 22.0f, t7 = 20.0f;
    const double s1 = swing(t1);
    const double d2 = double(t2 - 1.6f);  // scene 2 reads mark a
    const double s2 = swing(d2);
    const float d3 = t3 - 1.5f;                      // scene 3 reads mark b
    const float d5a = t5a - 2.0f, d5b = t5b - 2.0f;  // scene 5 reads mark b
    const float d7 = t7 - 3.5f;                      // scene 7 reads mark a
    // Credit k stands under the first k + 1 links of one chain of base steps.
    const Place credit_links[4] = {
        [] {
            glTranslatef(0.4f, 1.1f, -4.0f);
            glRotatef(10, 0, 0, 1);
        },
        [] {
            glTranslatef(1.0f, -1.2f, 0);
            glRotatef(-25, 0, 0, 1);
        },
        [] {
            glTranslatef(-3.0f, -0.9f, 0);
            glRotatef(3, 0, 0, 1);
        },
        [] {
            glRotatef(-20, 0, 0, 1);
            glTranslatef(2.0f, -0.6f, 0);
        },
    };
    auto credit_chain = [&credit_links](int k) -> Place {
        return [&credit_links, k] {
            for (int link = 0; link <= k; ++link) credit_links[link]();
        };
    };
    const TextCase cases[] = {
        {"scene 1, makers' line", 30, t1, 9.0f, 0.0f, "the borlap crew",
         [&] {
             glTranslatef(0, 0, -3.5f);
             glTranslatef(float(s1), 0.5f, 0);
         }},
        {"scene 1, presente", 30, t1, 9.0f, 0.0f, "presente",
         [&] {
             glTranslatef(0, 0, -3.5f);
             glTranslatef(float(-s1), -0.5f, 0);
         }},
        {"scene 1 zooming from mark b", 61, t1, 9.0f, t1 - 0.05f, "presente",
         [&] {
             glTranslatef(0, 0, -3.5f);
             glTranslatef(0, 0, 20.0f * (t1 - (t1 - 0.05f)));
             glTranslatef(float(-s1), -0.5f, 0);
         }},
        {"scene 2, zorvandu", 140, t2, 1.6f, 7.0f, "zorvandu",
         [&] {
             glTranslatef(0, float(2.0 * std::cos(10.0 * d2) / (std::pow(d2, 5.0) + 1.0)), 0);
             glTranslatef(0, 0, -3.0f);
             glTranslatef(float(s2), 0.5f, 0);
         }},
        {"scene 2, kelemba", 140, t2, 1.6f, 7.0f, "kelemba",
         [&] {
             glTranslatef(0, float(2.0 * std::cos(10.0 * d2) / (std::pow(d2, 5.0) + 1.0)), 0);
             glTranslatef(0, 0, -3.0f);
             glTranslatef(float(-s2), -0.5f, 0);
         }},
        {"scene 3, the lesson line", 240, t3, 8.0f, 1.5f, "2 days hard work   let us speak swahili",
         [&] {
             glTranslatef(-0.8f, 0.8f, 0);
             glRotatef(23.0f, 0, 0, 1);
             glTranslatef(17.0f - 3.5f * d3, -2.3f, -4.0f);
         }},
        {"scene 5, first phrase", 640, t5a, 8.0f, 2.0f, "naomba chakula moto haraka",
         [&] { glTranslatef(20.0f - 1.8f * d5a, -1.0f, -4.0f); }},
        {"scene 5, second phrase", 640, t5b, 8.0f, 2.0f, "siwezi kusema kiswahili",
         [&] { glTranslatef(45.0f - 2.2f * d5b, -1.0f, -4.0f); }},
        {"scene 6, hakuna matata", 1000, 4.0f, 1.0f, 2.0f, "hakuna matata",
         [&] {
             glTranslatef(-0.9f, 1.8f, -4.0f);
             glScalef(0.8f, 0.8f, 0.8f);
         }},
        {"scene 7, phrase", 1240, t7, 3.5f, 8.0f, "nipatie kinywaji baridi tafadhali",
         [&] { glTranslatef(1.8f * d7 - 30.0f, -1.0f, -4.0f); }},
        {"scene 7, credit 1", 1510, t7, 3.5f, 8.0f, demo_credits[0], credit_chain(0)},
        {"scene 7, credit 2", 1510, t7, 3.5f, 8.0f, demo_credits[1], credit_chain(1)},
        {"scene 7, credit 3", 1510, t7, 3.5f, 8.0f, demo_credits[2], credit_chain(2)},
        {"scene 7, credit 4", 1510, t7, 3.5f, 8.0f, demo_credits[3], credit_chain(3)},
    };
    for (const TextCase& c : cases) {
        hold_song_at(c.position);
        DemoState state;
        const std::vector<FbPrimitive> drawn = frame(state, c.t, c.mark_a, c.mark_b);
        const std::vector<FbPrimitive> expected = alone(c.text, c.t, c.place);
        ASSERT_FALSE(expected.empty()) << c.what << ": off screen, choose another time";
        EXPECT_TRUE(contains_run(drawn, expected)) << c.what;
    }
}

TEST_F(Scenes, EveryAnimalWordAndSwarmInItsCorner) {
    // word, swarm (fx, fy), word (wx, wy), for each of the nine sub-windows.
    const struct {
        uint32_t position;
        const char* word;
        float fx, fy, wx, wy;
    } animals[] = {
        {310, "simba", 0.6f, 0.8f, 2.0f, 1.5f},           {340, "duma", -0.9f, -0.7f, -1.0f, -1.5f},
        {363, "twiga", -0.9f, -0.7f, -1.0f, -1.5f},       {400, "nyati", -0.9f, 0.8f, -1.0f, 1.5f},
        {447, "ndovu", 0.6f, 0.8f, 2.0f, 1.5f},           {448, "heroe", 0.6f, -0.7f, 2.0f, -1.5f},
        {531, "nyani", 0.6f, -0.7f, 2.0f, -1.5f},         {532, "mamba", 0.6f, 0.8f, 2.0f, 1.5f},
        {563, "punda milia", -1.2f, -0.7f, -0.5f, -1.5f},
    };
    const float t = 3.0f, mark_a = 2.6f;  // the swarm is 1.6 times its size (g = 2 - 0.4)
    for (int n = 0; n < 9; ++n) {
        const auto& a = animals[n];
        hold_song_at(a.position);
        DemoState state;
        const std::vector<FbPrimitive> drawn = frame(state, t, mark_a, 9.0f);
        const std::vector<FbPrimitive> word = alone(a.word, t, [&] {
            glScalef(0.5f, 0.5f, 0.5f);
            glTranslatef(0, 0, -1.0f);
            glTranslatef(a.wx, a.wy, 0);
        });
        EXPECT_TRUE(contains_run(drawn, word)) << a.position << " " << a.word;
        const std::vector<FbPrimitive> swarm = capture([&] {
            camera();
            glTranslatef(a.fx, a.fy, 0);
            glScalef(0.3f, 0.3f, 0.3f);
            gfx_triangle_swarm(t, std::max(2.0f - std::min(t - mark_a, 1.0f), 1.0f));
        });
        EXPECT_TRUE(contains_run(drawn, swarm, Match::colours)) << a.position << " swarm";

        // The animal's picture in front, the previous one (the tree, 10, for
        // the first) behind it. Without a kick the front one (level 20 / 3,
        // capped at 4) stands centred at 0.9 times the size and fills the
        // screen; at t = 200 (level 0.1) it has slid 3.9 units left and the
        // back one shows on the right.
        const int front = n, back = n == 0 ? 10 : n - 1;
        auto scene_at = [&](float time) {
            demo_state_init(state);
            demo_pulse_reset();
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            demo_frame_at(state, time);
            return read_frame();
        };
        auto picture_alone = [&](float time, int picture, float z, float scale) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            camera();
            glTranslatef(0, -0.15f, 0);
            glTranslatef(0, 0, z);
            glScalef(scale, scale, scale);
            gfx_wavy_picture(time, picture, 0.0f);
            return read_frame();
        };
        auto agreement = [&](const Image& scene, const Image& alone_image, int x0, int x1, int y0,
                             int y1) {
            int same = 0, all = 0;
            for (int y = y0; y < y1; y += 3)
                for (int x = x0; x < x1; x += 3, ++all) {
                    const uint8_t* p = scene.at(x, y);
                    const uint8_t* q = alone_image.at(x, y);
                    same +=
                        std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) < 24;
                }
            return double(same) / all;
        };
        const Image kicked_in = scene_at(t);
        EXPECT_GT(agreement(kicked_in, picture_alone(t, front, -0.01f, 0.9f), 280, 360, 200, 280),
                  0.9)
            << a.position << " front";
        const Image slid_away = scene_at(200.0f);
        EXPECT_GT(agreement(slid_away, picture_alone(200.0f, back, 0.0f, 1.0f), 560, 640, 60, 420),
                  0.9)
            << a.position << " back";
    }
}

TEST_F(Scenes, EveryGreetingAtItsPlace) {
    // Greeting i at x = 2 * gx, y = gy; numbers 11..16 are reached only by
    // calling the scene itself, past the end of its window.
    const float places[17][2] = {
        {0.5f, -0.5f},  {0.4f, 0.4f},   {-0.7f, 0.7f}, {0.5f, -0.5f},  {-0.2f, 0.2f}, {0.6f, -0.8f},
        {-0.8f, -0.3f}, {-0.3f, 0.4f},  {0.4f, -0.3f}, {-0.2f, 0.4f},  {0.6f, -0.6f}, {0.8f, 0.8f},
        {-0.3f, 0.3f},  {-0.4f, -0.4f}, {0.3f, -0.2f}, {-0.4f, -0.6f}, {0.7f, 0.7f},
    };
    const float t = 4.0f;
    for (int i = 0; i < 17; ++i) {
        // The first position of greeting i that a song can have (rows run to
        // 63); number 14 (1264..1289) has none.
        uint32_t first = uint32_t(900 + 26 * i);
        if (first % 100 > 63) first = first / 100 * 100 + 100;
        if (demo_greeting_index(first) != i) {
            // No frame can show it; its place is still the table's.
            EXPECT_EQ(demo_greeting_x[i], places[i][0]) << "greeting " << i;
            EXPECT_EQ(demo_greeting_y[i], places[i][1]) << "greeting " << i;
            continue;
        }
        hold_song_at(first);
        DemoState state;
        demo_state_init(state);
        demo_pulse_reset();
        const std::vector<FbPrimitive> drawn = capture([&] {
            camera();
            state.demo_time = t;
            demo_scene_greetings(state);
        });
        const std::vector<FbPrimitive> expected = alone(demo_greetings[i], t, [&] {
            glTranslatef(2.0f * places[i][0], places[i][1], -4.0f);
            glScalef(0.9f, 0.9f, 0.9f);
        });
        EXPECT_TRUE(contains_run(drawn, expected)) << "greeting " << i;
    }
}

TEST_F(Scenes, TheClapPushesTheGreetingsSceneForTheRestOfTheFrame) {
    // A frame sees sample 19 struck and starts its pulse; 0.05 s later the
    // pulse is sin(sqrt(80 x 0.05)) = sin 2, and scene 6 has moved everything
    // after the backdrop by a fifteenth of it towards the viewer.
    hold_song_at(1000, 19);
    const std::vector<FbPrimitive> drawn = frame_after_strike();
    const float push = float(kPulseAfterStrike * (1.0 / 15.0));
    ASSERT_GT(push, 0.05f);
    const int i = demo_greeting_index(1000);
    ASSERT_EQ(i, 3);
    const std::vector<FbPrimitive> greeting = alone(demo_greetings[i], kStruckFrame, [&] {
        glTranslatef(0, 0, push);
        glTranslatef(2.0f * 0.5f, -0.5f, -4.0f);  // greeting 3
        glScalef(0.9f, 0.9f, 0.9f);
    });
    EXPECT_TRUE(contains_run(drawn, greeting));
    const std::vector<FbPrimitive> hakuna = alone("hakuna matata", kStruckFrame, [&] {
        glTranslatef(0, 0, push);
        glTranslatef(-0.9f, 1.8f, -4.0f);
        glScalef(0.8f, 0.8f, 0.8f);
    });
    EXPECT_TRUE(contains_run(drawn, hakuna));
}

TEST_F(Scenes, TheStarRingsOfOrder8JumpWithTheClap) {
    // Order 8 of scene 5: the star rings come towards the viewer by six times
    // the pulse of sample 19, which 0.05 s after its strike is sin 2.
    hold_song_at(820, 19);
    const std::vector<FbPrimitive> drawn = frame_after_strike();
    const float jump = float(6.0 * kPulseAfterStrike);
    ASSERT_GT(jump, 5.0f);
    const std::vector<FbPrimitive> rings = capture([&] {
        camera();
        glTranslatef(0.0f, 0.0f, jump);
        gfx_star_rings(-kStruckFrame, 3, 1);
    });
    EXPECT_TRUE(contains_run(drawn, rings, Match::colours));
}

TEST_F(Scenes, EachSceneWritesItsOwnMark) {
    // -1: the mark keeps what it held; otherwise it takes t.
    const struct {
        uint32_t position;
        bool writes_a, writes_b;
    } cases[] = {
        {30, true, false},  {140, false, true},  {240, true, false},   {340, false, true},
        {640, true, false}, {1000, true, false}, {1240, false, false}, {1510, false, false},
    };
    const float t = 5.0f;
    for (const auto& c : cases) {
        hold_song_at(c.position);
        DemoState state;
        frame(state, t, 1.25f, 2.5f);
        EXPECT_EQ(state.scene_mark_a, c.writes_a ? t : 1.25f) << c.position;
        EXPECT_EQ(state.scene_mark_b, c.writes_b ? t : 2.5f) << c.position;
    }
    // Scene 1 starts its zoom by writing mark b once, when it still reads 0.
    hold_song_at(61);
    DemoState state;
    frame(state, t, 1.25f, 0.0f);
    EXPECT_EQ(state.scene_mark_b, t);
    EXPECT_EQ(state.scene_mark_a, t);
    frame(state, t, 1.25f, 4.0f);
    EXPECT_EQ(state.scene_mark_b, 4.0f);
}

TEST_F(Scenes, TheTimelineRunsExactlyTheSceneOfThePosition) {
    // Each scene is recognised by what only it does: its marks, the kick of
    // scene 4 and a text of its own at a place only it uses.
    const struct {
        uint32_t p;
        int scene;
    } cases[] = {
        {0, 1},   {60, 1},  {63, 1},  {100, 2}, {163, 2}, {200, 3},  {263, 3},  {300, 4},
        {563, 4}, {600, 5}, {763, 5}, {863, 5}, {900, 6}, {1163, 6}, {1200, 7}, {1549, 7},
    };
    const float t = 16.0f, mark_a = -0.5f;  // kick_level 20 / 16 in scene 4
    const std::vector<FbPrimitive> hakuna = alone("hakuna matata", t, [] {
        glTranslatef(-0.9f, 1.8f, -4.0f);
        glScalef(0.8f, 0.8f, 0.8f);
    });
    const std::vector<FbPrimitive> finale = alone("nipatie kinywaji baridi tafadhali", t, [&] {
        glTranslatef(1.8f * (t - mark_a) - 30.0f, -1.0f, -4.0f);
    });
    const double d = double(t - mark_a);
    const std::vector<FbPrimitive> title = alone("kelemba", t, [&] {
        glTranslatef(0, float(2.0 * std::cos(10.0 * d) / (std::pow(d, 5.0) + 1.0)), 0);
        glTranslatef(0, 0, -3.0f);
        glTranslatef(float(-swing(d)), -0.5f, 0);
    });
    for (const auto& c : cases) {
        hold_song_at(c.p);
        DemoState state;
        const std::vector<FbPrimitive> drawn = frame(state, t, mark_a, 0.0f);
        const bool a = state.scene_mark_a == t, b = state.scene_mark_b == t;
        const int s = c.scene;
        EXPECT_EQ(a, s == 1 || s == 3 || s == 5 || s == 6) << c.p;
        EXPECT_EQ(b, s == 2 || s == 4 || (s == 1 && c.p > 60)) << c.p;
        EXPECT_EQ(state.kick_level != 1.0f, s == 4) << c.p;
        EXPECT_EQ(contains_run(drawn, title), s == 2) << c.p;
        EXPECT_EQ(contains_run(drawn, hakuna), s == 6) << c.p;
        EXPECT_EQ(contains_run(drawn, finale), s == 7) << c.p;
    }
}

}  // namespace

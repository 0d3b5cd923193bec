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

// Scene 3's breathing scale of its swarms (far: twice the size and deeper)
// and the far swarm's whole place under the scene's shift.
void lesson_scale(float t, bool far) {
    const double a = double(0.3f) * std::sin(8.0 * t), b = double(0.3f) * std::cos(9.0 * t);
    const float x = float(a + (far ? 2.0 : 1.0)), y = float(b + (far ? 2.0 : 1.0));
    glScalef(x, y, x * y);
}
void lesson_swarm_place(float t, bool far) {
    glTranslatef(-0.8f, 0.8f, 0);
    if (far) glTranslatef(0, 0, -5.0f);
    lesson_scale(t, far);
}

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
    // word, swarm (fx, fy), word (wx, wy), for each of the nine sub-windows,
    // checked at its first and its last position.
    const struct {
        uint32_t first, last;
        const char* word;
        float fx, fy, wx, wy;
    } animals[] = {
        {300, 331, "simba", 0.6f, 0.8f, 2.0f, 1.5f},
        {332, 347, "duma", -0.9f, -0.7f, -1.0f, -1.5f},
        {348, 399, "twiga", -0.9f, -0.7f, -1.0f, -1.5f},
        {400, 431, "nyati", -0.9f, 0.8f, -1.0f, 1.5f},
        {432, 447, "ndovu", 0.6f, 0.8f, 2.0f, 1.5f},
        {448, 499, "heroe", 0.6f, -0.7f, 2.0f, -1.5f},
        {500, 531, "nyani", 0.6f, -0.7f, 2.0f, -1.5f},
        {532, 547, "mamba", 0.6f, 0.8f, 2.0f, 1.5f},
        {548, 599, "punda milia", -1.2f, -0.7f, -0.5f, -1.5f},
    };
    const float t = 3.0f, mark_a = 2.6f;  // the swarm is 1.6 times its size (g = 2 - 0.4)
    for (int n = 0; n < 9; ++n) {
        const auto& a = animals[n];
        DemoState state;
        for (uint32_t position : {a.first, a.last}) {
            hold_song_at(position);
            const std::vector<FbPrimitive> drawn = frame(state, t, mark_a, 9.0f);
            const std::vector<FbPrimitive> word = alone(a.word, t, [&] {
                glScalef(0.5f, 0.5f, 0.5f);
                glTranslatef(0, 0, -1.0f);
                glTranslatef(a.wx, a.wy, 0);
            });
            EXPECT_TRUE(contains_run(drawn, word)) << position << " " << a.word;
            const std::vector<FbPrimitive> swarm = capture([&] {
                camera();
                glTranslatef(a.fx, a.fy, 0);
                glScalef(0.3f, 0.3f, 0.3f);
                gfx_triangle_swarm(t, std::max(2.0f - std::min(t - mark_a, 1.0f), 1.0f));
            });
            EXPECT_TRUE(contains_run(drawn, swarm, Match::colours)) << position << " swarm";
        }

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
            << a.last << " front";
        const Image slid_away = scene_at(200.0f);
        EXPECT_GT(agreement(slid_away, picture_alone(200.0f, back, 0.0f, 1.0f), 560, 640, 60, 420),
                  0.9)
            << a.last << " back";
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
    const std::vector<FbPrimitive> backdrop = capture([&] {
        camera();
        glTranslatef(0, 0, push);
        gfx_wavy_picture(kStruckFrame, 11, 0.0f);
    });
    EXPECT_TRUE(contains_run(drawn, backdrop)) << "the backdrop is pushed as well";
}

TEST_F(Scenes, EitherDrumShakesTheTreeForTheRestOfTheFrame) {
    // Scene 3 moves the tree and everything after it sideways by the sum of
    // both pulses; each drum alone moves it by its own pulse.
    const struct {
        int struck;
        double rate;
    } drums[] = {{18, 15.0}, {19, 80.0}};
    for (const auto& drum : drums) {
        hold_song_at(240, drum.struck);
        const std::vector<FbPrimitive> drawn = frame_after_strike();
        const float shake =
            float(std::sin(std::sqrt((double(kStruckFrame) - kStrikeFrame) * drum.rate)));
        ASSERT_GT(shake, 0.5f);
        const std::vector<FbPrimitive> tree = capture([&] {
            camera();
            glTranslatef(shake, 0, 0);
            gfx_wavy_picture(kStruckFrame, 10, 0.0f);
        });
        EXPECT_TRUE(contains_run(drawn, tree)) << drum.struck;
        const std::vector<FbPrimitive> swarm = capture([&] {
            camera();
            glTranslatef(shake, 0, 0);
            lesson_swarm_place(kStruckFrame, true);
            gfx_triangle_swarm(kStruckFrame, 1.0f);
        });
        EXPECT_TRUE(contains_run(drawn, swarm, Match::colours)) << drum.struck;
    }
}

TEST_F(Scenes, TheKickDrivesTheAnimalsAndTheClapDoesNot) {
    // Scene 4 at 340 (duma), half a minute in: the kick (sample 18) keeps the
    // front picture's level at 4 and throws it right by three times its
    // pulse, and swells the swarm with it; the clap (19) does none of that,
    // so the picture has slid left by 4 - 20 / t and the swarm keeps its size.
    const float t0 = 30.0f, t = 30.05f;
    for (int struck : {18, 19}) {
        hold_song_at(340, struck);
        DemoState state;
        demo_state_init(state);
        demo_pulse_reset();
        demo_frame_at(state, t0);
        const std::vector<FbPrimitive> drawn = capture([&] { demo_frame_at(state, t); });
        const double p18 = struck == 18 ? std::sin(std::sqrt((double(t) - double(t0)) * 15.0)) : 0;
        const float level = struck == 18 ? 4.0f : std::min(20.0f / t, 4.0f);
        const std::vector<FbPrimitive> front = capture([&] {
            camera();
            glTranslatef(0, -0.15f, 0);
            glTranslatef(float(3.0 * p18 - (4.0 - level)), 0, -0.01f);
            glScalef(0.9f, 0.9f, 0.9f);
            gfx_wavy_picture(t, 1, 0.0f);
        });
        EXPECT_TRUE(contains_run(drawn, front)) << struck;
        const std::vector<FbPrimitive> swarm = capture([&] {
            camera();
            glTranslatef(-0.9f, -0.7f, 0);
            const float size = float(p18 + 0.3);
            glScalef(size, size, size);
            gfx_triangle_swarm(t, float(p18 + 1.0));
        });
        EXPECT_TRUE(contains_run(drawn, swarm, Match::colours)) << struck;
    }
}

TEST_F(Scenes, TheClosingPartBeforeAndAfterTheWipe) {
    // From 1500 the closing part draws the star rings and the credits over
    // the scene; the first kick pulse above one half wipes the colour buffer
    // on every later frame, stops the bouncing grid and makes the rings swing.
    // The frame that sees the strike starts the pulse; 0.02 s later it is
    // sin(sqrt(15 x 0.02)) = 0.52.
    const float t0 = 20.0f, t = 20.02f, mark_a = 3.5f;
    const double kick = std::sin(std::sqrt((double(t) - double(t0)) * 15.0));
    const struct {
        const char* what;
        uint32_t p;
        int wiped_before;  // end_scene_on as the frame finds it
        bool strike;       // sample 18 struck, seen by the frame before
        int rings;         // -1: no closing part; else the rings' swing flag
        int wiped_after;
    } cases[] = {
        {"order 14", 1440, 0, false, -1, 0},
        {"row 99 of order 14", 1499, 0, false, -1, 0},
        {"a strike before 1500 wipes nothing", 1499, 0, true, -1, 0},
        {"first row of order 15", 1500, 0, false, 0, 0},
        {"the last row before the end", 1549, 0, false, 0, 0},
        {"the frame of the wipe", 1520, 0, true, 1, 1},
        {"after the wipe", 1500, 1, false, 1, 1},
        {"after the wipe, at the last row", 1549, 1, false, 1, 1},
    };
    for (const auto& c : cases) {
        hold_song_at(c.p, c.strike ? 18 : 0);
        const double p18 = c.strike ? kick : 0.0;
        DemoState state;
        auto run_frames = [&] {
            demo_state_init(state);
            demo_pulse_reset();
            state.scene_mark_a = mark_a;
            state.end_scene_on = c.wiped_before;
            if (c.strike) demo_frame_at(state, t0);  // arms the pulse at 0: no wipe yet
        };
        run_frames();
        const std::vector<FbPrimitive> drawn = capture([&] { demo_frame_at(state, t); });
        EXPECT_EQ(state.end_scene_on, c.wiped_after) << c.what;

        const double s = std::sin(double(t)), u = std::fmod(5.0 * t, 4.0);
        const std::vector<FbPrimitive> grid = capture([&] {
            camera();
            glTranslatef(0, float(4.0 - 2.0 * (u - 2.0) * (u - 2.0)), float(10.0 * s - 10.0));
            gfx_star_grid(t, demo_grid_size(c.p), 1);
        });
        ASSERT_FALSE(grid.empty()) << c.what;
        // Until the wipe the grid bounces; after it, whether it is drawn or
        // not, the wipe clears it away before anything shows.
        if (!c.wiped_after) { EXPECT_TRUE(contains_run(drawn, grid, Match::colours)) << c.what; }
        for (int swing : {0, 1}) {
            const std::vector<FbPrimitive> rings = capture([&] {
                camera();
                glTranslatef(0, 0, float(220.0 * p18 - 200.0));
                gfx_star_rings(3.0f * (t - mark_a), 3, swing);
            });
            EXPECT_EQ(contains_run(drawn, rings, Match::colours), swing == c.rings)
                << c.what << ", rings swinging " << swing;
        }
        const std::vector<FbPrimitive> credit = alone(demo_credits[0], t, [] {
            glTranslatef(0.4f, 1.1f, -4.0f);
            glRotatef(10, 0, 0, 1);
        });
        EXPECT_EQ(contains_run(drawn, credit), c.rings >= 0) << c.what;

        // The picture stays behind the closing part until the wipe.
        run_frames();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        demo_frame_at(state, t);
        const Image image = read_frame();
        int black = 0, all = 0;
        for (int y = 0; y < kFrameHeight; y += 4)
            for (int x = 0; x < kFrameWidth; x += 4, ++all) {
                const uint8_t* px = image.at(x, y);
                black += px[0] + px[1] + px[2] < 10;
            }
        const double share = double(black) / all;
        if (c.wiped_after)
            EXPECT_GT(share, 0.5) << c.what << ": wiped to black";
        else
            EXPECT_LT(share, 0.1) << c.what << ": the picture still shows";
    }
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
    // Every window's first and last position, each next to the last or first
    // of its neighbour (row 99 shows while a pattern loop jumps back to row
    // 0). The frame must draw exactly what its scene draws when called alone
    // from the same state (a second scene in the frame would also sit under
    // the first one's base steps, so it is found by the count), write that
    // scene's marks and, for scene 4 alone, recompute the kick.
    const struct {
        uint32_t p;
        int scene;
    } cases[] = {
        {0, 1},   {60, 1},  {63, 1},   {99, 1},   {100, 2},  {163, 2},  {199, 2}, {200, 3},
        {263, 3}, {299, 3}, {300, 4},  {563, 4},  {599, 4},  {600, 5},  {763, 5}, {863, 5},
        {899, 5}, {900, 6}, {1163, 6}, {1199, 6}, {1200, 7}, {1549, 7},
    };
    void (*const scenes[7])(DemoState&) = {
        demo_scene_crew,    demo_scene_title,     demo_scene_lesson, demo_scene_animals,
        demo_scene_phrases, demo_scene_greetings, demo_scene_finale,
    };
    const float t = 16.0f, mark_a = -0.5f;  // kick_level 20 / 16 in scene 4
    for (const auto& c : cases) {
        hold_song_at(c.p);
        DemoState state;
        const std::vector<FbPrimitive> drawn = frame(state, t, mark_a, 0.0f);
        DemoState alone_state;
        demo_state_init(alone_state);
        demo_pulse_reset();
        alone_state.scene_mark_a = mark_a;
        alone_state.demo_time = t;
        const std::vector<FbPrimitive> scene = capture([&] {
            camera();
            scenes[c.scene - 1](alone_state);
        });
        ASSERT_FALSE(scene.empty()) << c.p;
        EXPECT_EQ(drawn.size(), scene.size()) << c.p;
        EXPECT_TRUE(contains_run(drawn, scene, Match::colours)) << c.p;

        const bool a = state.scene_mark_a == t, b = state.scene_mark_b == t;
        const int s = c.scene;
        EXPECT_EQ(a, s == 1 || s == 3 || s == 5 || s == 6) << c.p;
        EXPECT_EQ(b, s == 2 || s == 4 || (s == 1 && c.p > 60)) << c.p;
        EXPECT_EQ(state.kick_level != 1.0f, s == 4) << c.p;
    }
}

struct FigureCase {
    const char* what;
    uint32_t position;
    float t, mark_a, mark_b;
    Place place;                 // the transformations in force when the figure is drawn
    std::function<void()> draw;  // the figure itself
    Match match;
};

TEST_F(Scenes, FiguresStandWhereTheirStepsPutThem) {
    // Pictures are matched by place and texture coordinates, untextured
    // figures by place and colour. Times are chosen so that each figure is on
    // screen and each clamp is seen both before and after it holds.
    auto bounce = [](double d) {
        return float(2.0 * std::cos(10.0 * d) / (std::pow(d, 5.0) + 1.0));
    };
    auto title_picture = [&](double d) -> Place { return [=] { glTranslatef(0, bounce(d), 0); }; };
    auto title_iris = [&](double d) -> Place {
        return [=] {
            glTranslatef(0, bounce(d), 0);
            glTranslatef(-0.4f, 0.4f, 0);
        };
    };
    // Scene 4 at 340 (duma): swarm at (-0.9, -0.7), 0.3 times its size.
    auto animal_swarm = [] {
        glTranslatef(-0.9f, -0.7f, 0);
        glScalef(0.3f, 0.3f, 0.3f);
    };
    const float t3 = 6.0f;
    const FigureCase cases[] = {
        {"scene 2, the title picture bounces", 140, 2.0f, 1.6f, 7.0f,
         title_picture(double(2.0f - 1.6f)), [] { gfx_wavy_picture(2.0f, 9, 0.0f); },
         Match::glyphs},
        {"scene 2, the iris closing", 140, 9.0f, 1.5f, 7.0f, title_iris(7.5),
         [] { gfx_iris_mask(1.5f); }, Match::colours},
        {"scene 2, the iris closed for good", 140, 12.0f, 1.5f, 7.0f, title_iris(10.5),
         [] { gfx_iris_mask(0.0f); }, Match::colours},
        {"scene 3, the far swarm", 240, t3, 8.0f, 1.5f, [&] { lesson_swarm_place(t3, true); },
         [&] { gfx_triangle_swarm(t3, 1.0f); }, Match::colours},
        {"scene 3, the near swarm", 240, t3, 8.0f, 1.5f, [&] { lesson_swarm_place(t3, false); },
         [&] { gfx_triangle_swarm(t3, 1.0f); }, Match::colours},
        {"scene 3, the iris opening", 240, t3, 8.0f, 5.5f,
         [&] {
             glTranslatef(-0.8f, 0.8f, 0);
             lesson_scale(t3, false);
         },
         [] { gfx_iris_mask(1.0f); }, Match::colours},
        {"scene 4, the swarm swelling", 340, 3.0f, 2.5f, 9.0f, animal_swarm,
         [] { gfx_triangle_swarm(3.0f, 1.5f); }, Match::colours},
        {"scene 4, the swarm settled", 340, 3.0f, 0.0f, 9.0f, animal_swarm,
         [] { gfx_triangle_swarm(3.0f, 1.0f); }, Match::colours},
        {"scene 5, the pinwheel", 640, 13.0f, 8.0f, 2.0f, [] {},
         [] { gfx_pinwheel(13.0f, 10, 0.2f); }, Match::colours},
        {"scene 6, the ball", 1000, 4.0f, 1.0f, 2.0f, [] { glTranslatef(0.7f, -0.5f, 0); },
         [] { gfx_textured_ball(4.0f); }, Match::colours},
    };
    for (const FigureCase& c : cases) {
        hold_song_at(c.position);
        DemoState state;
        const std::vector<FbPrimitive> drawn = frame(state, c.t, c.mark_a, c.mark_b);
        const std::vector<FbPrimitive> expected = capture([&] {
            camera();
            c.place();
            c.draw();
        });
        ASSERT_FALSE(expected.empty()) << c.what << ": off screen, choose another time";
        EXPECT_TRUE(contains_run(drawn, expected, c.match)) << c.what;
    }
}

TEST_F(Scenes, RingsAndBandTurnWithEverySixteenRows) {
    // Rows 16-31 and 48-63 of an order (bit 4 of the row) turn one way, the
    // other rows the other way; order 8 has star rings instead of nested ones.
    const float t = 5.3f, mark_b = 0.3f;
    const double d = double(t - mark_b);
    enum Figure { nested_rings, star_rings, spiral_band };
    const struct {
        uint32_t p;
        Figure figure;
        int turn;  // +1: the phase is +t (times 1.2 for the nested rings)
    } cases[] = {
        {600, nested_rings, -1}, {715, nested_rings, -1}, {716, nested_rings, +1},
        {731, nested_rings, +1}, {732, nested_rings, -1}, {747, nested_rings, -1},
        {748, nested_rings, +1}, {763, nested_rings, +1}, {799, nested_rings, -1},
        {800, star_rings, 0},    {863, star_rings, 0},    {899, star_rings, 0},
        {1200, spiral_band, -1}, {1215, spiral_band, -1}, {1216, spiral_band, +1},
        {1248, spiral_band, +1}, {1299, spiral_band, -1}, {1531, spiral_band, +1},
    };
    for (const auto& c : cases) {
        hold_song_at(c.p);
        DemoState state;
        const std::vector<FbPrimitive> drawn = frame(state, t, 3.5f, mark_b);
        for (int turn : {-1, +1}) {
            if (c.figure == star_rings && turn > 0) break;
            const std::vector<FbPrimitive> expected = capture([&] {
                camera();
                switch (c.figure) {
                    case nested_rings:
                        glTranslatef(float(50.0 * std::cos(0.5 * d) / (d * d + 1.0)), 0, 0);
                        glTranslatef(0, 0, -2.0f);
                        gfx_nested_rings(float(1.2 * turn * double(t)));
                        break;
                    case star_rings: gfx_star_rings(-t, 3, 1); break;
                    case spiral_band:
                        glRotatef(float(5.0 * std::sin(double(t))), 0, 1, 0.1f);
                        gfx_spiral_band(float(turn * double(t)));
                        break;
                }
            });
            const bool want = c.figure == star_rings || turn == c.turn;
            EXPECT_EQ(contains_run(drawn, expected, Match::colours), want)
                << c.p << (turn > 0 ? " +t" : " -t");
        }
    }
}

}  // namespace

// Three 4-channel modules of our own making for comparing module players:
// short chip loops with pitch effects, a dense song with a note on every
// channel on most rows, and one that walks through every effect and E
// sub-effect. Deterministic: the same bytes on every run and machine.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/kit/module_builder.h"

namespace made_modules {

// A small linear congruential generator, so the modules do not depend on the
// standard library's distributions.
struct Lcg {
    uint32_t state;
    uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    int below(int n) { return int(next() % uint32_t(n)); }
};

// Periods of three octaves (C-1 .. B-3), finetune 0.
constexpr int kPeriods[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                              428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                              214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

inline int8_t clip8(double x) {
    const long v = std::lround(x);
    return int8_t(v > 127 ? 127 : v < -128 ? -128 : v);
}

// Sample kinds: a decaying drum (one-shot, noise and falling tone), a
// chip wave with a short loop after a short attack, and a long looped pad.
std::vector<int8_t> drum(Lcg& rng, int length, double tone) {
    std::vector<int8_t> d(length);
    double phase = 0;
    for (int i = 0; i < length; ++i) {
        const double env = std::exp(-4.0 * i / length);
        phase += tone * (1.0 - 0.7 * i / length);
        const double noise = (rng.below(256) - 128) / 128.0;
        d[i] = clip8(60 * env * (0.6 * std::sin(phase) + 0.4 * noise));
    }
    return d;
}

std::vector<int8_t> chip(int attack, int loop, int shape) {
    std::vector<int8_t> d(attack + loop);
    for (int i = 0; i < attack + loop; ++i) {
        const int k = i < attack ? i % loop : (i - attack);
        const double t = double(k) / loop;
        double v = shape == 0   ? (t < 0.5 ? 1.0 : -1.0)
                   : shape == 1 ? 2.0 * t - 1.0
                                : std::sin(6.2831853 * t);
        if (i < attack) v *= 1.0 + 0.3 * (attack - i) / attack;
        d[i] = clip8(45 * v);
    }
    return d;
}

std::vector<int8_t> pad(int length, double f1, double f2) {
    std::vector<int8_t> d(length);
    for (int i = 0; i < length; ++i)
        d[i] = clip8(30 * std::sin(i * f1) + 20 * std::sin(i * f2 + 0.3 * std::sin(i * 0.001)));
    return d;
}

// 31 samples: 1..8 drums, 9..20 chips, 21..31 pads, loops on all but the drums.
inline void add_samples(ModBuilder& b, uint32_t seed) {
    Lcg rng{seed};
    for (int n = 1; n <= 31; ++n) {
        const int volume = 40 + rng.below(25);
        if (n <= 8) {
            b.sample_data(n, drum(rng, 2 * (1000 + rng.below(3000)), 0.05 + 0.03 * n), 0, 0,
                          volume);
        } else if (n <= 20) {
            const int loop = 2 * (8 + rng.below(56));  // 16..126 bytes
            const int attack = 2 * (50 + rng.below(400));
            b.sample_data(n, chip(attack, loop, n % 3), attack, loop, volume);
        } else {
            const int length = 2 * (3000 + rng.below(9000));
            const std::vector<int8_t> data = pad(length, 0.02 + 0.004 * n, 0.031 + 0.002 * n);
            const int loop_start = 2 * rng.below(length / 8);
            b.sample_data(n, data, loop_start, length - loop_start, volume);
        }
    }
}

inline int random_note(Lcg& rng, int low, int high) {
    return kPeriods[low + rng.below(high - low + 1)];
}

// Chip loops: drums and bass on channels 0 and 1, arpeggios, vibrato,
// portamento and slides on chip samples on channels 2 and 3.
inline ModBuilder chip_loops() {
    ModBuilder b;
    add_samples(b, 11);
    Lcg rng{101};
    b.song_length = 24;
    for (int o = 0; o < 24; ++o) b.orders[o] = uint8_t(o % 8);
    for (int p = 0; p < 8; ++p)
        for (int row = 0; row < 64; ++row) {
            if (row % 4 == 0)
                b.cell(p, row, 0, BuiltCell{1 + rng.below(4), random_note(rng, 10, 20), 0, 0});
            else if (row % 4 == 2 && rng.below(2))
                b.cell(p, row, 0, BuiltCell{5 + rng.below(4), random_note(rng, 20, 30), 0xC, 0x28});
            if (row % 2 == 0)
                b.cell(p, row, 1, BuiltCell{9 + rng.below(4), random_note(rng, 0, 12), 0x4, 0x34});
            else
                b.cell(p, row, 1, BuiltCell{0, 0, 0xA, 0x02});
            for (int c = 2; c < 4; ++c) {
                const int kind = rng.below(6);
                BuiltCell cell = b.cell_at(p, row, c);
                if (kind == 0)
                    cell = BuiltCell{13 + rng.below(8), random_note(rng, 12, 35), 0x0, 0x37};
                else if (kind == 1)
                    cell = BuiltCell{0, 0, 0x0, 0x47};
                else if (kind == 2)
                    cell = BuiltCell{0, random_note(rng, 12, 35), 0x3, 0x10};
                else if (kind == 3)
                    cell = BuiltCell{0, 0, 0x1 + rng.below(2), 0x03};
                else if (kind == 4)
                    cell = BuiltCell{0, 0, 0x4, 0x58};
                else
                    cell = BuiltCell{0, 0, 0x6, 0x01};
                b.cell(p, row, c, cell);
            }
        }
    return b;
}

// Dense notes: speed 3 at tempo 150, a note on most cells, sample offsets,
// retriggers and volume changes; one-shots and long pads alike.
inline ModBuilder dense_notes() {
    ModBuilder b;
    add_samples(b, 22);
    Lcg rng{202};
    b.song_length = 24;
    for (int o = 0; o < 24; ++o) b.orders[o] = uint8_t((o * 5) % 12);
    for (int p = 0; p < 12; ++p)
        for (int row = 0; row < 64; ++row)
            for (int c = 0; c < 4; ++c) {
                BuiltCell cell = b.cell_at(p, row, c);
                if (rng.below(8) == 0) continue;
                cell.sample = 1 + rng.below(31);
                cell.period = random_note(rng, 0, 35);
                const int kind = rng.below(8);
                if (kind == 0) {
                    cell.effect = 0x9;
                    cell.param = 1 + rng.below(16);
                } else if (kind == 1) {
                    cell.effect = 0xE;
                    cell.param = 0x92;
                } else if (kind == 2) {
                    cell.effect = 0xC;
                    cell.param = rng.below(65);
                } else if (kind == 3) {
                    cell.effect = 0x8;
                    cell.param = rng.below(256);
                }
                b.cell(p, row, c, cell);
            }
    // Speed 3 and tempo 150 on the first row, over the notes already there.
    for (int channel : {0, 1}) {
        BuiltCell cell = b.cell_at(0, 0, channel);
        cell.effect = 0xF;
        cell.param = channel == 0 ? 3 : 150;
        b.cell(0, 0, channel, cell);
    }
    return b;
}

// Every effect 0..F and every E sub-effect, each on rows with and without
// notes, so that no player can skip the work of one of them.
inline ModBuilder all_effects() {
    ModBuilder b;
    add_samples(b, 33);
    Lcg rng{303};
    b.song_length = 32;
    for (int o = 0; o < 32; ++o) b.orders[o] = uint8_t(o % 16);
    // Effect, parameter; a parameter of -1 is chosen per use.
    struct Fx {
        int effect, param;
    };
    const Fx kEffects[] = {
        {0x0, 0x37}, {0x1, 0x04}, {0x2, 0x04}, {0x3, 0x0C}, {0x4, 0x68}, {0x5, 0x02},
        {0x6, 0x20}, {0x7, 0x48}, {0x8, -1},   {0x9, -1},   {0xA, 0x03}, {0xA, 0x30},
        {0xC, -1},   {0xE, 0x12}, {0xE, 0x22}, {0xE, 0x31}, {0xE, 0x41}, {0xE, 0x53},
        {0xE, 0x71}, {0xE, 0x8A}, {0xE, 0x93}, {0xE, 0xA2}, {0xE, 0xB2}, {0xE, 0xC4},
        {0xE, 0xD2}, {0xE, 0x30}, {0xE, 0x40}, {0xE, 0x70}, {0x0, 0x00}, {0x4, 0x00},
    };
    constexpr int kEffectCount = int(sizeof kEffects / sizeof kEffects[0]);
    for (int p = 0; p < 16; ++p) {
        for (int row = 0; row < 64; ++row)
            for (int c = 0; c < 4; ++c) {
                BuiltCell cell = b.cell_at(p, row, c);
                const Fx fx = kEffects[rng.below(kEffectCount)];
                cell.effect = fx.effect;
                cell.param = fx.param >= 0 ? fx.param : rng.below(256);
                if (fx.effect == 0x9) cell.param = 1 + rng.below(24);
                if (fx.effect == 0xC) cell.param = rng.below(65);
                if (rng.below(3) != 0) {
                    cell.sample = 1 + rng.below(31);
                    cell.period = random_note(rng, 0, 35);
                }
                b.cell(p, row, c, cell);
            }
        // Song-level effects at fixed places: a pattern loop, a pattern
        // delay, speed and tempo changes, a break and a jump.
        b.cell(p, 8, 3, BuiltCell{0, 0, 0xE, 0x60});
        b.cell(p, 15, 3, BuiltCell{0, 0, 0xE, 0x61});
        BuiltCell delay = b.cell_at(p, 20, 2);
        delay.effect = 0xE;
        delay.param = 0xE1;
        b.cell(p, 20, 2, delay);
        b.cell(p, 24, 3, BuiltCell{0, 0, 0xF, 4 + p % 4});
        b.cell(p, 40, 3, BuiltCell{0, 0, 0xF, 100 + 10 * (p % 8)});
        if (p % 4 == 1) b.cell(p, 56, 3, BuiltCell{0, 0, 0xD, 0x04});
        if (p % 4 == 3) b.cell(p, 60, 3, BuiltCell{0, 0, 0xB, p + 2});
    }
    return b;
}

struct MadeModule {
    std::string name;
    std::vector<uint8_t> bytes;
};

inline std::vector<MadeModule> all() {
    return {
        {"chip_loops", chip_loops().build()},
        {"dense_notes", dense_notes().build()},
        {"all_effects", all_effects().build()},
    };
}

}  // namespace made_modules

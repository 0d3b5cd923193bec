// The production's fixed figures, one definition each, for the production
// itself and for every tool and benchmark that renders it the same way.
#pragma once

#include <cstddef>
#include <cstdint>

// The output rate is the sound driver's one rate, SND_OUTPUT_RATE.
#include "driver/sound_driver.h"

// Frames in one device buffer. The vowel filter takes its vowel once per
// mixer call, so the samples depend on where the buffers are cut: a tool
// that must give the production's exact sound renders in buffers of this size.
constexpr int DEMO_DEVICE_FRAMES = 4096;

// The production ends on the first frame that sees this song position or a
// later one (order 15, row 50).
constexpr uint32_t DEMO_END_POSITION = 1550;

// A freshly loaded song reads as order -1, row 63 (a huge unsigned number)
// until its first tick; any position up to this one means the song has
// reached its first row.
constexpr uint32_t DEMO_FIRST_ROW_POSITION_MAX = 1500;

// How long start-up waits for the song's first row: long enough for any
// audio device to ask for its first buffer.
constexpr uint32_t DEMO_FIRST_ROW_LIMIT_MS = 5000;

// The module file is read whole into a buffer of this many bytes (a longer
// file is cut); the player keeps pointers into it while the song plays.
constexpr size_t DEMO_MODULE_BUFFER_BYTES = 4000000;

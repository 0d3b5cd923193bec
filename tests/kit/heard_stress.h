// Two threads on the heard clock, as the production runs them but far
// harder: a writer runs the song's ticks as fast as it can (no mixing, so
// the tick history goes round every few hundred microseconds) and tells the
// clock of a device buffer every 4,096 frames, while the reader looks the
// song up at the newest frame given and at frames up to two seconds behind
// it, as the frames do. Shared by the threaded test (a short run) and
// bench/realtime's long run. Test-side code only.
#pragma once

#include <cstdint>
#include <vector>

struct HeardStressResult {
    uint64_t reads = 0;               // looks made after the song's first row was heard
    uint64_t before_song = 0;         // of them, read as "before the song"
    uint64_t failed = 0;              // of them, returned 0
    uint64_t unknown_positions = 0;   // of them, a position the song never shows
    uint64_t ticks = 0;               // ticks the writer ran
};

struct HeardStressOptions {
    uint64_t reads = 1000000;  // stop after this many looks...
    double seconds = 0.0;      // ...or after this long (0: no limit)
    bool one_core = false;     // both threads on one core: the reader is preempted anywhere
    // Called by the reader every 2^20 looks with the count so far (null: none).
    void (*progress)(uint64_t reads) = nullptr;
};

// The module's bytes (a copy is loaded; it must be one the player accepts).
// Opens the clock offline at 44,100 Hz; leaves the song loaded and played on.
HeardStressResult heard_stress_run(const std::vector<uint8_t>& module,
                                   const HeardStressOptions& options);

// Test helpers for the player: a SoundDriver that records every call as a
// line of text, and loading a module from the kit's builder.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "player/player.h"
#include "player/player_state.h"
#include "tests/kit/module_builder.h"

// --- Silent driver -------------------------------------------------------------

// A sound driver that takes every call and does nothing, so that the player
// can be loaded and ticked through its own operations.
inline void install_silent_driver() {
    SoundDriver = {};
    SoundDriver.define_sample = [](int, const int8_t*, uint32_t, uint32_t, uint32_t, int) {
        return 1;
    };
    SoundDriver.set_voice_count = [](int) {};
    SoundDriver.reset = [] {};
    SoundDriver.select_voice = [](int) {};
    SoundDriver.set_sample = [](int) {};
    SoundDriver.set_period = [](int) {};
    SoundDriver.set_volume = [](int) {};
    SoundDriver.set_panning = [](int) {};
    SoundDriver.set_position = [](uint32_t) {};
}

// --- Recording driver ----------------------------------------------------------

inline std::vector<std::string> driver_calls;

inline void record(const std::string& line) { driver_calls.push_back(line); }

inline void install_recording_driver() {
    driver_calls.clear();
    SoundDriver = {};
    SoundDriver.define_sample = [](int n, const int8_t*, uint32_t length, uint32_t loop_start,
                                   uint32_t loop_end, int looped) {
        record("define " + std::to_string(n) + " " + std::to_string(length) + " " +
               std::to_string(loop_start) + " " + std::to_string(loop_end) + " " +
               std::to_string(looped));
        return 1;
    };
    SoundDriver.set_voice_count = [](int n) { record("voices " + std::to_string(n)); };
    SoundDriver.reset = [] { record("reset"); };
    SoundDriver.select_voice = [](int n) { record("voice " + std::to_string(n)); };
    SoundDriver.set_sample = [](int n) { record("sample " + std::to_string(n)); };
    SoundDriver.set_period = [](int p) { record("period " + std::to_string(p)); };
    SoundDriver.set_volume = [](int v) { record("volume " + std::to_string(v)); };
    SoundDriver.set_panning = [](int p) { record("pan " + std::to_string(p)); };
    SoundDriver.set_position = [](uint32_t o) { record("pos " + std::to_string(o)); };
}

// The calls of one tick, without the select_voice of every channel when
// `keep_voices` is false (most effect tests watch one channel).
inline std::vector<std::string> tick_calls(bool keep_voices = false) {
    driver_calls.clear();
    pt_tick();
    pt_update_trigger_ages();
    std::vector<std::string> calls;
    for (const std::string& call : driver_calls)
        if (keep_voices || call.rfind("voice ", 0) != 0) calls.push_back(call);
    return calls;
}

// Keeps the module image alive for the player, which points into it.
inline std::vector<uint8_t> loaded_module;

// Builds, installs the recording driver, loads; true on success.
inline bool load_module(const ModBuilder& builder) {
    install_recording_driver();
    loaded_module = builder.build();
    const int ok = pt_load(loaded_module.data(), loaded_module.size());
    driver_calls.clear();
    return ok == 1;
}

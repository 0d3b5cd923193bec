// What the harness does between inputs. The production loads one module per
// process; the fuzzer loads thousands, so each input starts from the state
// start-up leaves, not from whatever the previous input left behind.
#pragma once

#include <cstddef>
#include <cstdint>

// Begins a run with `module` as the production begins each of its runs
// (snd_run_start): the mixer built afresh, every channel and trigger age as
// the program started, the clocks at frame 0. Returns what the load said.
int zk_fuzz_start_run(uint8_t* module, size_t size);
// True when every value on every mixer bus is finite.
bool zk_fuzz_mix_is_finite();

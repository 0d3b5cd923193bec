#include <gtest/gtest.h>

#include <cstring>

#include "driver/sound_driver.h"

namespace {

// The table is constant-initialised, so this copy, made before main, sees it
// as the program starts, before any test fills it.
const SoundDriverTable table_at_program_start = SoundDriver;

}  // namespace

// Nothing may call the table before the audio output fills it, so it must
// start out empty rather than holding stale or default operations.
TEST(SoundDriver, EmptyAtProgramStart) {
    const SoundDriverTable empty = {};
    EXPECT_EQ(std::memcmp(&table_at_program_start, &empty, sizeof empty), 0);
}

// The SDL side of the audio output: opening the device (SDL's dummy driver
// stands in for a sound card), refusing a missing device, the callback's
// hand-over to the playback clock, and the timer that clocks the sequencer
// when no device is open.
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "mixer/mixer.h"
#include "mixer/mixer_state.h"
#include "audio/audio.h"
#include "audio/heard_clock.h"
#include "player/player.h"
#include "tests/kit/module_builder.h"

namespace {

std::vector<uint8_t> module_image;

// Four rows of sample 18 on every row of one order: the trigger age keeps
// being reset while the song plays.
ModBuilder kick_song() {
    ModBuilder b;
    b.sample_data(18, std::vector<int8_t>(64, 40));
    for (int row = 0; row < 64; ++row) b.cell(0, row, 0, 18, 428, 0, 0);
    return b;
}

void load_kick_song() {
    module_image = kick_song().build();
    ASSERT_EQ(pt_load(module_image.data(), module_image.size()), 1) << pt_error();
}

// Waits (in small sleeps) until the song position reaches `at_least`.
bool wait_for_position(uint32_t at_least, int limit_ms) {
    for (int waited = 0; waited < limit_ms; waited += 5) {
        const uint32_t p = pt_position();
        if (p >= at_least && p < 1000000) return true;
        SDL_Delay(5);
    }
    return false;
}

// A failed load leaves no song, whatever was loaded before in this process.
TEST(Playback, RefusesToStartWithoutALoadedSong) {
    uint8_t too_short[100] = {};
    ASSERT_EQ(pt_load(too_short, sizeof too_short), 0);
    ASSERT_EQ(pt_song_loaded(), 0);
    EXPECT_EQ(pt_start(1), 0);
}

TEST(AudioDevice, MissingDeviceLeavesTheTableEmpty) {
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    SDL_Init(SDL_INIT_AUDIO);
    SoundDriver = {};  // as at program start; earlier tests may have filled it
    EXPECT_EQ(snd_open(44100, 4096), 0);
    EXPECT_STREQ(snd_driver_error, "SDL audio error");
    EXPECT_EQ(SoundDriver.init, nullptr);
    EXPECT_EQ(SoundDriver.set_volume, nullptr);
    pt_stop();  // nothing to close; must not call the empty table
    SDL_Quit();
}

// The device opens but the mixer cannot be built: nothing may then reach
// the unbuilt mixer, and whatever the table held before stays.
TEST(AudioDevice, MixerFailureLeavesTheTableAsItWas) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_Init(SDL_INIT_AUDIO);
    for (bool filled_before : {false, true}) {
        SoundDriver = {};
        if (filled_before) {
            SoundDriver.init = [](int, int) {};
            SoundDriver.stop = [] {};
            SoundDriver.select_voice = [](int) {};
            SoundDriver.set_volume = [](int) {};
        }
        const SoundDriverTable before = SoundDriver;
        const char* const name_before = snd_driver_name;
        void* (*const allocate)(size_t) = mix_allocate;
        mix_allocate = [](size_t) -> void* { return nullptr; };
        EXPECT_EQ(snd_open(44100, 4096), 0) << filled_before;
        mix_allocate = allocate;
        EXPECT_STREQ(snd_driver_error, "SDL audio error");
        EXPECT_EQ(std::memcmp(&SoundDriver, &before, sizeof before), 0)
            << "the table as before the call, filled before: " << filled_before;
        EXPECT_EQ(snd_driver_name, name_before);
        EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_STOPPED) << "the device is given up";
    }
    SoundDriver = {};
    SDL_Quit();
}

TEST(AudioDevice, OpensPausedAndClocksTheSongOnceStarted) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_Init(SDL_INIT_AUDIO);
    ASSERT_EQ(snd_open(44100, 4096), 1);
    EXPECT_EQ(snd_output_mode, SND_AUDIO_DEVICE);
    EXPECT_STREQ(snd_driver_name, "SDL audio");
    ASSERT_NE(SoundDriver.set_volume, nullptr) << "the mixer's voice operations are in";
    load_kick_song();

    SDL_Delay(100);
    EXPECT_EQ(pt_position(), uint32_t(-37)) << "paused: no tick before pt_start";

    ASSERT_EQ(pt_start(1), 1);
    EXPECT_TRUE(wait_for_position(1, 3000)) << "the callback ticks the sequencer";
    EXPECT_LT(pt_trigger_age[18].load(), 6);

    pt_stop();
    const uint32_t stopped_at = pt_position();
    SDL_Delay(200);
    EXPECT_EQ(pt_position(), stopped_at) << "no callback after the device is closed";
    SDL_Quit();
}

// The production's own path, on SDL's audio thread (the dummy driver): the
// callback tells the heard clock of each buffer and renders it while this
// thread reads the song as heard, a frame's look-ahead ahead, as the frame
// loop does. Once the first row is heard no look fails, and the song is
// heard moving on. Run under ThreadSanitizer in CI, it must show no race
// between what snd_open and pt_load build and the callback that uses it.
TEST(AudioDevice, TheFramesReadTheHeardSongWhileSDLsThreadPlays) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_Init(SDL_INIT_AUDIO);
    ASSERT_EQ(snd_open(44100, 4096), 1);
    load_kick_song();
    snd_latency_start(44100);
    ASSERT_EQ(pt_start(1), 1);
    bool heard = false;
    long failed = 0;
    const uint32_t began = SDL_GetTicks();
    while (SDL_GetTicks() - began < 5000) {
        const int found = snd_heard_look(snd_heard_frame_now(25000));
        if (heard && !found) ++failed;
        heard = heard || found;
        if (heard && snd_heard_position() >= 4) break;
        SDL_Delay(2);
    }
    EXPECT_TRUE(heard) << "the first row was never heard";
    EXPECT_GE(snd_heard_position(), 4u) << "the heard song moved on";
    EXPECT_LT(snd_heard_trigger_age(18), 6) << "the kick of every row";
    EXPECT_EQ(failed, 0);
    snd_latency_stop();
    pt_stop();
    SDL_Quit();
}

TEST(AudioDevice, CallbackRendersWholeFramesOnly) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_Init(SDL_INIT_AUDIO);
    ASSERT_EQ(snd_open(44100, 4096), 1);
    load_kick_song();
    snd_clock_reset();

    std::vector<uint8_t> stream(4 * 100, 0x55);
    for (int length : {0, 2, 3}) {
        snd_audio_callback(nullptr, stream.data(), length);
        EXPECT_EQ(pt_position(), uint32_t(-37)) << "no tick for " << length << " bytes";
    }
    EXPECT_EQ(stream[0], 0x55);

    // The device is still paused, so this is the only caller of the clock.
    snd_audio_callback(nullptr, stream.data(), int(stream.size()));
    EXPECT_EQ(pt_position(), 0u) << "the first frame is preceded by the first tick";
    EXPECT_EQ(snd_frames_left_in_tick, 882 - 100);
    pt_stop();
    SDL_Quit();
}

// The web page's "play again": a second open and load must give the first
// run's samples, not start in the middle of the tick the first run left.
TEST(AudioDevice, ASecondRunSoundsAsTheFirst) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<uint8_t> runs[2];
    for (std::vector<uint8_t>& stream : runs) {
        SDL_Init(SDL_INIT_AUDIO);
        ASSERT_EQ(snd_open(44100, 4096), 1);
        load_kick_song();
        stream.assign(4 * 1500, 0);
        // Paused, so these calls are the only ones; 1,500 frames end inside the second tick.
        snd_audio_callback(nullptr, stream.data(), int(stream.size()));
        EXPECT_EQ(snd_frames_left_in_tick, 2 * 882 - 1500);
        pt_stop();
        SDL_Quit();
    }
    EXPECT_TRUE(runs[0] == runs[1]);
}

// The song keeps its tempo at any rate the device is opened with: a tick at
// tempo 125 is a fiftieth of a second of the device's frames. A device that
// cannot be opened leaves the rate as it was.
TEST(AudioDevice, TicksAreCountedInTheDevicesFrames) {
    for (int rate : {48000, 22050, 44100}) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        SDL_Init(SDL_INIT_AUDIO);
        ASSERT_EQ(snd_open(rate, 4096), 1) << rate;
        load_kick_song();
        std::vector<uint8_t> stream(4 * 100);
        snd_audio_callback(nullptr, stream.data(), int(stream.size()));  // still paused
        EXPECT_EQ(snd_frames_left_in_tick, rate / 50 - 100) << rate;
        pt_stop();
        SDL_Quit();

        setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
        SDL_Init(SDL_INIT_AUDIO);
        EXPECT_EQ(snd_open(rate == 44100 ? 48000 : 44100, 4096), 0);
        EXPECT_EQ(pt_output_rate(), rate) << "a refused device changes nothing";
        SDL_Quit();
    }
}

// The state of a program that never opened a device (earlier tests of this
// process may have).
void fresh_timer_mode() {
    snd_output_mode = SND_TIMER_FALLBACK;
    ASSERT_EQ(snd_open_offline(44100, 4096), 1);  // voice operations, but no device
}

TEST(TimerFallback, TicksTheSongWithoutADeviceAndStopsWhereItWas) {
    fresh_timer_mode();  // voice operations, but no device
    ASSERT_EQ(snd_output_mode, SND_TIMER_FALLBACK);
    load_kick_song();

    std::vector<uint8_t> stream(4 * 64, 0x55);
    snd_audio_callback(nullptr, stream.data(), int(stream.size()));
    EXPECT_EQ(stream[0], 0x55) << "the callback does nothing in timer mode";
    EXPECT_EQ(pt_position(), uint32_t(-37));

    ASSERT_EQ(pt_start(100), 1);  // a tick every 10 ms, whatever the tempo
    EXPECT_TRUE(wait_for_position(2, 5000));
    EXPECT_LT(pt_trigger_age[18].load(), 6) << "the trigger ages advance with the ticks";

    pt_stop();
    SDL_Delay(50);  // a tick already under way may still land
    const uint32_t stopped_at = pt_position();
    SDL_Delay(200);
    EXPECT_EQ(pt_position(), stopped_at) << "no tick after pt_stop";
    SDL_Quit();
}

TEST(TimerFallback, TimerCallbackKeepsItsIntervalAndIgnoresDeviceMode) {
    fresh_timer_mode();
    load_kick_song();
    EXPECT_EQ(snd_timer_callback(1000), 1000u);
    EXPECT_EQ(pt_position(), 0u) << "one tick in timer mode";
    snd_output_mode = SND_AUDIO_DEVICE;
    EXPECT_EQ(snd_timer_callback(10), 10u);
    EXPECT_EQ(pt_position(), 0u) << "nothing in device mode";
    snd_output_mode = SND_TIMER_FALLBACK;
}

}  // namespace

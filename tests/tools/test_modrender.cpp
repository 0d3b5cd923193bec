// modrender as a user runs it: the WAV it writes (the same samples the
// playback clock gives in 4,096-frame buffers), where it stops, the
// timeline, and its one-line errors.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "mixer/mixer.h"
#include "audio/audio.h"
#include "player/player.h"
#include "tests/kit/module_builder.h"
#include "tests/kit/run_tool.h"

namespace {

// Two orders; channel 0 plays a looped square from row 0 of order 0.
ModBuilder two_order_song() {
    // Order 1 gets a pattern of its own, whose row 0 starts a second note on channel 1 at another
    // period, so the sound changes once playback reaches order 1.
    ModBuilder b;
    b.song_length = 2;
    b.orders[1] = 1;
    std::vector<int8_t> square(64);
    for (int i = 0; i < 64; ++i) square[i] = int8_t(i < 32 ? 90 : -90);
    b.sample_data(1, square, 0, 64);
    b.cell(0, 0, 0, 1, 214, 0, 0);
    b.cell(1, 0, 1, 1, 320, 0, 0);
    return b;
}

// The ofstream is a temporary, so it is closed and flushed at the end of the statement, before the
// returned path can be handed to modrender.
std::string write_module(const ModBuilder& b, const std::string& name) {
    const std::string path = scratch_dir() + "/" + name;
    std::vector<uint8_t> bytes = b.build();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// Checks the canonical 44-byte WAV header (44.1 kHz, two channels, RIFF and data sizes matching
// the file length), then decodes the little-endian 16-bit samples that follow it; a stereo file of
// n frames gives 2n samples.
std::vector<int16_t> wav_samples(const std::string& path) {
    const std::string bytes = slurp(path);
    EXPECT_GE(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(bytes.substr(36, 4), "data");
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    EXPECT_EQ(u32(24), 44100u);
    // The channel count is the 16-bit field at offset 22, so only the low half of the 32-bit read
    // counts.
    EXPECT_EQ(u32(22) & 0xFFFF, 2u);
    EXPECT_EQ(u32(40), bytes.size() - 44);
    EXPECT_EQ(u32(4), bytes.size() - 8);
    std::vector<int16_t> samples((bytes.size() - 44) / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            int16_t(uint16_t(uint8_t(bytes[44 + 2 * i]) | uint8_t(bytes[45 + 2 * i]) << 8));
    return samples;
}

}  // namespace

TEST(Modrender, StopsAtTheEndOfTheBufferThatReachesThePosition) {
    const std::string module = write_module(two_order_song(), "two.mod");
    const std::string wav = scratch_dir() + "/two.wav";
    Outcome r = modrender("--wav " + wav + " --until-position 100 --timeline " + module);
    ASSERT_EQ(r.status, 0) << r.err;

    // Row n starts 6 x 882 frames after row n - 1; order 1 row 0 at frame
    // 64 x 5292 = 338688, inside buffer 82, which ends at frame 339968.
    std::istringstream lines(r.out);
    std::string line;
    std::vector<std::string> got;
    while (std::getline(lines, line)) got.push_back(line);
    // Each line is "frame order row": 64 rows of order 0, then order 1 row 0, where position 100
    // is reached and the timeline stops.
    ASSERT_EQ(got.size(), 65u) << r.out;
    for (int row = 0; row < 64; ++row)
        EXPECT_EQ(got[row], std::to_string(row * 5292) + " 0 " + std::to_string(row));
    EXPECT_EQ(got[64], "338688 1 0");

    const std::vector<int16_t> samples = wav_samples(wav);
    // Two samples a frame for all 83 buffers: 83 x 4096 = 339968 frames, not the 338688 where the
    // position was reached.
    ASSERT_EQ(samples.size(), 2u * 339968);

    // Sample for sample what the clock gives in 4,096-frame buffers.
    ASSERT_EQ(snd_open_offline(44100, 4096), 1);
    std::vector<uint8_t> image = two_order_song().build();
    ASSERT_EQ(pt_load(image.data(), image.size()), 1);
    std::vector<int16_t> expected(samples.size());
    // 83 renders of 4096 frames each fill expected exactly, as modrender's own buffers would.
    for (size_t f = 0; f < 339968; f += 4096) snd_render(expected.data() + 2 * f, 4096);
    EXPECT_TRUE(samples == expected);
    // A loud peak shows the two outputs are not simply both silent.
    int loudest = 0;
    for (int16_t v : samples) loudest = std::max(loudest, std::abs(int(v)));
    EXPECT_GT(loudest, 10000);
}

TEST(Modrender, SecondsLimitTheLengthExactly) {
    const std::string module = write_module(two_order_song(), "two.mod");
    const std::string wav = scratch_dir() + "/short.wav";
    struct Case {
        const char* seconds;
        size_t frames;
    };
    // Lengths are seconds x 44100 exactly, not rounded to whole buffers: 0.1 s gives 4410 frames,
    // less than one 4096-frame buffer, and 0 gives a data chunk with no samples.
    const Case cases[] = {{"1", 44100}, {"0.5", 22050}, {"0", 0}, {"0.1", 4410}};
    for (const Case& c : cases) {
        // Each case overwrites the same WAV path, so every size read belongs to that run.
        Outcome r =
            modrender("--seconds " + std::string(c.seconds) + " --wav " + wav + " " + module);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "") << "nothing but the timeline on standard output";
        EXPECT_EQ(wav_samples(wav).size(), 2 * c.frames) << c.seconds;
    }
}

TEST(Modrender, TimelineCountsARepeatedRowAndNotAHeldOne) {
    // Rows 2 and 3 play twice (E60 marks row 2, E61 at row 3 jumps back
    // once); row 5 is held for one more row by EE1.
    ModBuilder b = two_order_song();
    b.song_length = 1;
    b.cell(0, 2, 1, 0, 0, 0xE, 0x60);
    b.cell(0, 3, 1, 0, 0, 0xE, 0x61);
    b.cell(0, 5, 2, 0, 0, 0xE, 0xE1);
    // Rows are 5292 frames apart and 1.5 s is 66150 frames: rows 2 and 3 come again at 21168 and
    // 26460, row 6 comes two rows' time after row 5 (37044 + 10584 = 47628) with no line for the
    // held row, and row 9 at 63504 is the last start before 66150.
    Outcome r = modrender("--timeline --seconds 1.5 " + write_module(b, "loop.mod"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "0 0 0\n5292 0 1\n10584 0 2\n15876 0 3\n21168 0 2\n26460 0 3\n"
              "31752 0 4\n37044 0 5\n47628 0 6\n52920 0 7\n58212 0 8\n63504 0 9\n");
}

TEST(Modrender, BadInputGivesOneLine) {
    std::ofstream(scratch_dir() + "/text.mod") << "not a module at all";
    const std::string module = write_module(two_order_song(), "two.mod");
    struct Case {
        std::string args;
        std::string says;
    };
    const Case cases[] = {
        {scratch_dir() + "/missing.mod", "cannot open"},
        {scratch_dir() + "/text.mod", "text.mod: "},
        {"--seconds -3 " + module, "--seconds"},
        {"--seconds lots " + module, "--seconds"},
        {"--until-position x " + module, "--until-position"},
        {module + " --wav", "--wav needs a value"},
        {"--wav /nonexistent/dir/out.wav " + module, "cannot create"},
        {"", "no module given"},
        {module + " " + module, "more than one module"},
    };
    // Every case must fail with status 1, print nothing on standard output, and write exactly one
    // line on stderr that starts with the tool's name and contains the case's text.
    for (const Case& c : cases) {
        Outcome r = modrender(c.args);
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
        EXPECT_NE(r.err.find("modrender: "), std::string::npos) << c.args << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << ": " << r.err;
    }
    // An unknown option: the line, then the usage, status 2.
    Outcome unknown = modrender("--frobnicate " + module);
    EXPECT_EQ(unknown.status, 2);
    // rfind at position 0 only matches a prefix: the error line, then a usage line, two newlines
    // in all.
    EXPECT_EQ(unknown.err.rfind("modrender: unknown option --frobnicate\nusage: modrender ", 0), 0u)
        << unknown.err;
    EXPECT_EQ(std::count(unknown.err.begin(), unknown.err.end(), '\n'), 2) << unknown.err;
    // Help and version are asked for: standard output, status 0.
    for (const char* asked : {"--help", "--version"}) {
        Outcome r = modrender(asked);
        EXPECT_EQ(r.status, 0) << asked;
        EXPECT_EQ(r.err, "") << asked;
        EXPECT_NE(r.out.find("modrender"), std::string::npos) << asked;
    }
    // The loader's own text reaches the user.
    std::string text = slurp(scratch_dir() + "/text.mod");
    std::vector<uint8_t> bytes(text.begin(), text.end());
    ASSERT_EQ(pt_load(bytes.data(), bytes.size()), 0);
    Outcome r = modrender(scratch_dir() + "/text.mod");
    EXPECT_EQ(r.err, "modrender: " + scratch_dir() + "/text.mod: " + pt_error() + "\n");
}

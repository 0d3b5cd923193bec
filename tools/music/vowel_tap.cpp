// vowel_tap: plays a module through the production's own clock and mixer and
// records what goes into and comes out of the vowel filter, for the mix
// measurements of tools/music/measure_mix.py.
//
//   vowel_tap [--until-position P] [--wav OUT.wav] MODULE TAP.raw
//
// TAP.raw holds, for every output frame, four little-endian 32-bit floats:
// the left and right of bus 2 (the dry voices of samples 3 and 4, the
// filter's input) and of bus 3 (after the short echo and the vowel filter).
// Standard output gets one line "FRAME SET" for every frame at which the
// filter starts using another vowel set. With --wav the ordinary output goes
// to a WAV file as well; it matches modrender's byte for byte, which shows
// that tapping changes nothing.
//
// The clock renders the same 4,096-frame buffers as the device and modrender
// (the vowel set changes between mixer renders, so the cuts must be the
// same). Every mixer render inside a buffer is followed by a tick or by the
// end of the buffer, so the bus buffers are read there and hold exactly that
// render's frames, which the mixer's tap shows (both graph passes leave every
// bus filled).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "demo/production.h"
#include "mixer/fx.h"
#include "mixer/mixer.h"
#include "audio/audio.h"
#include "player/player.h"
#include "tools/file_bytes.h"
#include "tools/wav_writer.h"

namespace {

constexpr int kRate = SND_OUTPUT_RATE;
constexpr int kBufferFrames = DEMO_DEVICE_FRAMES;
constexpr int kInputBus = 2;
constexpr int kFilterBus = 3;
// modrender's default limit: the song ends long before at its position.
constexpr uint64_t kFrameLimit = uint64_t(kRate) * 600;

constexpr const char* kUsage =
    "usage: vowel_tap [--until-position P] [--wav OUT.wav] MODULE TAP.raw";

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "vowel_tap: %s\n", message.c_str());
    std::exit(1);
}

struct Options {
    uint32_t until_position = DEMO_END_POSITION;
    const char* wav_path = nullptr;
    const char* module_path = nullptr;
    const char* tap_path = nullptr;
};

Options parse_options(int argc, char** argv) {
    Options o;
    std::vector<const char*> plain;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--until-position" || arg == "--wav") {
            if (i + 1 >= argc) fail(arg + " needs a value");
            const char* v = argv[++i];
            if (arg == "--wav") {
                o.wav_path = v;
                continue;
            }
            char* end = nullptr;
            errno = 0;
            const unsigned long p = std::strtoul(v, &end, 10);
            if (errno != 0 || end == v || *end != '\0' || v[0] == '-' || p > 0xFFFFFFFFul)
                fail(std::string("--until-position needs a song position, not \"") + v + "\"");
            o.until_position = uint32_t(p);
        } else if (arg == "--help" || arg == "-h") {
            std::fprintf(stderr, "%s\n", kUsage);
            std::exit(0);
        } else if (arg.size() > 1 && arg[0] == '-')
            fail("unknown option " + arg);
        else
            plain.push_back(argv[i]);
    }
    if (plain.size() != 2) fail(kUsage);
    o.module_path = plain[0];
    o.tap_path = plain[1];
    return o;
}

std::vector<uint8_t> read_file(const char* path) {
    std::vector<uint8_t> bytes;
    if (!tool_read_file(path, &bytes))
        fail(std::string("cannot open ") + path + ": " + std::strerror(errno));
    return bytes;
}

void put_float(std::vector<uint8_t>& out, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int k = 0; k < 4; ++k) out.push_back(uint8_t(bits >> (8 * k)));
}

// The render just finished covers [chunk_start, end) of the buffer; it used
// the set the filter took from the position of the render before it.
struct TapState {
    std::FILE* tap = nullptr;
    const char* tap_path = nullptr;
    uint64_t buffer_start = 0;
    int chunk_start = 0;
    int32_t render_position = 0;  // position passed to the render in progress
    int set_in_use = 3;           // the filter's set before its first render
    uint32_t until_position = DEMO_END_POSITION;
    bool reached_position = false;
    std::vector<uint8_t> bytes;
};

void take_chunk(TapState& s, int end) {
    const int frames = end - s.chunk_start;
    if (frames <= 0) return;
    const MixTap in = mix_tap(kInputBus), filter = mix_tap(kFilterBus);
    // One render between two ticks is one block of the mixer: the tap holds all of it.
    if (in.frames != frames || filter.frames != frames) fail("the mixer's tap missed a render");
    const float* in_bus = in.samples;
    const float* filter_bus = filter.samples;
    s.bytes.clear();
    for (int f = 0; f < frames; ++f) {
        put_float(s.bytes, in_bus[2 * f]);
        put_float(s.bytes, in_bus[2 * f + 1]);
        put_float(s.bytes, filter_bus[2 * f]);
        put_float(s.bytes, filter_bus[2 * f + 1]);
    }
    if (std::fwrite(s.bytes.data(), 1, s.bytes.size(), s.tap) != s.bytes.size())
        fail(std::string("cannot write ") + s.tap_path);
    // The next render uses the set of this render's position.
    const int next_set = fx_formant_set_for(s.render_position);
    if (next_set != s.set_in_use)
        std::printf("%llu %d\n", static_cast<unsigned long long>(s.buffer_start + uint64_t(end)),
                    next_set);
    s.set_in_use = next_set;
    s.chunk_start = end;
}

void on_tick(void* context, int frame) {
    auto* s = static_cast<TapState*>(context);
    take_chunk(*s, frame);
    s->render_position = int32_t(pt_position());
    if (pt_position() >= s->until_position) s->reached_position = true;
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse_options(argc, argv);
    std::vector<uint8_t> module = read_file(o.module_path);
    if (!snd_open_offline(kRate, kBufferFrames)) fail("not enough memory for the mixer");
    if (module.empty() || !pt_load(module.data(), module.size()))
        fail(std::string(o.module_path) + ": " + (module.empty() ? "empty file" : pt_error()));

    std::FILE* tap = std::fopen(o.tap_path, "wb");
    if (tap == nullptr)
        fail(std::string("cannot create ") + o.tap_path + ": " + std::strerror(errno));
    WavWriter wav;
    if (o.wav_path != nullptr && !wav_open(&wav, o.wav_path, kRate, 2))
        fail(std::string("cannot create ") + o.wav_path + ": " + std::strerror(errno));

    TapState state;
    state.tap = tap;
    state.tap_path = o.tap_path;
    state.until_position = o.until_position;
    std::vector<int16_t> out(2 * kBufferFrames);
    bool reached = false;
    while (!reached && state.buffer_start < kFrameLimit) {
        state.chunk_start = 0;
        snd_render_observed(out.data(), kBufferFrames, on_tick, &state);
        take_chunk(state, kBufferFrames);
        // The render after the buffer's last one keeps its position.
        state.render_position = int32_t(pt_position());
        if (o.wav_path != nullptr && !wav_write(&wav, out.data(), kBufferFrames))
            fail(std::string("cannot write ") + o.wav_path);
        state.buffer_start += kBufferFrames;
        reached = state.reached_position;
    }
    if (std::fclose(tap) != 0) fail(std::string("cannot write ") + o.tap_path);
    if (o.wav_path != nullptr && !wav_close(&wav)) fail(std::string("cannot write ") + o.wav_path);
    if (std::fflush(stdout) != 0) fail("cannot write the switch list");
    return 0;
}

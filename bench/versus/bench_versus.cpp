// Our player and mixer against libopenmpt on the same modules: the same
// number of 44,100 Hz stereo int16 frames in 4,096-frame reads, libopenmpt
// with linear interpolation, no Amiga resampler emulation and no dithering.
// The two renders alternate pair by pair (which one goes first alternates
// too), so that the load of a shared machine falls on both alike; the
// report is the median ratio of the CPU times, ours / theirs.
//
//   bench_versus [--pairs N] [--seconds S] [--only ours|openmpt] [--no-ramping]
//                [--sse2] [--write-modules DIR] [MODULE...]
//
// Without MODULE it compares data/afro.mod and three 4-channel modules made
// by made_modules.h. --write-modules writes those three as DIR/NAME.mod and
// exits (for modrender). --only renders one side once per module, for
// instruction counts:
//   valgrind --tool=callgrind --toggle-collect='*render_ours*' build/bench_versus --only ours
//   valgrind --tool=callgrind --toggle-collect='*render_openmpt*' build/bench_versus --only openmpt
// --no-ramping also switches libopenmpt's volume ramping off (our mixer has
// none); by default it keeps its default ramping. --sse2 makes our mixer
// use the SSE2 builds of its fused graph pass and its resampler even where
// the processor has AVX-512 and AVX2.
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/versus/made_modules.h"
#include "demo/production.h"
#include "mixer/mixer.h"
#include "mixer/mixer_state.h"
#include "audio/audio.h"
#include "player/player.h"
#include "tools/file_bytes.h"

#if ZK_HAVE_OPENMPT
#include <libopenmpt/libopenmpt.h>
#endif

namespace {

constexpr int kRate = SND_OUTPUT_RATE;
constexpr int kBufferFrames = DEMO_DEVICE_FRAMES;

struct Options {
    int pairs = 8;
    double seconds = 120.0;
    std::string only;  // "", "ours" or "openmpt"
    bool no_ramping = false;
    bool sse2 = false;
    const char* write_dir = nullptr;
    std::vector<const char*> modules;
};

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "bench_versus: %s\n", message.c_str());
    std::exit(1);
}

Options parse_options(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) fail(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--pairs") {
            o.pairs = std::atoi(value());
            if (o.pairs < 1 || o.pairs > 1000) fail("--pairs needs a count from 1 to 1000");
        } else if (arg == "--seconds") {
            o.seconds = std::atof(value());
            if (!(o.seconds > 0.0 && o.seconds <= 3600.0)) fail("--seconds needs 0 < S <= 3600");
        } else if (arg == "--only") {
            o.only = value();
            if (o.only != "ours" && o.only != "openmpt") fail("--only takes ours or openmpt");
        } else if (arg == "--no-ramping") {
            o.no_ramping = true;
        } else if (arg == "--sse2") {
            o.sse2 = true;
        } else if (arg == "--write-modules") {
            o.write_dir = value();
        } else if (arg.size() > 1 && arg[0] == '-') {
            fail("unknown option " + arg);
        } else {
            o.modules.push_back(argv[i]);
        }
    }
    return o;
}

void write_modules(const char* dir) {
    for (const made_modules::MadeModule& m : made_modules::all()) {
        const std::string path = std::string(dir) + "/" + m.name + ".mod";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr || std::fwrite(m.bytes.data(), 1, m.bytes.size(), f) != m.bytes.size() ||
            std::fclose(f) != 0)
            fail("cannot write " + path + ": " + std::strerror(errno));
        std::printf("%s\n", path.c_str());
    }
}

double cpu_seconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// A sum over the output, so that neither render can be optimised away and
// silence shows.
uint64_t fold(const int16_t* samples, size_t count, uint64_t sum) {
    for (size_t i = 0; i < count; ++i) sum += uint64_t(samples[i] < 0 ? -samples[i] : samples[i]);
    return sum;
}

// Our side as modrender renders: load, then the playback clock in
// device-sized buffers.
__attribute__((noinline)) uint64_t render_ours(const std::vector<uint8_t>& module, int64_t frames) {
    std::vector<uint8_t> image = module;  // the loader converts patterns in place
    image.resize(image.size() + 16, 0);   // the bytes after the last sample stay readable
    if (!snd_open_offline(kRate, kBufferFrames)) fail("not enough memory for the mixer");
    if (!snd_run_start(image.data(), module.size()))
        fail(std::string("our player: ") + snd_run_error());
    static int16_t buffer[2 * kBufferFrames];
    uint64_t sum = 0;
    for (int64_t done = 0; done < frames; done += kBufferFrames) {
        const int n = int(frames - done < kBufferFrames ? frames - done : kBufferFrames);
        snd_render(buffer, n);
        sum = fold(buffer, size_t(2 * n), sum);
    }
    return sum;
}

#if ZK_HAVE_OPENMPT
__attribute__((noinline)) uint64_t render_openmpt(const std::vector<uint8_t>& module,
                                                  int64_t frames, bool no_ramping) {
    int error = 0;
    openmpt_module* mod = openmpt_module_create_from_memory2(
        module.data(), module.size(), nullptr, nullptr, nullptr, nullptr, &error, nullptr, nullptr);
    if (mod == nullptr)
        fail("libopenmpt cannot load the module (error " + std::to_string(error) + ")");
    openmpt_module_set_repeat_count(mod, -1);  // as long as ours, whatever the song does
    openmpt_module_set_render_param(mod, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH, 2);
    if (no_ramping)
        openmpt_module_set_render_param(mod, OPENMPT_MODULE_RENDER_VOLUMERAMPING_STRENGTH, 0);
    openmpt_module_ctl_set_boolean(mod, "render.resampler.emulate_amiga", 0);
    openmpt_module_ctl_set_integer(mod, "dither", 0);
    static int16_t buffer[2 * kBufferFrames];
    uint64_t sum = 0;
    for (int64_t done = 0; done < frames; done += kBufferFrames) {
        const int n = int(frames - done < kBufferFrames ? frames - done : kBufferFrames);
        const size_t got = openmpt_module_read_interleaved_stereo(mod, kRate, size_t(n), buffer);
        if (got != size_t(n)) fail("libopenmpt stopped early");
        sum = fold(buffer, size_t(2 * n), sum);
    }
    openmpt_module_destroy(mod);
    return sum;
}
#endif

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

struct Module {
    std::string name;
    std::vector<uint8_t> bytes;
};

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse_options(argc, argv);
    if (o.sse2) {
        mix_fused_graph = 2;
        mix_wide_voices = 0;
    }
    if (o.write_dir != nullptr) {
        write_modules(o.write_dir);
        return 0;
    }
    std::vector<Module> modules;
    if (o.modules.empty()) {
        Module afro{"afro.mod", {}};
        if (tool_read_file(ZK_SOURCE_DIR "/data/afro.mod", &afro.bytes))
            modules.push_back(afro);
        else
            std::fprintf(stderr, "bench_versus: data/afro.mod not found, left out\n");
        for (made_modules::MadeModule& m : made_modules::all())
            modules.push_back(Module{m.name, m.bytes});
    } else {
        for (const char* path : o.modules) {
            Module m{path, {}};
            if (!tool_read_file(path, &m.bytes)) fail(std::string("cannot read ") + path);
            modules.push_back(m);
        }
    }
    const int64_t frames = int64_t(o.seconds * kRate + 0.5);

#if !ZK_HAVE_OPENMPT
    if (o.only != "ours") {
        std::printf(
            "bench_versus: built without libopenmpt (pkg-config libopenmpt not found); "
            "comparison skipped\n");
        return 0;
    }
#endif
    if (!o.only.empty()) {
        for (const Module& m : modules) {
            uint64_t sum = 0;
            if (o.only == "ours") sum = render_ours(m.bytes, frames);
#if ZK_HAVE_OPENMPT
            else
                sum = render_openmpt(m.bytes, frames, o.no_ramping);
#endif
            std::printf("%-14s %s  %lld frames  checksum %llu\n", m.name.c_str(), o.only.c_str(),
                        static_cast<long long>(frames), static_cast<unsigned long long>(sum));
        }
        return 0;
    }

#if ZK_HAVE_OPENMPT
    std::printf(
        "%lld frames (%.1f s) per render, %d interleaved pairs, CPU time, libopenmpt %s%s, "
        "our graph pass for %s, resampler for %s\n",
        static_cast<long long>(frames), o.seconds, o.pairs, openmpt_get_string("library_version"),
        o.no_ramping ? ", its volume ramping off" : "",
        o.sse2 || !mix_fused_graph_wide() ? "SSE2" : "AVX-512",
        mix_voices_wide() ? "AVX2" : "SSE2");
    std::printf("%-14s %10s %10s %8s %8s %8s\n", "module", "ours ms", "theirs ms", "ratio", "min",
                "max");
    for (const Module& m : modules) {
        std::vector<double> ours, theirs, ratios;
        uint64_t sink = 0;
        for (int pair = 0; pair < o.pairs; ++pair) {
            double t_ours = 0, t_theirs = 0;
            for (int side = 0; side < 2; ++side) {
                const bool ours_now = (side == 0) == (pair % 2 == 0);
                const double start = cpu_seconds();
                if (ours_now)
                    sink += render_ours(m.bytes, frames);
                else
                    sink += render_openmpt(m.bytes, frames, o.no_ramping);
                (ours_now ? t_ours : t_theirs) = cpu_seconds() - start;
            }
            ours.push_back(t_ours);
            theirs.push_back(t_theirs);
            ratios.push_back(t_ours / t_theirs);
        }
        std::printf(
            "%-14s %10.1f %10.1f %8.3f %8.3f %8.3f%s\n", m.name.c_str(), 1e3 * median(ours),
            1e3 * median(theirs), median(ratios), *std::min_element(ratios.begin(), ratios.end()),
            *std::max_element(ratios.begin(), ratios.end()), sink == 0 ? "  (silent!)" : "");
        std::fflush(stdout);
    }
#endif
    return 0;
}

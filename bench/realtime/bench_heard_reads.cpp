// The heard clock read on two threads with the real song, far harder than
// the production reads it (tests/kit/heard_stress.h): a writer runs the
// song's ticks as fast as it can while a reader looks the song up at the
// newest frame given and up to two seconds behind it. Once the first row has
// been heard no reading may say "before the song" (the production would end
// there), fail, or give a position the song never shows. Runs 50 million
// reads with the threads on two cores (they race) and 50 million with both
// on one core (the reader is preempted anywhere), and prints the counts;
// exits 1 when any is not 0.
//
//   bench_heard_reads [--reads N] [--one-core | --two-cores] [MODULE]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/kit/heard_stress.h"

namespace {

const char usage[] =
    "usage: bench_heard_reads [--reads N] [--one-core | --two-cores] [MODULE]\n"
    "  --reads N      reads per run (default 50000000)\n"
    "  --one-core     only the run with both threads on one core\n"
    "  --two-cores    only the run with the threads on two cores\n"
    "  MODULE         the song (default: data/afro.mod of the source tree)\n";

void show_progress(uint64_t reads) {
    std::fprintf(stderr, "\rbench_heard_reads: %.1f million reads", double(reads) / 1e6);
    std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t reads = 50000000;
    bool one = true, two = true;
    std::string path = ZK_SOURCE_DIR "/data/afro.mod";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::fputs(usage, stdout);
            return 0;
        } else if (arg == "--reads" && i + 1 < argc) {
            char* end = nullptr;
            const unsigned long long n = std::strtoull(argv[++i], &end, 10);
            if (*end != '\0' || n == 0) {
                std::fprintf(stderr, "bench_heard_reads: --reads needs a whole number above 0\n");
                return 2;
            }
            reads = n;
        } else if (arg == "--one-core") {
            two = false;
        } else if (arg == "--two-cores") {
            one = false;
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "bench_heard_reads: unknown option %s\n%s", arg.c_str(), usage);
            return 2;
        } else {
            path = arg;
        }
    }
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> song{std::istreambuf_iterator<char>(file), {}};
    if (song.empty()) {
        std::fprintf(stderr, "bench_heard_reads: cannot read the song %s\n", path.c_str());
        return 1;
    }

    int bad = 0;
    for (bool one_core : {false, true}) {
        if ((one_core && !one) || (!one_core && !two)) continue;
        HeardStressOptions options;
        options.reads = reads;
        options.one_core = one_core;
        options.progress = show_progress;
        const auto began = std::chrono::steady_clock::now();
        const HeardStressResult r = heard_stress_run(song, options);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        std::fprintf(stderr, "\r%60s\r", "");
        if (r.reads == 0) {
            std::fprintf(stderr, "bench_heard_reads: the song %s was not heard\n", path.c_str());
            return 1;
        }
        std::printf("%s: %llu reads after the first row in %.1f s, %llu ticks written\n"
                    "  read as before the song: %llu, failed looks: %llu, "
                    "positions the song never shows: %llu\n",
                    one_core ? "one core" : "two cores", (unsigned long long)r.reads, seconds,
                    (unsigned long long)r.ticks, (unsigned long long)r.before_song,
                    (unsigned long long)r.failed, (unsigned long long)r.unknown_positions);
        if (r.before_song != 0 || r.failed != 0 || r.unknown_positions != 0) bad = 1;
    }
    return bad;
}

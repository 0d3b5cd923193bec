// The production's command line and environment. Nothing here opens a
// window or a device: a bad command line is refused before anything starts.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "audio/audio.h"
#include "demo/demo.h"

#ifndef ZK_VERSION
// Used when the build defines no version, so `--version` still prints a line.
#define ZK_VERSION "unknown"
#endif

namespace {

// Printed to `out` for `--help`, and to `err` after every usage error.
const char usage_text[] =
    "usage: zorvandu [--window] [--data DIR] [--audio-latency MS]\n"
    "       zorvandu --help | --version\n"
    "Plays the production full screen at the screen's own resolution, from the\n"
    "start to its end; a key press, a click or closing the window ends it early.\n"
    "  --window            in a window (resizable) instead of full screen\n"
    "  --data DIR          read the music, pictures and font from DIR\n"
    "                      (also ZORVANDU_DATA=DIR; default: the installed data)\n"
    "  --audio-latency MS  the sound output's latency in milliseconds, for devices that "
    "misreport it (default: measured)\n"
    "                      (also ZORVANDU_AUDIO_LATENCY_MS=MS)\n"
    "  --help              this text\n"
    "  --version           the version, and where the sound's latency is taken from\n";

// A whole number of milliseconds in the range the heard clock takes, or -1.
int parse_latency(const char* text) {
    // `strtol` would skip leading blanks and take a sign, so the first character must be a digit:
    // " 5", "+5", "-5" and an empty string are all refused here.
    if (text[0] < '0' || text[0] > '9') return -1;  // no sign, no blank
    char* end = nullptr;
    // `strtol` sets errno only on failure, so it is cleared first; an out-of-range number such as
    // "99999999999999999999" then shows as ERANGE.
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    // Trailing text is refused: for "12ms" `end` stops on 'm'.
    if (errno != 0 || *end != '\0' || v < SND_LATENCY_OVERRIDE_MIN_MS ||
        v > SND_LATENCY_OVERRIDE_MAX_MS)
        return -1;
    return int(v);
}

// Status 2 sets a misused command line apart from a bad latency value (1) and from `--help` or
// `--version` (0).
int usage_error(std::FILE* err, const std::string& line) {
    std::fprintf(err, "zorvandu: %s\n%s", line.c_str(), usage_text);
    return 2;
}

}  // namespace

// Returns -1 when the production should start, otherwise the exit status; the environment comes in
// as a function so the same parse can be run without the process's own variables.
int demo_parse_options(int argc, char** argv, const char* (*environment)(const char*),
                       DemoOptions* options, std::FILE* out, std::FILE* err) {
    *options = DemoOptions{};
    const char* latency_text = nullptr;
    // Names the latency's source in the error message; it switches to the option when
    // `--audio-latency` is given.
    const char* latency_from = "ZORVANDU_AUDIO_LATENCY_MS";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage_text, out);
            return 0;
        }
        if (arg == "--version") {
            std::fprintf(out, "zorvandu " ZK_VERSION "\nsound latency: %s\n", snd_latency_source());
            return 0;
        }
        if (arg == "--window") {
            options->window = 1;
        } else if (arg == "--data" || arg == "--audio-latency") {
            // The value is the next argument, whatever it looks like: `--data --window` takes
            // "--window" as the folder.
            if (i + 1 >= argc) return usage_error(err, arg + " needs a value");
            const char* value = argv[++i];
            if (arg == "--data") {
                if (*value == '\0') return usage_error(err, "--data needs a folder");
                options->data_folder = value;
            } else {
                latency_text = value;
                latency_from = "--audio-latency";
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usage_error(err, "unknown option " + arg);
        } else {
            return usage_error(err, "unexpected argument \"" + arg + "\"");
        }
    }

    // The command line wins: the environment is read only when `--data` was not given.
    if (options->data_folder == nullptr) {
        const char* folder = environment(DEMO_DATA_ENV);
        if (folder != nullptr && *folder != '\0') options->data_folder = folder;
    }
    if (latency_text == nullptr) {
        const char* ms = environment("ZORVANDU_AUDIO_LATENCY_MS");
        if (ms != nullptr && *ms != '\0') latency_text = ms;  // set but empty: not set
    }
    // Checked once, after both sources, so a bad value is reported whichever one supplied it.
    if (latency_text != nullptr) {
        options->audio_latency_ms = parse_latency(latency_text);
        if (options->audio_latency_ms < 0) {
            std::fprintf(err,
                         "zorvandu: %s needs a whole number of milliseconds from %d to %d, "
                         "not \"%s\"\n",
                         latency_from, SND_LATENCY_OVERRIDE_MIN_MS, SND_LATENCY_OVERRIDE_MAX_MS,
                         latency_text);
            return 1;
        }
    }
    return -1;
}

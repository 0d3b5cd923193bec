// The production's command line and environment, the data folder it chooses
// and the letterbox of its picture: what a user types and sees before
// anything opens.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "demo/production.h"

namespace fs = std::filesystem;

namespace {

// The variables a case sets; every other name reads as unset.
std::map<std::string, std::string> environment_of_case;

const char* case_environment(const char* name) {
    const auto it = environment_of_case.find(name);
    return it == environment_of_case.end() ? nullptr : it->second.c_str();
}

struct Parsed {
    int status;
    DemoOptions options;
    std::string out, err;
};

// The options point into the command line (a --data folder), so the case's
// arguments live until the next case, as a program's argv lives as long as it.
std::vector<std::string> args_of_case;

Parsed parse(std::vector<std::string> args, std::map<std::string, std::string> environment = {}) {
    environment_of_case = std::move(environment);
    args_of_case = std::move(args);
    args_of_case.insert(args_of_case.begin(), "zorvandu");
    std::vector<char*> argv;
    for (std::string& a : args_of_case) argv.push_back(a.data());
    char *out_text = nullptr, *err_text = nullptr;
    size_t out_size = 0, err_size = 0;
    std::FILE* out = open_memstream(&out_text, &out_size);
    std::FILE* err = open_memstream(&err_text, &err_size);
    Parsed p;
    p.status =
        demo_parse_options(int(argv.size()), argv.data(), case_environment, &p.options, out, err);
    std::fclose(out);
    std::fclose(err);
    p.out = out_text;
    p.err = err_text;
    std::free(out_text);
    std::free(err_text);
    return p;
}

int lines(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

TEST(Options, RunsTheProductionWithWhatWasAskedFor) {
    using Env = std::map<std::string, std::string>;
    const struct {
        std::vector<std::string> args;
        Env env;
        int window;
        const char* data;  // null: looked up
        int latency;
    } cases[] = {
        {{}, {}, 0, nullptr, -1},  // no argument: exactly the production
        {{"--window"}, {}, 1, nullptr, -1},
        {{"--data", "/some/where"}, {}, 0, "/some/where", -1},
        {{}, {{"ZORVANDU_DATA", "/from/env"}}, 0, "/from/env", -1},
        {{"--data", "/given"}, {{"ZORVANDU_DATA", "/from/env"}}, 0, "/given", -1},
        {{}, {{"ZORVANDU_DATA", ""}}, 0, nullptr, -1},  // set but empty: not set
        {{"--audio-latency", "0"}, {}, 0, nullptr, 0},
        {{"--audio-latency", "1000"}, {}, 0, nullptr, 1000},
        {{"--audio-latency", "040"}, {}, 0, nullptr, 40},
        {{}, {{"ZORVANDU_AUDIO_LATENCY_MS", "250"}}, 0, nullptr, 250},
        {{"--audio-latency", "90"}, {{"ZORVANDU_AUDIO_LATENCY_MS", "5000"}}, 0, nullptr, 90},
        {{}, {{"ZORVANDU_AUDIO_LATENCY_MS", ""}}, 0, nullptr, -1},
        {{"--window", "--data", "d", "--audio-latency", "7"}, {}, 1, "d", 7},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(c.args, c.env);
        const std::string what = ::testing::PrintToString(c.args);
        EXPECT_EQ(p.status, -1) << what << ": " << p.err;
        EXPECT_EQ(p.options.window, c.window) << what;
        if (c.data == nullptr)
            EXPECT_EQ(p.options.data_folder, nullptr) << what;
        else
            EXPECT_STREQ(p.options.data_folder, c.data) << what;
        EXPECT_EQ(p.options.audio_latency_ms, c.latency) << what;
        EXPECT_EQ(p.out + p.err, "") << what;
    }
}

TEST(Options, HelpAndVersionGoToStandardOutput) {
    const Parsed help = parse({"--window", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    for (const char* word : {"--window", "--data", "ZORVANDU_DATA", "--version",
                             "--audio-latency MS  the sound output's latency in milliseconds, "
                             "for devices that misreport it (default: measured)",
                             "ZORVANDU_AUDIO_LATENCY_MS"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;

    const Parsed version = parse({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.err, "");
    // The version, then which latency source this build has: a build without
    // libpulse-dev must say so, since its pictures are timed by a guess.
    const std::string first = "zorvandu " ZK_VERSION "\n", second = "sound latency: ";
    ASSERT_EQ(version.out.substr(0, first.size() + second.size()), first + second);
    const std::string source = version.out.substr(first.size() + second.size());
    EXPECT_EQ(std::count(source.begin(), source.end(), '\n'), 1) << source;
#if defined(ZK_HAVE_PULSE)
    EXPECT_NE(source.find("sound server"), std::string::npos) << source;
    EXPECT_EQ(source.find("without libpulse-dev"), std::string::npos) << source;
#else
    EXPECT_NE(source.find("one device buffer (93 ms): built without libpulse-dev"),
              std::string::npos)
        << source;
#endif
}

TEST(Options, AMistypedCommandLineGetsOneLineAndTheUsage) {
    const struct {
        std::vector<std::string> args;
        const char* line;
    } cases[] = {
        {{"--fullscreen"}, "zorvandu: unknown option --fullscreen\n"},
        {{"-w"}, "zorvandu: unknown option -w\n"},
        {{"--window", "extra"}, "zorvandu: unexpected argument \"extra\"\n"},
        {{"--data"}, "zorvandu: --data needs a value\n"},
        {{"--data", ""}, "zorvandu: --data needs a folder\n"},
        {{"--audio-latency"}, "zorvandu: --audio-latency needs a value\n"},
    };
    const std::string usage = parse({"--help"}).out;
    for (const auto& c : cases) {
        const Parsed p = parse(c.args);
        const std::string what = ::testing::PrintToString(c.args);
        EXPECT_EQ(p.status, 2) << what;
        EXPECT_EQ(p.err, c.line + usage) << what;
        EXPECT_EQ(p.out, "") << what;
    }
}

TEST(Options, ALatencyOutOfRangeIsOneLineAndStatus1) {
    using Env = std::map<std::string, std::string>;
    const struct {
        std::vector<std::string> args;
        Env env;
        const char* names;  // the option or the variable the line blames
    } cases[] = {
        {{"--audio-latency", "1001"}, {}, "--audio-latency"},
        {{"--audio-latency", "-1"}, {}, "--audio-latency"},
        {{"--audio-latency", "+5"}, {}, "--audio-latency"},
        {{"--audio-latency", " 5"}, {}, "--audio-latency"},
        {{"--audio-latency", "12ms"}, {}, "--audio-latency"},
        {{"--audio-latency", "2.5"}, {}, "--audio-latency"},
        {{"--audio-latency", "99999999999999999999"}, {}, "--audio-latency"},
        {{}, {{"ZORVANDU_AUDIO_LATENCY_MS", "fast"}}, "ZORVANDU_AUDIO_LATENCY_MS"},
        {{}, {{"ZORVANDU_AUDIO_LATENCY_MS", "1e3"}}, "ZORVANDU_AUDIO_LATENCY_MS"},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(c.args, c.env);
        const std::string what =
            ::testing::PrintToString(c.args) + " " + ::testing::PrintToString(c.env);
        EXPECT_EQ(p.status, 1) << what;
        EXPECT_EQ(lines(p.err), 1) << what << ": " << p.err;
        EXPECT_EQ(p.err.rfind(std::string("zorvandu: ") + c.names + " needs a whole number", 0), 0u)
            << what << ": " << p.err;
        EXPECT_EQ(p.out, "") << what;
    }
}

// A scratch folder standing for a program's folder, removed afterwards.
class Scratch {
public:
    Scratch() {
        char tmpl[] = "/tmp/zk_data_XXXXXX";
        root_ = mkdtemp(tmpl);
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    std::string path(const std::string& name) const { return (root_ / name).string(); }
    void put(const std::string& name) const {
        fs::create_directories(fs::path(path(name)).parent_path());
        std::ofstream(path(name)) << "x";
    }

private:
    fs::path root_;
};

TEST(DataFolder, FoundBesideTheProgramWhereverItIsStarted) {
    // games/ holds the program; a build tree keeps data/ beside it, an
    // install keeps the data in share/games/zorvandu.
    const struct {
        std::vector<std::string> files;
        const char* chosen;  // relative to the scratch root
        const char* looked;
    } cases[] = {
        {{"games/data/afro.mod"}, "games/data", "@games/data/afro.mod"},
        {{"share/games/zorvandu/afro.mod"},
         "games/../share/games/zorvandu",
         "@games/data/afro.mod or @games/../share/games/zorvandu/afro.mod"},
        {{"games/data/afro.mod", "share/games/zorvandu/afro.mod"},
         "games/data",
         "@games/data/afro.mod"},
        // A data/ without the module does not hide an install.
        {{"games/data/lionzor.jpg", "share/games/zorvandu/afro.mod"},
         "games/../share/games/zorvandu",
         "@games/data/afro.mod or @games/../share/games/zorvandu/afro.mod"},
        // Neither: the line that reports it names both places.
        {{},
         "games/../share/games/zorvandu",
         "@games/data/afro.mod or @games/../share/games/zorvandu/afro.mod"},
    };
    for (const auto& c : cases) {
        Scratch s;
        fs::create_directories(s.path("games"));
        for (const std::string& f : c.files) s.put(f);
        std::string error;
        ASSERT_EQ(demo_choose_data_folder(nullptr, s.path("games"), &error), 1) << error;
        EXPECT_EQ(demo_data_file("afro.mod"), s.path(c.chosen) + "/afro.mod") << c.chosen;
        // Each place is named by its full path ("@" stands for the root).
        std::string looked = c.looked;
        for (size_t at; (at = looked.find('@')) != std::string::npos;)
            looked.replace(at, 1, s.path(""));
        EXPECT_EQ(demo_module_looked(), looked);
    }
}

TEST(DataFolder, AGivenFolderIsTakenAsItIsUnlessItIsAFile) {
    Scratch s;
    s.put("elsewhere/afro.mod");
    s.put("a_file");
    std::string error;
    // Given folders are not searched: a missing one is reported with its path later.
    for (const std::string& given : {s.path("elsewhere"), s.path("nowhere")}) {
        ASSERT_EQ(demo_choose_data_folder(given.c_str(), s.path("games"), &error), 1) << error;
        EXPECT_EQ(demo_data_file("lionzor.jpg"), given + "/lionzor.jpg");
        EXPECT_EQ(demo_module_looked(), given + "/afro.mod");
    }
    EXPECT_EQ(demo_choose_data_folder(s.path("a_file").c_str(), s.path("games"), &error), 0);
    EXPECT_EQ(error, s.path("a_file") + " is a file; the data folder is the one holding afro.mod");
}

TEST(DataFolder, TheProgramFolderIsWhereThisProgramLies) {
    const std::string folder = demo_program_folder();
    ASSERT_FALSE(folder.empty());
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = '\0';
    EXPECT_EQ(fs::path(self).parent_path().string(), folder);
}

TEST(ModuleReader, ReadsWholeFilesCutsLongOnesAndRefusesWhatItCannotRead) {
    Scratch s;
    std::vector<uint8_t> buffer(DEMO_MODULE_BUFFER_BYTES, 0xAB);
    size_t length = 1;

    std::ofstream(s.path("small.mod")) << "M.K.";
    ASSERT_EQ(demo_read_module(s.path("small.mod").c_str(), buffer.data(), &length), 1);
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 4), "M.K.");
    EXPECT_EQ(buffer[4], 0xAB);  // the rest of the buffer is left as it was

    {
        std::ofstream big(s.path("big.mod"), std::ios::binary);
        const std::vector<char> bytes(DEMO_MODULE_BUFFER_BYTES + 100, 'z');
        big.write(bytes.data(), std::streamsize(bytes.size()));
    }
    ASSERT_EQ(demo_read_module(s.path("big.mod").c_str(), buffer.data(), &length), 1);
    EXPECT_EQ(length, DEMO_MODULE_BUFFER_BYTES);

    std::ofstream(s.path("empty.mod"));
    ASSERT_EQ(demo_read_module(s.path("empty.mod").c_str(), buffer.data(), &length), 1);
    EXPECT_EQ(length, 0u);  // the loader refuses it, with its own words

    // A missing file, and a folder in its place (opens on Linux, fails on reading).
    fs::create_directories(s.path("folder.mod"));
    for (const std::string& bad : {s.path("missing.mod"), s.path("folder.mod")}) {
        length = 7;
        errno = 0;
        EXPECT_EQ(demo_read_module(bad.c_str(), buffer.data(), &length), 0) << bad;
        EXPECT_EQ(length, 0u) << bad;
        EXPECT_NE(errno, 0) << bad;
    }
}

TEST(Letterbox, TheLargest4By3BoxCentred) {
    const struct {
        int width, height;
        DemoBox box;
    } cases[] = {
        {640, 480, {0, 0, 640, 480}},        // the production's own size: no bars
        {1920, 1080, {240, 0, 1440, 1080}},  // wide: bars left and right
        {1280, 1024, {0, 32, 1280, 960}},    // tall: bars above and below
        {1000, 500, {167, 0, 666, 500}},     // odd leftovers round down
        {801, 600, {0, 0, 800, 600}},        // one spare column stays on the right
        {3, 2, {0, 0, 2, 2}},                // tiny windows still get a box
        {1, 1, {0, 0, 1, 1}},                // too small for 4:3: one pixel of picture
        {1, 100, {0, 49, 1, 1}},
        {100, 1, {49, 0, 1, 1}},
        {0, 480, {0, 0, 0, 480}},  // nothing to draw in
    };
    for (const auto& c : cases) {
        const DemoBox b = demo_letterbox(c.width, c.height);
        const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_EQ(b.x, c.box.x) << what;
        EXPECT_EQ(b.y, c.box.y) << what;
        EXPECT_EQ(b.width, c.box.width) << what;
        EXPECT_EQ(b.height, c.box.height) << what;
        if (c.width > 0 && c.height > 0) {
            EXPECT_GT(demo_line_scale(b), 0.0f) << what << ": outlines of width 0";
            EXPECT_LE(b.x + b.width, c.width) << what;
            EXPECT_LE(b.y + b.height, c.height) << what;
        }
    }
}

}  // namespace

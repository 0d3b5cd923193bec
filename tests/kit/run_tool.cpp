/*
 * Runs shell commands and captures their output through files in a single scratch folder per
 * process. That folder belongs to a function-local static ScratchDir: mkdtemp creates it on first
 * use, and its destructor removes it, with whatever is left inside, when the process exits
 * normally. run takes a file pair named by a counter, has the shell redirect stdout and stderr
 * into it, reads both back with slurp and deletes them.
 */
#include "tests/kit/run_tool.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace {

struct ScratchDir {
    std::string path;
    ScratchDir() {
        const std::string base =
            std::filesystem::temp_directory_path().string() + "/zk_test_XXXXXX";
        std::string pattern = base;
        // mkdtemp rewrites the XXXXXX in place, so it is given a writable copy; if it fails, path
        // stays empty and the destructor removes nothing.
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

const std::string& scratch_dir() {
    static ScratchDir dir;
    return dir.path;
}

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

bool file_exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

Outcome run(const std::string& command, const std::string& directory) {
    static int serial = 0;
    const std::string base = scratch_dir() + "/run" + std::to_string(serial++);
    const std::string out = base + ".out", err = base + ".err";
    // The cd is joined with &&, so when the folder cannot be entered the command does not run, and
    // the shell's failing status is what gets reported.
    const std::string in_directory = directory.empty() ? "" : "cd '" + directory + "' && ";
    const std::string full = in_directory + command + " >'" + out + "' 2>'" + err + "'";
    const int raw = std::system(full.c_str());
    // std::system returns a wait status: WEXITSTATUS gives the exit code when the shell exited
    // normally, and anything else becomes -1.
    Outcome o{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
    std::remove(out.c_str());
    std::remove(err.c_str());
    return o;
}

#ifdef CAPTURE_PATH
Outcome capture(const std::string& args, const std::string& directory) {
    return run(std::string(CAPTURE_PATH) + " " + args, directory);
}
#endif

#ifdef MODRENDER_PATH
Outcome modrender(const std::string& args) { return run(std::string(MODRENDER_PATH) + " " + args); }
#endif

#ifdef OUTPUT_DIR
std::string output_dir(const std::string& name) {
    const std::string dir = std::string(OUTPUT_DIR) + "/" + name;
    std::error_code ignored;
    // Removing and then recreating gives an empty folder on every call; errors are ignored, so the
    // path is returned even if the folder could not be made.
    std::filesystem::remove_all(dir, ignored);
    std::filesystem::create_directories(dir, ignored);
    return dir;
}
#endif

// Running the project's tools (capture, modrender) and others (ffprobe) as a
// user does, and reading the files they write. The one tool runner of the
// test kit: a test executable compiles run_tool.cpp with the paths it needs
// (CAPTURE_PATH, MODRENDER_PATH, SOURCE_DIR, OUTPUT_DIR) defined.
#pragma once

#include <string>

struct Outcome {
    int status;       // exit status, -1 when the program did not exit normally
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs `command` through the shell in `directory` (the current one when
// empty), collecting both output streams.
Outcome run(const std::string& command, const std::string& directory = "");

#ifdef CAPTURE_PATH
// `capture ARGS`, from the repository root unless told otherwise.
Outcome capture(const std::string& args, const std::string& directory = SOURCE_DIR);
#endif
#ifdef MODRENDER_PATH
// `modrender ARGS`.
Outcome modrender(const std::string& args);
#endif
#ifdef OUTPUT_DIR
// A fresh folder under the build's test output folder, named for the test.
std::string output_dir(const std::string& name);
#endif

// A folder of this test process, removed when the process ends, so that runs
// leave nothing behind.
const std::string& scratch_dir();

std::string slurp(const std::string& path);
bool file_exists(const std::string& path);

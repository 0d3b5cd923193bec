// capture's refusals: bad command lines, missing data, a failing ffmpeg and
// times past the end. Each is one line on stderr and exit status 1, and
// leaves no half-written file under the name asked for.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/kit/run_tool.h"

namespace {

// Passes only when capture exited with status 1 and stderr begins with "capture: " (rfind from
// position 0 returns 0 only for that prefix), holds exactly one newline and contains `words`
// anywhere; `args` appears only in the failure messages.
void expect_one_line_failure(const Outcome& o, const std::string& words, const std::string& args) {
    EXPECT_EQ(o.status, 1) << args;
    EXPECT_EQ(o.err.rfind("capture: ", 0), 0u) << args << ": " << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << args << ": " << o.err;
    EXPECT_NE(o.err.find(words), std::string::npos) << args << ": " << o.err;
}

TEST(CaptureOptions, BadCommandLinesAreRefusedWithOneLine) {
    // `words` is a fragment of the expected message, not all of it, so a case stays valid if the
    // rest of the sentence changes; several cases share one fragment, such as the three --fps
    // values that are out of range or not whole.
    const struct {
        const char* args;
        const char* words;
    } cases[] = {
        {"", "nothing to write"},
        {"--wav", "--wav needs a value"},
        {"--wav x.wav --fps 0", "--fps needs a whole number"},
        {"--wav x.wav --fps 241", "--fps needs a whole number"},
        {"--wav x.wav --fps 29.97", "--fps needs a whole number"},
        {"--wav x.wav --size 640x400", "4:3"},
        {"--wav x.wav --size 642x481", "4:3"},
        {"--wav x.wav --size 20x15", "from 32 to 4096"},
        {"--wav x.wav --size 100x75", "height be even"},
        {"--wav x.wav --size big", "WIDTHxHEIGHT"},
        {"--wav x.wav --from -1", "--from needs a number of seconds"},
        {"--wav x.wav --to 1e9", "--to needs a number of seconds"},
        {"--wav x.wav --from 2 --to 2", "--to must come at least one frame after --from"},
        {"--wav x.wav --fps 10 --from 2.01 --to 2.05", "--to must come at least one frame"},
        {"--png x.png", "--png needs --frame-at"},
        {"--frame-at 3", "--frame-at needs one of --png"},
        {"--frame-at 3 --png a.png --png-dir d", "--frame-at needs one of --png"},
        {"--frame-at 3 --frame-at 4 --png a.png", "--png takes one frame"},
        {"--frame-at 3 --png a.png --video v.mp4", "--frame-at writes pictures only"},
        {"--frame-at 3 --png a.png --to 5", "--frame-at writes pictures only"},
        {"--wav x.wav --wav y.wav", "--wav given twice"},
        {"--wav x.wav --data /tmp --data /tmp", "--data given twice"},
    };
    // Where a faulty case would write its file, it stays out of the way.
    const std::string dir = output_dir("bad_command_lines");
    // Each case is a separate run of capture, with `dir` passed so that relative outputs such as
    // x.wav land in this test's folder.
    for (const auto& c : cases) expect_one_line_failure(capture(c.args, dir), c.words, c.args);
}

// Unknown options differ from the other refusals: status 2, stderr is the one line followed by the
// full usage text, and nothing goes to stdout.
TEST(CaptureOptions, UnknownOptionsGetOneLineAndTheUsageWithStatus2) {
    // The expected usage is whatever --help prints on stdout, so this test keeps passing when the
    // help text changes, as long as both paths print the same text.
    const std::string usage = capture("--help").out;
    const struct {
        const char* args;
        const char* line;
    } cases[] = {
        {"--wav x.wav --loud", "capture: unknown option --loud\n"},
        {"--wav x.wav extra", "capture: unexpected argument \"extra\"\n"},
    };
    const std::string dir = output_dir("unknown_options");
    for (const auto& c : cases) {
        const Outcome o = capture(c.args, dir);
        EXPECT_EQ(o.status, 2) << c.args;
        // Each expected line ends in a newline, so the usage must start on the line after it with
        // nothing in between.
        EXPECT_EQ(o.err, c.line + usage) << c.args;
        EXPECT_EQ(o.out, "") << c.args;
    }
    // Only the "capture (zorvandu) " prefix of the version line is checked; what follows it may be
    // anything.
    const Outcome version = capture("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("capture (zorvandu) ", 0), 0u) << version.out;
}

TEST(CaptureOptions, HelpListsTheOutputs) {
    const Outcome o = capture("--help");
    EXPECT_EQ(o.status, 0);
    // Each option is only looked for as a substring somewhere in the help text, not in any order
    // or layout.
    for (const char* word :
         {"--video", "--wav", "--png-dir", "--frame-at", "--fps", "--size", "--from", "--to"})
        EXPECT_NE(o.out.find(word), std::string::npos) << word;
}

TEST(CaptureOptions, MissingDataIsOneLine) {
    const std::string empty = output_dir("missing_data");
    // The empty folder serves both as the data folder and as the working directory, so out.wav
    // would land in it.
    const Outcome o = capture("--wav out.wav --to 1 --data '" + empty + "'", empty);
    expect_one_line_failure(o, "cannot read " + empty + "/afro.mod", "an empty data folder");
    EXPECT_FALSE(file_exists(empty + "/out.wav"));
    // The .part name is checked as well, so a refusal may leave neither the finished file nor a
    // partly written one.
    EXPECT_FALSE(file_exists(empty + "/out.wav.part"));
}

TEST(CaptureOptions, RejectedModuleIsOneLine) {
    const std::string dir = output_dir("bad_module");
    // The shell writes a few bytes of text as the module, so loading fails inside the module
    // reader rather than on opening the file.
    run("mkdir -p data && printf 'not a module' > data/afro.mod", dir);
    const Outcome o = capture("--wav out.wav --to 1 --data data", dir);
    expect_one_line_failure(o, "data/afro.mod: pt_takemod error", "a short module");
}

TEST(CaptureOptions, MissingPicturesAreOneLine) {
    // The module is there, the pictures are not.
    const std::string dir = output_dir("missing_pictures");
    run("mkdir -p data && cp '" SOURCE_DIR "/data/afro.mod' data/", dir);
    // Through the variable, as --data.
    const std::string data = "ZORVANDU_DATA='" + dir + "/data' ";
    // Uses run rather than capture so that the ZORVANDU_DATA assignment can precede the program on
    // the shell command line.
    const Outcome o = run(data + "'" CAPTURE_PATH "' --frame-at 1 --png out.png", dir);
    expect_one_line_failure(o, dir + "/data/lionzor.jpg", "no pictures");
    EXPECT_FALSE(file_exists(dir + "/out.png"));
    // Sound alone needs no pictures.
    EXPECT_EQ(run(data + "'" CAPTURE_PATH "' --wav out.wav --to 0.5", dir).status, 0);
}

TEST(CaptureOptions, FailingFfmpegIsReportedAndLeavesNoFile) {
    const std::string dir = output_dir("failing_ffmpeg");
    // ffmpeg cannot create its output: it stops, and says why.
    Outcome o = capture("--video '" + dir + "/no/such/folder/out.mp4' --to 0.5");
    expect_one_line_failure(o, "ffmpeg failed", "unwritable output");
    // The one line must also carry ffmpeg's own reason, here the missing folder.
    EXPECT_NE(o.err.find("No such file or directory"), std::string::npos) << o.err;

    // No ffmpeg at all.
    o = run("PATH=/nonexistent " CAPTURE_PATH " --video '" + dir + "/other.mp4' --to 0.5");
    expect_one_line_failure(o, "cannot run ffmpeg", "no ffmpeg on the PATH");
    EXPECT_FALSE(file_exists(dir + "/other.mp4"));
    EXPECT_FALSE(file_exists(dir + "/other.mp4.part"));
}

TEST(CaptureOptions, TimesPastTheEndAreRefused) {
    const std::string dir = output_dir("past_the_end");
    // At 10 frames per second the whole production is about 1,200 frames.
    Outcome o = capture("--fps 10 --frame-at 500 --png '" + dir + "/late.png'");
    expect_one_line_failure(o, "past the end of the production", "--frame-at 500");
    EXPECT_FALSE(file_exists(dir + "/late.png"));
    o = capture("--fps 10 --from 400 --wav '" + dir + "/late.wav'");
    expect_one_line_failure(o, "past the end of the production", "--from 400");
    EXPECT_FALSE(file_exists(dir + "/late.wav"));
}

}  // namespace

// The program's entry on Windows, around the production's own (main.cpp,
// which SDL 1.2's header renames SDL_main there).
//
// A program started by a double-click has no console: whatever it writes on
// standard output or error goes nowhere. So both streams are passed through
// pipes that keep a copy of the text while it goes on to wherever the
// stream led (a console, a file, a terminal under Wine). When the production
// ends with a failure, its line is shown in a message box too, the same
// text; the output of --help and --version is shown in one only when there
// is no console to print to. ZORVANDU_NO_MESSAGE_BOX=1 turns the boxes off
// (the tests, a script).
//
// The command line comes from Windows in UTF-16 and is handed on in UTF-8,
// the form every path of the production is kept in (gfx_open_file).
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "demo/windows_text.h"

extern "C" int SDL_main(int argc, char** argv);

namespace {

bool usable(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// One standard stream led through a pipe: the text is kept and passed on to
// where the stream went before, if it went anywhere.
//
// The pipe's end is not the reader's cue: a process Wine or Windows starts
// on the program's behalf when it opens its window (the desktop's own)
// inherits the standard handles, and with them the pipe, and may outlive
// us. So the stream ends with a mark that the production never writes.
constexpr char kEndMark[] = "\x01zorvandu: end of output\x01";
constexpr size_t kEndMarkLength = sizeof kEndMark - 1;

struct Copied {
    int fd = -1;
    std::FILE* stream = nullptr;
    int before = -1;  // the stream's earlier target, -1: none
    int pipe_out = -1;
    std::string text;
    std::thread reader;

    void start(std::FILE* s) {
        stream = s;
        fd = _fileno(s);
        std::fflush(stream);
        before = _dup(fd);
        int ends[2];
        if (_pipe(ends, 65536, _O_BINARY | _O_NOINHERIT) != 0) return;
        pipe_out = ends[0];
        _dup2(ends[1], fd);
        _close(ends[1]);
        reader = std::thread([this] {
            char buffer[4096];
            size_t passed_on = 0;
            // Held back: as many bytes as could be the start of the mark.
            const auto pass_on = [&](size_t up_to) {
                if (before >= 0 && up_to > passed_on)
                    _write(before, text.data() + passed_on, unsigned(up_to - passed_on));
                if (up_to > passed_on) passed_on = up_to;
            };
            int n;
            while ((n = _read(pipe_out, buffer, sizeof buffer)) > 0) {
                text.append(buffer, size_t(n));
                if (text.size() >= kEndMarkLength &&
                    text.compare(text.size() - kEndMarkLength, kEndMarkLength, kEndMark) == 0) {
                    text.resize(text.size() - kEndMarkLength);
                    break;
                }
                if (text.size() >= kEndMarkLength) pass_on(text.size() - kEndMarkLength + 1);
            }
            pass_on(text.size());
        });
    }

    void finish() {
        if (pipe_out < 0) return;
        std::fflush(stream);
        _write(fd, kEndMark, unsigned(kEndMarkLength));
        reader.join();
        if (before >= 0) {
            _dup2(before, fd);
            _close(before);
        } else {
            _close(fd);
        }
        _close(pipe_out);
    }
};

void show(const std::string& text, UINT icon) {
    const char* off = std::getenv("ZORVANDU_NO_MESSAGE_BOX");
    if (off != nullptr && std::strcmp(off, "1") == 0) return;
    std::string shown = text;
    while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r')) shown.pop_back();
    if (shown.empty()) return;
    MessageBoxW(nullptr, demo_wide(shown.c_str()).c_str(), L"Zorvandu Kelemba", MB_OK | icon);
}

}  // namespace

int main(int, char**) {
    // Started from a console's command line, a program built for the
    // desktop's subsystem has none of its own: the console it was started
    // from takes its output unless the output was led elsewhere.
    bool console = usable(GetStdHandle(STD_OUTPUT_HANDLE)) || usable(GetStdHandle(STD_ERROR_HANDLE));
    if (!console && AttachConsole(ATTACH_PARENT_PROCESS)) {
        console = true;
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }

    int count = 0;
    wchar_t** wide_args = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 0; wide_args != nullptr && i < count; ++i) args.push_back(demo_utf8(wide_args[i]));
    if (wide_args != nullptr) LocalFree(wide_args);
    if (args.empty()) args.push_back("zorvandu");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);

    Copied out, err;
    out.start(stdout);
    err.start(stderr);
    const int status = SDL_main(int(args.size()), argv.data());
    out.finish();
    err.finish();

    if (status != 0)
        show(err.text, MB_ICONERROR);
    else if (!console)
        show(out.text, MB_ICONINFORMATION);
    return status;
}

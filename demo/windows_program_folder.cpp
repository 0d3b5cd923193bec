// Where the running program lies, and what a path names, on Windows. The
// module path comes in UTF-16 and is kept in UTF-8 like every other path of
// the production (gfx_open_file opens it through the wide-character call),
// so a folder named in any letters works.
#include <windows.h>

#include <string>
#include <vector>

#include "demo/demo.h"
#include "demo/windows_text.h"

std::string demo_program_folder() {
    // Long paths are allowed on Windows 10 and later: grow until it fits.
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n == 0) return "";
        if (n < path.size()) break;
        if (path.size() >= 32768) return "";
        path.resize(path.size() * 2);
    }
    const std::string file = demo_utf8(path.data());
    const size_t slash = file.find_last_of("\\/");
    return slash == std::string::npos ? "" : file.substr(0, slash);
}

int demo_names_file(const char* path) {
    const std::wstring name = demo_wide(path);
    if (name.empty()) return 0;
    const DWORD attributes = GetFileAttributesW(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
}

// Opening a data file by its path on Windows. The production keeps every path
// in UTF-8 (the command line, the program's folder); the C library's fopen
// would read it in the system's code page and miss a folder named in letters
// outside it, so the path goes to the wide-character call instead.
#include <windows.h>

#include <cstdio>
#include <string>

#include "gfx/gfx.h"

std::FILE* gfx_open_file(const char* path, const char* mode) {
    const auto wide = [](const char* text) {
        const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
        std::wstring out(n > 0 ? size_t(n) : 0, L'\0');
        if (n > 0) MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, &out[0], n);
        return out;
    };
    const std::wstring wide_path = wide(path);
    const std::wstring wide_mode = wide(mode);
    if (wide_path.empty() || wide_mode.empty()) return nullptr;  // not UTF-8
    return _wfopen(wide_path.c_str(), wide_mode.c_str());
}

// UTF-8 and UTF-16 through Windows' own conversions (see windows_text.h).
#include "demo/windows_text.h"

#include <windows.h>

// With no buffer and a length of -1, the call returns the size needed counting the final null, so
// 1 is an empty text and 0 a failure; both give an empty result.
std::string demo_utf8(const wchar_t* text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return "";
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], n, nullptr, nullptr);
    // Cuts off the null the second call wrote.
    out.resize(size_t(n - 1));
    return out;
}

std::wstring demo_wide(const char* text) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (n <= 1) return L"";
    std::wstring out(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, &out[0], n);
    out.resize(size_t(n - 1));
    return out;
}

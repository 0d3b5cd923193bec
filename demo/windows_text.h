// Text between the production's UTF-8 and Windows' UTF-16, for the calls
// that take or give wide characters (the command line, the program's path,
// a message box). Windows only.
#pragma once

#include <string>

// UTF-16 to UTF-8; "" for an empty text.
std::string demo_utf8(const wchar_t* text);
// UTF-8 to UTF-16; bytes that are not UTF-8 become U+FFFD, so a name that
// is not UTF-8 matches no file instead of another one.
std::wstring demo_wide(const char* text);

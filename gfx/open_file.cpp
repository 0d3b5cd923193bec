// Opening a data file by its path. The paths are UTF-8, as the system and
// the command line give them here, so they are opened as they are (Windows
// has its own, gfx/windows_open_file.cpp).
#include <cstdio>

#include "gfx/gfx.h"

std::FILE* gfx_open_file(const char* path, const char* mode) { return std::fopen(path, mode); }

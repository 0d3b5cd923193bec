// A whole file read into memory, for the tools that take a module path.
#pragma once

#include <cstdint>
#include <vector>

// Appends the bytes of `path` to `bytes`. 1, or 0 with errno set when the
// file cannot be opened or read (what was read before the error is kept).
int tool_read_file(const char* path, std::vector<uint8_t>* bytes);

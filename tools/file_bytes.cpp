/*
 * Reads a whole file in 64 KiB chunks, appending each to the caller's vector, then reports any
 * read error through errno after closing.
 */
#include "tools/file_bytes.h"

#include <cerrno>
#include <cstdio>

int tool_read_file(const char* path, std::vector<uint8_t>* bytes) {
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return 0;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes->insert(bytes->end(), chunk, chunk + n);
    const bool failed = std::ferror(f) != 0;
    // errno is saved before fclose, which may change it.
    const int saved = failed ? (errno != 0 ? errno : EIO) : 0;
    std::fclose(f);
    if (failed) errno = saved;
    return failed ? 0 : 1;
}

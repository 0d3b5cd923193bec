// Where the running program lies, and what a path names, as Linux (and the
// browser's file system) tell them.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "demo/demo.h"

std::string demo_program_folder() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    path[n] = '\0';
    std::string folder(path);
    const size_t slash = folder.rfind('/');
    return slash == std::string::npos ? "" : folder.substr(0, slash);
}

int demo_names_file(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && !S_ISDIR(st.st_mode) ? 1 : 0;
}

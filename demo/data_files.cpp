// Where the module, the pictures and the font are found, and the one way the
// module file is read.
//
// The programs and their files travel together: a build tree keeps data/
// beside its programs (a link to the source tree's), an install puts the
// programs in one folder and the files in the games' data folder at a fixed
// place relative to it (ZK_INSTALLED_DATA, from the build). So the folder is
// found from where the running program lies and never from the working
// directory, which is wherever the user happened to start it.
#include <cerrno>
#include <cstdio>

#include "demo/demo.h"
#include "demo/production.h"
#include "gfx/gfx.h"

#ifndef ZK_INSTALLED_DATA
#define ZK_INSTALLED_DATA "../share/games/zorvandu"
#endif

namespace {

// Until a folder is chosen (the web page, the tests run in a prepared
// folder): data/ under the working directory.
std::string data_folder = "data";
std::string module_looked = "data/afro.mod";

bool holds_module(const std::string& folder) {
    std::FILE* file = gfx_open_file((folder + "/afro.mod").c_str(), "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

void use_folder(const std::string& folder) {
    data_folder = folder;
    gfx_set_data_folder(data_folder.c_str());
}

}  // namespace

int demo_choose_data_folder(const char* given, const std::string& program_folder,
                            std::string* error) {
    if (given != nullptr) {
        // Taken as it is: a folder that does not exist is reported when the
        // module is not found in it, with its path.
        if (demo_names_file(given)) {
            *error = std::string(given) + " is a file; the data folder is the one holding afro.mod";
            return 0;
        }
        use_folder(given);
        module_looked = demo_data_file("afro.mod");
        return 1;
    }
    const std::string candidates[] = {
        program_folder + "/data",               // a build tree
        program_folder + "/" ZK_INSTALLED_DATA  // an install
    };
#ifdef _WIN32
    // The Windows program travels as one folder with data/ in it; it has no
    // installed layout to look in.
    const size_t looked_at = 1;
#else
    const size_t looked_at = 2;
#endif
    module_looked.clear();
    for (size_t i = 0; i < looked_at; ++i) {
        const std::string& folder = candidates[i];
        if (!module_looked.empty()) module_looked += " or ";
        module_looked += folder + "/afro.mod";
        use_folder(folder);
        if (holds_module(folder)) break;
    }
    return 1;
}

std::string demo_data_file(const char* name) { return data_folder + "/" + name; }

const std::string& demo_module_looked() { return module_looked; }

int demo_read_module(const char* path, uint8_t* buffer, size_t* length) {
    *length = 0;
    std::FILE* file = gfx_open_file(path, "rb");
    if (file == nullptr) return 0;
    // A longer file is cut; the player never reads past what it is given.
    *length = std::fread(buffer, 1, DEMO_MODULE_BUFFER_BYTES, file);
    // A folder opens on Linux and fails on the first read (EISDIR).
    const bool failed = std::ferror(file) != 0;
    const int saved = errno;
    std::fclose(file);
    if (failed) {
        errno = saved != 0 ? saved : EIO;
        *length = 0;
        return 0;
    }
    return 1;
}

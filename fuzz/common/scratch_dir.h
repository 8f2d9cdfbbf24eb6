// A private scratch folder for fuzz targets whose reader takes a file name: made once
// under $TMPDIR (or /tmp), emptied and removed when the fuzzer exits normally.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz_scratch {

inline std::string& folder_path() {
    static std::string path;
    return path;
}

inline void remove_folder() {
    const std::string& path = folder_path();
    if (path.empty()) {
        return;
    }
    if (DIR* d = opendir(path.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") {
                unlink((path + "/" + name).c_str());
            }
        }
        closedir(d);
    }
    rmdir(path.c_str());
}

// The folder, made on first use; aborts when it cannot be made (nothing to fuzz then).
inline const std::string& folder() {
    std::string& path = folder_path();
    if (path.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/fuzz_scratch.XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        path = pattern;
        std::atexit(remove_folder);
    }
    return path;
}

// The path of file `name` in the folder.
inline std::string file(const char* name) {
    return folder() + "/" + name;
}

// Writes `size` bytes to file `name` in the folder; its path.
inline std::string write(const char* name, const void* data, size_t size) {
    const std::string path = file(name);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || (size > 0 && std::fwrite(data, 1, size, f) != size)) {
        std::abort();
    }
    std::fclose(f);
    return path;
}

}  // namespace fuzz_scratch

// Writing a file under a temporary name beside its final one, then renaming it there.
#include "host/internal/fronts/frame_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

namespace hvr {

namespace {

// What is in the final name's place when it is not a regular file; null when it may be
// written (a regular file, or nothing there).
const char* refused_kind(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) {
        return nullptr;  // what cannot be looked at shows when the folder is written
    }
    if (S_ISLNK(st.st_mode)) {
        return "it is a symbolic link";
    }
    if (S_ISFIFO(st.st_mode)) {
        return "it is a FIFO";
    }
    if (S_ISDIR(st.st_mode)) {
        return "it is a folder";
    }
    if (S_ISSOCK(st.st_mode)) {
        return "it is a socket";
    }
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
        return "it is a device";
    }
    return "it is something else";
}

// Temporary names differ between processes (even two with one process id, in two
// containers sharing a folder) and between writes; a name already taken is passed over.
uint32_t name_seed() {
    static const uint32_t seed = [] {
        std::random_device device;
        return static_cast<uint32_t>(device());
    }();
    return seed;
}

std::atomic<uint32_t> temp_count{0};

// ".NAME.PID-XXXXXXXX.tmp" in the folder of `path`.
std::string temp_name(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const uint32_t unique = name_seed() ^ (temp_count.fetch_add(1) * 0x9E3779B9u);
    char tail[40];
    std::snprintf(tail, sizeof tail, ".%ld-%08x.tmp", static_cast<long>(getpid()),
                  static_cast<unsigned>(unique));
    return folder + "." + name + tail;
}

// Removes a regular file under `path` (a link in its place is left alone).
void remove_regular(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        unlink(path.c_str());
    }
}

}  // namespace

bool frame_file_open(const std::string& path, frame_file* f, std::string* error) {
    *f = frame_file{};
    if (const char* kind = refused_kind(path)) {
        *error = "refusing to write " + path + ": " + kind + ", not a regular file";
        return false;
    }
    int fd = -1;
    int saved_errno = 0;
    // A name already taken (left by a killed run, or planted) is passed over.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        f->temp_path = temp_name(path);
        fd = open(f->temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        saved_errno = errno;
        if (fd < 0 && saved_errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        *error = "cannot create " + path + ": " + std::strerror(saved_errno);
        return false;
    }
    f->file = fdopen(fd, "wb");
    if (f->file == nullptr) {
        saved_errno = errno;
        close(fd);
        unlink(f->temp_path.c_str());
        *error = "cannot create " + path + ": " + std::strerror(saved_errno);
        return false;
    }
    f->path = path;
    return true;
}

bool frame_file_finish(frame_file* f, bool ok, std::string* error) {
    if (f->file == nullptr) {
        return false;
    }
    int failure = 0;
    if (std::fflush(f->file) != 0 || std::ferror(f->file) != 0) {
        failure = errno != 0 ? errno : EIO;
    }
    if (std::fclose(f->file) != 0 && failure == 0) {
        failure = errno;
    }
    f->file = nullptr;
    if (ok && failure == 0 && std::rename(f->temp_path.c_str(), f->path.c_str()) != 0) {
        failure = errno;
    }
    if (ok && failure != 0) {
        ok = false;
        *error = "cannot write " + f->path + ": " + std::strerror(failure);
    }
    if (!ok) {
        unlink(f->temp_path.c_str());
        remove_regular(f->path);
    }
    return ok;
}

}  // namespace hvr

// Reading a script file whole, with a size limit.
#include "host/internal/input/script_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace hvr {

script_file_status read_script_file(const std::string& path, std::string* text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return script_file_status::unreadable;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return script_file_status::unreadable;
    }
    // Read until the end or one byte past the limit: a pipe or device has no size to
    // check in advance.
    std::string all;
    char buffer[65536];
    script_file_status status = script_file_status::ok;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            status = script_file_status::unreadable;
            break;
        }
        if (n == 0) {
            break;
        }
        if (static_cast<size_t>(n) > script_file_max_bytes - all.size()) {
            status = script_file_status::too_large;
            break;
        }
        all.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    if (status == script_file_status::ok) {
        *text = std::move(all);
    }
    return status;
}

}  // namespace hvr

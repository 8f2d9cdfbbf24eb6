// Script files named on the command line (--keys @FILE, --glove sim:FILE): read whole,
// up to a size limit, so that a device such as /dev/zero or a huge file cannot make the
// program swallow memory without end.
#pragma once

#include <cstddef>
#include <string>

namespace hvr {

// The most a script file may hold; "4 MiB" is how messages name it.
inline constexpr size_t script_file_max_bytes = size_t{4} << 20;
inline constexpr const char* script_file_limit_text = "4 MiB";

enum class script_file_status {
    ok,
    unreadable,  // missing, a directory, or a read error
    too_large,   // more than script_file_max_bytes
};

// Reads the file at path into *text (left as it was unless ok).
script_file_status read_script_file(const std::string& path, std::string* text);

}  // namespace hvr

// Files that appear whole or not at all. A picture file is written to a temporary file
// of its own beside its final name and renamed over that name once complete, so a
// program killed while writing never leaves a partial file under the final name. The
// temporary file is created exclusively and never through a link; a final name that
// is a link, a FIFO, a folder or anything else but a regular file is refused, so a file
// planted in a shared folder is neither followed nor waited on.
#pragma once

#include <cstdio>
#include <string>

namespace hvr {

struct frame_file {
    std::string path;       // the final name
    std::string temp_path;  // ".NAME.PID-XXXXXXXX.tmp" in the same folder
    std::FILE* file = nullptr;
};

// Opens a new temporary file for `path`. False (and *error set, naming `path`) when the
// final name is refused or the temporary file cannot be created.
bool frame_file_open(const std::string& path, frame_file* f, std::string* error);

// Closes the temporary file and, when `ok` (the caller wrote all of it), renames it over
// the final name. Otherwise, or when closing or renaming fails (then *error is set), the
// temporary file is removed, and so is an older file under the final name: a frame of an
// earlier run would pass for this run's.
bool frame_file_finish(frame_file* f, bool ok, std::string* error);

}  // namespace hvr

// Headless frames as files: every picture presented (each page flip, and each picture
// changed in place) is frame number n, written as DIR/frame-NNNNN.png when n is a
// multiple of `every`: indexed with the palette, or RGB for a true-colour picture.
#pragma once

#include <cstdint>
#include <string>

#include "pc/backend.h"

namespace hvr {

struct snapshot_writer {
    std::string dir;  // empty: write nothing
    int every = 1;
    uint64_t frames = 0;       // pictures presented so far
    bool failed = false;       // a write failed (the first failure is reported)
    uint64_t not_written = 0;  // frames due that could not be written
};

// Counts one presented picture and writes it when due. False when the write failed.
bool snapshot_frame(snapshot_writer* writer, const pc_frame& frame);

// The file name of frame n in dir.
std::string snapshot_path(const std::string& dir, uint64_t n);

// The line that tells at exit how many frames due for dir were not written, e.g.
// "3 frames not written to out"; empty when every one was.
std::string frames_not_written_text(uint64_t count, const std::string& dir);

}  // namespace hvr

// Headless frames as files: every picture presented (each page flip, and each picture
// changed in place) is frame number n, written as DIR/frame-NNNNN.png when n is a
// multiple of `every`: indexed with the palette, or RGB for a true-colour picture.
#pragma once

#include <cstdint>
#include <string>

#include "pc/backend.h"

struct snapshot_writer {
    std::string dir;  // empty: write nothing
    int every = 1;
    uint64_t frames = 0;  // pictures presented so far
    bool failed = false;  // a write failed (reported once)
};

// Counts one presented picture and writes it when due. False when the write failed.
bool snapshot_frame(snapshot_writer* writer, const pc_frame& frame);

// The file name of frame n in dir.
std::string snapshot_path(const std::string& dir, uint64_t n);

// Writing headless frames as indexed PNG files.
#include "host/internal/fronts/snapshots.h"

#include <cstdio>

#include "host/internal/fronts/png_file.h"

namespace hvr {

// Five digits are a minimum: 7 gives frame-00007.png and 123456 gives frame-123456.png. The
// longest 64-bit number still fits the buffer.
std::string snapshot_path(const std::string& dir, uint64_t n) {
    char name[40];
    std::snprintf(name, sizeof name, "frame-%05llu.png", static_cast<unsigned long long>(n));
    return dir + "/" + name;
}

bool snapshot_frame(snapshot_writer* writer, const pc_frame& frame) {
    // Counted before the checks, so numbering goes on even when nothing is written. The first
    // picture is 0 and so is due: with every at 3, frames 0, 3 and 6 are written. Values below 1
    // act as 1, which avoids a division by zero.
    const uint64_t n = writer->frames++;
    if (writer->dir.empty() || n % static_cast<uint64_t>(writer->every < 1 ? 1 : writer->every)) {
        return true;
    }
    std::string error;
    const std::string path = snapshot_path(writer->dir, n);
    const bool written = frame.rgba != nullptr
                             ? write_rgb_png(path, frame.rgba, frame.width, frame.height, &error)
                             : write_indexed_png(path, frame.pixels, frame.width, frame.height,
                                                 frame.palette, frame.palette_size, &error);
    if (written) {
        return true;
    }
    ++writer->not_written;
    // Each failure is counted and returns false, but just the first prints its error.
    if (!writer->failed) {
        std::fprintf(stderr, "%s\n", error.c_str());
        writer->failed = true;
    }
    return false;
}

std::string frames_not_written_text(uint64_t count, const std::string& dir) {
    if (count == 0) {
        return {};
    }
    return std::to_string(count) + (count == 1 ? " frame" : " frames") + " not written to " + dir;
}

}  // namespace hvr

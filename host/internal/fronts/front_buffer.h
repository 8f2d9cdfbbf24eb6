// The front buffer: the last picture the program presented (page and palette), copied
// in on the program's thread at present points and read by the window's refresh thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "pc/backend.h"

namespace hvr {

struct front_picture {
    int width = 0;  // 0 in text mode
    int height = 0;
    std::vector<uint8_t> pixels;
    uint8_t palette[256][3] = {};
    int palette_size = 256;
    std::vector<uint32_t> rgba;  // a true-colour picture (shown in place of pixels), or empty
    uint64_t serial = 0;         // changes with every picture stored
};

struct front_buffer {
    std::mutex lock;
    front_picture picture;
};

// Copies the frame into the picture (the caller holds the lock) and bumps its serial.
void store_frame(front_picture* picture, const pc_frame& frame);

}  // namespace hvr

// Copying a presented frame into the front buffer.
#include "host/internal/fronts/front_buffer.h"

#include <algorithm>
#include <cstring>

namespace hvr {

void store_frame(front_picture* picture, const pc_frame& frame) {
    // Null pixels or a negative side give a zero size, so count cannot wrap to a huge value when
    // it is cast to size_t.
    const int width = frame.pixels != nullptr ? std::max(frame.width, 0) : 0;
    const int height = frame.pixels != nullptr ? std::max(frame.height, 0) : 0;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    picture->width = width;
    picture->height = height;
    picture->pixels.assign(frame.pixels, frame.pixels + count);
    const int colours = std::clamp(frame.palette_size, 0, 256);
    // Cleared first so that a short palette leaves no colours of the previous frame behind: with
    // 16 colours, 48 bytes are copied and the other 720 stay zero.
    std::memset(picture->palette, 0, sizeof picture->palette);
    if (frame.palette != nullptr && colours > 0) {
        std::memcpy(picture->palette, frame.palette, static_cast<size_t>(colours) * 3);
    }
    picture->palette_size = colours > 0 ? colours : 256;
    if (frame.rgba != nullptr) {
        picture->rgba.assign(frame.rgba, frame.rgba + count);
    } else {
        picture->rgba.clear();
    }
    ++picture->serial;
}

}  // namespace hvr

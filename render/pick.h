/// \file
/// Picking by screen position in the last frame drawn (reads render()'s polygon list).
#pragma once

#include <cstdint>

#include "objects/objects.h"

namespace hvr {

/// The object whose drawn polygon covers pixel (x, y) in the last frame, frontmost first,
/// or none. Writes the polygon's number within its object to *polynum and the position,
/// in that polygon's corner list, of the corner nearest to the pixel to *vertnum; either
/// pointer may be null. Meaningful until the scene or camera changes after render().
OBJECT* where_screen_pt(int16_t* polynum, int16_t* vertnum, int16_t x, int16_t y);

}  // namespace hvr

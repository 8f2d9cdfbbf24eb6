// The solid fill as the polygon hook calls it: the colour latched and the polygon filled in
// one call, so that the hook needs no frame of its own to keep the polygon across the latch
// load. Not part of the display's public API.
#pragma once

#include <cstdint>

#include "display/vga.h"
#include "pc/pc.h"

namespace hvr {

/// load_color's work, inline: the read of the colour's table byte loads the latches.
inline void read_colour_table(int colour) {
    (void)vmem_read(static_cast<uint16_t>(colour_table + (colour & 0xFF)));
}

/// load_color(colour), then fastpoly(n, points): the low byte of colour is the palette entry.
void fastpoly_in_colour(int n, const int16_t* points, int colour);

}  // namespace hvr

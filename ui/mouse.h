/// \file
/// The polled mouse pointer: reads the mouse driver and draws the cross cursor on the
/// unchained display itself. Visibility is a nesting count (0 shown, below 0 hidden).
#pragma once

#include <cstdint>

namespace hvr {

/// Resets the driver and hides the pointer (nesting count -1); returns the driver's status
/// word: 0xFFFF when a driver and a pointing source answered, 0 when none did.
uint16_t mouse_init();
/// Nothing to release; kept for symmetry with mouse_init.
void mouse_deinit();
/// Reads position (x 0..319, y 0..199, pixels) and buttons (bit 0 left, bit 1 right, bit 2
/// middle); returns 1 when any of them changed since the last read (and moves the pointer
/// if it is shown), else 0.
int mouse_read(int16_t* x, int16_t* y, int16_t* buttons);
/// Hides the pointer (nesting); returns the pointer page to hand back to mouse_show.
int16_t mouse_hide();
/// Undoes one mouse_hide; when the count is back at 0 the pointer is drawn on page (0..3),
/// which becomes the draw page and the pointer's page.
void mouse_show(int16_t page);

}  // namespace hvr

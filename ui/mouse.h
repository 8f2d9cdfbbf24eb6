/// \file
/// The polled mouse pointer: reads the mouse driver and draws the cross cursor on the
/// unchained display itself. Visibility is a nesting count (0 shown, below 0 hidden).
#pragma once

#include <cstdint>

namespace hvr {

/// Resets the driver; returns its status word (nonzero when a driver answered).
uint16_t mouse_init();
void mouse_deinit();
/// Reads position (x 0..319, y 0..199) and buttons; returns 1 when any of them changed
/// since the last read (and moves the pointer if it is shown), else 0.
int mouse_read(int16_t* x, int16_t* y, int16_t* buttons);
/// Hides the pointer (nesting); returns the pointer page to hand back to mouse_show.
int16_t mouse_hide();
void mouse_show(int16_t page);

}  // namespace hvr

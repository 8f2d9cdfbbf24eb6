/// \file
/// Lines on the draw page, the line clipper and its clip window, and the cross cursor.
#pragma once

#include <cstdint>

namespace hvr {

/// \name Clip window
/// Clip window, inclusive bounds, shared with the clipped triangle filler.
///@{
extern int16_t l_clip;  ///< start 0
extern int16_t r_clip;  ///< start 319
extern int16_t t_clip;  ///< start 0
extern int16_t b_clip;  ///< start 199
///@}

/// Paints every pixel from (x1, y1) to (x2, y2), both ends included, in the colour's low
/// byte. Needs the latched state; does not clip (coordinates must be on the screen).
void vgaline(int x1, int y1, int x2, int y2, int colour);

/// A line record is four signed 16-bit values x1, y1, x2, y2.
/// 0 = wholly inside (record unchanged), 1 = clipped (record rewritten), -1 = not visible.
int clipper(int16_t* line);
/// Clips, then draws the visible part: -1 if nothing is visible, else the clipper's result.
int clipline(int16_t* line, int colour);
/// Draws the record as it is, without clipping.
void vgalines(const int16_t* line, int colour);

/// Saves the background in cursor slot `slot` (0..7) and draws a 7 x 7 cross centred on
/// (x, y), kept inside the page. Leaves the normal state behind.
void draw_cursor(int x, int y, int colour, int slot);
/// Restores the background saved in the slot, on the page it came from.
void erase_cursor(int slot);

}  // namespace hvr

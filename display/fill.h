/// \file
/// The four polygon fill engines of the unchained display: fastpoly (convex polygon, solid),
/// m_fastpoly (convex polygon, banded shade ramp with an optional mesh pattern), fastri
/// (triangle, solid) and poly3 (triangle clipped to the clip window of display/lines.h),
/// with the band filler tpoly and compute_slope that poly3 is built from.
///
/// All four share one edge model (16.16 edge positions, a left edge starting half a pixel
/// to the right), one span rule (columns floor(L) to floor(R) inclusive), one row rule (a
/// polygon's top row is painted, its bottom row is not) and one span writer (map-mask
/// writes to port 0x3C5 and latched byte writes on the draw page at dpaddr).
///
/// The unclipped engines (fastpoly, m_fastpoly, fastri) take the edge chain that leaves the
/// top vertex in list order as the left side, so their input must be counter-clockwise as
/// seen on the screen (y down): going forward from the top vertex the outline runs down the
/// left side. The other order fills at most the pixel of a top vertex. They expect the
/// latched-colour state (setup_hdwe), on-screen points, and for fastpoly and fastri the
/// colour already latched with load_color. They leave the latched state behind.
#pragma once

#include <cstdint>

namespace hvr {

/// Capacity of fastpoly's and m_fastpoly's vertex arrays: one entry is the end marker.
inline constexpr int FILL_MAX_VERTICES = 39;

/// Convex polygon of n points (x, y pairs, 2 n values), solid in the latched colour.
/// Nothing is drawn for n < 1 or n > FILL_MAX_VERTICES. A polygon that is not convex is cut
/// off at the first edge of either chain that rises; nothing outside the rows and columns
/// spanned by its vertices is written.
void fastpoly(int n, const int16_t* points);

/// As fastpoly, banded: row y is painted in palette entry (colour & 0xF0) + shade(t) with
/// t = ((colour & 0x0F) + (colour bit 8 ? 16 : 0) + y) & 0xFF, shade(t) = t & 15 rising
/// over 16 rows, then 15 - (t & 15) falling over the next 16. Only the planes set in the
/// row's pattern mask are painted: mask on even rows, mask ^ toggle on odd rows
/// (0xFF / 0x00 paints every pixel, 0xAA / 0xFF a checkerboard fixed to the screen).
/// Loads the latches itself, before every row and once more after the last.
void m_fastpoly(int n, const int16_t* points, int colour, uint8_t mask, uint8_t toggle);

/// A point for fastri: x in the low 16 bits, y in the high 16 bits.
constexpr uint32_t pack_point(int16_t x, int16_t y) {
    return static_cast<uint32_t>(static_cast<uint16_t>(x)) |
           (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16);
}

/// Triangle, solid in the latched colour; counter-clockwise on the screen.
void fastri(uint32_t p1, uint32_t p2, uint32_t p3);

/// Left edge position kept by tpoly from one band to the next (16.16 column), start value
/// 0; meaningful only between the two bands of one poly3 call.
extern int32_t l_hold;
/// Right edge position kept by tpoly, as l_hold.
extern int32_t r_hold;

// Band keep codes of tpoly, and the x value that continues a kept edge.
inline constexpr int16_t TPOLY_KEEP_NONE = 0;   ///< keep no edge for a next band
inline constexpr int16_t TPOLY_KEEP_LEFT = 1;   ///< keep the left edge (l_hold)
inline constexpr int16_t TPOLY_KEEP_RIGHT = 2;  ///< keep the right edge (r_hold)
/// An xl or xr of tpoly that continues the kept edge.
inline constexpr int16_t TPOLY_CONTINUE = static_cast<int16_t>(0x8000);

/// Triangle of either winding, clipped to the window l_clip..r_clip, t_clip..b_clip, in
/// palette entry colour (latched here; the caller provides the latched state). Returns 0
/// when the triangle is rejected (wholly beyond one side of the window), 1 otherwise
/// (including a triangle with all three points on one row, which draws nothing).
int poly3(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3, int colour);

/// Fills rows ya to yb - 1 between a left edge starting at xl + 1/2 with slope sl and a
/// right edge starting at xr with slope sr, clipped to the window. xl or xr equal to
/// TPOLY_CONTINUE continues the edge kept in l_hold or r_hold. Afterwards l_hold and
/// r_hold hold the edge positions at row yb (for keep != 0 the kept edge is recomputed
/// from its start when the band was cut off by the window). Returns -1 (nothing drawn,
/// nothing kept) when yb - ya < 1, 0 otherwise.
int tpoly(int16_t xl, int16_t xr, int32_t sl, int32_t sr, int16_t ya, int16_t yb, int16_t keep);

/// Slope of the edge from (x1, y1) down to (x2, y2): (x2 - x1) x 65536 / (y2 - y1) rounded
/// toward zero, plus 1 when positive; the difference y2 - y1 is taken as unsigned 16-bit
/// and callers pass y2 > y1 (y2 = y1 gives 0). A slope beyond 32 bits wraps to 32 bits.
int32_t compute_slope(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

}  // namespace hvr

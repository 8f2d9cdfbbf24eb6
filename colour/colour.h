/// \file
/// The colour model: the 16-bit polygon colour word, the palette of fifteen 16-step shade
/// ramps, and the mapping of a lit polygon to the display colour that the display glue
/// and the fill engines draw with. Polygon lighting (poly_cosine) is in colour/lighting.h.
#pragma once

#include <cstdint>

#include "colour/lighting.h"

namespace hvr {

struct POLY;

// ---- The colour word (POLY::color) ---------------------------------------------------
/// \name The colour word
/// bits 0-7 brightness (with hue 0 and surface type 0: the palette entry itself),
/// bits 8-11 hue (0 none, 1-15: the ramp at palette entry 16 x hue),
/// bits 12-13 surface type, bit 14 carried through, bit 15 highlight.
///@{
inline constexpr uint16_t COLOUR_BRIGHTNESS = 0x00FF;  ///< brightness, bits 0-7
inline constexpr uint16_t COLOUR_HUE = 0x0F00;         ///< hue, bits 8-11
inline constexpr uint16_t COLOUR_SURFACE = 0x3000;     ///< surface type, bits 12-13
inline constexpr uint16_t COLOUR_HIGHLIGHT = 0x8000;   ///< highlight, bit 15
inline constexpr uint16_t SURFACE_FIXED = 0x0000;      ///< fixed colour
inline constexpr uint16_t SURFACE_COSINE = 0x1000;     ///< lit by the cosine rule
inline constexpr uint16_t SURFACE_BANDED = 0x2000;     ///< banded shade ramp
inline constexpr uint16_t SURFACE_MESH = 0x3000;       ///< banded, checkerboard mesh
///@}

// ---- Public colour settings, palette entries read by the display glue -----------------
extern int16_t screen_clear_color;  ///< a page is cleared with it; start 3
extern int16_t wireframe_color;     ///< outlines in wireframe mode; start 13
extern int16_t highlight_color;     ///< outlines of highlighted polygons; start 15

// ---- Palette --------------------------------------------------------------------------

/// Normalizes the sixteen brightness factors in place, m <- (m + 0.25) / 1.27, and loads
/// palette entries 16 to 255 (hue h, shade s at 16 h + s) through the video BIOS. Entries 0
/// to 15 are left alone. Because the factors are rewritten, a second call loads a flatter,
/// brighter palette; the viewer's start-up calls it twice. Returns 0.
int set_colors();
/// The palette reset hook of exit_graphics: does nothing. Returns 0.
int reset_colors();
/// Puts the brightness factors back to their start values (0.08 .. 1.0), as at program
/// start, so that the next set_colors normalizes them once again from scratch.
void reset_shade_factors();

// ---- Surface colour -------------------------------------------------------------------

/// Display colour of polygon p with colour word pcolor: bits 12-15 copied from pcolor,
/// bits 0-7 a palette entry (surface types 0 and 1), or for types 2 and 3 the ramp block
/// in bits 4-7 with a 5-bit starting phase in bits 0-3 and bit 8. Calls poly_cosine(p)
/// for surface types 1 to 3 only (so p may be null for type 0). The renderer calls this
/// once per polygon it lists, inside render; depth is the polygon's sort depth, ignored.
uint16_t user_poly_color(const POLY* p, uint16_t pcolor, int32_t depth);

}  // namespace hvr

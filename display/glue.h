/// \file
/// The display glue: the hooks through which the renderer and the applications draw
/// (fill a screen polygon in a display colour, boxes, text, clear a page, enter and leave
/// graphics), built on the unchained VGA core, the fill engines and the line drawer.
///
/// Calling order: the renderer brackets each frame's polygons between user_setup_blitter
/// and user_reset_blitter; user_render_poly and ptpoly are only called inside that
/// bracket, because the fill engines and the line drawer paint the colour held in the
/// adapter latches. user_box, vgabox and user_text set up and reset the adapter themselves
/// and are called outside a frame. Nothing here changes the draw page or the visible page,
/// except enter_graphics, which makes page 0 both.
#pragma once

#include <cstdint>

namespace hvr {

/// Screen geometry. Only xcent and ycent are read by code (pop-up placement); the other
/// fields describe the display for callers and are not meant to be changed.
struct Screeninfo {
    int16_t xmin{0};      ///< first column
    int16_t ymin{0};      ///< first row
    int16_t xmax{319};    ///< last column
    int16_t ymax{199};    ///< last row
    int16_t xcent{160};   ///< centre column (pop-ups are centred on it)
    int16_t ycent{100};   ///< centre row
    int16_t colors{256};  ///< palette entries
    int16_t pages{4};     ///< display pages
};
/// The display's geometry (320 x 200, 256 colours, 4 pages).
extern Screeninfo screeninfo;

/// Outline-only drawing when nonzero. The renderer writes it from the current view at the
/// start of every frame; user_render_poly reads it.
extern int16_t wireframe;

/// Unchained 320 x 200 x 256 mode, page 0 shown and drawn and cleared to palette index 0,
/// then the shade-ramp palette (set_colors). Returns 0: there is no failure path.
int enter_graphics();
/// Back to 80 x 25 text mode, then the palette reset hook. Returns 0.
int exit_graphics();
/// Fills page 0..3 with screen_clear_color: 0, or -1 (nothing drawn) for another page.
int clear_display(int page);

void user_setup_blitter();  ///< latched-colour state, at the start of a frame's polygons
void user_reset_blitter();  ///< normal write state, after the frame's polygons

/// One polygon of n screen points (x, y pairs, on the screen, 2 to 39 points) in display
/// colour `colour` (from user_poly_color). Two points: a line in the colour's low byte.
/// In wireframe mode: the closed outline in wireframe_color. Otherwise the fill of its
/// surface type, then for a highlighted colour (bit 15) the outline in highlight_color.
/// `value` is passed along by the renderer with every polygon and ignored.
void user_render_poly(int n, const int16_t* points, uint16_t colour, int32_t value);
/// Fill by surface type (bits 12-13): 0 and 1 solid in the low byte (fastpoly), 2 banded
/// (m_fastpoly, every pixel), 3 banded in a checkerboard mesh.
void ptpoly(int n, const int16_t* points, uint16_t colour);

/// Filled rectangle: x clamped to 0..319 and y to 0..199, each coordinate on its own, then
/// two fastri triangles. With x1 < x2 and y1 < y2 it covers columns x1..x2 and rows
/// y1..y2 - 1; corners in the other order fill at most one pixel.
void user_box(int x1, int y1, int x2, int y2, int colour);
/// String at (x, y) in the colour's low byte (printxyc).
void user_text(int x, int y, int colour, const char* s);
/// Rectangle outline, four lines; no clamping, all corners must be on the screen.
void vgabox(int x1, int y1, int x2, int y2, int colour);

}  // namespace hvr

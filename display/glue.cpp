// The display hooks between the renderer and the unchained VGA primitives.
#include "display/glue.h"

#include <cstdint>

#include "colour/colour.h"
#include "display/fill.h"
#include "display/internal/fill_solid.h"
#include "display/lines.h"
#include "display/vga.h"

namespace hvr {

Screeninfo screeninfo{};
int16_t wireframe = 0;

namespace {

// The previous point of the outline being drawn.
int16_t pen_x = 0;
int16_t pen_y = 0;

// One outline step: a line from the new point back to the pen, which then moves there.
void polyline_step(int16_t x, int16_t y, int colour) {
    vgaline(x, y, pen_x, pen_y, colour);
    pen_x = x;
    pen_y = y;
}

// The closed outline: n lines, each from the newer point towards the older one.
void outline(int n, const int16_t* points, int colour) {
    pen_x = points[0];
    pen_y = points[1];
    for (int i = 1; i < n; i++) {
        polyline_step(points[2 * i], points[2 * i + 1], colour);
    }
    vgaline(points[0], points[1], pen_x, pen_y, colour);
}

// ptpoly's work, inline in the polygon hook, which runs it for every polygon drawn.
inline void fill_by_surface(int n, const int16_t* points, uint16_t colour) {
    const int type = (colour >> 12) & 3;
    const int c = colour & 0x0FFF;
    switch (type) {
        case 0:
        case 1:
            fastpoly_in_colour(n, points, c);
            break;
        case 2:
            m_fastpoly(n, points, c, 0xFF, 0x00);
            break;
        default:
            m_fastpoly(n, points, c, 0xAA, 0xFF);
            break;
    }
}

int16_t clamp(int v, int hi) {
    if (v < 0) {
        return 0;
    }
    return static_cast<int16_t>(v > hi ? hi : v);
}

}  // namespace

int enter_graphics() {
    set_gmode();
    set_vidpage(0, 0);
    set_drawpage(0);
    clr_page(0, 0);
    set_colors();
    return 0;
}

int exit_graphics() {
    exit_gmode();
    reset_colors();
    return 0;
}

int clear_display(int page) {
    return clr_page(page, screen_clear_color);
}

void user_setup_blitter() {
    setup_hdwe();
}
void user_reset_blitter() {
    reset_hdwe();
}

void user_render_poly(int n, const int16_t* points, uint16_t colour, int32_t /*value*/) {
    if (n == 2) {
        vgaline(points[0], points[1], points[2], points[3], colour & 0xFF);
        return;
    }
    if (wireframe != 0) {
        outline(n, points, wireframe_color);
        return;
    }
    if ((colour & 0xA000) == 0) [[likely]] {
        // Not highlighted, surface type 0 or 1: the solid fill in the low byte, the hook's
        // last step.
        fastpoly_in_colour(n, points, colour);
        return;
    }
    if ((colour & 0x8000) != 0) {
        fill_by_surface(n, points, colour);
        outline(n, points, highlight_color);
        return;
    }
    fill_by_surface(n, points, colour);
}

void ptpoly(int n, const int16_t* points, uint16_t colour) {
    fill_by_surface(n, points, colour);
}

void user_box(int x1, int y1, int x2, int y2, int colour) {
    setup_hdwe();
    load_color(colour);
    const int16_t cx1 = clamp(x1, 319);
    const int16_t cx2 = clamp(x2, 319);
    const int16_t cy1 = clamp(y1, 199);
    const int16_t cy2 = clamp(y2, 199);
    fastri(pack_point(cx1, cy1), pack_point(cx1, cy2), pack_point(cx2, cy1));
    fastri(pack_point(cx2, cy2), pack_point(cx2, cy1), pack_point(cx1, cy2));
    reset_hdwe();
}

void user_text(int x, int y, int colour, const char* s) {
    printxyc(x, y, colour, s);
}

void vgabox(int x1, int y1, int x2, int y2, int colour) {
    setup_hdwe();
    vgaline(x1, y1, x2, y1, colour);
    vgaline(x2, y1, x2, y2, colour);
    vgaline(x2, y2, x1, y2, colour);
    vgaline(x1, y2, x1, y1, colour);
    reset_hdwe();
}

}  // namespace hvr

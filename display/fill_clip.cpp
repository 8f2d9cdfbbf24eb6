// poly3: a triangle of either winding clipped to the clip window, filled in one or two
// bands by tpoly; compute_slope gives the bands' edge slopes.
#include <cstdint>
#include <utility>

#include "display/fill.h"
#include "display/internal/fill_edge.h"
#include "display/lines.h"
#include "display/vga.h"

namespace hvr {

using fill_detail::left_start;
using fill_detail::right_start;
using fill_detail::row_offset;
using fill_detail::whole;

// The triangle's long edge spans both bands of a split triangle, and these positions carry it past
// the middle corner. The second tpoly call must therefore follow the first with no other tpoly
// call between.
int32_t l_hold = 0;
int32_t r_hold = 0;

int32_t compute_slope(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    // The unsigned difference keeps tall edges right: from row -20000 to row 20000 it is 40000,
    // which a signed 16-bit value could not hold.
    const uint16_t dy = static_cast<uint16_t>(y2 - y1);
    return fill_detail::edge_slope(static_cast<int32_t>(x2) - x1, dy);
}

int tpoly(int16_t xl, int16_t xr, int32_t sl, int32_t sr, int16_t ya, int16_t yb, int16_t keep) {
    const int32_t rows = static_cast<int32_t>(yb) - ya;
    if (rows < 1) {
        return -1;
    }
    // The start values stay untouched in l0 and r0, because a kept edge may have to be recomputed
    // from them after the loop.
    const int32_t l0 = xl == TPOLY_CONTINUE ? l_hold : left_start(xl);
    const int32_t r0 = xr == TPOLY_CONTINUE ? r_hold : right_start(xr);
    int32_t l = l0;
    int32_t r = r0;
    const bool outside = ya > b_clip || yb <= t_clip;
    if (!outside) {
        int32_t y0 = ya;
        if (ya < t_clip) {
            const int32_t skip = static_cast<int32_t>(t_clip) - ya;
            // One multiplication replaces the steps for the rows above the window; with 32-bit
            // wrapping it gives the same position as adding the slope skip times.
            l = wrap_add32(l, wrap_mul32(sl, skip));
            r = wrap_add32(r, wrap_mul32(sr, skip));
            y0 = t_clip;
        }
        // Row yb is left out, so the corner row between two bands is painted once, by the lower
        // band.
        const int32_t y1 = yb - 1 < b_clip ? yb - 1 : b_clip;
        fill_detail::solid_writer out;
        uint16_t row = row_offset(y0);
        for (int32_t y = y0; y <= y1; y++) {
            int32_t x0 = whole(l);
            int32_t x1 = whole(r);
            if (x1 >= 0) {
                if (x0 < l_clip) {
                    x0 = l_clip;
                }
                if (x1 > r_clip) {
                    x1 = r_clip;
                }
                if (x0 <= x1) {
                    out.solid(row, x0, x1);
                }
            }
            l = wrap_add32(l, sl);
            r = wrap_add32(r, sr);
            row = static_cast<uint16_t>(row + row_bytes);
        }
    }
    // Only a band whose loop ran through row yb - 1 has stepped its edges to row yb.
    const bool complete = !outside && yb - 1 <= b_clip;
    if (keep == TPOLY_KEEP_NONE || complete) {
        l_hold = l;
        r_hold = r;
    } else if (keep == TPOLY_KEEP_LEFT) {
        // The loop stopped early or never ran, so the kept edge is carried over the band's full
        // height. The other edge needs no such care, since the next band starts it afresh from the
        // middle corner.
        l_hold = wrap_add32(l0, wrap_mul32(sl, rows));
        r_hold = r;
    } else {
        r_hold = wrap_add32(r0, wrap_mul32(sr, rows));
        l_hold = l;
    }
    return 0;
}

namespace {

struct screen_point {
    int16_t x;
    int16_t y;
};

}  // namespace

int poly3(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3, int colour) {
    if ((x1 > r_clip && x2 > r_clip && x3 > r_clip) ||
        (x1 < l_clip && x2 < l_clip && x3 < l_clip) ||
        (y1 > b_clip && y2 > b_clip && y3 > b_clip) ||
        (y1 < t_clip && y2 < t_clip && y3 < t_clip)) {
        return 0;
    }
    screen_point a{x1, y1};
    screen_point b{x2, y2};
    screen_point c{x3, y3};
    if (b.y < a.y) {
        std::swap(a, b);
    }
    if (c.y < a.y) {
        std::swap(a, c);
    }
    if (c.y < b.y) {
        std::swap(b, c);
    }
    if (c.y < t_clip || a.y > b_clip) {
        return 0;
    }
    if (a.y == b.y && b.y == c.y) {
        return 1;
    }
    load_color(colour);
    // A flat top or bottom is filled as one band; split in two, one band would have no rows, and
    // tpoly would return -1 without setting the kept edge.
    if (a.y == b.y) {
        if (b.x < a.x) {
            std::swap(a, b);
        }
        tpoly(a.x, b.x, compute_slope(a.x, a.y, c.x, c.y), compute_slope(b.x, b.y, c.x, c.y), a.y,
              c.y, TPOLY_KEEP_NONE);
        return 1;
    }
    if (b.y == c.y) {
        if (c.x < b.x) {
            std::swap(b, c);
        }
        tpoly(a.x, a.x, compute_slope(a.x, a.y, b.x, b.y), compute_slope(a.x, a.y, c.x, c.y), a.y,
              c.y, TPOLY_KEEP_NONE);
        return 1;
    }
    const int32_t s12 = compute_slope(a.x, a.y, b.x, b.y);
    const int32_t s23 = compute_slope(b.x, b.y, c.x, c.y);
    const int32_t s13 = compute_slope(a.x, a.y, c.x, c.y);
    // Both edges leave the top corner, so the smaller slope lies left. For (0,0), (10,4), (0,8),
    // s12 is 163841 and s13 is 0: rows 0 to 3 keep the left edge, and rows 4 to 7 continue it.
    if (s12 > s13) {
        // The long edge V1-V3 is on the left.
        tpoly(a.x, a.x, s13, s12, a.y, b.y, TPOLY_KEEP_LEFT);
        tpoly(TPOLY_CONTINUE, b.x, s13, s23, b.y, c.y, TPOLY_KEEP_NONE);
    } else {
        tpoly(a.x, a.x, s12, s13, a.y, b.y, TPOLY_KEEP_RIGHT);
        tpoly(b.x, TPOLY_CONTINUE, s23, s13, b.y, c.y, TPOLY_KEEP_NONE);
    }
    return 1;
}

}  // namespace hvr

// The clip window and the line clipper: each end point outside the window is moved along
// the line onto the window's edge, or the line is rejected when no part can be visible.
#include "display/lines.h"

namespace hvr {

int16_t l_clip = 0;
int16_t r_clip = 319;
int16_t t_clip = 0;
int16_t b_clip = 199;

namespace {

constexpr int out_left = 8;
constexpr int out_right = 2;
constexpr int out_top = 4;
constexpr int out_bottom = 1;

int outcode(int x, int y) {
    int code = 0;
    if (x < l_clip) {
        code |= out_left;
    }
    if (x > r_clip) {
        code |= out_right;
    }
    if (y < t_clip) {
        code |= out_top;
    }
    if (y > b_clip) {
        code |= out_bottom;
    }
    return code;
}

// a + (b - a) * (edge - p) / (q - p), truncated toward zero. The product is formed in
// 64 bits so that no pair of 16-bit coordinates can overflow it.
int64_t along(int a, int b, int edge, int p, int q) {
    return a + static_cast<int64_t>(b - a) * (edge - p) / (q - p);
}

// Moves point (x, y) along the line towards the other point (ox, oy) onto the window,
// first onto a left or right edge, then onto the top or bottom edge if still needed.
// Returns false when the line turns out to pass outside the window (the point is left
// where the last rule put it).
bool clip_point(int16_t& x, int16_t& y, int ox, int oy, int code) {
    int vertical_edge = 0;  // the top or bottom rule still to apply, if any
    if ((code & (out_left | out_right)) != 0) {
        int edge = (code & out_left) != 0 ? l_clip : r_clip;
        // ox == x cannot happen here: both points would lie beyond the same edge.
        if (ox != x) {
            y = static_cast<int16_t>(along(y, oy, edge, x, ox));
        }
        x = static_cast<int16_t>(edge);
        if (y < t_clip) {
            vertical_edge = out_top;
        } else if (y > b_clip) {
            vertical_edge = out_bottom;
        } else {
            return true;
        }
    } else {
        vertical_edge = code & (out_top | out_bottom);
        if ((vertical_edge & out_top) != 0) {
            vertical_edge = out_top;
        }
    }
    int edge = vertical_edge == out_top ? t_clip : b_clip;
    int64_t nx = x;
    if (oy != y) {
        nx = along(x, ox, edge, y, oy);
        x = static_cast<int16_t>(nx);
    }
    y = static_cast<int16_t>(edge);
    return nx >= l_clip && nx <= r_clip;
}

}  // namespace

int clipper(int16_t* line) {
    int c1 = outcode(line[0], line[1]);
    int c2 = outcode(line[2], line[3]);
    if (c1 == 0 && c2 == 0) {
        return 0;
    }
    if ((c1 & c2) != 0) {
        return -1;
    }
    if (c1 != 0 && !clip_point(line[0], line[1], line[2], line[3], c1)) {
        return -1;
    }
    if (c2 != 0 && !clip_point(line[2], line[3], line[0], line[1], c2)) {
        return -1;
    }
    return 1;
}

}  // namespace hvr

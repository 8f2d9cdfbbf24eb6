// fastri: a solid, unclipped triangle given as three packed points, in at most two bands.
#include <cstdint>

#include "display/fill.h"
#include "display/internal/fill_edge.h"

namespace hvr {

using fill_detail::edge_slope;
using fill_detail::left_start;
using fill_detail::right_start;
using fill_detail::row_offset;
using fill_detail::whole;

namespace {

struct edge_pair {
    int32_t l{0};
    int32_t sl{0};
    int32_t r{0};
    int32_t sr{0};
};

int32_t px(uint32_t p) {
    return static_cast<int16_t>(static_cast<uint16_t>(p));
}
int32_t py(uint32_t p) {
    return static_cast<int16_t>(static_cast<uint16_t>(p >> 16));
}

int32_t slope_between(uint32_t a, uint32_t b) {
    return edge_slope(px(b) - px(a), py(b) - py(a));
}

// Rows ya to yb - 1 between the two edges, stepping both after each row.
void band(fill_detail::solid_writer& out, edge_pair& e, int32_t ya, int32_t yb) {
    uint16_t row = row_offset(ya);
    for (int32_t y = ya; y < yb; y++) {
        out.solid(row, whole(e.l), whole(e.r));
        e.l = wrap_add32(e.l, e.sl);
        e.r = wrap_add32(e.r, e.sr);
        row = static_cast<uint16_t>(row + row_bytes);
    }
}

}  // namespace

// The vertices are rotated (keeping their cyclic order) so that the smallest packed value,
// the topmost and among those the leftmost point, comes first: V1, V2, V3. Counter-
// clockwise on the screen, V2 then lies on the left chain and V3 on the right one.
void fastri(uint32_t p1, uint32_t p2, uint32_t p3) {
    const uint32_t p[3] = {p1, p2, p3};
    int first = 0;
    if (p[1] < p[first]) {
        first = 1;
    }
    if (p[2] < p[first]) {
        first = 2;
    }
    const uint32_t v1 = p[first];
    const uint32_t v2 = p[(first + 1) % 3];
    const uint32_t v3 = p[(first + 2) % 3];
    const int32_t y1 = py(v1);
    const int32_t y2 = py(v2);
    const int32_t y3 = py(v3);

    fill_detail::solid_writer out;
    edge_pair e;
    if (y1 == y3) {
        // Flat top, V1 its left end and V3 its right end; both edges run down to V2.
        if (y2 == y1) {
            return;
        }
        e = edge_pair{left_start(px(v1)), slope_between(v1, v2), right_start(px(v3)),
                      slope_between(v3, v2)};
        if (e.sl == e.sr) {
            return;
        }
        band(out, e, y1, y2);
        return;
    }
    if (y2 == y1) {
        return;  // a flat top listed the other way round
    }
    e = edge_pair{left_start(px(v1)), slope_between(v1, v2), right_start(px(v1)),
                  slope_between(v1, v3)};
    if (e.sl == e.sr) {
        return;
    }
    if (y2 == y3) {
        band(out, e, y1, y2);  // flat bottom
    } else if (y2 < y3) {
        band(out, e, y1, y2);  // V2 is the middle vertex, on the left
        e.l = left_start(px(v2));
        e.sl = slope_between(v2, v3);
        band(out, e, y2, y3);
    } else {
        band(out, e, y1, y3);  // V3 is the middle vertex, on the right
        e.r = right_start(px(v3));
        e.sr = slope_between(v3, v2);
        band(out, e, y3, y2);
    }
}

}  // namespace hvr

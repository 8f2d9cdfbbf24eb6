// fastpoly and m_fastpoly: convex polygons of up to 39 vertices, unclipped, scan-converted
// band by band between a left and a right edge chain.
//
// The top vertex (smallest y, the last one in the list among equals) starts two chains:
// the forward copy of the list (the left side) and the reverse copy (the right side),
// each closed by an end marker. Horizontal edges are passed over. Each band runs from the
// current row to the nearer of the two edges' lower ends; then the edge that ended is
// replaced by the next one of its chain, and the fill ends at the first edge that rises
// (or at the end marker). A convex polygon ends where both chains meet at the bottom; a
// list that is not convex is cut off at its first rising edge.
#include <cstdint>

#include "display/fill.h"
#include "display/fill_edge.h"
#include "display/vga.h"

using fill_detail::edge_slope;
using fill_detail::left_start;
using fill_detail::right_start;
using fill_detail::row_offset;
using fill_detail::whole;

namespace {

struct VPoint {
    int16_t x{0};
    int16_t y{0};
};

// One edge chain: n vertices from the top, then the end marker (y = -1) at index n.
struct Chain {
    VPoint v[FILL_MAX_VERTICES + 1]{};
    int n{0};
    int edge{0};  // current edge: from v[edge] to v[edge + 1]
};

// The current edge of a chain as the band loop steps it.
struct Side {
    int32_t pos{0};
    int32_t slope{0};
    int16_t bottom{0};  // y of the edge's lower end
};

// From edge `chain.edge` on, passes over horizontal edges and sets up the first edge that
// goes down. False when the chain is finished: the next edge rises, or only the closing
// edge to the end marker is left.
bool next_edge(Chain& chain, bool left, Side& side) {
    int i = chain.edge;
    while (i < chain.n - 1 && chain.v[i + 1].y == chain.v[i].y) {
        i++;
    }
    if (i >= chain.n - 1 || chain.v[i + 1].y < chain.v[i].y) {
        return false;
    }
    chain.edge = i;
    const VPoint a = chain.v[i];
    const VPoint b = chain.v[i + 1];
    side.pos = left ? left_start(a.x) : right_start(a.x);
    // An edge one row tall uses only its first row: no division needed.
    side.slope = (b.y - a.y == 1) ? 0 : edge_slope(b.x - a.x, b.y - a.y);
    side.bottom = b.y;
    return true;
}

// The two vertex arrays an engine owns: the forward and the reverse copy of its polygon.
struct Chains {
    Chain left;
    Chain right;
};
// Working storage of fastpoly and of m_fastpoly (the display runs on one thread).
Chains fastpoly_chains;
Chains m_fastpoly_chains;

// Scan-converts the polygon with the engine's working storage; paint.row(row_offset, y,
// xl, xr) paints one row's span, paint.rows(row_offset, y, xl, xr, n) the n rows of a
// band whose edges are both upright.
template <typename Paint>
void scan_convex(Chains& chains, int n, const int16_t* points, Paint&& paint) {
    if (n < 1 || n > FILL_MAX_VERTICES) {
        return;
    }
    int top = 0;
    for (int i = 1; i < n; i++) {
        if (points[2 * i + 1] <= points[2 * top + 1]) {
            top = i;
        }
    }
    Chain& left = chains.left;
    Chain& right = chains.right;
    left.n = n;
    right.n = n;
    left.edge = 0;
    right.edge = 0;
    int fw = top;  // forward through the list from the top vertex, wrapping
    int bw = top;  // and backward
    for (int i = 0; i < n; i++) {
        left.v[i] = VPoint{points[2 * fw], points[2 * fw + 1]};
        right.v[i] = VPoint{points[2 * bw], points[2 * bw + 1]};
        fw = fw + 1 == n ? 0 : fw + 1;
        bw = bw == 0 ? n - 1 : bw - 1;
    }
    left.v[n] = VPoint{0, -1};
    right.v[n] = VPoint{0, -1};

    Side l;
    Side r;
    if (!next_edge(left, true, l) || !next_edge(right, false, r)) {
        return;
    }
    int32_t y = left.v[0].y;
    uint16_t row = row_offset(y);
    for (;;) {
        const int32_t yn = l.bottom < r.bottom ? l.bottom : r.bottom;
        if (l.slope == 0 && r.slope == 0 && y < yn) {
            // Both edges upright: every row of the band has the same span.
            paint.rows(row, y, whole(l.pos), whole(r.pos), yn - y);
            row = static_cast<uint16_t>(row + row_bytes * (yn - y));
            y = yn;
        }
        for (; y < yn; y++) {
            paint.row(row, y, whole(l.pos), whole(r.pos));
            l.pos = wrap_add32(l.pos, l.slope);
            r.pos = wrap_add32(r.pos, r.slope);
            row = static_cast<uint16_t>(row + row_bytes);
        }
        if (l.bottom == y) {
            left.edge++;
            if (!next_edge(left, true, l)) {
                return;
            }
        }
        if (r.bottom == y) {
            right.edge++;
            if (!next_edge(right, false, r)) {
                return;
            }
        }
    }
}

// Palette entry of row y in a banded fill of display colour `colour`.
uint8_t band_colour(int colour, int32_t y) {
    const int t = ((colour & 0x0F) + ((colour & 0x100) != 0 ? 16 : 0) + y) & 0xFF;
    const int shade = (t & 0x10) == 0 ? (t & 0x0F) : 15 - (t & 0x0F);
    return static_cast<uint8_t>((colour & 0xF0) + shade);
}

// A painter from a function of one row: a band of equal rows is painted row by row.
template <typename Row>
struct RowPainter {
    Row paint;
    void row(uint16_t row, int32_t y, int32_t xl, int32_t xr) { paint(row, y, xl, xr); }
    void rows(uint16_t row, int32_t y, int32_t xl, int32_t xr, int32_t n) {
        for (int32_t k = 0; k < n; k++) {
            paint(row, y + k, xl, xr);
            row = static_cast<uint16_t>(row + row_bytes);
        }
    }
};

// The painter of solid fills.
struct SolidPainter {
    fill_detail::SolidWriter out;
    void row(uint16_t row, int32_t, int32_t xl, int32_t xr) { out.solid(row, xl, xr); }
    void rows(uint16_t row, int32_t, int32_t xl, int32_t xr, int32_t n) {
        if (xl == 0 && xr == 4 * row_bytes - 1) {
            out.whole_rows(row, static_cast<uint32_t>(n));
            return;
        }
        for (int32_t k = 0; k < n; k++) {
            out.solid(row, xl, xr);
            row = static_cast<uint16_t>(row + row_bytes);
        }
    }
};

}  // namespace

void fastpoly(int n, const int16_t* points) {
    SolidPainter painter;
    scan_convex(fastpoly_chains, n, points, painter);
}

void m_fastpoly(int n, const int16_t* points, int colour, uint8_t mask, uint8_t toggle) {
    fill_detail::SpanWriter out;
    bool first = true;
    const auto paint = [&](uint16_t row, int32_t y, int32_t xl, int32_t xr) {
        if (first) {
            load_color(band_colour(colour, y));
            first = false;
        }
        const uint8_t pattern = (y & 1) != 0 ? static_cast<uint8_t>(mask ^ toggle) : mask;
        out.span(row, xl, xr, pattern, pattern);
        out.flush();  // the row is painted before the latches change
        load_color(band_colour(colour, y + 1));
    };
    RowPainter<decltype(paint)> painter{paint};
    scan_convex(m_fastpoly_chains, n, points, painter);
}

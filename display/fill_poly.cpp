// fastpoly and m_fastpoly: convex polygons of up to 39 vertices, unclipped, scan-converted
// band by band between a left and a right edge chain.
//
// The top vertex (smallest y, the last one in the list among equals) starts two chains:
// the list walked forward (the left side) and backward (the right side), each n - 1
// edges long (the edge that would close it back to the top is not part of it).
// Horizontal edges are passed over. Each band runs from the current row to the nearer of
// the two edges' lower ends; then the edge that ended is replaced by the next one of its
// chain, and the fill ends at the first edge that rises (or at the end of a chain). A convex
// polygon ends where both chains meet at the bottom; a list that is not convex is cut off at its
// first rising edge.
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

// The current edge of a chain as the band loop steps it.
struct Side {
    int32_t pos{0};
    int32_t slope{0};
    int16_t bottom{0};  // y of the edge's lower end
    // Both ends lie within 16384 columns of column 0: no position of the edge comes near
    // the ends of 32 bits, so no step wraps.
    bool near{false};
};

// One edge chain, walked in the caller's vertex list from the top vertex: forward (the
// left side) or backward (the right side), wrapping at the ends of the list.
struct Chain {
    const int16_t* begin{nullptr};  // the list: x, y pairs
    const int16_t* last{nullptr};   // its last vertex
    const int16_t* at{nullptr};     // the current edge's upper vertex
    int edges{0};                   // edges left from it, the closing edge not counted
};

template <bool Forward>
const int16_t* next_vertex(const Chain& chain, const int16_t* v) {
    if constexpr (Forward) {
        return v == chain.last ? chain.begin : v + 2;
    } else {
        return v == chain.begin ? chain.last : v - 2;
    }
}

// From the current edge on, passes over horizontal edges and sets up the first edge that
// goes down. False when the chain is finished: the next edge rises, or only the closing
// edge is left.
template <bool Left>
[[gnu::always_inline]] inline bool next_edge(Chain& chain, Side& side) {
    const int16_t* a = chain.at;
    const int32_t ay = a[1];
    int edges = chain.edges;
    for (; edges > 0; edges--) {
        const int16_t* b = next_vertex<Left>(chain, a);
        const int32_t by = b[1];
        if (by == ay) {
            a = b;
            continue;
        }
        chain.at = a;
        chain.edges = edges;
        if (by < ay) {
            return false;
        }
        const int32_t ax = a[0];
        side.pos = Left ? left_start(ax) : right_start(ax);
        // An edge one row tall uses only its first row: no division needed.
        side.slope = (by - ay == 1) ? 0 : edge_slope(b[0] - ax, by - ay);
        side.bottom = static_cast<int16_t>(by);
        side.near = static_cast<uint32_t>(ax + 16384) < 32768u &&
                    static_cast<uint32_t>(b[0] + 16384) < 32768u;
        return true;
    }
    chain.at = a;
    chain.edges = 0;
    return false;
}

// Steps past the current edge, then as next_edge.
template <bool Left>
[[gnu::always_inline]] inline bool following_edge(Chain& chain, Side& side) {
    chain.at = next_vertex<Left>(chain, chain.at);
    chain.edges--;
    return next_edge<Left>(chain, side);
}

// Scan-converts the polygon; paint.band(row_offset, y, l, r, n) paints the n rows of a
// band from row y down, the edges starting at l and r and stepping by their slopes.
template <typename Paint>
void scan_convex(int n, const int16_t* points, Paint&& paint) {
    if (n < 1 || n > FILL_MAX_VERTICES) {
        return;
    }
    int top = 0;
    int16_t top_y = points[1];
    for (int i = 1; i < n; i++) {
        if (points[2 * i + 1] <= top_y) {
            top = i;
            top_y = points[2 * i + 1];
        }
    }
    Chain left{points, points + 2 * (n - 1), points + 2 * top, n - 1};
    Chain right = left;
    Side l;
    Side r;
    if (!next_edge<true>(left, l) || !next_edge<false>(right, r)) {
        return;
    }
    int32_t y = top_y;
    uint16_t row = row_offset(y);
    for (;;) {
        const int32_t yn = l.bottom < r.bottom ? l.bottom : r.bottom;
        if (y < yn) {
            const int32_t n = yn - y;
            paint.band(row, y, l, r, n);
            // The positions after n steps, wrapping as each step does.
            l.pos = low32(l.pos + int64_t{l.slope} * n);
            r.pos = low32(r.pos + int64_t{r.slope} * n);
            row = static_cast<uint16_t>(row + row_bytes * n);
            y = yn;
        }
        if (l.bottom == y && !following_edge<true>(left, l)) {
            return;
        }
        if (r.bottom == y && !following_edge<false>(right, r)) {
            return;
        }
    }
}

// The rows of a band one at a time: paint(row_offset, y, xl, xr) for each.
template <typename Row>
void band_rows(uint16_t row, int32_t y, Side l, Side r, int32_t n, Row&& paint) {
    int32_t lp = l.pos;
    int32_t rp = r.pos;
    for (const int32_t yn = y + n; y < yn; y++) {
        paint(row, y, whole(lp), whole(rp));
        lp = wrap_add32(lp, l.slope);
        rp = wrap_add32(rp, r.slope);
        row = static_cast<uint16_t>(row + row_bytes);
    }
}

// Palette entry of row y in a banded fill of display colour `colour`.
uint8_t band_colour(int colour, int32_t y) {
    const int t = ((colour & 0x0F) + ((colour & 0x100) != 0 ? 16 : 0) + y) & 0xFF;
    const int shade = (t & 0x10) == 0 ? (t & 0x0F) : 15 - (t & 0x0F);
    return static_cast<uint8_t>((colour & 0xF0) + shade);
}

// A painter from a function of one row.
template <typename Row>
struct RowPainter {
    Row paint;
    void band(uint16_t row, int32_t y, Side l, Side r, int32_t n) {
        band_rows(row, y, l, r, n, paint);
    }
};

// The painter of solid fills.
struct SolidPainter {
    fill_detail::SolidWriter out;
    void band(uint16_t row, int32_t y, Side l, Side r, int32_t n) {
        if (l.slope == 0 && r.slope == 0) {
            // Both edges upright: every row of the band has the same span.
            const int32_t xl = whole(l.pos);
            const int32_t xr = whole(r.pos);
            if (xl == 0 && xr == 4 * row_bytes - 1) {
                out.whole_rows(row, static_cast<uint32_t>(n));
                return;
            }
            for (int32_t k = 0; k < n; k++) {
                out.solid(row, xl, xr);
                row = static_cast<uint16_t>(row + row_bytes);
            }
            return;
        }
        if (l.near && r.near && out.room() >= n) [[likely]] {
            out.sloped_rows(row, l.pos, r.pos, l.slope, r.slope, n);
            return;
        }
        band_rows(row, y, l, r, n,
                  [this](uint16_t o, int32_t, int32_t xl, int32_t xr) { out.solid(o, xl, xr); });
    }
};

}  // namespace

void fastpoly(int n, const int16_t* points) {
    SolidPainter painter;
    scan_convex(n, points, painter);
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
    scan_convex(n, points, painter);
}

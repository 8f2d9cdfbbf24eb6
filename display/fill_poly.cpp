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
#include "display/internal/fill_edge.h"
#include "display/internal/fill_solid.h"
#include "display/vga.h"

namespace hvr {

using fill_detail::edge_slope;
using fill_detail::left_start;
using fill_detail::right_start;
using fill_detail::row_offset;
using fill_detail::whole;

namespace {

// The top vertex of a list (smallest y, the last one in the list among equals), and
// the OR of x + 16384 over every x: below 32768 when each x lies within 16384 columns of
// column 0 (near), so that no edge position comes near the ends of 32 bits and no step
// wraps.
struct list_top {
    const int16_t* at{nullptr};  // the top vertex
    int32_t y{0};
    int32_t bottom{0};  // the largest y
    uint32_t columns{0};
};

// Vertex i's part of top_vertex.
[[gnu::always_inline]] inline void take_vertex(list_top& top, const int16_t* points, int i) {
    top.columns |= static_cast<uint32_t>(points[2 * i] + 16384);
    const int32_t y = points[2 * i + 1];
    if (y <= top.y) {
        top.at = points + 2 * i;
        top.y = y;
    }
    top.bottom = y > top.bottom ? y : top.bottom;
}

[[gnu::always_inline]] inline list_top top_vertex(int n, const int16_t* points) {
    list_top top{points, points[1], points[1], static_cast<uint32_t>(points[0] + 16384)};
    // x + 16384 lies in [0, 32767] for every x exactly when their OR does.
    if (n == 3 || n == 4) {
        // Triangles and quads, most polygons drawn, without the loop.
        take_vertex(top, points, 1);
        take_vertex(top, points, 2);
        if (n == 4) {
            take_vertex(top, points, 3);
        }
        return top;
    }
    for (int i = 1; i < n; i++) {
        take_vertex(top, points, i);
    }
    return top;
}

// One edge chain, walked in the caller's vertex list from the top vertex: forward (the
// left side) or backward (the right side), wrapping at the ends of the list.
struct edge_chain {
    const int16_t* at{nullptr};  // the vertex the next edge leaves from
    int32_t bottom{0};           // y of the current edge's lower end
};

// Passes over horizontal edges and starts the first edge of the chain that goes down,
// with paint.left_edge or paint.right_edge (x, y, slope) from its upper end, the slope
// from Paint::slope(dx, dy) for dy > 1. False when the chain is finished: the next edge
// rises, or only the closing edge is left.
//
// The walk needs no count of the edges (n - 1 to a chain, the closing edge not counted)
// as long as some vertex lies below the top row, which scan_convex makes sure of. The
// first walk from the top vertex passes over horizontal edges only until it reaches a
// lower vertex, which comes before the top vertex again. Once a chain has gone down from
// the top row it can come back to it only by an edge that rises, so a later walk stops at
// such an edge at the latest on the closing edge, where a count would stop it.
template <bool Left, typename Paint>
[[gnu::always_inline]] inline bool next_edge(const int16_t* first, const int16_t* last,
                                             edge_chain& chain, Paint& paint) {
    const int16_t* a = chain.at;
    const int32_t ay = a[1];
    for (;;) {
        const int16_t* b = nullptr;
        if constexpr (Left) {
            b = a == last ? first : a + 2;
        } else {
            b = a == first ? last : a - 2;
        }
        const int32_t by = b[1];
        if (by == ay) {
            a = b;
            continue;
        }
        if (by < ay) {
            return false;
        }
        const int32_t ax = a[0];
        // An edge one row tall uses only its first row: no division needed.
        const int32_t slope = (by - ay == 1) ? 0 : Paint::slope(b[0] - ax, by - ay);
        if constexpr (Left) {
            paint.left_edge(ax, ay, slope);
        } else {
            paint.right_edge(ax, ay, slope);
        }
        chain = edge_chain{b, by};
        return true;
    }
}

// Scan-converts the polygon from its top vertex: paint.band(y, n) paints the n rows of a
// band from row y down between the current edges and steps them past it.
template <typename Paint>
[[gnu::always_inline]] inline void scan_convex(int n, const int16_t* points, list_top top,
                                               Paint& paint) {
    const int16_t* const first = points;
    const int16_t* const last = points + 2 * (n - 1);
    if (top.y == top.bottom) {
        return;  // every vertex on one row: no edge goes down
    }
    edge_chain left{top.at, 0};
    edge_chain right = left;
    if (!next_edge<true>(first, last, left, paint) ||
        !next_edge<false>(first, last, right, paint)) {
        return;
    }
    // Every edge started goes down from the current row, so each band has a row.
    for (int32_t y = top.y;;) {
        const int32_t yn = left.bottom < right.bottom ? left.bottom : right.bottom;
        paint.band(y, yn - y);
        y = yn;
        if (y == top.bottom) {
            return;  // no edge goes down from the lowest row
        }
        if (left.bottom == y && !next_edge<true>(first, last, left, paint)) {
            return;
        }
        if (right.bottom == y && !next_edge<false>(first, last, right, paint)) {
            return;
        }
    }
}

// An edge as the 32-bit position of its current row and its slope, stepping as the
// edge model does (wrapping at 32 bits).
struct wrapping_edge {
    int32_t pos{0};
    int32_t slope{0};
};

// The two edges of a band in wrapping 32-bit positions, for painters that take the rows
// one at a time.
struct wrapping_edges {
    wrapping_edge l;
    wrapping_edge r;
    static int32_t slope(int32_t dx, int32_t dy) { return edge_slope(dx, dy); }
    void left_edge(int32_t x, int32_t, int32_t slope) { l = wrapping_edge{left_start(x), slope}; }
    void right_edge(int32_t x, int32_t, int32_t slope) { r = wrapping_edge{right_start(x), slope}; }
    // The positions after n steps, wrapping as each step does.
    void step(int32_t n) {
        l.pos = low32(l.pos + int64_t{l.slope} * n);
        r.pos = low32(r.pos + int64_t{r.slope} * n);
    }
    // Both edges upright across the whole width (columns 0 to 319).
    [[nodiscard]] bool whole_width() const {
        return l.slope == 0 && r.slope == 0 && whole(l.pos) == 0 &&
               whole(r.pos) == 4 * row_bytes - 1;
    }
    // The rows of a band one at a time: paint(row_offset, y, xl, xr) for each.
    template <typename Row>
    void rows(int32_t y, int32_t n, Row&& paint) const {
        uint16_t row = row_offset(y);
        int32_t lp = l.pos;
        int32_t rp = r.pos;
        for (const int32_t yn = y + n; y < yn; y++) {
            paint(row, y, whole(lp), whole(rp));
            lp = wrap_add32(lp, l.slope);
            rp = wrap_add32(rp, r.slope);
            row = static_cast<uint16_t>(row + row_bytes);
        }
    }
};

// Palette entry of row y in a banded fill of display colour `colour`.
uint8_t band_colour(int colour, int32_t y) {
    const int t = ((colour & 0x0F) + ((colour & 0x100) != 0 ? 16 : 0) + y) & 0xFF;
    const int shade = (t & 0x10) == 0 ? (t & 0x0F) : 15 - (t & 0x0F);
    return static_cast<uint8_t>((colour & 0xF0) + shade);
}

// A painter from a function of one row.
template <typename Row>
struct row_painter : wrapping_edges {
    Row paint;
    explicit row_painter(Row p) : paint(p) {}
    void band(int32_t y, int32_t n) {
        rows(y, n, paint);
        step(n);
    }
};

// The painter of solid fills whose positions may wrap: row by row through the writer.
struct solid_painter : wrapping_edges {
    fill_detail::solid_writer out;
    void band(int32_t y, int32_t n) {
        if (whole_width()) {
            out.whole_rows(row_offset(y), static_cast<uint32_t>(n));
        } else {
            rows(y, n,
                 [this](uint16_t o, int32_t, int32_t xl, int32_t xr) { out.solid(o, xl, xr); });
        }
        step(n);
    }
};

// The solid fill of a polygon whose positions never wrap (every x near) and whose rows
// number fewer than held_rows: both edges in row form, kept in locals. A polygon of one band
// hands it to the adapter as it is (vmem_write_band); the bands of a larger one are held and
// handed over at the end as one batch (vmem_write_bands), which makes and writes their rows
// in one loop. A whole-width band goes through the span writer, after the bands before it,
// so that the writes keep their order.

// One edge chain of the near fill: where its next edge leaves from, the current edge's
// lower end, and the edge in row form with its step.
struct near_edge {
    const int16_t* at{nullptr};
    int32_t bottom{0};
    int64_t pos{0};
    int64_t step{0};
};

// The walk of next_edge for the near fill: from vertex a, past horizontal edges, to the
// next edge of the chain, which leaves a and goes down to the vertex returned; nullptr when
// the chain is finished.
template <bool Left>
[[gnu::always_inline]] inline const int16_t* walk_down(const int16_t* first, const int16_t* last,
                                                       const int16_t*& a) {
    const int32_t ay = a[1];
    for (;;) {
        const int16_t* b = nullptr;
        if constexpr (Left) {
            b = a == last ? first : a + 2;
        } else {
            b = a == first ? last : a - 2;
        }
        const int32_t by = b[1];
        if (by == ay) {
            a = b;
            continue;
        }
        return by < ay ? nullptr : b;
    }
}

// The edge from a down to b in row form from its upper end (the left edge half a pixel to
// the right), its slope from `multiplier`, the entry of its height; `row` is the row form of
// column 0 on a's row.
template <bool Left>
[[gnu::always_inline]] inline near_edge edge_of_height(int64_t row, const int16_t* a,
                                                       const int16_t* b, int64_t multiplier) {
    const int64_t ax = a[0];
    const int64_t pos = row + ax * 65536;
    return near_edge{
        b, b[1], Left ? pos + 32768 : pos,
        fill_detail::row_step + 1 + fill_detail::slope_less_one(b[0] - ax, multiplier)};
}

// edge_of_height with the multiplier of the edge's own height. The columns lie within 16384
// of column 0, so |dx| is below 32768, and the polygon has fewer than 256 rows, so dy is
// too. An edge one row tall uses only its first row: its slope is never added (its band is
// that one row, and the edge that follows replaces it), so the multiplier rule serves it
// too, with no test.
template <bool Left>
[[gnu::always_inline]] inline near_edge start_edge(int64_t row, const int16_t* a,
                                                   const int16_t* b) {
    return edge_of_height<Left>(row, a, b,
                                fill_detail::slope_multipliers[static_cast<size_t>(b[1] - a[1])]);
}

// next_edge for the near fill: the next edge of the chain that goes down, started in row
// form; false when the chain is finished. `row` is the row form of column 0 on the chain's
// current row.
template <bool Left>
[[gnu::always_inline]] inline bool next_near_edge(const int16_t* first, const int16_t* last,
                                                  int64_t row, near_edge& e) {
    const int16_t* a = e.at;
    const int16_t* const b = walk_down<Left>(first, last, a);
    if (b == nullptr) {
        return false;
    }
    e = start_edge<Left>(row, a, b);
    return true;
}

// The bands held so far, then n whole-width rows from row offset `row`.
[[gnu::noinline]] void write_whole_rows(const vmem_band* bands, uint32_t nbands, uint16_t row,
                                        int32_t n) {
    if (nbands != 0) {
        vmem_write_bands(bands, nbands, 0);
    }
    fill_detail::solid_writer out;
    out.whole_rows(row, static_cast<uint32_t>(n));
}

// Both edges upright from column 0 to column 319 on the row whose row form is `row`.
inline bool whole_width(const near_edge& left, const near_edge& right, int64_t row) {
    return (left.step == fill_detail::row_step) & (right.step == fill_detail::row_step) &&
           ((left.pos - row) >> 16) == 0 && ((right.pos - row) >> 16) == 4 * row_bytes - 1;
}

// The bands of a polygon of more than one, from row y down to row `bottom`: the edges that
// leave left_top and right_top, on row y, start the two chains. The bands are held and
// handed to the adapter at the end as one batch. Out of line and started from the vertices
// only, so that the one-band polygons, most of them, need few registers.
[[gnu::noinline]] void near_bands(const int16_t* first, const int16_t* last, int32_t y,
                                  int32_t bottom, const int16_t* left_top,
                                  const int16_t* right_top) {
    const int64_t page = int64_t{dpaddr} << fill_detail::row_shift;  // row form of row 0
    const int64_t top_row = page + int64_t{y} * fill_detail::row_step;
    near_edge left = start_edge<true>(top_row, left_top, left_top == last ? first : left_top + 2);
    near_edge right =
        start_edge<false>(top_row, right_top, right_top == first ? last : right_top - 2);
    // A band ends at a corner: at most two to a corner.
    vmem_band bands[2 * FILL_MAX_VERTICES];  // written before they are read
    vmem_band* held = bands;                 // past the last band held
    // Every edge started goes down from the current row, so each band has a row.
    for (;;) {
        const int32_t yn = left.bottom < right.bottom ? left.bottom : right.bottom;
        const int32_t rows = yn - y;
        const int64_t row = page + int64_t{y} * fill_detail::row_step;
        if (whole_width(left, right, row)) {
            write_whole_rows(bands, static_cast<uint32_t>(held - bands),
                             static_cast<uint16_t>(row >> fill_detail::row_shift), rows);
            held = bands;
        } else {
            *held++ = vmem_band{left.pos, right.pos, left.step, right.step, rows};
        }
        left.pos += left.step * rows;
        right.pos += right.step * rows;
        y = yn;
        if (y == bottom) {
            break;  // no edge goes down from the lowest row
        }
        const int64_t next_row = page + int64_t{y} * fill_detail::row_step;
        if (left.bottom == y && !next_near_edge<true>(first, last, next_row, left)) {
            break;
        }
        if (right.bottom == y && !next_near_edge<false>(first, last, next_row, right)) {
            break;
        }
    }
    const auto nbands = static_cast<uint32_t>(held - bands);
    if (nbands == 1) {
        // One band held (the others went with whole-width rows): its values as they are.
        const vmem_band& b = bands[0];
        vmem_write_band(b.left, b.right, b.left_step, b.right_step, b.rows, 0);
    } else if (nbands != 0) {
        vmem_write_bands(bands, nbands, 0);
    }
}

[[gnu::always_inline]] inline void near_fill(int n, const int16_t* points, list_top top) {
    const int16_t* const first = points;
    const int16_t* const last = points + 2 * (n - 1);
    if (top.y == top.bottom) {
        return;  // every vertex on one row: no edge goes down
    }
    const int64_t page = int64_t{dpaddr} << fill_detail::row_shift;  // row form of row 0
    const int64_t top_row = page + int64_t{top.y} * fill_detail::row_step;
    const int16_t* left_top = top.at;
    const int16_t* right_top = left_top;
    const int16_t* const left_end = walk_down<true>(first, last, left_top);
    if (left_end == nullptr) {
        return;
    }
    const int16_t* const right_end = walk_down<false>(first, last, right_top);
    if (right_end == nullptr) {
        return;
    }
    if ((left_end[1] == top.bottom) & (right_end[1] == top.bottom)) [[likely]] {
        // One band from the top row to the lowest, as most small polygons are: both edges as
        // tall as the polygon (one multiplier for both), and their values go
        // to the adapter as they are, with no list.
        const int32_t rows = top.bottom - top.y;
        const int64_t multiplier = fill_detail::slope_multipliers[static_cast<size_t>(rows)];
        const near_edge l = edge_of_height<true>(top_row, left_top, left_end, multiplier);
        const near_edge r = edge_of_height<false>(top_row, right_top, right_end, multiplier);
        if (whole_width(l, r, top_row)) [[unlikely]] {
            write_whole_rows(nullptr, 0, static_cast<uint16_t>(top_row >> fill_detail::row_shift),
                             rows);
        } else {
            vmem_write_band(l.pos, r.pos, l.step, r.step, rows, 0);
        }
        return;
    }
    near_bands(first, last, top.y, top.bottom, left_top, right_top);
}

// The fill of a polygon that is not near, or has as many rows as the writer holds or more:
// row by row through the writer. Out of line, so that the near fill keeps to few registers.
[[gnu::noinline]] void far_fill(int n, const int16_t* points, list_top top) {
    solid_painter painter;
    scan_convex(n, points, top, painter);
}

// fastpoly's work, for fastpoly and fastpoly_in_colour.
[[gnu::always_inline]] inline void fill_solid(int n, const int16_t* points) {
    // Triangles and quads first: they need no test of the count's range.
    list_top top;
    if (n == 3 || n == 4) [[likely]] {
        top = top_vertex(n, points);
    } else {
        if (n < 1 || n > FILL_MAX_VERTICES) {
            return;
        }
        top = top_vertex(n, points);
    }
    // Fewer rows than the writer holds: rows << 7 is below 32768 exactly then.
    static_assert(fill_detail::held_rows == 256);
    const auto rows = static_cast<uint32_t>(top.bottom - top.y);
    if ((top.columns | rows << 7) < 32768u) [[likely]] {
        near_fill(n, points, top);
    } else {
        far_fill(n, points, top);
    }
}

}  // namespace

void fastpoly(int n, const int16_t* points) {
    fill_solid(n, points);
}

void fastpoly_in_colour(int n, const int16_t* points, int colour) {
    read_colour_table(colour);
    fill_solid(n, points);
}

void m_fastpoly(int n, const int16_t* points, int colour, uint8_t mask, uint8_t toggle) {
    if (n < 1 || n > FILL_MAX_VERTICES) {
        return;
    }
    fill_detail::span_writer out;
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
    row_painter<decltype(paint)> painter{paint};
    scan_convex(n, points, top_vertex(n, points), painter);
}

}  // namespace hvr

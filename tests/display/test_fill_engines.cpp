// The fill engines' exact behaviour on small cases: winding, fill rule, flat tops,
// collinear points, banded shade ramps, the mesh, the clipped triangle filler and slopes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "test_fill_fixture.h"

using namespace hvr;

namespace fill_test {
namespace {

using Points = std::vector<int16_t>;  // x, y pairs

// The n pixels from (0, 0) to (n - 1, n - 1); row n itself is left out, like the bottom row of a
// filled polygon.
PixelSet diagonal(int n) {
    PixelSet s;
    for (int i = 0; i < n; i++) {
        s.insert({i, i});
    }
    return s;
}

// The 165 pixels of the triangle (10, 0), (0, 10), (20, 20), row by row as the edge model
// puts them: rows 0 to 9 from 10 - y to 10 + y / 2, rows 10 to 19 from 2 (y - 10) to
// 10 + y / 2 (the right edge's slope is a little above 1/2, so its floor is 10 + y / 2).
PixelSet triangle_165() {
    PixelSet s;
    for (int y = 0; y < 20; y++) {
        // The two formulas meet at the left corner: row 9 starts at column 1 and row 10 at column
        // 0. The last row, 19, covers columns 18 and 19; row 20 with the bottom vertex is not
        // painted.
        const int xl = y < 10 ? 10 - y : 2 * (y - 10);
        const int xr = 10 + y / 2;
        for (int x = xl; x <= xr; x++) {
            s.insert({x, y});
        }
    }
    return s;
}

// The name becomes part of the googletest name, so it must be unique within the suite and use only
// letters, digits and underscores.
struct PolyCase {
    std::string name;
    Points points;
    PixelSet expected;
};

class FastpolyCases : public FillTest, public ::testing::WithParamInterface<PolyCase> {};

TEST_P(FastpolyCases, PaintsExactlyTheExpectedPixels) {
    const PolyCase& c = GetParam();
    load_color(9);
    // The list is flat, two numbers to a vertex, so the vertex count is half its size.
    fastpoly(static_cast<int>(c.points.size() / 2), c.points.data());
    EXPECT_EQ(painted(0), c.expected);
    // The set comparison covers which pixels are painted; this loop covers the colour they got.
    for (const Pixel& p : c.expected) {
        ASSERT_EQ(pixel(0, p.first, p.second), 9);
    }
}

// A list that goes down the left side first is filled, whichever vertex it starts from. In the
// reverse order the left chain lies right of the right one, so the square gives nothing and the
// triangle keeps just (10, 0), where both chains start. Right columns are painted and bottom rows
// are not: the square from 0 to 10 fills columns 0 to 10 but rows 0 to 9. That is also why a list
// lying on one row paints nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, FastpolyCases,
    ::testing::Values(PolyCase{"square", {0, 0, 0, 10, 10, 10, 10, 0}, rect(0, 0, 10, 9)},
                      PolyCase{"square_reversed", {10, 0, 10, 10, 0, 10, 0, 0}, {}},
                      PolyCase{
                          "square_other_start", {10, 10, 10, 0, 0, 0, 0, 10}, rect(0, 0, 10, 9)},
                      PolyCase{"triangle", {10, 0, 0, 10, 20, 20}, triangle_165()},
                      PolyCase{"triangle_reversed", {10, 0, 20, 20, 0, 10}, {{10, 0}}},
                      PolyCase{"collinear_012", {0, 0, 5, 5, 10, 10}, diagonal(10)},
                      PolyCase{"collinear_021", {0, 0, 10, 10, 5, 5}, diagonal(10)},
                      PolyCase{"collinear_102", {5, 5, 0, 0, 10, 10}, diagonal(10)},
                      PolyCase{"collinear_120", {5, 5, 10, 10, 0, 0}, diagonal(10)},
                      PolyCase{"collinear_201", {10, 10, 0, 0, 5, 5}, diagonal(10)},
                      PolyCase{"collinear_210", {10, 10, 5, 5, 0, 0}, diagonal(10)},
                      PolyCase{"one_row", {3, 7, 9, 7, 20, 7}, {}},
                      PolyCase{"one_vertex", {3, 7}, {}},
                      PolyCase{"byte_inside", {5, 0, 5, 3, 6, 3, 6, 0}, rect(5, 0, 6, 2)},
                      PolyCase{"right_edge_of_screen",
                               {316, 197, 316, 199, 319, 199, 319, 197},
                               rect(316, 197, 319, 198)}),
    [](const ::testing::TestParamInfo<PolyCase>& info) { return info.param.name; });

TEST_F(FillTest, FlatTopStartsBothChainsAtItsEnds) {
    // The list starts at the top left and ends at the top right, so the top edge is the closing
    // edge from the last vertex to the first.
    const Points p = {20, 5, 15, 20, 40, 20, 35, 5};
    load_color(4);
    fastpoly(4, p.data());
    const PixelSet s = painted(0);
    PixelSet top_row;
    for (const Pixel& q : s) {
        if (q.second == 5) {
            top_row.insert(q);
        }
    }
    EXPECT_EQ(top_row, rect(20, 5, 35, 5));
    EXPECT_EQ(s.count({15, 19}), 1u);  // the left edge reaches (15, 20) at the bottom
    EXPECT_EQ(s.count({20, 20}), 0u);  // bottom row not painted
}

struct TriCase {
    std::string name;
    Points points;  // three x, y pairs
    PixelSet expected;
};

class FastriCases : public FillTest, public ::testing::WithParamInterface<TriCase> {};

TEST_P(FastriCases, PaintsExactlyTheExpectedPixels) {
    const TriCase& c = GetParam();
    load_color(12);
    const Points& p = c.points;
    // fastri takes each vertex as one packed value, in the order of the list, so the winding of
    // the case is kept.
    fastri(pack_point(p[0], p[1]), pack_point(p[2], p[3]), pack_point(p[4], p[5]));
    EXPECT_EQ(painted(0), c.expected);
}

// Starting from another vertex makes no difference, but the winding does. Unlike fastpoly, which
// paints a diagonal for points on one sloping line, fastri paints nothing for them. Of the
// reversed triangles, those with a single top vertex keep that one pixel, while the flat-topped
// one has its two chains start apart and crossed, so it keeps none.
INSTANTIATE_TEST_SUITE_P(
    Cases, FastriCases,
    ::testing::Values(TriCase{"triangle", {10, 0, 0, 10, 20, 20}, triangle_165()},
                      TriCase{"triangle_rotated", {20, 20, 10, 0, 0, 10}, triangle_165()},
                      TriCase{"triangle_reversed", {10, 0, 20, 20, 0, 10}, {{10, 0}}},
                      TriCase{"collinear_012", {0, 0, 5, 5, 10, 10}, {}},
                      TriCase{"collinear_021", {0, 0, 10, 10, 5, 5}, {}},
                      TriCase{"collinear_102", {5, 5, 0, 0, 10, 10}, {}},
                      TriCase{"collinear_210", {10, 10, 5, 5, 0, 0}, {}},
                      TriCase{"flat_top_reversed", {0, 0, 10, 0, 5, 10}, {}},
                      TriCase{"flat_bottom_reversed", {5, 0, 10, 10, 0, 10}, {{5, 0}}},
                      TriCase{"all_on_one_row", {0, 4, 5, 4, 9, 4}, {}}),
    [](const ::testing::TestParamInfo<TriCase>& info) { return info.param.name; });

TEST_F(FillTest, FastriAndFastpolyAgreeOnTheTriangle) {
    const Points p = {10, 0, 0, 10, 20, 20};
    load_color(3);
    fastpoly(3, p.data());
    const PixelSet by_poly = painted(0);
    // Without the clear, pixels of the first fill would remain and hide any that fastri missed.
    clear(0);
    load_color(3);
    fastri(pack_point(10, 0), pack_point(0, 10), pack_point(20, 20));
    EXPECT_EQ(painted(0), by_poly);
    EXPECT_EQ(by_poly.size(), 165u);
}

// Flat-top and flat-bottom triangles through fastri match fastpoly on the same list.
TEST_F(FillTest, FastriFlatCasesMatchFastpoly) {
    // The first two lists are one flat-topped triangle started from different vertices, and the
    // next two do the same for a flat-bottomed one. The last is larger, with sides of unequal
    // slope.
    const Points cases[] = {{0, 0, 5, 10, 10, 0},
                            {10, 0, 0, 0, 5, 10},
                            {5, 0, 0, 10, 10, 10},
                            {0, 10, 10, 10, 5, 0},
                            {30, 2, 2, 40, 60, 40}};
    for (const Points& p : cases) {
        clear(0);
        load_color(3);
        fastpoly(3, p.data());
        const PixelSet by_poly = painted(0);
        clear(0);
        load_color(3);
        fastri(pack_point(p[0], p[1]), pack_point(p[2], p[3]), pack_point(p[4], p[5]));
        EXPECT_EQ(painted(0), by_poly);
    }
}

// ---- m_fastpoly -------------------------------------------------------------------------

// Palette entries expected on rows 0 to 40 of a banded fill, as sequences of runs.
std::vector<int> rising_then_falling(int first_falling_row) {
    // The shades go up and down with a period of 32 rows, and each end shade lasts two rows
    // because the ramp turns by repeating it. Two full runs of 16 fill rows 0 to 31 and the last
    // nine entries complete the 41. Starting with a fall, rows 32 to 40 therefore go from 15 down
    // to 7; starting with a rise, from 0 up to 8.
    std::vector<int> seq;
    if (first_falling_row == 0) {
        for (int i = 15; i >= 0; i--)
            seq.push_back(0x30 + i);
        for (int i = 0; i <= 15; i++)
            seq.push_back(0x30 + i);
        for (int i = 15; seq.size() < 41; i--)
            seq.push_back(0x30 + i);
    } else {
        for (int i = 0; i <= 15; i++)
            seq.push_back(0x30 + i);
        for (int i = 15; i >= 0; i--)
            seq.push_back(0x30 + i);
        for (int i = 0; seq.size() < 41; i++)
            seq.push_back(0x30 + i);
    }
    return seq;
}

struct BandCase {
    int colour;
    std::vector<int> rows;  // palette entry of rows 0 to 40
};

class BandedFill : public FillTest, public ::testing::WithParamInterface<BandCase> {};

TEST_P(BandedFill, RowsFollowTheShadeRamp) {
    const BandCase& c = GetParam();
    // The lower edge is at row 41 because the bottom row is not painted; rows 0 to 40 then match
    // the 41 entries.
    const Points p = {0, 0, 0, 41, 9, 41, 9, 0};
    m_fastpoly(4, p.data(), c.colour, 0xFF, 0x00);
    for (int y = 0; y <= 40; y++) {
        for (int x = 0; x <= 9; x++) {
            ASSERT_EQ(pixel(0, x, y), c.rows[static_cast<size_t>(y)]) << x << "," << y;
        }
    }
    EXPECT_EQ(painted(0), rect(0, 0, 9, 40));
}

// The two colours differ only in bit 8, which moves the ramp on by half its period: 0x0130 starts
// with the fall that 0x0030 reaches at row 16. Both stay within entries 0x30 to 0x3F.
INSTANTIATE_TEST_SUITE_P(Cases, BandedFill,
                         ::testing::Values(BandCase{0x0030, rising_then_falling(16)},
                                           BandCase{0x0130, rising_then_falling(0)}));

TEST_F(FillTest, BandIsTiedToTheScreenRowNotThePolygon) {
    // Were the ramp counted from the polygon's top, row 108 would have t = 3 and show 0x53 instead
    // of 0x5F.
    const Points p = {50, 108, 50, 112, 60, 112, 60, 108};
    m_fastpoly(4, p.data(), 0x0053, 0xFF, 0x00);
    // Row 108: t = 3 + 108 = 0x6F, bit 4 clear: shade 15. Row 109: t = 0x70, bit 4 set:
    // shade 15 - 0 = 15 again; then falling 14, 13.
    const int expected[4] = {0x5F, 0x5F, 0x5E, 0x5D};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(pixel(0, 55, 108 + i), expected[i]) << "row " << 108 + i;
    }
}

TEST_F(FillTest, MeshPaintsACheckerboardFixedToTheScreen) {
    const Points p = {0, 0, 0, 2, 3, 2, 3, 0};
    m_fastpoly(4, p.data(), 0x0030, 0xAA, 0xFF);
    const PixelSet s = painted(0);
    // Pixels with an odd x + y are painted: columns 1 and 3 on row 0, columns 0 and 2 on row 1.
    // Row 2 is the unpainted bottom row.
    EXPECT_EQ(s, (PixelSet{{1, 0}, {3, 0}, {0, 1}, {2, 1}}));
}

TEST_F(FillTest, MeshStartingOnAnOddRow) {
    const Points p = {0, 1, 0, 3, 7, 3, 7, 1};
    m_fastpoly(4, p.data(), 0x0030, 0xAA, 0xFF);
    for (int y = 1; y <= 2; y++) {
        for (int x = 0; x <= 7; x++) {
            // The same rule as for a polygon starting on row 0. The first painted row here is 1
            // and lights columns 0, 2, 4 and 6, so the pattern does not restart at the polygon's
            // top.
            const bool on = ((x + y) & 1) == 1;
            EXPECT_EQ(pixel(0, x, y) != 0, on) << x << "," << y;
        }
    }
}

TEST_F(FillTest, BandedFillLeavesTheNextRowsColourLatched) {
    // Rows 0 to 2 are painted with 0x30 to 0x32. The colour for row 3 is loaded although that row
    // is not drawn, and it stays in all four latch bytes.
    const Points p = {0, 0, 0, 3, 3, 3, 3, 0};
    m_fastpoly(4, p.data(), 0x0030, 0xFF, 0x00);
    EXPECT_EQ(vga_latches(), 0x33333333u);  // the colour of row 3
}

// ---- poly3, tpoly and compute_slope ---------------------------------------------------

TEST_F(FillTest, Poly3AboveTheWindowKeepsItsEdges) {
    // The same triangle 50 rows lower, drawn on page 1, shows where the rows of the
    // original lie had the part above the window been drawn.
    EXPECT_NE(poly3(100, -50, 50, 100, 150, 150, 7), 0);
    // On this page the triangle starts at row 0, so nothing is cut off at the top and its rows
    // from 50 on serve as the reference.
    set_drawpage(1);
    EXPECT_NE(poly3(100, 0, 50, 150, 150, 200, 7), 0);
    set_drawpage(0);
    PixelSet lower;
    for (const Pixel& p : painted(1)) {
        if (p.second >= 50) {
            lower.insert({p.first, p.second - 50});
        }
    }
    const PixelSet upper = painted(0);
    // The sets match only if clipping moves both edges over the 50 hidden rows; edges restarted
    // from the vertex would put row 0 at column 100.
    EXPECT_EQ(upper, lower);
    // Row 0: left edge 100.5 + 50 x (-21845 / 65536) = 83.8, right 100 + 50 x 16385 / 65536.
    PixelSet row0;
    for (const Pixel& p : upper) {
        if (p.second == 0) {
            row0.insert(p);
        }
    }
    // The floors of 83.8 and 112.5 give the first and last column.
    EXPECT_EQ(row0, rect(83, 0, 112, 0));
    int top = 200;
    for (const Pixel& p : upper) {
        top = p.second < top ? p.second : top;
    }
    EXPECT_EQ(top, 0);
}

TEST_F(FillTest, Poly3RejectsTrianglesBeyondOneSide) {
    struct Reject {
        int16_t v[6];
    };
    // In each case the three vertices lie beyond the same side, one of them by a single pixel: the
    // window ends at column 319 and row 199.
    const Reject cases[] = {
        {{320, 0, 400, 50, 330, 100}},  // right of the window
        {{-1, 0, -40, 50, -10, 100}},   // left
        {{0, 200, 50, 210, 100, 300}},  // below
        {{0, -1, 50, -10, 100, -100}},  // above
    };
    for (const Reject& c : cases) {
        EXPECT_EQ(poly3(c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5], 5), 0);
    }
    // One look after the loop is enough, as a pixel from any of the four calls would still be
    // there.
    EXPECT_TRUE(painted(0).empty());
}

TEST_F(FillTest, Poly3StopsAtTheBottomRow) {
    const auto before = all_memory();
    EXPECT_NE(poly3(100, 150, 50, 260, 150, 300, 6), 0);
    const PixelSet s = painted(0);
    bool row_199 = false;
    for (const Pixel& p : s) {
        row_199 = row_199 || p.second == 199;
        EXPECT_GE(p.second, 150);
    }
    EXPECT_TRUE(row_199);
    const auto after = all_memory();
    // A row takes 80 addresses, so row 200 would begin at offset 16000. Comparing from there on
    // catches a fill that runs past the last row into the memory behind it.
    for (uint32_t o = 16000; o < 65536; o++) {
        ASSERT_EQ(after[o], before[o]) << "offset " << o;
    }
}

TEST_F(FillTest, Poly3FillsEitherWinding) {
    EXPECT_NE(poly3(10, 0, 0, 10, 20, 20, 7), 0);
    const PixelSet one = painted(0);
    clear(0);
    // The same triangle with its last two vertices swapped, an order for which fastpoly and fastri
    // paint a single pixel.
    EXPECT_NE(poly3(10, 0, 20, 20, 0, 10, 7), 0);
    EXPECT_EQ(painted(0), one);
    EXPECT_EQ(one, triangle_165());
}

TEST_F(FillTest, Poly3HonoursANarrowWindow) {
    l_clip = 5;
    r_clip = 12;
    t_clip = 3;
    b_clip = 8;
    EXPECT_NE(poly3(10, 0, 0, 10, 20, 20, 7), 0);
    PixelSet expected;
    // The limits are inclusive at both ends, so the result should be the full triangle cut to
    // columns 5 to 12 and rows 3 to 8, with the edges inside unchanged.
    for (const Pixel& p : triangle_165()) {
        if (p.first >= 5 && p.first <= 12 && p.second >= 3 && p.second <= 8) {
            expected.insert(p);
        }
    }
    EXPECT_EQ(painted(0), expected);
}

TEST_F(FillTest, Poly3WithAllPointsOnOneRowDrawsNothing) {
    // The result is not 0, because the triangle lies inside the window and is not rejected; it
    // just has no rows to fill. A nonzero return therefore does not mean that pixels were painted.
    EXPECT_NE(poly3(10, 5, 50, 5, 30, 5, 7), 0);
    EXPECT_TRUE(painted(0).empty());
}

TEST_F(FillTest, TpolyEmptyBandKeepsTheHeldEdges) {
    // Marker values, so that any write to the held edges shows. A band is empty when its end row
    // equals its start row or comes before it, and the call then returns -1.
    l_hold = 111;
    r_hold = 222;
    EXPECT_EQ(tpoly(0, 10, 0, 0, 5, 5, TPOLY_KEEP_NONE), -1);
    EXPECT_EQ(tpoly(0, 10, 0, 0, 6, 5, TPOLY_KEEP_LEFT), -1);
    EXPECT_EQ(l_hold, 111);
    EXPECT_EQ(r_hold, 222);
    EXPECT_TRUE(painted(0).empty());
}

TEST_F(FillTest, TpolyHoldsTheEdgesAtTheLowerRow) {
    // Edges are in units of 1/65536 pixel, and a left edge given as a column starts half a pixel
    // further right. Four rows at slope 1 take the left from 10.5 to 14.5, and at slope -1 the
    // right goes from 20 to 16.
    EXPECT_EQ(tpoly(10, 20, 65536, -65536, 0, 4, TPOLY_KEEP_NONE), 0);
    EXPECT_EQ(l_hold, 14 * 65536 + 32768);
    EXPECT_EQ(r_hold, 16 * 65536);
    // A band wholly below the window keeps the chosen edge recomputed from its start.
    EXPECT_EQ(tpoly(10, 20, 65536, 2 * 65536, 300, 310, TPOLY_KEEP_LEFT), 0);
    // Ten rows at slope 1 take the left edge from 10.5 to 20.5. The right edge was not chosen and
    // no row was drawn, so it keeps its start of 20.
    EXPECT_EQ(l_hold, 20 * 65536 + 32768);
    EXPECT_EQ(r_hold, 20 * 65536);
    EXPECT_EQ(tpoly(10, 20, 65536, 2 * 65536, 195, 205, TPOLY_KEEP_RIGHT), 0);
    // The chosen edge covers the whole band even though it is cut at row 199: 20 plus ten rows at
    // slope 2 is 40.
    EXPECT_EQ(r_hold, 40 * 65536);
    EXPECT_EQ(l_hold, 15 * 65536 + 32768);  // stepped over the 5 drawn rows only
    // Continue both edges.
    EXPECT_EQ(tpoly(TPOLY_CONTINUE, TPOLY_CONTINUE, 0, 0, 0, 1, TPOLY_KEEP_NONE), 0);
    // Continuing takes the held values as they are, without adding the half pixel again; with zero
    // slopes the drawn row leaves both unchanged.
    EXPECT_EQ(l_hold, 15 * 65536 + 32768);
    EXPECT_EQ(r_hold, 40 * 65536);
}

TEST_F(FillTest, TpolySkipsRowsRightOfWhichNothingIsVisible) {
    // The right edge is left of column 0 on rows 0 and 1, then crosses it.
    load_color(5);
    // The right edge is at -2, -1, 0 and 1 on rows 0 to 3. The first two rows show nothing but
    // still have to move the edge on; the others run from column 0, where the left edge is
    // clipped.
    EXPECT_EQ(tpoly(-10, -2, 0, 65536, 0, 4, TPOLY_KEEP_NONE), 0);
    EXPECT_EQ(painted(0), (PixelSet{{0, 2}, {0, 3}, {1, 3}}));
}

struct SlopeCase {
    int16_t x1, y1, x2, y2;
    int32_t expected;
};

TEST(ComputeSlope, FollowsTheEdgeModel) {
    // The slope is dx times 65536 over dy, cut toward zero, with one added if it is positive. The
    // added one makes an edge reach its end column: three steps of 21845 come to 65535, still
    // column 0, while three of 21846 come to 65538, column 1.
    const SlopeCase cases[] = {
        {0, 0, 10, 10, 65537},     // positive: one added
        {10, 0, 0, 10, -65536},    // negative: no rounding up
        {0, 0, 0, 5, 0},           // vertical
        {0, 0, 1, 3, 21846},       // 21845.33 truncated, plus one
        {0, 0, -1, 3, -21845},     // truncated toward zero
        {5, 10, 6, 11, 65537},     // one row tall
        {0, -32768, 1, 32767, 2},  // dy = 65535 as unsigned
        {0, 0, 300, 1, 300 * 65536 + 1},
    };
    for (const SlopeCase& c : cases) {
        EXPECT_EQ(compute_slope(c.x1, c.y1, c.x2, c.y2), c.expected)
            << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
}

}  // namespace
}  // namespace fill_test

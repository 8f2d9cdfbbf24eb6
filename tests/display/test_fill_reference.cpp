// The fill engines against a slow per-pixel reference of the same edge model, span rule
// and row rule, on random convex polygons and on random triangles reaching off the screen.
//
// The reference decides each pixel on its own: for row y it finds, on each of the two
// chains that leave the top vertex, the edge whose rows [upper y, lower y) hold y, puts
// the edge at x_upper x 65536 (+ 32768 on the left) + (y - y_upper) x slope, and paints
// x when floor(left) <= x <= floor(right). No stepping, no bands, no masks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "test_fill_fixture.h"

using namespace hvr;

namespace fill_test {
namespace {

struct Pt {
    int32_t x;
    int32_t y;
};

int32_t ref_slope(int32_t dx, int32_t dy) {
    int64_t q = static_cast<int64_t>(dx) * 65536 / dy;
    if (q > 0) {
        q++;
    }
    return static_cast<int32_t>(q);
}

int64_t floor16(int64_t v) {
    return v >= 0 ? v / 65536 : -((-v + 65535) / 65536);
}

// Position at row y of the edge covering y on the chain that starts at the top vertex and
// walks in direction `step` (+1 forward, -1 backward); false if no edge covers y before
// the chain turns upwards.
bool chain_position(const std::vector<Pt>& poly, int top, int step, bool left, int32_t y,
                    int64_t* pos) {
    const int n = static_cast<int>(poly.size());
    for (int k = 0; k < n - 1; k++) {
        const Pt a = poly[static_cast<size_t>(((top + step * k) % n + n) % n)];
        const Pt b = poly[static_cast<size_t>(((top + step * (k + 1)) % n + n) % n)];
        if (b.y < a.y) {
            return false;
        }
        if (b.y > a.y && a.y <= y && y < b.y) {
            *pos = static_cast<int64_t>(a.x) * 65536 + (left ? 32768 : 0) +
                   static_cast<int64_t>(y - a.y) * ref_slope(b.x - a.x, b.y - a.y);
            return true;
        }
    }
    return false;
}

// Is pixel (x, y) painted by a counter-clockwise polygon under the fill rule?
bool reference_inside(const std::vector<Pt>& poly, int32_t x, int32_t y) {
    int top = 0;
    for (int i = 0; i < static_cast<int>(poly.size()); i++) {
        if (poly[static_cast<size_t>(i)].y <= poly[static_cast<size_t>(top)].y) {
            top = i;
        }
    }
    int64_t l = 0;
    int64_t r = 0;
    if (!chain_position(poly, top, +1, true, y, &l) ||
        !chain_position(poly, top, -1, false, y, &r)) {
        return false;
    }
    return floor16(l) <= x && x <= floor16(r);
}

PixelSet reference(const std::vector<Pt>& poly, int x0, int y0, int x1, int y1) {
    PixelSet s;
    for (int y = y0; y <= y1; y++) {
        for (int x = x0; x <= x1; x++) {
            if (reference_inside(poly, x, y)) {
                s.insert({x, y});
            }
        }
    }
    return s;
}

int64_t twice_area(const std::vector<Pt>& p) {
    int64_t a = 0;
    for (size_t i = 0; i < p.size(); i++) {
        const Pt u = p[i];
        const Pt v = p[(i + 1) % p.size()];
        a += static_cast<int64_t>(u.x) * v.y - static_cast<int64_t>(v.x) * u.y;
    }
    return a;
}

// Counter-clockwise as seen on the screen (y down): the shoelace sum is negative.
void make_screen_ccw(std::vector<Pt>& p) {
    if (twice_area(p) > 0) {
        std::reverse(p.begin(), p.end());
    }
}

int64_t cross(Pt o, Pt a, Pt b) {
    return static_cast<int64_t>(a.x - o.x) * (b.y - o.y) -
           static_cast<int64_t>(a.y - o.y) * (b.x - o.x);
}

// Strictly convex hull (monotone chain).
std::vector<Pt> hull(std::vector<Pt> pts) {
    std::sort(pts.begin(), pts.end(),
              [](Pt a, Pt b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    pts.erase(
        std::unique(pts.begin(), pts.end(), [](Pt a, Pt b) { return a.x == b.x && a.y == b.y; }),
        pts.end());
    if (pts.size() < 3) {
        return pts;
    }
    std::vector<Pt> h(2 * pts.size());
    size_t k = 0;
    for (size_t i = 0; i < pts.size(); i++) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], pts[i]) <= 0)
            k--;
        h[k++] = pts[i];
    }
    for (size_t i = pts.size() - 1, t = k + 1; i > 0; i--) {
        while (k >= t && cross(h[k - 2], h[k - 1], pts[i - 1]) <= 0)
            k--;
        h[k++] = pts[i - 1];
    }
    h.resize(k - 1);
    return h;
}

std::vector<int16_t> as_list(const std::vector<Pt>& p) {
    std::vector<int16_t> v;
    for (const Pt& q : p) {
        v.push_back(static_cast<int16_t>(q.x));
        v.push_back(static_cast<int16_t>(q.y));
    }
    return v;
}

// A random convex polygon inside the screen, counter-clockwise, starting anywhere.
std::vector<Pt> random_convex(std::mt19937& rng) {
    for (;;) {
        std::uniform_int_distribution<int> size_kind(0, 3);
        const int kind = size_kind(rng);
        const int w = kind == 0 ? 12 : kind == 1 ? 60 : 320;
        const int h = kind == 0 ? 12 : kind == 1 ? 60 : 200;
        std::uniform_int_distribution<int> ox(0, 320 - w);
        std::uniform_int_distribution<int> oy(0, 200 - h);
        const int x0 = ox(rng);
        const int y0 = oy(rng);
        std::uniform_int_distribution<int> px(x0, x0 + w - 1);
        std::uniform_int_distribution<int> py(y0, y0 + h - 1);
        std::uniform_int_distribution<int> count(3, kind == 3 ? 120 : 12);
        std::vector<Pt> pts(static_cast<size_t>(count(rng)));
        for (Pt& p : pts) {
            p = Pt{px(rng), py(rng)};
        }
        std::vector<Pt> poly = hull(pts);
        if (poly.size() < 3 || poly.size() > FILL_MAX_VERTICES) {
            continue;
        }
        make_screen_ccw(poly);
        std::uniform_int_distribution<size_t> start(0, poly.size() - 1);
        std::rotate(poly.begin(), poly.begin() + static_cast<long>(start(rng)), poly.end());
        return poly;
    }
}

class FillReference : public FillTest {};

TEST_F(FillReference, FastpolyMatchesTheReference) {
    std::mt19937 rng(20261222);
    for (int trial = 0; trial < 300; trial++) {
        const std::vector<Pt> poly = random_convex(rng);
        const std::vector<int16_t> list = as_list(poly);
        clear(0);
        load_color(77);
        fastpoly(static_cast<int>(poly.size()), list.data());
        ASSERT_EQ(painted(0), reference(poly, 0, 0, 319, 199)) << "trial " << trial;
    }
}

// The plain way to paint what the reference decides: every row's span byte by byte, the
// map mask written before each byte. The adapter state a solid fill leaves behind (every
// word of memory, and the map mask register) must be this one.
void paint_spans_plainly(const std::vector<Pt>& poly, int rows) {
    for (int y = 0; y < rows; y++) {
        int xl = 320;
        int xr = -1;
        for (int x = 0; x < 320; x++) {
            if (reference_inside(poly, x, y)) {
                xl = std::min(xl, x);
                xr = std::max(xr, x);
            }
        }
        for (int b = xl >> 2; b <= (xr >> 2) && xl <= xr; b++) {
            uint8_t mask = 0;
            for (int p = 0; p < 4; p++) {
                const int x = 4 * b + p;
                mask = static_cast<uint8_t>(mask | ((x >= xl && x <= xr) ? 1 << p : 0));
            }
            outp(0x3C5, mask);
            vmem_write(static_cast<uint16_t>(y * 80 + b), 0);
        }
    }
}

// All four pages cleared, back in the latched state with colour 77.
void clear_memory() {
    for (int page = 0; page < 4; page++) {
        clr_page(page, 0);
    }
    setup_hdwe();
    load_color(77);
}

uint8_t map_mask_register() {
    outp(0x3C4, 0x02);
    return inp(0x3C5);
}

TEST_F(FillReference, FastpolyLeavesTheAdapterAsPlainSpanWritesDo) {
    std::mt19937 rng(1225);
    std::vector<std::vector<Pt>> polys;
    for (int trial = 0; trial < 40; trial++) {
        polys.push_back(random_convex(rng));
    }
    // Taller than the page (rows up to 599 of video memory), so that the writer has to
    // write out what it holds in the middle of the polygon.
    polys.push_back({{150, 0}, {3, 310}, {160, 599}, {318, 280}});
    polys.push_back({{20, 0}, {20, 599}, {23, 599}, {23, 0}});
    // Upright edges: bands of equal rows, the whole width among them, and a polygon whose
    // upright bands come between slanted ones.
    polys.push_back({{0, 0}, {0, 599}, {319, 599}, {319, 0}});
    polys.push_back({{0, 3}, {0, 150}, {319, 150}, {319, 3}});
    polys.push_back({{5, 10}, {5, 90}, {250, 90}, {250, 10}});
    polys.push_back({{100, 0}, {0, 40}, {0, 120}, {100, 190}, {319, 120}, {319, 40}});
    // One row across the whole width between edges one row tall that slant: painted as
    // whole rows or as a band, the same bytes and map mask.
    polys.push_back({{0, 5}, {2, 6}, {317, 6}, {319, 5}});
    polys.push_back({{150, 0}, {0, 30}, {3, 31}, {150, 60}, {316, 31}, {319, 30}});
    // Whole rows past the end of video memory: painted round it again.
    polys.push_back({{0, 0}, {0, 1000}, {319, 1000}, {319, 0}});
    for (size_t i = 0; i < polys.size(); i++) {
        const std::vector<Pt>& poly = polys[i];
        int rows = 0;
        for (const Pt& q : poly) {
            rows = std::max(rows, q.y);
        }
        const std::vector<int16_t> list = as_list(poly);
        clear_memory();
        fastpoly(static_cast<int>(poly.size()), list.data());
        const std::vector<uint32_t> filled = all_memory();
        const uint8_t filled_mask = map_mask_register();
        clear_memory();
        paint_spans_plainly(poly, rows);
        ASSERT_EQ(filled, all_memory()) << "polygon " << i;
        ASSERT_EQ(filled_mask, map_mask_register()) << "polygon " << i;
    }
}

// Palette entry of row y in a banded fill, as the shade ramp is described.
int band_entry(int colour, int y) {
    const int t = ((colour & 0x0F) + ((colour & 0x100) ? 16 : 0) + y) % 256;
    const int shade = (t & 0x10) ? 15 - (t & 0x0F) : (t & 0x0F);
    return (colour & 0xF0) + shade;
}

TEST_F(FillReference, MaskedFillWithFullMaskMatchesTheReference) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> colours(0, 0x1FF);
    for (int trial = 0; trial < 200; trial++) {
        const std::vector<Pt> poly = random_convex(rng);
        const std::vector<int16_t> list = as_list(poly);
        const int colour = colours(rng) | 0x10;  // keep the entries off 0
        clear(0);
        m_fastpoly(static_cast<int>(poly.size()), list.data(), colour, 0xFF, 0x00);
        const PixelSet expected = reference(poly, 0, 0, 319, 199);
        ASSERT_EQ(painted(0), expected) << "trial " << trial;
        for (const Pixel& p : expected) {
            ASSERT_EQ(pixel(0, p.first, p.second), band_entry(colour, p.second))
                << "trial " << trial << " at " << p.first << "," << p.second;
        }
    }
}

TEST_F(FillReference, FastriMatchesTheReference) {
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> px(0, 319);
    std::uniform_int_distribution<int> py(0, 199);
    for (int trial = 0; trial < 300; trial++) {
        std::vector<Pt> tri = {{px(rng), py(rng)}, {px(rng), py(rng)}, {px(rng), py(rng)}};
        if (twice_area(tri) == 0) {
            continue;  // collinear: fastri draws nothing, fastpoly a line (tested apart)
        }
        make_screen_ccw(tri);
        clear(0);
        load_color(5);
        fastri(pack_point(static_cast<int16_t>(tri[0].x), static_cast<int16_t>(tri[0].y)),
               pack_point(static_cast<int16_t>(tri[1].x), static_cast<int16_t>(tri[1].y)),
               pack_point(static_cast<int16_t>(tri[2].x), static_cast<int16_t>(tri[2].y)));
        // (On the screen two edges from one vertex never round to the same slope unless
        // the points are collinear, so fastri's equal-slope rule does not fire here.)
        ASSERT_EQ(painted(0), reference(tri, 0, 0, 319, 199)) << "trial " << trial;
    }
}

// Triangles of either winding that reach outside the screen, through poly3, against the
// reference (on the counter-clockwise order of the same points) clipped to the window.
TEST_F(FillReference, Poly3MatchesTheClippedReference) {
    std::mt19937 rng(4242);
    std::uniform_int_distribution<int> px(-200, 520);
    std::uniform_int_distribution<int> py(-150, 350);
    struct Window {
        int16_t l, r, t, b;
    };
    const Window windows[] = {{0, 319, 0, 199}, {17, 250, 9, 170}};
    int drawn = 0;
    for (const Window& w : windows) {
        l_clip = w.l;
        r_clip = w.r;
        t_clip = w.t;
        b_clip = w.b;
        for (int trial = 0; trial < 300; trial++) {
            std::vector<Pt> tri = {{px(rng), py(rng)}, {px(rng), py(rng)}, {px(rng), py(rng)}};
            if (twice_area(tri) == 0) {
                continue;
            }
            // poly3 chooses the side of its long edge by comparing rounded slopes; when
            // the two slopes from the top round to the same value the side is a tie.
            std::vector<Pt> by_y = tri;
            std::stable_sort(by_y.begin(), by_y.end(), [](Pt a, Pt b) { return a.y < b.y; });
            if (by_y[0].y != by_y[1].y && by_y[1].y != by_y[2].y &&
                ref_slope(by_y[1].x - by_y[0].x, by_y[1].y - by_y[0].y) ==
                    ref_slope(by_y[2].x - by_y[0].x, by_y[2].y - by_y[0].y)) {
                continue;
            }
            clear(0);
            poly3(static_cast<int16_t>(tri[0].x), static_cast<int16_t>(tri[0].y),
                  static_cast<int16_t>(tri[1].x), static_cast<int16_t>(tri[1].y),
                  static_cast<int16_t>(tri[2].x), static_cast<int16_t>(tri[2].y), 33);
            std::vector<Pt> ccw = tri;
            make_screen_ccw(ccw);
            const PixelSet expected = reference(ccw, w.l, w.t, w.r, w.b);
            drawn += expected.empty() ? 0 : 1;
            ASSERT_EQ(painted(0), expected) << "trial " << trial;
        }
    }
    EXPECT_GT(drawn, 300);  // most of the random triangles do reach the window
}

}  // namespace
}  // namespace fill_test

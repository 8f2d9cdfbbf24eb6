// fastpoly against a plain form of its edge walk on random vertex lists of every kind it
// may be handed: small and tall, convex or not, degenerate, with vertices near and past the
// columns where 16.16 positions wrap, and rows whose byte offsets wrap round video memory.
//
// The plain form takes each row on its own: on each chain from the top vertex it finds the
// edge that covers the row (none once the chain rises or ends), puts the edge there in
// 32-bit wrapping arithmetic, and writes the span's bytes one at a time, each after its
// map mask. Every word of video memory and the map mask register must come out the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "test_fill_fixture.h"

using namespace hvr;

namespace fill_test {
namespace {

using List = std::vector<int16_t>;  // x, y pairs

int32_t wrapped_slope(int32_t dx, int32_t dy) {
    int64_t q = static_cast<int64_t>(dx) * 65536 / dy;
    if (q > 0) {
        q++;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(q)));
}

// Position at row y of the edge that covers it on the chain from `top` in direction
// `step`, as the 32-bit number that stepping row by row would hold; false when the chain
// rises or ends before any edge covers y.
bool plain_position(const List& p, int top, int step, bool left, int32_t y, int32_t* pos) {
    const int n = static_cast<int>(p.size() / 2);
    for (int k = 0; k < n - 1; k++) {
        const int a = ((top + step * k) % n + n) % n;
        const int b = ((top + step * (k + 1)) % n + n) % n;
        const int32_t ax = p[static_cast<size_t>(2 * a)];
        const int32_t ay = p[static_cast<size_t>(2 * a + 1)];
        const int32_t bx = p[static_cast<size_t>(2 * b)];
        const int32_t by = p[static_cast<size_t>(2 * b + 1)];
        if (by < ay) {
            return false;
        }
        if (by > ay && ay <= y && y < by) {
            const uint32_t start = static_cast<uint32_t>(ax) * 65536u + (left ? 32768u : 0u);
            const uint32_t steps = static_cast<uint32_t>(y - ay);
            *pos = static_cast<int32_t>(
                start + steps * static_cast<uint32_t>(wrapped_slope(bx - ax, by - ay)));
            return true;
        }
    }
    return false;
}

void paint_plainly(const List& p) {
    const int n = static_cast<int>(p.size() / 2);
    if (n < 1 || n > FILL_MAX_VERTICES) {
        return;
    }
    int top = 0;
    int32_t y0 = p[1];
    int32_t y1 = p[1];
    for (int i = 0; i < n; i++) {
        const int32_t y = p[static_cast<size_t>(2 * i + 1)];
        if (y <= y0) {
            top = i;
            y0 = y;
        }
        y1 = y > y1 ? y : y1;
    }
    for (int32_t y = y0; y < y1; y++) {
        int32_t l = 0;
        int32_t r = 0;
        if (!plain_position(p, top, +1, true, y, &l) || !plain_position(p, top, -1, false, y, &r)) {
            continue;
        }
        const int32_t xl = l >> 16;
        const int32_t xr = r >> 16;
        const uint32_t row = static_cast<uint32_t>(y) * 80u + dpaddr;
        for (int32_t b = xl >> 2; b <= xr >> 2; b++) {
            uint8_t mask = 0;
            for (int32_t q = 0; q < 4; q++) {
                const int32_t x = 4 * b + q;
                mask = static_cast<uint8_t>(mask | ((x >= xl && x <= xr) ? 1 << q : 0));
            }
            outp(0x3C5, mask);
            vmem_write(static_cast<uint16_t>(row + static_cast<uint32_t>(b)), 0);
        }
    }
}

uint8_t map_mask_register() {
    outp(0x3C4, 0x02);
    return inp(0x3C5);
}

class FillPlain : public FillTest {
  protected:
    // All of video memory cleared and the colour table written again (rows above the
    // screen reach it), the latched state, colour 77, drawing on `page`.
    static void fresh(int page) {
        set_gmode();
        set_drawpage(page);
        setup_hdwe();
        load_color(77);
    }
    static void expect_plain(const List& p, int page, const char* kind, int trial) {
        fresh(page);
        fastpoly(static_cast<int>(p.size() / 2), p.data());
        const std::vector<uint32_t> filled = all_memory();
        const uint8_t filled_mask = map_mask_register();
        fresh(page);
        paint_plainly(p);
        std::string list;
        for (int16_t v : p) {
            list += " " + std::to_string(v);
        }
        ASSERT_EQ(filled, all_memory()) << kind << " trial " << trial << ":" << list;
        ASSERT_EQ(filled_mask, map_mask_register()) << kind << " trial " << trial;
    }
};

// A list of n points with x in [x0, x1] and y in [y0, y1].
List random_list(std::mt19937& rng, int n, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    std::uniform_int_distribution<int32_t> px(x0, x1);
    std::uniform_int_distribution<int32_t> py(y0, y1);
    List p;
    for (int i = 0; i < n; i++) {
        p.push_back(static_cast<int16_t>(px(rng)));
        p.push_back(static_cast<int16_t>(py(rng)));
    }
    return p;
}

// n points round an ellipse, counter-clockwise on the screen, from a random start; the
// rounding to whole pixels leaves some of them flat, upright or not quite convex.
List ellipse(std::mt19937& rng, int n, int32_t cx, int32_t cy, int32_t rx, int32_t ry) {
    std::uniform_real_distribution<double> turn(0.0, 6.283185307179586);
    const double start = turn(rng);
    List p;
    for (int i = 0; i < n; i++) {
        // Angles falling: with y down, that runs counter-clockwise on the screen.
        const double a = start - 6.283185307179586 * i / n;
        p.push_back(static_cast<int16_t>(cx + static_cast<int32_t>(rx * std::cos(a))));
        p.push_back(static_cast<int16_t>(cy + static_cast<int32_t>(ry * std::sin(a))));
    }
    return p;
}

TEST_F(FillPlain, SmallListsOnTheScreen) {
    std::mt19937 rng(2512);
    std::uniform_int_distribution<int> count(1, 8);
    std::uniform_int_distribution<int> page(0, 3);
    for (int trial = 0; trial < 400; trial++) {
        std::uniform_int_distribution<int32_t> ox(0, 300);
        std::uniform_int_distribution<int32_t> oy(0, 180);
        const int32_t x = ox(rng);
        const int32_t y = oy(rng);
        expect_plain(random_list(rng, count(rng), x, x + 19, y, y + 19), page(rng), "random",
                     trial);
    }
}

TEST_F(FillPlain, ConvexOutlinesOfEverySize) {
    std::mt19937 rng(1912);
    std::uniform_int_distribution<int> count(3, FILL_MAX_VERTICES);
    std::uniform_int_distribution<int> radius(1, 159);
    std::uniform_int_distribution<int> page(0, 3);
    for (int trial = 0; trial < 300; trial++) {
        const int32_t rx = radius(rng);
        const int32_t ry = radius(rng);
        std::uniform_int_distribution<int32_t> cx(rx, 319 - rx);
        std::uniform_int_distribution<int32_t> cy(0, 199);
        expect_plain(ellipse(rng, count(rng), cx(rng), cy(rng), rx, ry), page(rng), "convex",
                     trial);
    }
}

// Upright edges, the whole width among them (bands of equal rows), beside slanted ones
// and alone.
TEST_F(FillPlain, UprightAndWholeWidthBands) {
    std::mt19937 rng(77);
    const int32_t xs[] = {0, 0, 1, 3, 4, 100, 316, 318, 319, 319};
    std::uniform_int_distribution<size_t> pick(0, std::size(xs) - 1);
    std::uniform_int_distribution<int32_t> py(0, 240);
    for (int trial = 0; trial < 200; trial++) {
        const int32_t a = py(rng);
        const int32_t b = py(rng);
        const int32_t c = py(rng);
        const int32_t l = xs[pick(rng)];
        const int32_t r = xs[pick(rng)];
        // Top edge, left side down with a kink, bottom, right side up with a kink.
        const List p = {static_cast<int16_t>(l),
                        static_cast<int16_t>(a),
                        static_cast<int16_t>(l),
                        static_cast<int16_t>(a + b),
                        static_cast<int16_t>(xs[pick(rng)]),
                        static_cast<int16_t>(a + b + c),
                        static_cast<int16_t>(r),
                        static_cast<int16_t>(a + b + c),
                        static_cast<int16_t>(r),
                        static_cast<int16_t>(a + c)};
        expect_plain(p, 0, "upright", trial);
        // The same sides without kinks: one band from a flat top to a flat bottom, one row
        // tall and up to past the end of video memory among them, on every page.
        const auto bottom = static_cast<int16_t>(a + 1 + b % 64);
        const List band = {static_cast<int16_t>(l), static_cast<int16_t>(a),
                           static_cast<int16_t>(l), bottom,
                           static_cast<int16_t>(r), bottom,
                           static_cast<int16_t>(r), static_cast<int16_t>(a)};
        expect_plain(band, trial & 3, "upright band", trial);
    }
}

// Taller than the spans a solid fill holds back, and past the end of video memory.
TEST_F(FillPlain, TallPolygons) {
    std::mt19937 rng(600);
    std::uniform_int_distribution<int> count(3, 12);
    std::uniform_int_distribution<int32_t> height(200, 1400);
    for (int trial = 0; trial < 40; trial++) {
        const int32_t h = height(rng);
        expect_plain(ellipse(rng, count(rng), 160, h, 160, h), trial & 3, "tall", trial);
        expect_plain(random_list(rng, count(rng), 0, 319, 0, h), trial & 3, "tall list", trial);
    }
    // Round the 256 rows a solid fill holds back at once: slanted sides, a span to each row.
    for (int32_t h = 250; h <= 262; h++) {
        const int32_t y = (h & 1) != 0 ? -40 : 3;
        const List quad = {10,
                           static_cast<int16_t>(y),
                           static_cast<int16_t>(10 + h / 3),
                           static_cast<int16_t>(y + h),
                           300,
                           static_cast<int16_t>(y + h - 7),
                           static_cast<int16_t>(300 - h / 5),
                           static_cast<int16_t>(y + 2)};
        expect_plain(quad, h & 3, "held rows", h);
    }
}

// Columns round +-16384, where a 16.16 position nears a quarter of the 32-bit range, and
// round +-32768, where it wraps; rows anywhere in the 16-bit range.
TEST_F(FillPlain, FarColumnsAndRows) {
    std::mt19937 rng(32768);
    const int32_t centres[] = {-32768, -32700, -16385, -16384, -16300, 0,
                               160,    16300,  16383,  16384,  32700,  32767};
    std::uniform_int_distribution<size_t> pick(0, std::size(centres) - 1);
    std::uniform_int_distribution<int> count(1, 6);
    std::uniform_int_distribution<int32_t> spread(0, 120);
    std::uniform_int_distribution<int32_t> row(-32768, 32767 - 40);
    for (int trial = 0; trial < 600; trial++) {
        const int32_t c = centres[pick(rng)];
        const int32_t s = spread(rng);
        const int32_t x0 = std::max(c - s, int32_t{-32768});
        const int32_t x1 = std::min(c + s, int32_t{32767});
        const int32_t y = trial % 3 == 0 ? row(rng) : 0;
        List p = random_list(rng, count(rng), x0, x1, y, y + 30);
        if (trial % 4 == 0) {
            // One vertex on the screen: an edge from there out to the far columns.
            p[0] = static_cast<int16_t>(spread(rng));
        }
        expect_plain(p, static_cast<int>(trial & 3), "far", trial);
    }
    // Edges across more than half the 16-bit range of columns, a few rows tall.
    std::uniform_int_distribution<int32_t> height(1, 6);
    for (int trial = 0; trial < 60; trial++) {
        const int32_t y = row(rng);
        const int32_t x0 = trial % 3 == 0 ? -32768 : trial % 3 == 1 ? -16384 : -20000;
        const int32_t x1 = trial % 3 == 0 ? 20000 : 32767;
        List p = random_list(rng, count(rng) + 1, x0, x1, y, y + height(rng));
        p[0] = static_cast<int16_t>((trial & 1) != 0 ? x1 : x0);
        expect_plain(p, static_cast<int>(trial & 3), "across", trial);
    }
}

// The small shapes most polygons drawn are, flat tops and bottoms among them, each list
// started from every one of its vertices, at the left and right ends of the rows and at the
// top and bottom of every page (the last page's lowest rows reach past video memory).
TEST_F(FillPlain, SmallShapesFromEveryStartAtThePageEnds) {
    const List shapes[] = {
        {0, 0, 4, 6, 9, 0},             // triangle, flat top
        {5, 0, 0, 7, 10, 7},            // triangle, flat bottom
        {3, 0, 0, 5, 8, 9},             // triangle of two bands
        {6, 0, 0, 1, 2, 2},             // triangle of two one-row bands
        {0, 0, 3, 1, 6, 0},             // triangle one row tall
        {5, 0, 10, 7, 0, 7},            // triangle, the other winding
        {2, 0, 0, 5, 12, 5, 9, 0},      // quad, flat top and bottom
        {3, 0, 0, 6, 8, 6, 11, 0},      // parallelogram
        {0, 0, 0, 1, 7, 1, 7, 0},       // quad one row tall
        {5, 0, 0, 4, 5, 9, 10, 4},      // diamond
        {4, 0, 0, 3, 6, 9, 12, 2},      // quad of three bands
        {0, 3, 4, 3, 8, 3, 2, 3},       // quad on one row
        {0, 0, 0, 5, 1, 5, 1, 0},       // upright sides
        {2, 0, 0, 2, 3, 6, 8, 4, 7, 1}  // five vertices
    };
    const int32_t columns[] = {0, 306};
    const int32_t rows[] = {0, 190, 196};
    int trial = 0;
    for (const List& shape : shapes) {
        const size_t n = shape.size() / 2;
        for (size_t start = 0; start < n; start++) {
            for (int32_t x0 : columns) {
                for (int32_t y0 : rows) {
                    List p;
                    for (size_t k = 0; k < n; k++) {
                        const size_t i = (start + k) % n;
                        p.push_back(static_cast<int16_t>(x0 + shape[2 * i]));
                        p.push_back(static_cast<int16_t>(y0 + shape[2 * i + 1]));
                    }
                    for (int page = 0; page < 4; page++) {
                        expect_plain(p, page, "shape", trial);
                    }
                    trial++;
                }
            }
        }
    }
}

TEST_F(FillPlain, DegenerateLists) {
    const List cases[] = {
        {50, 50},                                // one point
        {10, 10, 30, 40},                        // two points: an edge down and back
        {30, 40, 10, 10},                        //
        {10, 10, 40, 10, 70, 10},                // all on one row
        {10, 10, 10, 10, 10, 10, 10, 10},        // one point four times
        {10, 10, 20, 20, 30, 30},                // collinear
        {10, 10, 10, 10, 5, 30, 5, 30, 40, 30},  // repeated vertices
        {20, 0, 20, 1, 21, 1, 21, 0},            // one row tall
        {100, 5, 90, 6, 95, 7, 110, 7, 120, 6},  // rows of one and two
        {0, 0, 5, 20, 10, 5, 15, 20, 20, 0},     // a "W": cut where it rises
        {40, 40, 10, 10, 70, 10},                // the other winding
    };
    int trial = 0;
    for (const List& p : cases) {
        expect_plain(p, 0, "degenerate", trial++);
    }
}

}  // namespace
}  // namespace fill_test

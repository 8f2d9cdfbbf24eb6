// Input outside the fill engines' contract: more than 39 vertices, lists that are not
// convex, either winding. Whatever is drawn stays inside the draw page and inside the
// rows and columns that the points span; the engines' arrays are never overrun (the
// sanitizer builds check the latter).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "test_fill_fixture.h"

using namespace hvr;

namespace fill_test {
namespace {

struct Bounds {
    int x0 = 319, y0 = 199, x1 = 0, y1 = 0;
};

Bounds bounds_of(const std::vector<int16_t>& list) {
    Bounds b;
    for (size_t i = 0; i < list.size(); i += 2) {
        b.x0 = std::min<int>(b.x0, list[i]);
        b.x1 = std::max<int>(b.x1, list[i]);
        b.y0 = std::min<int>(b.y0, list[i + 1]);
        b.y1 = std::max<int>(b.y1, list[i + 1]);
    }
    return b;
}

// A regular-ish convex polygon of n vertices around (160, 100), counter-clockwise on the
// screen.
std::vector<int16_t> circle(int n) {
    std::vector<int16_t> v;
    for (int i = 0; i < n; i++) {
        const double a = 2.0 * 3.14159265358979 * i / n;
        v.push_back(static_cast<int16_t>(160 + 90 * std::sin(a)));
        v.push_back(static_cast<int16_t>(100 - 90 * std::cos(a)));
    }
    // Going forward from the top must run down the left side: reverse if needed.
    std::vector<int16_t> r;
    for (int i = n - 1; i >= 0; i--) {
        r.push_back(v[static_cast<size_t>(2 * i)]);
        r.push_back(v[static_cast<size_t>(2 * i + 1)]);
    }
    return r;
}

class FillSafety : public FillTest {
  protected:
    // Draws with each engine in turn on page `page` and checks that video memory outside
    // the page's rows y0..y1-1 and columns x0..x1 is unchanged.
    void check_contained(const std::vector<int16_t>& list, int page) {
        const int n = static_cast<int>(list.size() / 2);
        const Bounds b = bounds_of(list);
        for (int engine = 0; engine < 2; engine++) {
            for (int p = 0; p < 4; p++) {
                clear(p);
            }
            const auto before = all_memory();
            set_drawpage(page);
            if (engine == 0) {
                load_color(9);
                fastpoly(n, list.data());
            } else {
                m_fastpoly(n, list.data(), 0x0130, 0xAA, 0xFF);
            }
            set_drawpage(0);
            const auto after = all_memory();
            for (uint32_t o = 0; o < 65536; o++) {
                if (after[o] == before[o]) {
                    continue;
                }
                const uint32_t start = static_cast<uint32_t>(page) * 16000;
                ASSERT_TRUE(o >= start && o < start + 16000) << "offset " << o;
                const int y = static_cast<int>(o - start) / 80;
                const int xb = static_cast<int>(o - start) % 80;
                ASSERT_GE(y, b.y0);
                ASSERT_LT(y, b.y1);
                ASSERT_GE(xb, b.x0 >> 2);
                ASSERT_LE(xb, b.x1 >> 2);
            }
            for (const Pixel& q : painted(page)) {
                ASSERT_GE(q.first, b.x0);
                ASSERT_LE(q.first, b.x1);
            }
        }
    }
};

TEST_F(FillSafety, ThirtyNineVerticesFill) {
    const std::vector<int16_t> list = circle(39);
    load_color(9);
    fastpoly(39, list.data());
    EXPECT_GT(painted(0).size(), 20000u);
    check_contained(list, 2);
}

TEST_F(FillSafety, MoreThanThirtyNineVerticesDrawNothing) {
    for (int n : {40, 41, 64, 1000}) {
        const std::vector<int16_t> list = circle(n);
        const auto before = all_memory();
        load_color(9);
        fastpoly(n, list.data());
        m_fastpoly(n, list.data(), 0x0030, 0xFF, 0x00);
        EXPECT_EQ(all_memory(), before) << n << " vertices";
    }
}

TEST_F(FillSafety, NoVerticesOrNegativeCountDrawNothing) {
    const std::vector<int16_t> list = {10, 10, 20, 20, 0, 30};
    const auto before = all_memory();
    load_color(9);
    fastpoly(0, list.data());
    fastpoly(-3, list.data());
    m_fastpoly(0, list.data(), 0x0030, 0xFF, 0x00);
    EXPECT_EQ(all_memory(), before);
}

TEST_F(FillSafety, ReversedWindingStaysInside) {
    std::vector<int16_t> list = circle(20);
    std::vector<int16_t> reversed;
    for (int i = 19; i >= 0; i--) {
        reversed.push_back(list[static_cast<size_t>(2 * i)]);
        reversed.push_back(list[static_cast<size_t>(2 * i + 1)]);
    }
    check_contained(reversed, 1);
    load_color(9);
    fastpoly(20, reversed.data());
    EXPECT_LE(painted(0).size(), 1u);  // at most the pixel of the top vertex
}

TEST_F(FillSafety, RandomNonConvexListsStayInsideThePage) {
    std::mt19937 rng(31337);
    std::uniform_int_distribution<int> count(3, 39);
    std::uniform_int_distribution<int> px(0, 319);
    std::uniform_int_distribution<int> py(0, 199);
    std::uniform_int_distribution<int> page(0, 3);
    for (int trial = 0; trial < 60; trial++) {
        std::vector<int16_t> list;
        const int n = count(rng);
        for (int i = 0; i < n; i++) {
            list.push_back(static_cast<int16_t>(px(rng)));
            list.push_back(static_cast<int16_t>(py(rng)));
        }
        SCOPED_TRACE(trial);
        check_contained(list, page(rng));
    }
}

TEST_F(FillSafety, NonConvexListIsCutAtTheFirstRisingEdge) {
    // A "W": the left chain goes down, rises to (10, 5), then down again.
    const std::vector<int16_t> w = {0, 0, 5, 20, 10, 5, 15, 20, 20, 0};
    load_color(9);
    fastpoly(5, w.data());
    for (const Pixel& q : painted(0)) {
        EXPECT_LT(q.second, 20);
    }
    check_contained(w, 3);
}

}  // namespace
}  // namespace fill_test

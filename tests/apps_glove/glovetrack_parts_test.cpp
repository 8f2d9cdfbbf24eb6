// glovetrack's square: position and size from a record, the erase of the previous
// square, and the frozen square of keypad code 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "apps/glovetrack/track.h"
#include "pc/bgi.h"
#include "pc/pc.h"

using namespace hvr;
using namespace glovetrack;

namespace {

// The casts need x, y and z within -128 to 127. The tests leave rot and fingers unset because the
// square is placed from x, y and z alone.
GLOVE_DATA record(int x, int y, int z, int keys) {
    GLOVE_DATA g;
    g.x = static_cast<int8_t>(x);
    g.y = static_cast<int8_t>(y);
    g.z = static_cast<int8_t>(z);
    g.keys = static_cast<uint8_t>(keys);
    return g;
}

// The white pixels on the screen.
std::vector<std::pair<int, int>> white() {
    // The scan goes row by row, left to right, and outline() lists its points in the same order,
    // so the tests can compare the two vectors with ==.
    std::vector<std::pair<int, int>> lit;
    for (int y = 0; y < bgi_height; ++y) {
        for (int x = 0; x < bgi_width; ++x) {
            if (bgi_pixel(x, y) == 15) {
                lit.emplace_back(x, y);
            }
        }
    }
    return lit;
}

// The white outline of the square from (l, t) to (r, b).
std::vector<std::pair<int, int>> outline(int l, int t, int r, int b) {
    std::vector<std::pair<int, int>> lit;
    for (int y = t; y <= b; ++y) {
        for (int x = l; x <= r; ++x) {
            if (x == l || x == r || y == t || y == b) {
                lit.emplace_back(x, y);
            }
        }
    }
    return lit;
}

class glovetrack_parts : public ::testing::Test {
  protected:
    void SetUp() override {
        pc_reset();
        bgi_set_graphics_available(true);
        int driver = DETECT, mode = 0;
        initgraph(&driver, &mode, "");
        cleardevice();
    }
    void TearDown() override { closegraph(); }
    // Googletest builds a new fixture object for each test, so no test sees the record another one
    // left here.
    GLOVE_DATA previous;
};

TEST_F(glovetrack_parts, squares_of_records) {
    struct square_case {
        int x, y, z;
        int l, t, r, b;
    };
    // The centre is (320 + 2x, 240 - 2y) and the half-size is z + 30. For 10, -5, 20 that gives
    // (340, 250) and 50, hence 290, 200, 390, 300. At z -30 the square shrinks to one pixel; at
    // -40 the half-size is -10, and the swapped corners still span 310 to 330.
    for (square_case c :
         {square_case{0, 0, 0, 290, 210, 350, 270}, square_case{10, -5, 20, 290, 200, 390, 300},
          square_case{0, 0, -30, 320, 240, 320, 240}, square_case{0, 0, -40, 310, 230, 330, 250},
          square_case{-128, 127, 127, -93, -171, 221, 143}}) {
        cleardevice();
        previous = GLOVE_DATA{};
        update_picture(&previous, record(c.x, c.y, c.z, 0xFF));
        std::vector<std::pair<int, int>> expected;
        for (auto p : outline(c.l, c.t, c.r, c.b)) {
            // The last case is centred on (64, -14) with half-size 157, so only parts of its right
            // and bottom edges are on the screen; the rest must be clipped, not wrapped.
            if (p.first >= 0 && p.second >= 0 && p.first < bgi_width && p.second < bgi_height) {
                expected.push_back(p);
            }
        }
        std::sort(expected.begin(), expected.end(), [](auto a, auto b) {
            return a.second != b.second ? a.second < b.second : a.first < b.first;
        });
        EXPECT_EQ(white(), expected) << c.x << "," << c.y << "," << c.z;
        EXPECT_EQ(previous.z, c.z);
    }
}

TEST_F(glovetrack_parts, first_update_erases_nothing_visible_then_moves) {
    update_picture(&previous, record(10, -5, 20, 0xFF));
    EXPECT_EQ(white(), outline(290, 200, 390, 300));
    update_picture(&previous, record(0, 0, 0, 0xFF));
    EXPECT_EQ(white(), outline(290, 210, 350, 270)) << "the old square is gone";
}

TEST_F(glovetrack_parts, keypad_code_2_freezes_the_square) {
    update_picture(&previous, record(0, 0, 0, 0xFF));
    // x differs each time round, yet previous keeps the record of the square on the screen. The
    // update that ends the freeze needs it to erase the right square.
    for (int i = 0; i < 5; ++i) {
        update_picture(&previous, record(10 + i, -5, 20, 2));
        EXPECT_EQ(white(), outline(290, 210, 350, 270));
        EXPECT_EQ(previous.x, 0);
    }
    update_picture(&previous, record(10, -5, 20, 3));
    EXPECT_EQ(white(), outline(290, 200, 390, 300)) << "the frozen square is erased";
}

}  // namespace

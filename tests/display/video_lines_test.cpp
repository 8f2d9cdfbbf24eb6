// The line drawer against exact pixel lists and a plain per-pixel reference, the clipper's
// records, and clipline / vgalines.
#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "video_fixture.h"

using namespace hvr;

namespace {

using PixelSet = std::set<std::pair<int, int>>;

// The set of lit pixels of a page (non-zero values).
PixelSet lit(int page) {
    PixelSet s;
    for (int y = 0; y < 200; y++) {
        for (int x = 0; x < 320; x++) {
            // A line drawn in colour 0 would be missing here, so the tests that compare with lit()
            // paint in a non-zero colour on an empty page.
            if (pixel(page, x, y) != 0) {
                s.insert({x, y});
            }
        }
    }
    return s;
}

// The same line, one pixel at a time, slow and obvious: end points ordered left to right,
// then the decision variable of the major axis.
PixelSet reference_line(int x1, int y1, int x2, int y2) {
    PixelSet s;
    if (x1 == x2) {
        // Both end rows are included, so a line of one point still yields its single pixel.
        for (int y = std::min(y1, y2); y <= std::max(y1, y2); y++) {
            s.insert({x1, y});
        }
        return s;
    }
    // The order of the ends changes the result, because a tie always takes the minor step. From
    // (0, 0) to (2, 1) the middle pixel is (1, 1); walked from the right it would be (1, 0).
    // Swapping gives both directions the same pixels.
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    int dx = x2 - x1;
    int dy = std::abs(y2 - y1);
    int sy = y2 > y1 ? 1 : -1;
    // An exact diagonal counts as x-major. Its d then starts at dx and the later steps add 0, so y
    // moves with every x.
    bool x_major = dy <= dx;
    int major = x_major ? dx : dy;
    int minor = x_major ? dy : dx;
    // The sign of d tells whether the minor axis moves too. For (0, 0) to (7, 3) it starts at 6 -
    // 7 = -1, so the first step stays in row 0; adding 6 makes it 5, so the second goes to row 1
    // and d drops by 8 to -3.
    int d = 2 * minor - major;
    int x = x1;
    int y = y1;
    // Running up to and including major gives major + 1 pixels, so both end points are painted.
    for (int i = 0; i <= major; i++) {
        s.insert({x, y});
        if (x_major) {
            x++;
        } else {
            y += sy;
        }
        if (d < 0) {
            d += 2 * minor;
        } else {
            d += 2 * (minor - major);
            if (x_major) {
                y += sy;
            } else {
                x++;
            }
        }
    }
    return s;
}

// Drawing goes between setup_hdwe and reset_hdwe, here and in the tests that call the line
// routines directly; pixels are read back only after the reset.
void draw(int x1, int y1, int x2, int y2, int colour) {
    setup_hdwe();
    vgaline(x1, y1, x2, y2, colour);
    reset_hdwe();
}

}  // namespace

TEST_F(VideoTest, LinePaintsExactPixels) {
    struct Case {
        int x1, y1, x2, y2;
        PixelSet pixels;
    };
    const Case cases[] = {
        {5, 7, 5, 3, {{5, 3}, {5, 4}, {5, 5}, {5, 6}, {5, 7}}},
        {9, 4, 2, 4, {{2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}, {7, 4}, {8, 4}, {9, 4}}},
        {17, 33, 17, 33, {{17, 33}}},
        {0, 0, 4, 4, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
        {0, 0, 7, 3, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {7, 3}}},
        {7, 3, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {7, 3}}},
        {1, 9, 2, 9, {{1, 9}, {2, 9}}},  // inside one byte
        {3, 9, 4, 9, {{3, 9}, {4, 9}}},  // across a byte boundary
        {0, 0, 2, 6, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 5}, {2, 6}}},  // y-major
        {0, 6, 2, 0, {{0, 6}, {0, 5}, {1, 4}, {1, 3}, {1, 2}, {2, 1}, {2, 0}}},  // upwards
    };
    for (const Case& c : cases) {
        // The comparison is with the whole page, so pixels left by the case before would make this
        // one fail.
        SetUp();
        draw(c.x1, c.y1, c.x2, c.y2, 77);
        EXPECT_EQ(lit(0), c.pixels) << "line " << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        // lit() only tells zero from non-zero, so the colour itself is checked at one end point.
        EXPECT_EQ(pixel(0, c.x1, c.y1), 77);
    }
}

TEST_F(VideoTest, LineLatchesItsOwnColourAndUsesTheDrawPage) {
    set_drawpage(3);
    setup_hdwe();
    // A different colour is loaded first, to show that the line takes the one passed to vgaline.
    load_color(1);
    vgaline(10, 10, 200, 10, 0xAB);
    reset_hdwe();
    EXPECT_EQ(pixel(3, 10, 10), 0xAB);
    EXPECT_EQ(pixel(3, 200, 10), 0xAB);
    // Pixel 9 shares a byte offset with pixel 10 (columns 8 to 11), and 201 shares one with 200
    // (columns 200 to 203). A line that filled whole bytes at its ends would be caught here.
    EXPECT_EQ(pixel(3, 9, 10), 0);
    EXPECT_EQ(pixel(3, 201, 10), 0);
    EXPECT_EQ(lit(0), PixelSet{});
}

TEST_F(VideoTest, LinesMatchReferenceInEveryDirection) {
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> xs(0, 319);
    std::uniform_int_distribution<int> ys(0, 199);
    std::uniform_int_distribution<int> near(-9, 9);
    // The fixed seed repeats the same 300 lines on each run with a given library. A third are
    // short, a third nearly flat, and the rest keep their random end points across the page.
    for (int i = 0; i < 300; i++) {
        int x1 = xs(rng);
        int y1 = ys(rng);
        int x2 = xs(rng);
        int y2 = ys(rng);
        if (i % 3 == 0) {  // short lines: every byte phase and slope
            x2 = std::clamp(x1 + near(rng), 0, 319);
            y2 = std::clamp(y1 + near(rng), 0, 199);
        } else if (i % 3 == 1) {  // horizontal or nearly
            // Integer division turns -9 to 9 into -2 to 2, and -3 to 3 all become 0, so many of
            // these lines are exactly horizontal.
            y2 = std::clamp(y1 + near(rng) / 4, 0, 199);
        }
        clr_page(0, 0);
        draw(x1, y1, x2, y2, 200);
        ASSERT_EQ(lit(0), reference_line(x1, y1, x2, y2))
            << "line " << x1 << "," << y1 << " " << x2 << "," << y2;
    }
}

TEST_F(VideoTest, LineOverBackgroundChangesOnlyItsPixels) {
    // With colour 0 on a patterned page lit() is of no use, so the whole page is compared with its
    // earlier image. This also catches neighbours in a shared byte that lose their old value.
    fill_pattern(0, 2);
    auto before = page_image(0);
    draw(3, 150, 290, 20, 0);  // colour 0 over the pattern
    auto after = page_image(0);
    auto expected = reference_line(3, 150, 290, 20);
    for (int y = 0; y < 200; y++) {
        for (int x = 0; x < 320; x++) {
            uint8_t want =
                expected.count({x, y}) != 0 ? 0 : before[static_cast<size_t>(y * 320 + x)];
            ASSERT_EQ(after[static_cast<size_t>(y * 320 + x)], want) << x << "," << y;
        }
    }
}

TEST_F(VideoTest, ClipperRecords) {
    struct Case {
        int16_t in[4];
        int result;
        int16_t out[4];
    };
    // A result of 0 means the record was already inside, 1 that it was cut. In the third case x +
    // y stays 90 along the line, so it enters at (0, 90) and leaves at (90, 0). The last case
    // shows that a cut record keeps its direction: point 1 remains the right end.
    const Case cases[] = {
        {{10, 10, 20, 20}, 0, {10, 10, 20, 20}},
        {{-10, 5, 10, 5}, 1, {0, 5, 10, 5}},
        {{-10, 100, 100, -10}, 1, {0, 90, 90, 0}},
        {{-50, 250, 400, -30}, 1, {32, 199, 319, 20}},
        {{0, 0, 319, 199}, 0, {0, 0, 319, 199}},
        {{100, 100, 100, 300}, 1, {100, 100, 100, 199}},  // vertical, bottom rule only
        {{400, 50, 10, 50}, 1, {319, 50, 10, 50}},
    };
    for (const Case& c : cases) {
        // The clipper changes the record in place, so it gets a copy and the original stays
        // available for the messages.
        int16_t line[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
        EXPECT_EQ(clipper(line), c.result)
            << c.in[0] << "," << c.in[1] << " " << c.in[2] << "," << c.in[3];
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(line[i], c.out[i])
                << c.in[0] << "," << c.in[1] << " " << c.in[2] << "," << c.in[3] << " field " << i;
        }
    }
}

TEST_F(VideoTest, ClipperRejects) {
    const int16_t cases[][4] = {
        {-10, -10, -5, 50},   // both left of the window
        {-10, 5, 5, -10},     // passes outside the top-left corner
        {400, 10, 330, 100},  // both right
        {10, 210, 300, 300},  // both below
        {10, -1, 10, -100},   // both above
    };
    for (const auto& c : cases) {
        int16_t line[4] = {c[0], c[1], c[2], c[3]};
        EXPECT_EQ(clipper(line), -1) << c[0] << "," << c[1] << " " << c[2] << "," << c[3];
    }
    // The corner case is found only after moving point 1: onto the left edge at (0, -5),
    // then by the top rule to column -5, where it is left.
    int16_t corner[4] = {-10, 5, 5, -10};
    EXPECT_EQ(clipper(corner), -1);
    // A rejected record is not restored: point 1 keeps its last moved position while point 2 is as
    // it was passed in. Callers must not use the coordinates after -1.
    EXPECT_EQ(corner[0], -5);
    EXPECT_EQ(corner[1], 0);
    EXPECT_EQ(corner[2], 5);
    EXPECT_EQ(corner[3], -10);
}

TEST_F(VideoTest, ClipperUsesTheClipWindow) {
    // The window is held in globals that SetUp puts back to the full screen before each test, so
    // this change does not reach other tests.
    l_clip = 10;
    r_clip = 20;
    t_clip = 30;
    b_clip = 40;
    int16_t line[4] = {0, 35, 100, 35};
    EXPECT_EQ(clipper(line), 1);
    EXPECT_EQ(line[0], 10);
    EXPECT_EQ(line[2], 20);
    // End points lying exactly on the window's edges count as inside, so the limits are inclusive
    // and nothing is cut.
    int16_t inside[4] = {10, 30, 20, 40};
    EXPECT_EQ(clipper(inside), 0);
}

// Whatever the record, the clipper either rejects it or leaves both end points inside the
// window.
TEST_F(VideoTest, ClippedLinesStayInsideTheWindow) {
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> coord(-2000, 2000);
    for (int i = 0; i < 20000; i++) {
        int16_t line[4];
        for (auto& v : line) {
            v = static_cast<int16_t>(coord(rng));
        }
        int r = clipper(line);
        if (r >= 0) {
            // Point p is stored as x in field 2p and y in field 2p + 1.
            for (int p = 0; p < 2; p++) {
                ASSERT_GE(line[2 * p], l_clip);
                ASSERT_LE(line[2 * p], r_clip);
                ASSERT_GE(line[2 * p + 1], t_clip);
                ASSERT_LE(line[2 * p + 1], b_clip);
            }
        }
    }
}

// The widest 16-bit records: the products reach 2^31 and must not overflow.
TEST_F(VideoTest, ClipperHandlesExtremeRecords) {
    struct Case {
        int16_t in[4];
        int result;
        int16_t out[4];
    };
    // The first record runs along x = y, so the bottom limit of 199 stops it before the right edge
    // does, giving (199, 199).
    const Case cases[] = {
        {{-32768, -32768, 32767, 32767}, 1, {0, 0, 199, 199}},
        {{-32768, 100, 32767, 100}, 1, {0, 100, 319, 100}},
        {{-32768, 32767, 32767, -32768}, -1, {}},  // passes through (0, -1) and (-1, 0)
    };
    for (const Case& c : cases) {
        int16_t line[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
        ASSERT_EQ(clipper(line), c.result);
        // After a rejection the fields may be partly moved, so only the result is compared and the
        // empty out list is never read.
        if (c.result == 1) {
            for (int i = 0; i < 4; i++) {
                EXPECT_EQ(line[i], c.out[i]) << "field " << i;
            }
        }
    }
}

TEST_F(VideoTest, ClipLineDrawsTheVisiblePart) {
    int16_t line[4] = {-10, 5, 10, 5};
    setup_hdwe();
    EXPECT_EQ(clipline(line, 50), 1);
    reset_hdwe();
    // The cut happens in the record before drawing, so the expected line starts at the moved point
    // (0, 5).
    EXPECT_EQ(lit(0), reference_line(0, 5, 10, 5));

    SetUp();
    int16_t hidden[4] = {-10, 5, 5, -10};
    setup_hdwe();
    EXPECT_EQ(clipline(hidden, 50), -1);
    reset_hdwe();
    EXPECT_EQ(lit(0), PixelSet{});

    SetUp();
    int16_t whole[4] = {10, 10, 20, 20};
    setup_hdwe();
    EXPECT_EQ(clipline(whole, 50), 0);
    reset_hdwe();
    EXPECT_EQ(lit(0), reference_line(10, 10, 20, 20));

    SetUp();
    // The const record shows that vgalines does not need to write to its input, unlike clipline.
    // It runs right to left, which reference_line reorders to start at (2, 44).
    const int16_t raw[4] = {30, 40, 2, 44};
    setup_hdwe();
    vgalines(raw, 50);
    reset_hdwe();
    EXPECT_EQ(lit(0), reference_line(30, 40, 2, 44));
}

// The BGI-compatible library: start-up results, lines against a plain Bresenham reference,
// clipping, rectangles, colours, and how frames reach the display.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <random>
#include <thread>
#include <vector>

#include "pc/backend.h"
#include "pc/bgi.h"
#include "pc/pc.h"

using namespace hvr;

namespace {

// Exercises the drawing library at 640x480 and compares the resulting pixels with exact
// expectations. Drawing calls change the library's own pixel memory, which the tests read back
// directly; a frame goes to the display only at a key poll or, when pacing is on, from a drawing
// call. The display here records each mode change and copies the newest frame, so its contents can
// be checked after the library has moved on. Library state is global, so the fixture resets it,
// attaches the display before starting graphics, and closes graphics before detaching.
struct recording_display final : display_backend {
    std::vector<std::pair<int, int>> modes;
    int presents = 0;
    int last_width = 0, last_height = 0, last_palette_size = 0;
    std::vector<uint8_t> last_pixels;
    void set_mode(int w, int h) override { modes.emplace_back(w, h); }
    void present(const pc_frame& f, bool) override {
        ++presents;
        last_width = f.width;
        last_height = f.height;
        last_palette_size = f.palette_size;
        last_pixels.assign(f.pixels, f.pixels + f.width * f.height);
    }
};

class bgi : public ::testing::Test {
  protected:
    // The display must be attached before initgraph, because the frame test expects the 640x480
    // mode change to be on record already. Reading graphresult also clears it, so each test starts
    // with no pending error.
    void SetUp() override {
        pc_reset();
        pc_set_display(&display);
        bgi_set_graphics_available(true);
        int driver = VGA, mode = VGAHI;
        initgraph(&driver, &mode, "");
        ASSERT_EQ(graphresult(), grOk);
    }
    // closegraph comes first so that the closing mode change still has a display to go to.
    // Detaching then keeps the library from holding a pointer to a member of a finished test.
    void TearDown() override {
        closegraph();
        pc_set_display(nullptr);
        bgi_set_graphics_available(true);
    }
    recording_display display;
};

// A plain Bresenham line, every point plotted, kept where it is on the screen.
void reference_line(std::vector<uint8_t>& fb, int64_t x1, int64_t y1, int64_t x2, int64_t y2,
                    uint8_t colour) {
    const int64_t ax = std::llabs(x2 - x1), ay = std::llabs(y2 - y1);
    const int64_t sx = x2 < x1 ? -1 : 1, sy = y2 < y1 ? -1 : 1;
    const bool x_major = ax >= ay;
    const int64_t major = x_major ? ax : ay, minor = x_major ? ay : ax;
    // Starting at major, half of the 2 * major threshold, rounds to the nearest pixel, with ties
    // taking the minor step. For (0,0) to (4,2), err goes 4, 8, 4, 8, so y steps after the first
    // and third points, giving (1,1), (2,1), (3,2), (4,2).
    int64_t x = x1, y = y1, err = major;
    for (int64_t i = 0; i <= major; ++i) {
        // Off-screen points are skipped but still walked, so the error term at the screen edge is
        // that of the whole line. A clipper that restarted the rounding at the edge would light
        // different pixels.
        if (x >= 0 && x < bgi_width && y >= 0 && y < bgi_height) {
            fb[y * bgi_width + x] = colour;
        }
        err += 2 * minor;
        if (err >= 2 * major) {
            err -= 2 * major;
            if (x_major) {
                y += sy;
            } else {
                x += sx;
            }
        }
        if (x_major) {
            x += sx;
        } else {
            y += sy;
        }
    }
}

std::vector<uint8_t> screen() {
    return std::vector<uint8_t>(bgi_pixels(), bgi_pixels() + bgi_width * bgi_height);
}

TEST(bgi_start, detection_modes_and_failures) {
    pc_reset();
    struct start_case {
        int driver, mode;
        bool available;
        int result, driver_after, mode_after;
    };
    // On failure the error code is also written to driver, while mode keeps the value passed in.
    // Only successful detection fills in both.
    for (start_case c : {start_case{DETECT, 0, true, grOk, VGA, VGAHI},
                         start_case{VGA, VGAHI, true, grOk, VGA, VGAHI},
                         start_case{VGA, VGALO, true, grInvalidMode, grInvalidMode, VGALO},
                         start_case{3, 1, true, grInvalidDriver, grInvalidDriver, 1},
                         start_case{DETECT, 0, false, grNotDetected, grNotDetected, 0},
                         start_case{VGA, VGAHI, false, grNotDetected, grNotDetected, VGAHI}}) {
        bgi_set_graphics_available(c.available);
        int driver = c.driver, mode = c.mode;
        initgraph(&driver, &mode, "");
        EXPECT_EQ(graphresult(), c.result) << c.driver << "/" << c.mode;
        EXPECT_EQ(graphresult(), grOk) << "reading the result resets it";
        EXPECT_EQ(driver, c.driver_after);
        EXPECT_EQ(mode, c.mode_after);
        EXPECT_EQ(bgi_active(), c.result == grOk);
        closegraph();
    }
    bgi_set_graphics_available(true);
    // Graphics are available but closed here, so drawing must report the missing initgraph.
    line(0, 0, 5, 5);
    EXPECT_EQ(graphresult(), grNoInitGraph);
}

TEST_F(bgi, lines_match_the_reference) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> near(-300, 940);
    std::uniform_int_distribution<int> far(-20000, 20000);
    std::vector<uint8_t> expected(bgi_width * bgi_height, 0);
    for (int i = 0; i < 3000; ++i) {
        const bool wide = i % 3 == 0;
        // Each initialiser in a declaration finishes before the next begins, so the random draws
        // have a fixed order. Written as function arguments, their order would be left to the
        // compiler.
        const int x1 = wide ? far(random) : near(random), y1 = wide ? far(random) : near(random);
        const int x2 = near(random), y2 = near(random);
        // Colours run from 1 to 15 and skip 0, which could not be told from the cleared
        // background.
        const uint8_t colour = static_cast<uint8_t>(1 + i % 15);
        setcolor(colour);
        line(x1, y1, x2, y2);
        reference_line(expected, x1, y1, x2, y2, colour);
    }
    // One comparison after all the lines also covers overdrawing, since both buffers receive them
    // in the same order.
    EXPECT_EQ(screen(), expected);
}

TEST_F(bgi, line_shapes) {
    struct line_case {
        int x1, y1, x2, y2;
        std::vector<std::pair<int, int>> lit;
    };
    const std::vector<line_case> cases = {
        {5, 5, 5, 5, {{5, 5}}},
        {2, 3, 6, 3, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}},
        {6, 3, 6, 0, {{6, 3}, {6, 2}, {6, 1}, {6, 0}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {-3, 1, 2, 1, {{0, 1}, {1, 1}, {2, 1}}},
        {637, 479, 645, 479, {{637, 479}, {638, 479}, {639, 479}}},
    };
    for (const line_case& c : cases) {
        cleardevice();
        setcolor(WHITE);
        line(c.x1, c.y1, c.x2, c.y2);
        // The whole screen is counted, so the right count together with every listed pixel being
        // lit proves that nothing else was drawn.
        int count = 0;
        for (int y = 0; y < bgi_height; ++y) {
            for (int x = 0; x < bgi_width; ++x) {
                count += bgi_pixel(x, y) != 0 ? 1 : 0;
            }
        }
        EXPECT_EQ(count, static_cast<int>(c.lit.size())) << c.x1 << "," << c.y1;
        for (auto [x, y] : c.lit) {
            EXPECT_EQ(bgi_pixel(x, y), WHITE) << x << "," << y;
        }
    }
}

TEST_F(bgi, extreme_coordinates_are_clipped_quickly) {
    setcolor(YELLOW);
    // The span is 4294967295, too large for a 32-bit int, and walking it pixel by pixel would take
    // over four billion steps.
    line(INT_MIN, 240, INT_MAX, 240);
    for (int x = 0; x < bgi_width; ++x) {
        ASSERT_EQ(bgi_pixel(x, 240), YELLOW) << x;
    }
    line(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    EXPECT_EQ(bgi_pixel(100, 100), YELLOW);
    line(INT_MAX, INT_MIN, INT_MAX, INT_MAX);  // entirely off the screen
    line(-5, -5, -1000000, 3);
    EXPECT_EQ(bgi_pixel(1, 0), 0);
    // This corner would light up if the line at x = INT_MAX were pulled onto the right edge
    // instead of being dropped.
    EXPECT_EQ(bgi_pixel(639, 0), 0);
}

TEST_F(bgi, rectangle_outline_and_colours) {
    setcolor(LIGHTRED);
    // Both corners are inclusive: 4 columns by 3 rows make 12 pixels, less the 2 inside, which
    // leaves the 10 listed.
    rectangle(10, 20, 13, 22);
    const std::vector<std::pair<int, int>> border = {{10, 20}, {11, 20}, {12, 20}, {13, 20},
                                                     {13, 21}, {13, 22}, {12, 22}, {11, 22},
                                                     {10, 22}, {10, 21}};
    for (auto [x, y] : border) {
        EXPECT_EQ(bgi_pixel(x, y), LIGHTRED) << x << "," << y;
    }
    EXPECT_EQ(bgi_pixel(11, 21), 0);
    setcolor(16 + BLUE);
    line(0, 0, 0, 0);
    EXPECT_EQ(bgi_pixel(0, 0), BLUE) << "colours are taken modulo 16";
    const uint8_t(*palette)[3] = bgi_palette();
    EXPECT_EQ(palette[WHITE][0], 63);
    EXPECT_EQ(palette[BROWN][1], 21);
    EXPECT_EQ(palette[0][2], 0);
    // The background colour changes palette entry 0 and not the pixels, so pixels holding 0 take
    // on the new colour without being redrawn.
    setbkcolor(BLUE);
    EXPECT_EQ(bgi_palette()[0][2], 42) << "the background shows as blue";
    setbkcolor(BLACK);
    cleardevice();
    EXPECT_EQ(bgi_pixel(10, 20), 0);
}

TEST_F(bgi, frames_reach_the_display_at_present_points) {
    ASSERT_FALSE(display.modes.empty());
    EXPECT_EQ(display.modes.back(), std::make_pair(640, 480));
    (void)console_key_ready();
    EXPECT_EQ(display.presents, 1);
    EXPECT_EQ(display.last_width, 640);
    EXPECT_EQ(display.last_height, 480);
    EXPECT_EQ(display.last_palette_size, 16);
    (void)console_key_ready();
    EXPECT_EQ(display.presents, 1) << "nothing changed";
    setcolor(GREEN);
    line(1, 1, 1, 1);
    EXPECT_EQ(display.presents, 1) << "drawing alone does not present";
    (void)console_key_ready();
    EXPECT_EQ(display.presents, 2);
    // Pixels are stored row by row, so (1,1) is at index 641.
    EXPECT_EQ(display.last_pixels[1 * 640 + 1], GREEN);
    closegraph();
    EXPECT_EQ(display.modes.back(), std::make_pair(0, 0));
    line(2, 2, 3, 3);
    (void)console_key_ready();
    EXPECT_EQ(display.presents, 2);
}

TEST_F(bgi, paced_presents_come_from_drawing_alone) {
    (void)console_key_ready();
    // The key poll above sends the frame still pending from the start, so presents counted from
    // here come from the drawing below.
    const int before = display.presents;
    bgi_set_paced_presents(1000);
    setcolor(RED);
    line(0, 0, 10, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    line(0, 1, 10, 1);
    bgi_set_paced_presents(0);
    // Only a lower bound is safe to expect, since the first line may present as well, depending on
    // timing.
    EXPECT_GE(display.presents, before + 1);
    // Row 1 belongs to the second line, so the frame was sent after that line was drawn, not
    // before.
    EXPECT_EQ(display.last_pixels[1 * 640 + 5], RED);
    const int paced = display.presents;
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    line(0, 2, 10, 2);
    EXPECT_EQ(display.presents, paced) << "off again: present points only";
}

}  // namespace

// The 4:3 picture area and window points in mouse-driver units.
#include <gtest/gtest.h>

#include "host/internal/fronts/layout.h"

using namespace hvr;

namespace {

// The side that is too long is cut to 4:3 and the rest is split into bars. At 1920 x 1080 the
// width is 1080 * 4 / 3 = 1440, leaving (1920 - 1440) / 2 = 240 on the left. An odd remainder
// rounds down, so 641 x 480 starts at x 0. A 1 x 1 window keeps a 1 x 1 area, while a zero or
// negative side gives an empty one.
TEST(HostLayout, LargestCentredFourByThree) {
    const struct {
        int ww, wh, x, y, w, h;
    } cases[] = {
        {960, 720, 0, 0, 960, 720},  // the default window
        {320, 240, 0, 0, 320, 240},   {1920, 1080, 240, 0, 1440, 1080},
        {1000, 720, 20, 0, 960, 720}, {960, 1000, 0, 140, 960, 720},
        {640, 480, 0, 0, 640, 480},   {641, 480, 0, 0, 640, 480},
        {100, 100, 0, 12, 100, 75},   {1, 1, 0, 0, 1, 1},
        {0, 720, 0, 0, 0, 0},         {960, 0, 0, 0, 0, 0},
        {-5, 10, 0, 0, 0, 0},         {1281, 720, 160, 0, 960, 720},
    };
    for (const auto& c : cases) {
        const picture_area a = fit_4_3(c.ww, c.wh);
        EXPECT_EQ(a.x, c.x) << c.ww << "x" << c.wh;
        EXPECT_EQ(a.y, c.y) << c.ww << "x" << c.wh;
        EXPECT_EQ(a.w, c.w) << c.ww << "x" << c.wh;
        EXPECT_EQ(a.h, c.h) << c.ww << "x" << c.wh;
    }
}

TEST(HostLayout, AreaStaysInsideAndNearFourByThree) {
    for (int ww = 1; ww <= 400; ww += 7) {
        for (int wh = 1; wh <= 400; wh += 11) {
            const picture_area a = fit_4_3(ww, wh);
            ASSERT_GE(a.x, 0);
            ASSERT_GE(a.y, 0);
            ASSERT_LE(a.x + a.w, ww);
            ASSERT_LE(a.y + a.h, wh);
            // Touching the window on at least one axis is what makes the area the largest that
            // fits.
            ASSERT_TRUE(a.w == ww || a.h == wh) << ww << "x" << wh;
            // Within one pixel of the exact 4:3 shape.
            ASSERT_LE(std::abs(a.w * 3 - a.h * 4), 4) << ww << "x" << wh;
        }
    }
}

// Scales the area to 640 x 200 units, rounding down: x 242 is 2 * 640 / 1440, still 0, and x 243
// is the first to give 1. Points in the bars or outside the window are held to the nearest edge, 0
// to 639 and 0 to 199.
TEST(HostLayout, WindowPointsToMouseUnits) {
    const picture_area bars = fit_4_3(1920, 1080);  // 1440 x 1080 at x 240
    const struct {
        int wx, wy, mx, my;
    } cases[] = {
        {240, 0, 0, 0},      {1679, 1079, 639, 199}, {960, 540, 320, 100}, {0, 0, 0, 0},
        {100, 2000, 0, 199}, {5000, -50, 639, 0},    {242, 5, 0, 0},       {243, 6, 1, 1},
    };
    for (const auto& c : cases) {
        // Starts at -1, which is no valid result, so an output left unwritten shows.
        int mx = -1;
        int my = -1;
        ASSERT_TRUE(window_to_mouse(bars, c.wx, c.wy, &mx, &my));
        EXPECT_EQ(mx, c.mx) << c.wx << "," << c.wy;
        EXPECT_EQ(my, c.my) << c.wx << "," << c.wy;
    }
    int mx = 0;
    int my = 0;
    // An empty area has no width or height to divide by, so the call returns false.
    EXPECT_FALSE(window_to_mouse(picture_area{}, 10, 10, &mx, &my));
}

// The same scaling with the picture size given by the caller: x 963 in a 320 wide picture is 723 *
// 320 / 1440, rounded down to 160.
TEST(HostLayout, WindowPointsToPicturePixels) {
    const picture_area bars = fit_4_3(1920, 1080);  // 1440 x 1080 at x 240
    const struct {
        int wx, wy, pw, ph, px, py;
    } cases[] = {
        {240, 0, 640, 480, 0, 0},         {1679, 1079, 640, 480, 639, 479},
        {960, 540, 640, 480, 320, 240},   {242, 2, 640, 480, 0, 0},
        {243, 3, 640, 480, 1, 1},         {0, -40, 640, 480, 0, 0},
        {5000, 5000, 320, 200, 319, 199}, {963, 545, 320, 200, 160, 100},
    };
    for (const auto& c : cases) {
        int px = -1;
        int py = -1;
        ASSERT_TRUE(window_to_picture(bars, c.wx, c.wy, c.pw, c.ph, &px, &py));
        EXPECT_EQ(px, c.px) << c.wx << "," << c.wy << " in " << c.pw;
        EXPECT_EQ(py, c.py) << c.wx << "," << c.wy << " in " << c.pw;
    }
    int px = 0;
    int py = 0;
    EXPECT_FALSE(window_to_picture(picture_area{}, 10, 10, 640, 480, &px, &py));
    // A picture without pixels is refused too, even when the area is good.
    EXPECT_FALSE(window_to_picture(bars, 10, 10, 0, 0, &px, &py));
}

}  // namespace

// 4:3 picture placement and the mapping of window points to mouse-driver units.
#include "host/internal/fronts/layout.h"

#include <algorithm>
#include <cstdint>

namespace hvr {

// Compares w x 3 with h x 4 to find which side limits the picture, then centres it. A 1920 x 1080
// window gives 1440 x 1080 at x 240; an 800 x 1000 one gives 800 x 600 at y 200.
picture_area fit_4_3(int window_w, int window_h) {
    picture_area a;
    if (window_w <= 0 || window_h <= 0) {
        return a;
    }
    const int64_t w = window_w;
    const int64_t h = window_h;
    if (w * 3 >= h * 4) {
        // Wider than 4:3: full height, bars left and right.
        a.h = window_h;
        a.w = static_cast<int>((h * 8 + 3) / 6);  // h x 4 / 3 rounded
        a.w = std::min(a.w, window_w);
    } else {
        a.w = window_w;
        a.h = static_cast<int>((w * 3 + 2) / 4);  // w x 3 / 4 rounded
        a.h = std::min(a.h, window_h);
    }
    a.x = (window_w - a.w) / 2;
    a.y = (window_h - a.h) / 2;
    return a;
}

bool window_to_mouse(const picture_area& area, int wx, int wy, int* mx, int* my) {
    if (area.w <= 0 || area.h <= 0) {
        return false;
    }
    // The product comes before the division to keep precision, in 64 bits so that it cannot
    // overflow. With x 240 and w 1440, window x 960 gives 720 * 640 / 1440 = 320; points in the
    // bars are clamped.
    const int64_t x = (static_cast<int64_t>(wx) - area.x) * 640 / area.w;
    const int64_t y = (static_cast<int64_t>(wy) - area.y) * 200 / area.h;
    *mx = static_cast<int>(std::clamp<int64_t>(x, 0, 639));
    *my = static_cast<int>(std::clamp<int64_t>(y, 0, 199));
    return true;
}

bool window_to_picture(const picture_area& area, int wx, int wy, int pw, int ph, int* px, int* py) {
    // The picture size is checked too, because a clamp to 0..pw - 1 needs pw of at least 1.
    if (area.w <= 0 || area.h <= 0 || pw <= 0 || ph <= 0) {
        return false;
    }
    const int64_t x = (static_cast<int64_t>(wx) - area.x) * pw;
    const int64_t y = (static_cast<int64_t>(wy) - area.y) * ph;
    *px = static_cast<int>(std::clamp<int64_t>(x / area.w, 0, pw - 1));
    *py = static_cast<int>(std::clamp<int64_t>(y / area.h, 0, ph - 1));
    return true;
}

}  // namespace hvr

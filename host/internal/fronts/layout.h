// Where the picture sits in the window: the largest 4:3 area, centred (a VGA monitor
// shows 320 x 200 and 640 x 480 alike on a 4:3 tube), and window points in mouse units.
#pragma once

namespace hvr {

struct picture_area {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// The largest 4:3 rectangle centred in a window of the given size (empty for an empty
// window).
picture_area fit_4_3(int window_w, int window_h);

// A window point as mouse-driver units over the picture: x 0..639, y 0..199, clamped
// at the edges. False when the area is empty.
bool window_to_mouse(const picture_area& area, int wx, int wy, int* mx, int* my);

// A window point as a pixel of a picture of pw x ph pixels shown in the area, clamped at
// the edges. False when the area or the picture is empty.
bool window_to_picture(const picture_area& area, int wx, int wy, int pw, int ph, int* px, int* py);

}  // namespace hvr

/// \file
/// A BGI-compatible graphics library for the glove utilities: the VGA driver's 640 x 480
/// mode with the 16 standard colours, drawn into a framebuffer that the PC's display
/// presents at its present points (key polls and waits, delays).
#pragma once

#include <cstdint>

namespace hvr {

/// Drivers and modes of initgraph.
enum bgi_driver : int { DETECT = 0, VGA = 9 };
/// Modes of the VGA driver; only VGAHI (640 x 480, 16 colours) is available.
enum bgi_mode : int { VGALO = 0, VGAMED = 1, VGAHI = 2 };

/// Results of graphresult.
enum bgi_result : int {
    grOk = 0,
    grNoInitGraph = -1,
    grNotDetected = -2,
    grInvalidDriver = -4,
    grInvalidMode = -10,
};

/// The 16 standard colours.
enum bgi_colour : int {
    BLACK,
    BLUE,
    GREEN,
    CYAN,
    RED,
    MAGENTA,
    BROWN,
    LIGHTGRAY,
    DARKGRAY,
    LIGHTBLUE,
    LIGHTGREEN,
    LIGHTCYAN,
    LIGHTRED,
    LIGHTMAGENTA,
    YELLOW,
    WHITE
};

inline constexpr int bgi_width = 640;   ///< pixels per row of the framebuffer
inline constexpr int bgi_height = 480;  ///< rows of the framebuffer

/// Enters graphics: *driver DETECT picks VGA and VGAHI (both written back); VGA with
/// VGAHI is the one mode there is. The driver path is not used. On failure *driver gets
/// the (negative) error, which graphresult also reports.
void initgraph(int* driver, int* mode, const char* driver_path);
/// The result of the last graphics operation; reading it resets it to grOk.
int graphresult();
/// Colour 0 shows as the given standard colour.
void setbkcolor(int colour);
/// Fills the screen with the background (colour 0).
void cleardevice();
/// The colour of the lines that follow (0 to 15).
void setcolor(int colour);
/// A line from (x1, y1) to (x2, y2), both ends included, clipped to the screen.
void line(int x1, int y1, int x2, int y2);
/// The outline of the rectangle with corners (left, top) and (right, bottom).
void rectangle(int left, int top, int right, int bottom);
/// Leaves graphics: the display goes back to text mode.
void closegraph();

// ---- For the host and tests -----------------------------------------------------------

/// Whether graphics can start (the host clears it when a window was asked for and none
/// could be opened); initgraph then fails with grNotDetected.
void bgi_set_graphics_available(bool available);
/// With a rate (a window), the drawing calls also present the picture, at most that many
/// times a second, so that a program that draws and never polls the keyboard is still
/// seen while it runs. 0 (headless): frames only at present points, independent of speed.
void bgi_set_paced_presents(int per_second);
/// True between a successful initgraph and closegraph.
bool bgi_active();
/// The colour index of one pixel (0 outside the screen).
uint8_t bgi_pixel(int x, int y);
/// The framebuffer, bgi_width x bgi_height bytes, row after row.
const uint8_t* bgi_pixels();
/// The palette in force: 16 entries of 6-bit red, green, blue.
const uint8_t (*bgi_palette())[3];

}  // namespace hvr

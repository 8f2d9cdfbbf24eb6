// The SDL2 window: a refresh thread that owns SDL (video initialised on that thread),
// opens the window while the PC is in a graphics mode, shows the front buffer 70 times
// a second at 4:3, and turns window keys, mouse and close requests into PC input.
#pragma once

#include <cstdint>
#include <string>

#include "pc/backend.h"

namespace hvr {

struct window_options {
    std::string title;
    int scale = 3;
    bool fullscreen = false;
    std::string screenshot_prefix;  // PrintScreen writes PREFIX-NNNN.png
    std::string capture_dir;        // tests: what the window showed, as RGB PNG files
};

// Starts the refresh thread and initialises SDL video there. False (with *error) when
// no window can be opened on this display.
bool window_start(const window_options& options, std::string* error);
// Stops the thread, closes the window and shuts SDL down. Safe to call more than once.
void window_stop();

// The display backend that shows the front buffer in the window.
display_backend& window_display();

// True while the window is open.
bool window_open();
// Latest mouse state over the picture in driver units; false while no window is open.
bool window_mouse(int* x, int* y, int* buttons);
// Set once the window was closed twice: the program thread should end the process.
bool window_quit_requested();
// Captures (--capture-window) that could not be written so far.
uint64_t window_captures_not_written();

}  // namespace hvr

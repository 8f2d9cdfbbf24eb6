// The browser page's side of the browser front: the few JavaScript functions that draw on
// the canvas and read what the page has to say. Defined in browser_page.cpp (Emscripten
// only); the page's script (web/program.js) provides the objects they use.
#pragma once

#include <cstdint>

namespace hvr {

// The picture's size changed (0 x 0: text mode, the canvas gives way to a message).
void page_set_mode(int width, int height);
// Draws width x height RGBA pixels on the canvas; the page counts the frame (and keeps a
// copy read back from the canvas when a test asked for frames).
void page_draw(const uint32_t* rgba, int width, int height);
// True when the page saw the device's orientation sensor before the program started.
bool page_has_orientation();
// The program started (true) or stopped (false) waiting for a key.
void page_waiting_for_key(bool waiting);
// True while the page asks the program to hold still (the tab is hidden).
bool page_paused();
// Milliseconds of the page's monotonic clock.
double page_now_ms();

}  // namespace hvr

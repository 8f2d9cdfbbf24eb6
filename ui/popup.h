/// \file
/// Pop-up panels on the graphics screen: text panel, message, mouse menu and a one-line
/// prompt. Each draws a centred panel with a drop shadow on the current draw page and
/// leaves it there; the caller's next frame covers it.
#pragma once

#include <cstdint>

namespace hvr {

/// Supplied by the application, which defines it in the toolkit's namespace
/// (`uint16_t hvr::getkey() { ... }`): waits for a key and returns its character code, or
/// scan code x 256 (plus 1 with shift held) for a key without one. askfor, the pop-up that
/// reads the keyboard, calls it.
uint16_t getkey();

/// Draws the panel for a text area of w x h pixels; stores the text origin in x, y.
void neatbox(int w, int h, int16_t* x, int16_t* y);
/// A panel with one text line per string; lines ends with a null pointer. Returns at once.
void poptext(const char* const* lines);
/// A one-line panel with message s. Returns at once, without waiting for a key.
void popmsg(const char* s);
/// A panel with one line per item (items ends with a null pointer), then waits for a mouse
/// click (press and release) on an item and returns its index, 0 to count - 1; clicks
/// elsewhere are ignored, so it waits until an item is chosen.
int menu(const char* const* items);
/// Shows prompt and reads at most m printable characters into buffer (room for m + 1,
/// always terminated) through getkey, Backspace erasing; returns 13 (Enter) or 27 (Esc),
/// buffer holding what was typed in both cases.
int askfor(const char* prompt, char* buffer, int m);

}  // namespace hvr

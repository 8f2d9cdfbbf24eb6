/// \file
/// Pop-up panels on the graphics screen: text panel, message, mouse menu and a one-line
/// prompt. Each draws a centred panel with a drop shadow on the current draw page and
/// leaves it there; the caller's next frame covers it.
#pragma once

#include <cstdint>

namespace hvr {

/// Supplied by the application, which defines it in the toolkit's namespace
/// (`uint16_t hvr::getkey() { ... }`): waits for a key and returns its character code, or
/// scan code x 256 (plus 1 with shift held) for a key without one. The pop-ups that read
/// the keyboard (the prompt, the message waiting for a key) call it.
uint16_t getkey();

/// Draws the panel for a text area of w x h pixels; stores the text origin in x, y.
void neatbox(int w, int h, int16_t* x, int16_t* y);
/// Lines and items are arrays of strings ending with a null pointer.
void poptext(const char* const* lines);
void popmsg(const char* s);
int menu(const char* const* items);
/// Reads at most m characters into buffer (m + 1 bytes); returns 13 (Enter) or 27 (Esc).
int askfor(const char* prompt, char* buffer, int m);

}  // namespace hvr

// The terminal as a keyboard: raw mode without echo while a program reads keys in text
// mode, restored at every exit (signals included), and terminal bytes to PC key words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hvr {

// Turns terminal input into PC key words: characters, Enter, Backspace, Esc and the
// escape sequences of cursor, editing and function keys (with Shift/Ctrl/Alt
// modifiers). Returns the number of bytes used; an escape sequence cut off at the end
// is left unused unless `final` (then a lone ESC is the Esc key).
size_t decode_terminal_keys(const uint8_t* bytes, size_t count, bool final,
                            std::vector<uint16_t>* keys);

// Standard input is a terminal: puts it in raw mode (no echo, no line buffering,
// signals still delivered) once, and arranges for it to be restored at exit, on fatal
// signals (INT, TERM, HUP, QUIT, PIPE) and while the program is stopped (Ctrl-Z), and for raw mode
// to return when the program is continued in the foreground. False when standard input is not a
// terminal.
bool terminal_raw_begin();
// Restores the terminal if raw mode was set (safe to call more than once).
void terminal_restore();
// Reads what the terminal has typed so far without waiting, as PC key words.
void terminal_read_keys(std::vector<uint16_t>* keys);

}  // namespace hvr

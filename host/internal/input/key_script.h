// Key scripts (--keys): the text is parsed into steps, each a key to type (its key word
// and the shift state held while it is read) or a pause.
//
//   plain characters     typed as on a US keyboard: a x X 7 ? space ...
//   {Name}               a named key: {Enter} {Esc} {Tab} {Backspace} {Space} {F1}..{F12}
//                        {Up} {Down} {Left} {Right} {Home} {End} {PgUp} {PgDn} {Ins} {Del}
//                        (case does not matter; letters and digits by name too: {q})
//   {Shift+Name}         with modifiers Shift, Ctrl, Alt, e.g. {Shift+F1} {Ctrl+c} {Alt+x}
//   {Name N}             the key N times, e.g. {Left 10}
//   {wait MS}            the next key is typed MS milliseconds later (0 to 600000)
//   {mouse X Y}          the pointer to pixel (X, Y) of the picture (0 to 4095 each)
//   {wheel N}            the wheel turned N notches, negative towards the user (-1000 to 1000)
//   {button B down|up}   button B (left, right, middle) pressed or released; {Shift+button
//                        left down} and {Ctrl+button ...} hold the modifier with it
//   {{                   a literal {
// Line breaks are ignored (so a script file may be split over lines); a lone } is typed.
// A script makes at most key_script_max_steps steps ({Name N} makes N), so that however
// it is written its steps take at most 32 MiB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/internal/input/pointer.h"

namespace hvr {

struct key_step {
    uint16_t key = 0;         // scan code x 256 + character; 0 for a pause or pointer step
    uint8_t shift_state = 0;  // BIOS shift bits held while the key is read
    uint32_t wait_ms = 0;     // a pause before the next key
    pointer_step pointer;     // a pointer step when its kind is not none
};

inline constexpr size_t key_script_max_steps = size_t{1} << 20;
inline constexpr size_t key_script_step_bytes = 32;  // what a step may take at most

// Parses a script; false with *error saying where, and *steps untouched, on bad input.
bool parse_key_script(std::string_view text, std::vector<key_step>* steps, std::string* error);

}  // namespace hvr

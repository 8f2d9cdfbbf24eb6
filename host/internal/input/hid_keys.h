// Host keys to PC keys: a key as a USB HID usage number (which is also the SDL scancode;
// dom_keys.h gives the browser's key names as usages) is a PC scan code, and with the
// shift state held its key word comes from the PC's key table (pc/key_table.h).
#pragma once

#include <cstdint>

#include "pc/key_table.h"

namespace hvr {

// Some HID usage numbers the host needs by name.
enum hid_usage : int {
    hid_a = 4,
    hid_z = 29,
    hid_1 = 30,
    hid_0 = 39,
    hid_enter = 40,
    hid_escape = 41,
    hid_backspace = 42,
    hid_tab = 43,
    hid_space = 44,
    hid_f1 = 58,
    hid_f12 = 69,
    hid_insert = 73,
    hid_home = 74,
    hid_page_up = 75,
    hid_delete = 76,
    hid_end = 77,
    hid_page_down = 78,
    hid_right = 79,
    hid_left = 80,
    hid_down = 81,
    hid_up = 82,
    hid_keypad_divide = 84,
    hid_keypad_enter = 88,
    hid_left_shift = 225,
    hid_right_shift = 229,
};

// The key word of a usage with the BIOS shift state `shift_state` (shift_left ... shift_alt
// of pc/key_table.h); 0 when the key has no PC code (modifiers, the keypad's digits,
// unknown usages) or that combination gives no key.
uint16_t pc_key_from_hid(int usage, uint8_t shift_state);

}  // namespace hvr

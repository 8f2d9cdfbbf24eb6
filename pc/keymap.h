// Translation of a host key (a USB HID usage number, which is also the SDL scancode) and
// the shift state into the PC keyboard code that the BIOS hands out: scan code x 256 +
// character, with character 0 for keys that have none (arrows, function keys, ...).
#pragma once

#include <cstdint>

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
    hid_left_shift = 225,
    hid_right_shift = 229,
};

// 0 when the key has no PC code (modifiers, unknown usages).
uint16_t pc_key_from_hid(int usage, bool shift);

}  // namespace hvr

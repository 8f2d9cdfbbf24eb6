// The HID usage to PC scan code table. The key words themselves are the PC's key table's.
#include "host/internal/input/hid_keys.h"

#include <array>

namespace hvr {

namespace {

constexpr int table_size = 100;

constexpr std::array<uint8_t, table_size> scan_of_usage = [] {
    std::array<uint8_t, table_size> t{};
    // Letters: scan codes of the QWERTY rows.
    constexpr uint8_t letter_scan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                         0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                         0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    for (int i = 0; i < 26; ++i) {
        t[hid_a + i] = letter_scan[i];
    }
    // Digit row 1..9, 0: scan codes 2..11.
    for (int i = 0; i < 10; ++i) {
        t[hid_1 + i] = static_cast<uint8_t>(2 + i);
    }
    t[hid_enter] = 0x1C;
    t[hid_escape] = 0x01;
    t[hid_backspace] = 0x0E;
    t[hid_tab] = 0x0F;
    t[hid_space] = 0x39;
    t[45] = 0x0C;  // - _
    t[46] = 0x0D;  // = +
    t[47] = 0x1A;  // [ {
    t[48] = 0x1B;  // ] }
    t[49] = 0x2B;  // \ |
    t[50] = 0x2B;  // the non-US hash key: the same position
    t[51] = 0x27;  // ; :
    t[52] = 0x28;  // ' "
    t[53] = 0x29;  // ` ~
    t[54] = 0x33;  // , <
    t[55] = 0x34;  // . >
    t[56] = 0x35;  // / ?
    // F1..F10 are scan codes 0x3B..0x44, F11 and F12 0x57 and 0x58.
    for (int i = 0; i < 10; ++i) {
        t[hid_f1 + i] = static_cast<uint8_t>(0x3B + i);
    }
    t[hid_f1 + 10] = 0x57;
    t[hid_f12] = 0x58;
    t[hid_insert] = 0x52;
    t[hid_home] = 0x47;
    t[hid_page_up] = 0x49;
    t[hid_delete] = 0x53;
    t[hid_end] = 0x4F;
    t[hid_page_down] = 0x51;
    t[hid_right] = 0x4D;
    t[hid_left] = 0x4B;
    t[hid_down] = 0x50;
    t[hid_up] = 0x48;
    // Keypad: the operators and Enter. The divide key is the slash key's scan code (an
    // extended key on the PC).
    t[hid_keypad_divide] = 0x35;
    t[85] = 0x37;  // *
    t[86] = 0x4A;  // -
    t[87] = 0x4E;  // +
    t[hid_keypad_enter] = 0x1C;
    return t;
}();

}  // namespace

uint16_t pc_key_from_hid(int usage, uint8_t shift_state) {
    if (usage < 0 || usage >= table_size) {
        return 0;
    }
    const uint8_t scan = scan_of_usage[static_cast<size_t>(usage)];
    if (scan == 0) {
        return 0;
    }
    // The keypad's divide key types '/' with Shift held too, where the slash key that
    // shares its scan code types '?'.
    if (usage == hid_keypad_divide) {
        shift_state &= static_cast<uint8_t>(~(shift_left | shift_right));
    }
    return pc_key_word(scan, shift_state);
}

}  // namespace hvr

// The host-key to PC-code table: HID usage -> scan code with the plain and shifted
// characters, and the BIOS codes of the extended keys.
#include "pc/keymap.h"

namespace hvr {

namespace {

struct key_entry {
    uint8_t scan = 0;
    char plain = 0;
    char shifted = 0;
    uint8_t shifted_scan = 0;  // extended keys whose scan code changes with shift (F keys)
};

constexpr int table_size = 100;

constexpr key_entry make_entry(uint8_t scan, char plain, char shifted, uint8_t shifted_scan = 0) {
    key_entry e;
    e.scan = scan;
    e.plain = plain;
    e.shifted = shifted;
    e.shifted_scan = shifted_scan;
    return e;
}

constexpr auto build_table() {
    struct table_t {
        key_entry e[table_size];
    } t{};
    // Letters: scan codes of the QWERTY rows.
    constexpr uint8_t letter_scan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                         0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                         0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    for (int i = 0; i < 26; ++i) {
        t.e[hid_a + i] =
            make_entry(letter_scan[i], static_cast<char>('a' + i), static_cast<char>('A' + i));
    }
    // Digit row 1..9, 0 (scan codes 2..11) and their shifted symbols.
    constexpr char digit_shift[10] = {'!', '@', '#', '$', '%', '^', '&', '*', '(', ')'};
    for (int i = 0; i < 10; ++i) {
        char plain = static_cast<char>(i == 9 ? '0' : '1' + i);
        t.e[hid_1 + i] = make_entry(static_cast<uint8_t>(2 + i), plain, digit_shift[i]);
    }
    t.e[hid_enter] = make_entry(0x1C, '\r', '\r');
    t.e[hid_escape] = make_entry(0x01, 0x1B, 0x1B);
    t.e[hid_backspace] = make_entry(0x0E, '\b', '\b');
    t.e[hid_tab] = make_entry(0x0F, '\t', 0);
    t.e[hid_space] = make_entry(0x39, ' ', ' ');
    t.e[45] = make_entry(0x0C, '-', '_');
    t.e[46] = make_entry(0x0D, '=', '+');
    t.e[47] = make_entry(0x1A, '[', '{');
    t.e[48] = make_entry(0x1B, ']', '}');
    t.e[49] = make_entry(0x2B, '\\', '|');
    t.e[50] = make_entry(0x2B, '\\', '|');  // non-US hash key: the same position
    t.e[51] = make_entry(0x27, ';', ':');
    t.e[52] = make_entry(0x28, '\'', '"');
    t.e[53] = make_entry(0x29, '`', '~');
    t.e[54] = make_entry(0x33, ',', '<');
    t.e[55] = make_entry(0x34, '.', '>');
    t.e[56] = make_entry(0x35, '/', '?');
    // F1..F10 are scan codes 0x3B..0x44, shifted 0x54..0x5D; F11 and F12 0x85, 0x86,
    // shifted 0x87, 0x88.
    for (int i = 0; i < 10; ++i) {
        t.e[hid_f1 + i] =
            make_entry(static_cast<uint8_t>(0x3B + i), 0, 0, static_cast<uint8_t>(0x54 + i));
    }
    t.e[hid_f1 + 10] = make_entry(0x85, 0, 0, 0x87);
    t.e[hid_f1 + 11] = make_entry(0x86, 0, 0, 0x88);
    t.e[hid_insert] = make_entry(0x52, 0, 0);
    t.e[hid_home] = make_entry(0x47, 0, 0);
    t.e[hid_page_up] = make_entry(0x49, 0, 0);
    t.e[hid_delete] = make_entry(0x53, 0, 0);
    t.e[hid_end] = make_entry(0x4F, 0, 0);
    t.e[hid_page_down] = make_entry(0x51, 0, 0);
    t.e[hid_right] = make_entry(0x4D, 0, 0);
    t.e[hid_left] = make_entry(0x4B, 0, 0);
    t.e[hid_down] = make_entry(0x50, 0, 0);
    t.e[hid_up] = make_entry(0x48, 0, 0);
    // Keypad: the operators and Enter.
    t.e[84] = make_entry(0x35, '/', '/');
    t.e[85] = make_entry(0x37, '*', '*');
    t.e[86] = make_entry(0x4A, '-', '-');
    t.e[87] = make_entry(0x4E, '+', '+');
    t.e[88] = make_entry(0x1C, '\r', '\r');
    return t;
}

constexpr auto table = build_table();

}  // namespace

uint16_t pc_key_from_hid(int usage, bool shift) {
    if (usage < 0 || usage >= table_size) {
        return 0;
    }
    const key_entry& e = table.e[usage];
    if (e.scan == 0) {
        return 0;
    }
    uint8_t scan = shift && e.shifted_scan != 0 ? e.shifted_scan : e.scan;
    char ch = shift ? e.shifted : e.plain;
    return static_cast<uint16_t>(scan << 8 | static_cast<uint8_t>(ch));
}

}  // namespace hvr

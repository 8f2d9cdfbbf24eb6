// Terminal bytes to PC key words: characters and the escape sequences that xterm-like
// terminals and the Linux console send for cursor, editing and function keys.
#include <cstdint>
#include <vector>

#include "host/internal/input/terminal.h"
#include "pc/key_table.h"

namespace hvr {

namespace {

constexpr uint8_t esc = 0x1B;

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl).
uint8_t modifier_shift(int m) {
    if (m < 2) {
        return 0;
    }
    const int bits = m - 1;
    uint8_t s = 0;
    if (bits & 1) {
        s |= shift_left;
    }
    if (bits & 2) {
        s |= shift_alt;
    }
    if (bits & 4) {
        s |= shift_ctrl;
    }
    return s;
}

// The scan code of the final byte of CSI/SS3 cursor and F1-F4 sequences.
uint8_t letter_key(uint8_t final_byte) {
    switch (final_byte) {
        case 'A':
            return 0x48;  // Up
        case 'B':
            return 0x50;  // Down
        case 'C':
            return 0x4D;  // Right
        case 'D':
            return 0x4B;  // Left
        case 'H':
            return 0x47;  // Home
        case 'F':
            return 0x4F;  // End
        case 'P':
            return 0x3B;  // F1
        case 'Q':
            return 0x3C;
        case 'R':
            return 0x3D;
        case 'S':
            return 0x3E;  // F4
        default:
            return 0;
    }
}

// The scan code of CSI n ~ sequences.
uint8_t tilde_key(int n) {
    switch (n) {
        case 1:
        case 7:
            return 0x47;  // Home
        case 2:
            return 0x52;  // Ins
        case 3:
            return 0x53;  // Del
        case 4:
        case 8:
            return 0x4F;  // End
        case 5:
            return 0x49;  // PgUp
        case 6:
            return 0x51;  // PgDn
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return static_cast<uint8_t>(0x3B + n - 11);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return static_cast<uint8_t>(0x40 + n - 17);
        case 23:
            return 0x57;  // F11
        case 24:
            return 0x58;  // F12
        default:
            return 0;
    }
}

void add_key(uint8_t scan, uint8_t shift, std::vector<uint16_t>* keys) {
    const uint16_t word = scan != 0 ? pc_key_word(scan, shift) : 0;
    if (word != 0) {
        keys->push_back(word);
    }
}

void add_char(uint8_t c, uint8_t extra_shift, std::vector<uint16_t>* keys) {
    if (c == '\r' || c == '\n') {
        add_key(0x1C, extra_shift, keys);
        return;
    }
    if (c == 0x7F || c == 0x08) {
        add_key(0x0E, extra_shift, keys);
        return;
    }
    if (c >= 0x80) {
        return;  // no PC key for bytes of multi-byte characters
    }
    uint8_t scan = 0;
    uint8_t shift = 0;
    if (pc_key_for_char(static_cast<char>(c), &scan, &shift)) {
        add_key(scan, static_cast<uint8_t>(shift | extra_shift), keys);
    }
}

// One CSI sequence from bytes[start] (just after "ESC ["). Returns the bytes used, or 0
// when the sequence is not complete.
size_t decode_csi(const uint8_t* b, size_t count, size_t start, std::vector<uint16_t>* keys) {
    size_t i = start;
    if (i < count && b[i] == '[') {
        // Linux console F1..F5: ESC [ [ A .. E.
        if (i + 1 >= count) {
            return 0;
        }
        const uint8_t f = b[i + 1];
        if (f >= 'A' && f <= 'E') {
            add_key(static_cast<uint8_t>(0x3B + (f - 'A')), 0, keys);
        }
        return i + 2 - start;
    }
    int params[2] = {0, 0};
    int n = 0;
    while (i < count && ((b[i] >= '0' && b[i] <= '9') || b[i] == ';')) {
        if (b[i] == ';') {
            n = n < 1 ? n + 1 : n;
        } else if (params[n] < 1000) {
            params[n] = params[n] * 10 + (b[i] - '0');
        }
        ++i;
    }
    if (i >= count) {
        return 0;
    }
    const uint8_t final_byte = b[i];
    const uint8_t shift = modifier_shift(params[1]);
    if (final_byte == '~') {
        add_key(tilde_key(params[0]), shift, keys);
    } else {
        add_key(letter_key(final_byte), shift, keys);
    }
    return i + 1 - start;
}

}  // namespace

size_t decode_terminal_keys(const uint8_t* b, size_t count, bool final,
                            std::vector<uint16_t>* keys) {
    size_t i = 0;
    while (i < count) {
        if (b[i] != esc) {
            add_char(b[i], 0, keys);
            ++i;
            continue;
        }
        if (i + 1 >= count) {
            if (!final) {
                return i;
            }
            add_key(0x01, 0, keys);
            return count;
        }
        const uint8_t next = b[i + 1];
        if (next == '[') {
            const size_t used = decode_csi(b, count, i + 2, keys);
            if (used == 0) {
                if (!final) {
                    return i;
                }
                return count;  // a broken sequence at the end: dropped
            }
            i += 2 + used;
        } else if (next == 'O') {
            if (i + 2 >= count) {
                if (!final) {
                    return i;
                }
                add_key(0x01, 0, keys);
                add_char('O', 0, keys);
                return count;
            }
            add_key(letter_key(b[i + 2]), 0, keys);
            i += 3;
        } else if (next == esc) {
            add_key(0x01, 0, keys);
            i += 1;
        } else {
            add_char(next, shift_alt, keys);  // Meta sends ESC before the character
            i += 2;
        }
    }
    return count;
}

}  // namespace hvr

/// \file
/// Names for the keyboard codes the BIOS hands out (bios_read_key: scan code x 256 +
/// character) for the keys that programs most often test: compare a code read with them
/// instead of writing 0x4B00. Keys with a character give it in the low byte (Esc 0x1B,
/// Enter 0x0D); cursor and function keys give 0 there.
#pragma once

#include <cstdint>

namespace hvr {

inline constexpr uint16_t BIOS_KEY_ESC = 0x011B;
inline constexpr uint16_t BIOS_KEY_ENTER = 0x1C0D;
inline constexpr uint16_t BIOS_KEY_BACKSPACE = 0x0E08;
inline constexpr uint16_t BIOS_KEY_TAB = 0x0F09;
inline constexpr uint16_t BIOS_KEY_SPACE = 0x3920;

inline constexpr uint16_t BIOS_KEY_UP = 0x4800;
inline constexpr uint16_t BIOS_KEY_DOWN = 0x5000;
inline constexpr uint16_t BIOS_KEY_LEFT = 0x4B00;
inline constexpr uint16_t BIOS_KEY_RIGHT = 0x4D00;
inline constexpr uint16_t BIOS_KEY_HOME = 0x4700;
inline constexpr uint16_t BIOS_KEY_END = 0x4F00;
inline constexpr uint16_t BIOS_KEY_PAGE_UP = 0x4900;
inline constexpr uint16_t BIOS_KEY_PAGE_DOWN = 0x5100;
inline constexpr uint16_t BIOS_KEY_INSERT = 0x5200;
inline constexpr uint16_t BIOS_KEY_DELETE = 0x5300;

/// F1 to F10 (scan codes 0x3B to 0x44); with Shift held the BIOS gives 0x5400 to 0x5D00.
inline constexpr uint16_t BIOS_KEY_F1 = 0x3B00;
inline constexpr uint16_t BIOS_KEY_F2 = 0x3C00;
inline constexpr uint16_t BIOS_KEY_F3 = 0x3D00;
inline constexpr uint16_t BIOS_KEY_F4 = 0x3E00;
inline constexpr uint16_t BIOS_KEY_F5 = 0x3F00;
inline constexpr uint16_t BIOS_KEY_F6 = 0x4000;
inline constexpr uint16_t BIOS_KEY_F7 = 0x4100;
inline constexpr uint16_t BIOS_KEY_F8 = 0x4200;
inline constexpr uint16_t BIOS_KEY_F9 = 0x4300;
inline constexpr uint16_t BIOS_KEY_F10 = 0x4400;

/// The character of a key code (0 for cursor and function keys) and its scan code.
constexpr uint8_t bios_key_char(uint16_t code) {
    return static_cast<uint8_t>(code & 0xFF);
}
constexpr uint8_t bios_key_scan(uint16_t code) {
    return static_cast<uint8_t>(code >> 8);
}

}  // namespace hvr

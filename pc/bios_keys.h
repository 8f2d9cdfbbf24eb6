/// \file
/// Names for the keyboard codes the BIOS hands out (bios_read_key: scan code x 256 +
/// character) for the keys that programs most often test: compare a code read with them
/// instead of writing 0x4B00. Keys with a character give it in the low byte (Esc 0x1B,
/// Enter 0x0D); cursor and function keys give 0 there.
#pragma once

#include <cstdint>

namespace hvr {

inline constexpr uint16_t BIOS_KEY_ESC = 0x011B;        ///< Esc
inline constexpr uint16_t BIOS_KEY_ENTER = 0x1C0D;      ///< Enter
inline constexpr uint16_t BIOS_KEY_BACKSPACE = 0x0E08;  ///< Backspace
inline constexpr uint16_t BIOS_KEY_TAB = 0x0F09;        ///< Tab
inline constexpr uint16_t BIOS_KEY_SPACE = 0x3920;      ///< the space bar

inline constexpr uint16_t BIOS_KEY_UP = 0x4800;         ///< cursor up
inline constexpr uint16_t BIOS_KEY_DOWN = 0x5000;       ///< cursor down
inline constexpr uint16_t BIOS_KEY_LEFT = 0x4B00;       ///< cursor left
inline constexpr uint16_t BIOS_KEY_RIGHT = 0x4D00;      ///< cursor right
inline constexpr uint16_t BIOS_KEY_HOME = 0x4700;       ///< Home
inline constexpr uint16_t BIOS_KEY_END = 0x4F00;        ///< End
inline constexpr uint16_t BIOS_KEY_PAGE_UP = 0x4900;    ///< Page Up
inline constexpr uint16_t BIOS_KEY_PAGE_DOWN = 0x5100;  ///< Page Down
inline constexpr uint16_t BIOS_KEY_INSERT = 0x5200;     ///< Insert
inline constexpr uint16_t BIOS_KEY_DELETE = 0x5300;     ///< Delete

// F1 to F10 (scan codes 0x3B to 0x44); with Shift held the BIOS gives 0x5400 to 0x5D00.
inline constexpr uint16_t BIOS_KEY_F1 = 0x3B00;   ///< F1
inline constexpr uint16_t BIOS_KEY_F2 = 0x3C00;   ///< F2
inline constexpr uint16_t BIOS_KEY_F3 = 0x3D00;   ///< F3
inline constexpr uint16_t BIOS_KEY_F4 = 0x3E00;   ///< F4
inline constexpr uint16_t BIOS_KEY_F5 = 0x3F00;   ///< F5
inline constexpr uint16_t BIOS_KEY_F6 = 0x4000;   ///< F6
inline constexpr uint16_t BIOS_KEY_F7 = 0x4100;   ///< F7
inline constexpr uint16_t BIOS_KEY_F8 = 0x4200;   ///< F8
inline constexpr uint16_t BIOS_KEY_F9 = 0x4300;   ///< F9
inline constexpr uint16_t BIOS_KEY_F10 = 0x4400;  ///< F10

/// The character of a key code: its low byte (0 for cursor and function keys).
constexpr uint8_t bios_key_char(uint16_t code) {
    return static_cast<uint8_t>(code & 0xFF);
}
/// The scan code of a key code: its high byte.
constexpr uint8_t bios_key_scan(uint16_t code) {
    return static_cast<uint8_t>(code >> 8);
}

}  // namespace hvr

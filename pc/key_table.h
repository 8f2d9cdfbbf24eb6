/// \file
/// The PC keyboard as the BIOS reports it: set-1 scan codes, the key words (scan code x
/// 256 + character) plain, with Shift, Ctrl and Alt, key names for scripts, and the US
/// layout for characters. The one key table: every front's keys reach the PC through it
/// (the window's and the browser's by way of host/internal/input/hid_keys.h, the terminal's escape
/// sequences and the key scripts' names and characters directly).
#pragma once

#include <cstdint>
#include <string_view>

namespace hvr {

/// \name Shift-state bits
/// BIOS shift-state bits (int 0x16 function 2).
///@{
constexpr uint8_t shift_right = 0x01;  ///< right Shift held
constexpr uint8_t shift_left = 0x02;   ///< left Shift held
constexpr uint8_t shift_ctrl = 0x04;   ///< Ctrl held
constexpr uint8_t shift_alt = 0x08;    ///< Alt held
///@}

/// The key word for a scan code with the given shift state (Alt before Ctrl before Shift),
/// 0 when that combination gives no key (a modifier key itself, or Ctrl+1).
uint16_t pc_key_word(uint8_t scan, uint8_t shift_state);

/// The scan code of a named key ("Enter", "Esc", "F1", "Left", "PgUp" ...; letters and
/// digits too), case-insensitive; 0 when unknown.
uint8_t pc_key_by_name(std::string_view name);

/// The key and shift that type character `c` on a US keyboard; false for characters no
/// single key types (Ctrl characters other than Tab, Enter, Backspace, Esc are typed with
/// Ctrl held and reported that way in *shift_state).
bool pc_key_for_char(char c, uint8_t* scan, uint8_t* shift_state);

}  // namespace hvr

// The browser's physical key names (KeyboardEvent.code: "KeyA", "Digit1", "ArrowUp" ...)
// as the USB HID usage numbers that the PC key table takes, as the window's scancodes are.
#pragma once

#include <string_view>

namespace hvr {

// The HID usage of a key code name; 0 for names with no PC key (modifiers, media keys,
// unknown names).
int hid_usage_from_dom_code(std::string_view code);

}  // namespace hvr

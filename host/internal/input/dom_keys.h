// The browser's physical key names (KeyboardEvent.code: "KeyA", "Digit1", "ArrowUp" ...)
// as USB HID usage numbers, which host/internal/input/hid_keys.h turns into PC keys as it does the
// window's scancodes.
#pragma once

#include <string_view>

namespace hvr {

// The HID usage of a key code name; 0 for names with no PC key (modifiers, media keys,
// unknown names).
int hid_usage_from_dom_code(std::string_view code);

}  // namespace hvr

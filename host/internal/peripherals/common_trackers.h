// The head-tracker sources that need nothing of the machine beyond the picture's mouse:
// the pointer, the scripted sweep, fixed readings and the browser's orientation sensor.
// Shared by the Linux host and the browser host.
#pragma once

#include <string>

#include "pc/backend.h"

namespace hvr {

// A reading clamped to 0..255.
uint8_t clamp_tracker_reading(long v);

// A decimal number from lo to hi written with digits only (no sign, at most 9 digits).
bool parse_tracker_number(const std::string& s, long lo, long hi, long* out);

// Makes "mouse", "sweep" or "fixed:PAN,TILT". Returns nullptr with *error empty when the
// source is none of these, and nullptr with a message when its value is bad.
tracker_backend* make_common_tracker(const std::string& source, std::string* error);

}  // namespace hvr

// Head-tracker sources behind the emulated tracker card (ports 0x280 to 0x283). Each
// delivers one 8-bit reading per channel: 0 = pan, 1 = tilt; 128 is the middle.
#pragma once

#include <string>

#include "host/host.h"
#include "pc/backend.h"

namespace hvr {

// Makes the source named by a --tracker value:
//   mouse            the pointer over the window picture (x -> pan, y -> tilt)
//   joystick[:N]     axes 0 (pan) and 1 (tilt) of SDL joystick N (default 0)
//   opentrack[:PORT] OpenTrack "UDP over network" poses on 127.0.0.1 (default 4242)
//   sweep            a smooth scripted orbit, one step per reading
//   fixed:PAN,TILT   constant readings
//   ports            the real card through ioperm (root only)
// Returns nullptr and sets *error when the value is unknown or the source cannot start.
tracker_backend* make_tracker(const std::string& source, std::string* error);

// Releases a source made by make_tracker.
void free_tracker(tracker_backend* tracker);

// Converts one OpenTrack pose angle (degrees) to a reading: 128 + angle / 2, rounded
// toward minus infinity, clamped to 0..255 (infinities too); NaN is the middle, 128.
int opentrack_reading(double degrees);

// The sweep's readings at step n (pan in *pan, tilt in *tilt); step 0 and 1 are the rest
// position 128, 128 so that start-up calibrates on the middle.
void sweep_reading(long step, int* pan, int* tilt);

// Attaches the source named by --tracker to the PC's tracker card: by default the mouse
// with a window and the sweep without. A source that cannot start ends the program with
// a message and status 2.
void attach_tracker(const host_config& config);

}  // namespace hvr

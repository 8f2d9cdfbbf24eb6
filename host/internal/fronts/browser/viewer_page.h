// What the phone viewer mode of the page (web/viewer.js) needs from the browser front:
// the screen's angle for the head's orientation, whether a picture is the glasses'
// composed one (two eyes side by side), and the tracker readings the program took.
#pragma once

#include "pc/backend.h"

namespace hvr {

// The screen's rotation from the device's natural orientation in degrees (0 when the
// browser does not tell).
double page_screen_angle();
// Tells the page whether the picture drawn next is composed by the glasses.
void page_frame_composed(bool composed);
// `inner` with its readings kept for the page (Module._hv_tracker_reading); the wrapper
// lives as long as the program.
tracker_backend* watch_tracker(tracker_backend* inner);

}  // namespace hvr

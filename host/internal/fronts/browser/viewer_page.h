// What the phone viewer mode of the page (web/viewer.js) needs from the browser front:
// the screen's angle for the head's orientation, each eye's own page when the glasses
// compose the picture, and the tracker readings the program took.
#pragma once

#include "pc/backend.h"

namespace hvr {

// The screen's rotation from the device's natural orientation in degrees (0 when the
// browser does not tell).
double page_screen_angle();
// Before `frame` is drawn: tells the page whether it is composed by the glasses and, when
// it is, hands the page each eye's whole page (indexes and palette), which the viewer
// mode shows to that eye in place of half of the composed picture.
void page_frame_eyes(const pc_frame& frame);
// `inner` with its readings kept for the page (Module._hv_tracker_reading); the wrapper
// lives as long as the program.
tracker_backend* watch_tracker(tracker_backend* inner);

}  // namespace hvr

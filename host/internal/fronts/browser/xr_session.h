// The browser front in a VR headset (WebXR; the page's side is web/xr.js). While a session
// runs, the program's yields wait for the headset's next frame, its pictures go to the
// eyes as indexed pages with their palettes, and the headset is its head tracker unless
// another was asked for. Outside a session everything goes through the canvas as before.
#pragma once

#include "host/host.h"
#include "pc/backend.h"

namespace hvr {

// The options that decide what the headset drives (--tracker, --glove).
void xr_configure(const host_config& config);

// The tracker the program reads: the headset inside a session when `tracker` is the
// default (empty --tracker) or --tracker xr, else `fallback`. Outside a session it is
// `fallback` (for --tracker xr: the centre).
tracker_backend* xr_tracker(tracker_backend* fallback);

// In a session: gives the page its turn until the headset's next frame (and at least
// `ms`), then true. False outside a session, where the caller waits as usual.
bool xr_take_turn(int ms);

// In a session: shows the frame in the headset (each eye its own page when the stereo
// glasses have both), then true. False outside a session.
bool xr_present(const pc_frame& frame);

}  // namespace hvr

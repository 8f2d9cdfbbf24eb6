// The headset's glove (--glove xr): the simulated glove of sim_glove.h with its values
// taken at each packet from the tracked right hand (or the right controller), the way
// the mouse glove takes them from the pointer.
//
//   hand position    x, y, z: metres from where the hand was first seen in the session,
//                    500 counts a metre (2 mm a count), right, up and towards the wearer
//                    positive, clamped to -128..127
//   finger curl      fingers: 0 (open) .. 255 (a fist), the mean curl of the four fingers
//                    (a controller's trigger)
//   wrist roll       rot: turned clockwise as the wearer sees it from the first reading,
//                    in 30-degree steps, 0..11
//   pinch            keys 0x82 (a controller's A button); else 0xFF (no key)
// A hand that is lost keeps its last values, without a key.
#pragma once

#include <memory>
#include <string>

#include "host/internal/peripherals/sim_glove.h"
#include "pc/backend.h"

namespace hvr {

inline constexpr double xr_glove_counts_per_metre = 500.0;
inline constexpr int xr_glove_key = 0x82;

// One reading of the hand in the session's space (metres; +X right, +Y up, +Z towards
// the wearer). roll_deg: the hand's roll counter-clockwise as the wearer sees it.
struct xr_hand_reading {
    bool tracked = false;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double curl = 0.0;  // 0..1
    double roll_deg = 0.0;
    bool pinch = false;
};

// What the glove remembers: the first reading of the session and the last values.
struct xr_glove_state {
    bool have_origin = false;
    xr_hand_reading origin;
    sim_glove_pose last;
};

// The glove's values for a reading (t of the pose is left 0). Values that are not
// finite count as a lost hand.
sim_glove_pose xr_glove_pose(const xr_hand_reading& hand, xr_glove_state* state);

// The hand as the browser front last saw it, and the start of a session (a new origin).
void xr_glove_set_hand(const xr_hand_reading& hand);
void xr_glove_restart();

// The link itself ("--glove xr:SETTINGS": rate=, flip=, drop=, off=, seed= as for the
// simulated glove), reading the hand
// set above, on the PC's clock running `time_scale` times faster.
std::unique_ptr<parallel_backend> make_xr_glove(const std::string& settings, double time_scale,
                                                std::string* error);

}  // namespace hvr

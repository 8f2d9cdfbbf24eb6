// The head tracker of a phone or tablet: the browser's device orientation (compass
// heading and front-back tilt) as pan and tilt readings, one count per two degrees as
// for OpenTrack, relative to the rest orientation taken when the program first reads the
// tracker (its calibration).
#pragma once

#include "pc/backend.h"

namespace hvr {

struct orientation_tracker final : tracker_backend {
    // One orientation event in degrees: alpha (0..360, counter-clockwise seen from above,
    // NaN when the device has no compass) and beta (-180..180, growing as the top edge
    // tips back towards the user). Called by the browser front between reads.
    void update(double alpha_deg, double beta_deg);
    // Pan: the heading turned right of the rest heading. Tilt: tipped up from rest.
    // 128 until the first event.
    uint8_t read_channel(int channel) override;

    bool have_sample = false;
    bool have_rest = false;
    double alpha = 0.0;
    double beta = 0.0;
    double rest_alpha = 0.0;
    double rest_beta = 0.0;
};

// An angle difference folded into -180 .. 180 degrees.
double fold_degrees(double d);

}  // namespace hvr

// Device orientation to tracker readings.
#include "host/internal/peripherals/orientation_tracker.h"

#include <cmath>

#include "host/internal/peripherals/tracker.h"

namespace hvr {

double fold_degrees(double d) {
    if (!std::isfinite(d)) {
        return 0.0;
    }
    d = std::fmod(d, 360.0);
    if (d >= 180.0) {
        d -= 360.0;
    } else if (d < -180.0) {
        d += 360.0;
    }
    return d;
}

void orientation_tracker::update(double alpha_deg, double beta_deg) {
    // A missing compass leaves the heading at rest; a missing tilt means no sensor.
    if (!std::isfinite(beta_deg)) {
        return;
    }
    alpha = std::isfinite(alpha_deg) ? alpha_deg : (have_sample ? alpha : 0.0);
    beta = beta_deg;
    have_sample = true;
}

uint8_t orientation_tracker::read_channel(int channel) {
    if (!have_sample) {
        return 128;
    }
    if (!have_rest) {
        rest_alpha = alpha;
        rest_beta = beta;
        have_rest = true;
    }
    if (channel == 0) {
        // Alpha grows turning left: the heading turned right is the rest minus alpha.
        return static_cast<uint8_t>(opentrack_reading(fold_degrees(rest_alpha - alpha)));
    }
    return static_cast<uint8_t>(opentrack_reading(fold_degrees(beta - rest_beta)));
}

}  // namespace hvr

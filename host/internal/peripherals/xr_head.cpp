// Headset orientation to head yaw and pitch.
#include "host/internal/peripherals/xr_head.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hvr {

head_angles xr_head_angles(double x, double y, double z, double w) {
    const double n = std::sqrt(x * x + y * y + z * z + w * w);
    if (!std::isfinite(n) || n < 1e-9) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan};
    }
    x /= n;
    y /= n;
    z /= n;
    w /= n;
    // The view direction: -Z rotated by the quaternion.
    const double fx = -2.0 * (x * z + w * y);
    const double fy = -2.0 * (y * z - w * x);
    const double fz = -(1.0 - 2.0 * (x * x + y * y));
    constexpr double degrees = 180.0 / 3.14159265358979323846;
    head_angles a;
    a.yaw_deg = std::atan2(-fx, -fz) * degrees;
    a.pitch_deg = std::asin(std::clamp(fy, -1.0, 1.0)) * degrees;
    return a;
}

}  // namespace hvr

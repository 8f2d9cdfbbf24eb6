// Device orientation to the viewing axis's yaw and pitch.
#include "host/internal/peripherals/head_orientation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hvr {

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double radians = pi / 180.0;

struct vec3 {
    double x;  // east
    double y;  // north
    double z;  // up
};

// A device vector (x to the screen's right, y to its top, z out of the screen, in the
// device's natural orientation) in the earth's frame: the device is turned by
// Rz(alpha) Rx(beta) Ry(gamma).
vec3 to_earth(vec3 v, double a, double b, double g) {
    const vec3 after_gamma{v.x * std::cos(g) + v.z * std::sin(g), v.y,
                           -v.x * std::sin(g) + v.z * std::cos(g)};
    const vec3 after_beta{after_gamma.x, after_gamma.y * std::cos(b) - after_gamma.z * std::sin(b),
                          after_gamma.y * std::sin(b) + after_gamma.z * std::cos(b)};
    return {after_beta.x * std::cos(a) - after_beta.y * std::sin(a),
            after_beta.x * std::sin(a) + after_beta.y * std::cos(a), after_beta.z};
}

// Counter-clockwise from north, seen from above.
double heading_deg(double east, double north) {
    return std::atan2(-east, north) / radians;
}

}  // namespace

head_angles head_from_device(double alpha, double beta, double gamma, double screen_angle) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (!std::isfinite(beta) || !std::isfinite(gamma)) {
        return {nan, nan};
    }
    const bool compass = std::isfinite(alpha);
    const double a = compass ? alpha * radians : 0.0;
    const double b = beta * radians;
    const double g = gamma * radians;
    // The back camera looks out of the back of the device.
    const vec3 axis = to_earth({0.0, 0.0, -1.0}, a, b, g);
    head_angles head;
    head.pitch = std::asin(std::clamp(axis.z, -1.0, 1.0)) / radians;
    // Within a degree of straight up or down the axis has no heading of its own: the
    // picture's top then points where the head faces (looking down) or behind it
    // (looking up).
    const double horizontal = std::hypot(axis.x, axis.y);
    if (horizontal >= std::sin(1.0 * radians)) {
        head.yaw = heading_deg(axis.x, axis.y);
    } else {
        const double s = std::isfinite(screen_angle) ? screen_angle * radians : 0.0;
        const vec3 top = to_earth({std::sin(s), std::cos(s), 0.0}, a, b, g);
        const double behind = axis.z > 0.0 ? -1.0 : 1.0;
        head.yaw = heading_deg(behind * top.x, behind * top.y);
    }
    if (!compass) {
        head.yaw = nan;
    }
    return head;
}

}  // namespace hvr

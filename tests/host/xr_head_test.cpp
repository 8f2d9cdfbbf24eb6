// The headset's orientation as the head's yaw and pitch.
#include <gtest/gtest.h>

#include <cmath>

#include "host/internal/peripherals/xr_head.h"

using namespace hvr;

namespace {

// Builds head rotations from known yaw, pitch and roll and checks that xr_head_angles gives the
// yaw and pitch back. The helpers compose turns by the quaternion product, where the order of the
// factors matters. The last test covers input that holds no direction, which must come out as NaN.
struct quat {
    double x, y, z, w;
};

quat times(quat a, quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Turned about an axis (0 x, 1 y, 2 z) by `deg` degrees, right-handed.
quat about(int axis, double deg) {
    // A rotation quaternion holds half the angle, hence 360 and not 180: 90 degrees gives h =
    // pi/4.
    const double h = deg * M_PI / 360.0;
    quat q{0, 0, 0, std::cos(h)};
    (axis == 0 ? q.x : axis == 1 ? q.y : q.z) = std::sin(h);
    return q;
}

TEST(xr_head, yaw_then_pitch_come_back_whatever_the_roll_and_the_quaternion_length) {
    struct case_t {
        double yaw, pitch, roll;
    };
    const case_t cases[] = {
        {0, 0, 0},    {30, 0, 0},     {-75, 0, 0},  {0, 20, 0},      {0, -40, 0},
        {120, 35, 0}, {-150, -60, 0}, {45, 10, 30}, {-20, -15, -80}, {179, 5, 10},
    };
    for (const case_t& c : cases) {
        // The rightmost factor acts first: the roll turns about z before pitch and yaw move that
        // axis, so it leaves the z direction, and with it both expected angles, unchanged.
        const quat q = times(times(about(1, c.yaw), about(0, c.pitch)), about(2, c.roll));
        for (double scale : {1.0, 3.0}) {
            const head_angles a =
                xr_head_angles(q.x * scale, q.y * scale, q.z * scale, q.w * scale);
            EXPECT_NEAR(a.yaw_deg, c.yaw, 1e-9) << c.yaw << " " << c.pitch << " " << c.roll;
            EXPECT_NEAR(a.pitch_deg, c.pitch, 1e-9) << c.yaw << " " << c.pitch << " " << c.roll;
        }
    }
}

TEST(xr_head, a_quaternion_without_length_or_not_finite_gives_no_angles) {
    EXPECT_TRUE(std::isnan(xr_head_angles(0, 0, 0, 0).pitch_deg));
    EXPECT_TRUE(std::isnan(xr_head_angles(NAN, 0, 0, 1).pitch_deg));
    EXPECT_TRUE(std::isnan(xr_head_angles(0, INFINITY, 0, 1).yaw_deg));
}

}  // namespace

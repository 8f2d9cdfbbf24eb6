// The viewing axis of a phone from its device orientation: poses of a head wearing the
// phone (portrait, or landscape either way round) built as rotation matrices, turned into
// the browser's alpha, beta, gamma, and the head's yaw and pitch recovered.
#include "host/internal/peripherals/head_orientation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/internal/peripherals/orientation_tracker.h"

using namespace hvr;

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double rad = pi / 180.0;

struct mat3 {
    double m[3][3];
};

mat3 operator*(const mat3& a, const mat3& b) {
    mat3 r{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            for (int k = 0; k < 3; ++k) {
                r.m[i][j] += a.m[i][k] * b.m[k][j];
            }
        }
    }
    return r;
}

// Rotations about the earth's (or the device's) z (up), x and y axes, right-handed.
mat3 rot_z(double deg) {
    const double c = std::cos(deg * rad);
    const double s = std::sin(deg * rad);
    return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}
mat3 rot_x(double deg) {
    const double c = std::cos(deg * rad);
    const double s = std::sin(deg * rad);
    return {{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
}
mat3 rot_y(double deg) {
    const double c = std::cos(deg * rad);
    const double s = std::sin(deg * rad);
    return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
}

// The device in the head's frame (x right, y forward, z up) with the screen turned by
// `screen_angle` (90: the device's top to the left): the picture's right is the head's
// right, its top the head's up, and the screen faces the eyes.
mat3 held(double screen_angle) {
    const double c = std::cos(screen_angle * rad);
    const double s = std::sin(screen_angle * rad);
    return {{{c, -s, 0}, {0, 0, -1}, {s, c, 0}}};
}

// The head turned left by yaw, tipped up by pitch and rolled (right ear down) by roll.
mat3 head(double yaw, double pitch, double roll) {
    return rot_z(yaw) * rot_x(pitch) * rot_y(roll);
}

struct euler {
    double alpha;
    double beta;
    double gamma;
};

// The browser's angles of a device-to-earth rotation R = Rz(alpha) Rx(beta) Ry(gamma),
// in its ranges: alpha 0 .. 360, beta -180 .. 180, gamma -90 .. 90.
euler browser_angles(const mat3& r) {
    const double cb_abs = std::hypot(r.m[0][1], r.m[1][1]);
    if (cb_abs < 1e-9) {  // beta +-90: alpha and gamma both turn about the vertical
        const double a = std::atan2(r.m[1][0], r.m[0][0]) / rad;
        return {a < 0 ? a + 360 : a, r.m[2][1] > 0 ? 90.0 : -90.0, 0.0};
    }
    // The sign of cos(beta) that keeps cos(gamma) >= 0; at gamma -90 it is that of r20.
    const double sign = std::fabs(r.m[2][2]) > 1e-12 ? std::copysign(1.0, r.m[2][2])
                                                     : std::copysign(1.0, r.m[2][0]);
    const double cb = sign * cb_abs;
    double a = std::atan2(-r.m[0][1] / cb, r.m[1][1] / cb) / rad;
    const double b = std::atan2(r.m[2][1], cb) / rad;
    const double g = std::atan2(-r.m[2][0] / cb, r.m[2][2] / cb) / rad;
    if (a < 0) {
        a += 360;
    }
    return {a, b, g};
}

double fold(double d) {
    return std::remainder(d, 360.0);
}

struct pose {
    double yaw;
    double pitch;
    double screen_angle;
};

// Portrait, portrait upside down, and landscape with the top to the left and right.
const pose poses[] = {
    {0, 0, 0},     {30, 0, 0},    {-50, 20, 0},     {120, -35, 0},  {10, 70, 0},    {-80, 15, 180},
    {0, 0, 90},    {30, 0, 90},   {-40, 25, 90},    {170, -30, 90}, {5, -75, 90},   {0, 0, 270},
    {-30, 0, 270}, {60, 40, 270}, {-150, -20, 270}, {0, 0, -90},    {100, 30, -90},
};

head_angles worn(const pose& p, double roll) {
    const euler e = browser_angles(head(p.yaw, p.pitch, roll) * held(p.screen_angle));
    return head_from_device(e.alpha, e.beta, e.gamma, p.screen_angle);
}

TEST(head_orientation, yaw_and_pitch_of_the_viewing_axis_however_the_phone_is_held) {
    for (const pose& p : poses) {
        const head_angles h = worn(p, 0.0);
        EXPECT_NEAR(fold(h.yaw - p.yaw), 0.0, 1e-6)
            << p.yaw << " " << p.pitch << " screen " << p.screen_angle;
        EXPECT_NEAR(h.pitch, p.pitch, 1e-6)
            << p.yaw << " " << p.pitch << " screen " << p.screen_angle;
    }
}

TEST(head_orientation, rolling_the_head_leaves_yaw_and_pitch_alone) {
    for (const pose& p : poses) {
        for (double roll : {-35.0, 20.0, 60.0}) {
            const head_angles h = worn(p, roll);
            EXPECT_NEAR(fold(h.yaw - p.yaw), 0.0, 1e-6)
                << p.yaw << " " << p.pitch << " screen " << p.screen_angle << " roll " << roll;
            EXPECT_NEAR(h.pitch, p.pitch, 1e-6)
                << p.yaw << " " << p.pitch << " screen " << p.screen_angle << " roll " << roll;
        }
    }
}

TEST(head_orientation, readings_of_known_poses_and_of_missing_sensors) {
    struct case_t {
        const char* what;
        double alpha, beta, gamma, screen_angle;
        double yaw, pitch;
    };
    const case_t cases[] = {
        {"upright portrait facing north", 0, 90, 0, 0, 0, 0},
        {"upright portrait turned left by alpha", 30, 90, 0, 0, 30, 0},
        {"upright portrait turned left by gamma", 0, 90, 30, 0, 30, 0},
        {"portrait tipped forward", 0, 70, 0, 0, 0, -20},
        {"landscape, top to the left, facing north", 90, 0, -90, 90, 0, 0},
        {"landscape, top to the right, facing north", 270, 0, 90, 270, 0, 0},
        // Straight up or down the picture's top tells the heading.
        {"flat face up, top to the north", 0, 0, 0, 0, 0, -90},
        {"flat face up, top to the west", 90, 0, 0, 0, 90, -90},
        {"flat face up, landscape, picture's top to the north", 90, 0, 0, 90, 0, -90},
        {"flat face down, top to the south", 0, -180, 0, 0, 0, 90},
    };
    for (const case_t& c : cases) {
        const head_angles h = head_from_device(c.alpha, c.beta, c.gamma, c.screen_angle);
        EXPECT_NEAR(fold(h.yaw - c.yaw), 0.0, 1e-6) << c.what;
        EXPECT_NEAR(h.pitch, c.pitch, 1e-6) << c.what;
    }
    // No compass: no heading, but the pitch; no sensor: nothing; no screen angle: portrait.
    const head_angles no_compass = head_from_device(NAN, 70, 0, 0);
    EXPECT_TRUE(std::isnan(no_compass.yaw));
    EXPECT_NEAR(no_compass.pitch, -20, 1e-6);
    for (const head_angles h : {head_from_device(0, NAN, 0, 0), head_from_device(0, 90, NAN, 0),
                                head_from_device(INFINITY, -INFINITY, 0, 0)}) {
        EXPECT_TRUE(std::isnan(h.yaw) && std::isnan(h.pitch));
    }
    const head_angles no_angle = head_from_device(90, 0, 0, NAN);
    EXPECT_NEAR(fold(no_angle.yaw - 90), 0.0, 1e-6);
}

// The tracker's rules on top: two degrees a count from the rest taken at the first read.
TEST(head_orientation, a_phone_in_landscape_drives_the_tracker_up_down_left_and_right) {
    for (double screen_angle : {90.0, 270.0}) {
        orientation_tracker t;
        auto wear = [&](double yaw, double pitch, double roll) {
            const euler e = browser_angles(head(yaw, pitch, roll) * held(screen_angle));
            const head_angles h = head_from_device(e.alpha, e.beta, e.gamma, screen_angle);
            t.update(h.yaw, h.pitch);
            return std::make_pair(int{t.read_channel(0)}, int{t.read_channel(1)});
        };
        using reading = std::pair<int, int>;
        // Odd degrees from the rest: the readings sit mid-count, clear of rounding.
        EXPECT_EQ(wear(40, 1, 0), reading(128, 128)) << screen_angle;  // the rest
        EXPECT_EQ(wear(61, 1, 0), reading(117, 128)) << "turned left, " << screen_angle;
        EXPECT_EQ(wear(9, 1, 0), reading(143, 128)) << "turned right, " << screen_angle;
        EXPECT_EQ(wear(39, 22, 0), reading(128, 138)) << "looking up, " << screen_angle;
        EXPECT_EQ(wear(39, -30, 0), reading(128, 112)) << "looking down, " << screen_angle;
        EXPECT_EQ(wear(39, 2, 30), reading(128, 128)) << "rolled, " << screen_angle;
        EXPECT_EQ(wear(39, 2, -45), reading(128, 128)) << "rolled, " << screen_angle;
    }
}

}  // namespace

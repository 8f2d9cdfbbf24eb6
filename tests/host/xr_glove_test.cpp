// The tracked hand as glove packet values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "host/internal/peripherals/xr_glove.h"

using namespace hvr;

namespace {

xr_hand_reading at(double x, double y, double z, double curl = 0.0, double roll = 0.0,
                   bool pinch = false) {
    xr_hand_reading h;
    h.tracked = true;
    h.x = x;
    h.y = y;
    h.z = z;
    h.curl = curl;
    h.roll_deg = roll;
    h.pinch = pinch;
    return h;
}

TEST(xr_glove, values_follow_the_hand_from_where_it_was_first_seen) {
    xr_glove_state state;
    // The first reading is the centre, wherever the hand is and however it is turned.
    sim_glove_pose p = xr_glove_pose(at(0.3, 1.2, -0.4, 0.0, 40.0), &state);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(p.z, 0);
    EXPECT_EQ(p.rot, 0);
    EXPECT_EQ(p.keys, 0xFF);
    struct case_t {
        xr_hand_reading hand;
        int x, y, z, fingers, rot, keys;
    };
    const case_t cases[] = {
        {at(0.4, 1.2, -0.4), 50, 0, 0, 0, 1, 0xFF},  // 10 cm right; roll back to 0: 40 clockwise
        {at(0.3, 1.25, -0.38, 0.0, 40.0), 0, 25, 10, 0, 0, 0xFF},     // up 5 cm, 2 cm nearer
        {at(0.0, 0.9, 0.1, 0.0, 40.0), -128, -128, 127, 0, 0, 0xFF},  // clamped
        {at(0.3, 1.2, -0.4, 1.0, 40.0), 0, 0, 0, 255, 0, 0xFF},       // a fist
        {at(0.3, 1.2, -0.4, 0.5, 40.0), 0, 0, 0, 128, 0, 0xFF},
        {at(0.3, 1.2, -0.4, 7.0, 40.0), 0, 0, 0, 255, 0, 0xFF},  // curl clamped
        {at(0.3, 1.2, -0.4, 0.0, -50.0), 0, 0, 0, 0, 3, 0xFF},   // 90 clockwise
        {at(0.3, 1.2, -0.4, 0.0, 130.0), 0, 0, 0, 0, 9, 0xFF},   // 90 the other way
        {at(0.3, 1.2, -0.4, 0.0, 40.0 - 180.0 - 14.0), 0, 0, 0, 0, 6, 0xFF},
        {at(0.3, 1.2, -0.4, 0.0, 40.0, true), 0, 0, 0, 0, 0, 0x82},  // a pinch
    };
    for (const case_t& c : cases) {
        p = xr_glove_pose(c.hand, &state);
        const std::string where = std::to_string(c.hand.x) + " " + std::to_string(c.hand.y) + " " +
                                  std::to_string(c.hand.z) + " " + std::to_string(c.hand.roll_deg);
        EXPECT_EQ(p.x, c.x) << where;
        EXPECT_EQ(p.y, c.y) << where;
        EXPECT_EQ(p.z, c.z) << where;
        EXPECT_EQ(p.fingers, c.fingers) << where;
        EXPECT_EQ(p.rot, c.rot) << where;
        EXPECT_EQ(p.keys, c.keys) << where;
    }
}

TEST(xr_glove, a_lost_hand_keeps_its_values_without_the_key) {
    xr_glove_state state;
    xr_glove_pose(at(0.0, 0.0, 0.0), &state);
    const sim_glove_pose held = xr_glove_pose(at(0.1, 0.02, 0.0, 1.0, 0.0, true), &state);
    EXPECT_EQ(held.keys, 0x82);
    xr_hand_reading lost;
    xr_hand_reading broken = at(NAN, 0.0, 0.0, 1.0, 0.0, true);
    for (const xr_hand_reading& h : {lost, broken}) {
        const sim_glove_pose p = xr_glove_pose(h, &state);
        EXPECT_EQ(p.x, 50);
        EXPECT_EQ(p.y, 10);
        EXPECT_EQ(p.fingers, 255);
        EXPECT_EQ(p.keys, 0xFF);
    }
    // Lost before it was ever seen: the centre, open, no key; the next reading is the centre.
    xr_glove_state fresh;
    EXPECT_EQ(xr_glove_pose(lost, &fresh).x, 0);
    EXPECT_EQ(xr_glove_pose(at(0.5, 0.5, 0.5), &fresh).x, 0);
    std::string error;
    EXPECT_EQ(make_xr_glove("fast", 1.0, &error), nullptr);
    EXPECT_NE(error.find("--glove xr"), std::string::npos) << error;
    EXPECT_NE(make_xr_glove("rate=30", 1.0, &error), nullptr);
}

}  // namespace

// What the browser page hands the PC: key code names to PC keys through the window's HID
// table, and device orientation to head-tracker readings.
#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

#include "host/internal/input/dom_keys.h"
#include "host/internal/input/hid_keys.h"
#include "host/internal/peripherals/orientation_tracker.h"

using namespace hvr;

namespace {

TEST(dom_keys, code_names_give_the_pc_keys_of_the_window) {
    struct case_t {
        std::string_view code;
        bool shift;
        uint16_t pc_key;
    };
    const case_t cases[] = {
        {"KeyA", false, 0x1E61},      {"KeyZ", true, 0x2C5A},
        {"KeyQ", false, 0x1071},      {"KeyY", false, 0x1579},
        {"Digit1", false, 0x0231},    {"Digit0", true, 0x0B29},
        {"Enter", false, 0x1C0D},     {"Escape", false, 0x011B},
        {"Space", false, 0x3920},     {"Tab", false, 0x0F09},
        {"Backspace", false, 0x0E08}, {"Slash", true, 0x353F},
        {"ArrowUp", false, 0x4800},   {"ArrowLeft", false, 0x4B00},
        {"PageDown", false, 0x5100},  {"F1", false, 0x3B00},
        {"F10", false, 0x4400},       {"F12", false, 0x8600},
        {"F1", true, 0x5400},         {"Numpad7", false, pc_key_from_hid(95, 0)},
    };
    for (const case_t& c : cases) {
        EXPECT_EQ(pc_key_from_hid(hid_usage_from_dom_code(c.code), c.shift ? shift_left : 0),
                  c.pc_key)
            << c.code << (c.shift ? " with shift" : "");
    }
}

TEST(dom_keys, modifiers_media_keys_and_malformed_names_give_no_key) {
    for (std::string_view code :
         {"ShiftLeft", "ControlRight", "AltLeft", "MetaLeft", "F13", "F0", "F1x", "Key", "KeyAA",
          "Keya", "Digit", "DigitX", "AudioVolumeUp", "", "enter"}) {
        EXPECT_EQ(hid_usage_from_dom_code(code), 0) << code;
    }
}

TEST(orientation_tracker, readings_follow_heading_and_tilt_from_the_rest_at_two_degrees_a_count) {
    orientation_tracker t;
    EXPECT_EQ(t.read_channel(0), 128);  // no event yet: the middle
    EXPECT_EQ(t.read_channel(1), 128);
    t.update(350.0, 80.0);
    // The first read after an event takes the rest: the middle.
    EXPECT_EQ(t.read_channel(1), 128);
    EXPECT_EQ(t.read_channel(0), 128);
    struct case_t {
        double alpha;
        double beta;
        int pan;
        int tilt;
    };
    const case_t cases[] = {
        {340.0, 80.0, 133, 128},   // turned right 10 degrees
        {10.0, 80.0, 118, 128},    // left 20 across north
        {351.0, 81.0, 127, 128},   // half counts round down, as OpenTrack's
        {350.0, 100.0, 128, 138},  // top tipped back: looking up
        {350.0, 20.0, 128, 98},    // tipped forward 60
        {170.0, -170.0, 38, 183},  // half a turn; tilt over the top folds across 180
        {350.0, 79.0, 128, 127},
    };
    for (const case_t& c : cases) {
        t.update(c.alpha, c.beta);
        EXPECT_EQ(t.read_channel(0), c.pan) << c.alpha << " " << c.beta;
        EXPECT_EQ(t.read_channel(1), c.tilt) << c.alpha << " " << c.beta;
    }
}

TEST(orientation_tracker, a_missing_compass_keeps_the_heading_and_a_missing_tilt_is_no_event) {
    orientation_tracker t;
    t.update(NAN, NAN);
    EXPECT_FALSE(t.have_sample);
    t.update(NAN, 45.0);  // no compass: pan stays at rest
    EXPECT_EQ(t.read_channel(0), 128);
    t.update(NAN, 55.0);
    EXPECT_EQ(t.read_channel(0), 128);
    EXPECT_EQ(t.read_channel(1), 133);
    t.update(INFINITY, NAN);  // ignored: the last reading holds
    EXPECT_EQ(t.read_channel(1), 133);
    EXPECT_DOUBLE_EQ(fold_degrees(540.0), -180.0);
    EXPECT_DOUBLE_EQ(fold_degrees(-190.0), 170.0);
    EXPECT_DOUBLE_EQ(fold_degrees(NAN), 0.0);
}

}  // namespace

// Pacing of key scripts: a key only after the last was read and the program then showed
// a picture or waited; pauses; the stall fallback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/internal/input/script_feeder.h"
#include "pc/pc.h"

using namespace hvr;

namespace {

script_feeder feeder_for(const char* script) {
    script_feeder f;
    std::string error;
    EXPECT_TRUE(parse_key_script(script, &f.steps, &error)) << error;
    return f;
}

// One pump: returns the key typed (0 for none).
uint16_t pump(script_feeder* f, pump_reason reason, bool shown, bool pending, int64_t ms) {
    const auto step = feed_script(f, reason, shown, pending, ms);
    return step ? step->key : 0;
}

TEST(HostScriptFeeder, WaitsForTheProgramToAskFirst) {
    script_feeder f = feeder_for("x");
    EXPECT_EQ(pump(&f, pump_reason::delay, false, false, 0), 0);
    EXPECT_EQ(pump(&f, pump_reason::present, true, false, 1), 0);
    EXPECT_EQ(pump(&f, pump_reason::key_poll, false, false, 2), 0x2D78);
    EXPECT_FALSE(script_done(f));
    EXPECT_EQ(pump(&f, pump_reason::key_poll, false, false, 3), 0);
    EXPECT_TRUE(script_done(f));
}

TEST(HostScriptFeeder, FrameByFrame) {
    script_feeder f = feeder_for("xXt");
    const struct {
        pump_reason reason;
        bool shown, pending;
        uint16_t typed;
    } steps[] = {
        {pump_reason::key_poll, false, false, 0x2D78},  // x typed
        {pump_reason::key_poll, false, true, 0},        // not read yet
        {pump_reason::present, true, true, 0},          // a frame before the read: no
        {pump_reason::key_wait, false, true, 0},        // waiting with the key there: no
        {pump_reason::key_poll, false, false, 0},       // read, but nothing shown yet
        {pump_reason::key_poll, false, false, 0},
        {pump_reason::present, true, false, 0x2D58},  // the frame: X typed
        {pump_reason::retrace, false, false, 0},      // not read: retrace is no wait
        {pump_reason::retrace, false, false, 0},      // read now; retrace does not count
        {pump_reason::delay, false, false, 0x1474},   // a delay counts: t typed
    };
    int64_t ms = 0;
    for (const auto& s : steps) {
        EXPECT_EQ(pump(&f, s.reason, s.shown, s.pending, ms++), s.typed) << "pump " << ms;
    }
    EXPECT_TRUE(script_done(f) || f.key_out);
}

TEST(HostScriptFeeder, PausesDelayTheNextKey) {
    script_feeder f = feeder_for("{wait 500}a{wait 200}{wait 100}b");
    EXPECT_EQ(pump(&f, pump_reason::key_poll, false, false, 1000), 0);  // pause starts
    EXPECT_EQ(pump(&f, pump_reason::key_poll, false, false, 1499), 0);
    EXPECT_EQ(pump(&f, pump_reason::key_poll, false, false, 1500), 0x1E61);
    EXPECT_EQ(pump(&f, pump_reason::key_wait, false, false, 1600), 0);  // read: pause 1
    EXPECT_EQ(pump(&f, pump_reason::key_wait, false, false, 1799), 0);
    EXPECT_EQ(pump(&f, pump_reason::key_wait, false, false, 1800), 0);  // pause 2 starts
    EXPECT_EQ(pump(&f, pump_reason::key_wait, false, false, 1899), 0);
    EXPECT_EQ(pump(&f, pump_reason::key_wait, false, false, 1900), 0x3062);
}

TEST(HostScriptFeeder, AProgramThatNeitherShowsNorWaitsGetsTheNextKeyLater) {
    script_feeder f = feeder_for("ab");
    EXPECT_EQ(pump(&f, pump_reason::key_poll, false, false, 0), 0x1E61);
    EXPECT_EQ(pump(&f, pump_reason::key_poll, false, false, 10), 0);  // read at 10
    EXPECT_EQ(pump(&f, pump_reason::key_poll, false, false, 1009), 0);
    EXPECT_EQ(pump(&f, pump_reason::key_poll, false, false, 1010), 0x3062);
}

TEST(HostScriptFeeder, PointerStepsArePacedLikeKeysButNeedNoReading) {
    script_feeder f = feeder_for("a{mouse 5 6}{button left down}{wait 100}{wheel 2}b");
    const auto next = [&](pump_reason reason, bool shown, bool pending, int64_t ms) {
        const auto step = feed_script(&f, reason, shown, pending, ms);
        return step ? (step->pointer.kind != pointer_step::none ? -step->pointer.kind : step->key)
                    : 0;
    };
    EXPECT_EQ(next(pump_reason::key_poll, false, false, 0), 0x1E61);
    EXPECT_EQ(next(pump_reason::key_poll, false, true, 1), 0) << "a not read yet";
    EXPECT_EQ(next(pump_reason::key_poll, false, false, 2), 0) << "read, nothing shown";
    // A frame: both pointer steps come out in the same pump, one call after the other.
    EXPECT_EQ(next(pump_reason::present, true, false, 3), -pointer_step::move);
    EXPECT_EQ(next(pump_reason::present, true, false, 3), -pointer_step::button);
    EXPECT_EQ(next(pump_reason::present, true, false, 3), 0) << "the pause starts";
    EXPECT_EQ(next(pump_reason::key_poll, false, false, 102), 0);
    EXPECT_EQ(next(pump_reason::key_poll, false, false, 103), -pointer_step::wheel);
    EXPECT_EQ(next(pump_reason::key_poll, false, false, 103), 0x3062) << "no read awaited";
    EXPECT_TRUE(f.key_out);
}

// A script's pointer steps reach the PC's mouse driver: the picture they are placed in
// spans the driver's 640 x 200 units, and its buttons are the live pointer's.
TEST(HostScriptFeeder, PointerStepsMoveAndPressTheMouseDriver) {
    pc_reset();
    pointer_reset();
    pc_mouse_update(false, 0, 0, 0);
    std::vector<key_step> steps;
    std::string error;
    ASSERT_TRUE(
        parse_key_script("{button left down}{mouse 100 60}{button right down}"
                         "{mouse 4095 4095}{button left up}{wheel 2}{mouse 320 240}"
                         "{mouse 639 479}{button right up}{mouse 3 5}",
                         &steps, &error))
        << error;
    const struct {
        int width, height;  // the picture the step is placed in
        int x, y, buttons;  // the driver's status after it
    } expected[] = {
        {320, 200, 320, 100, 1},  // no position yet: the middle
        {320, 200, 200, 60, 1},  {320, 200, 200, 60, 3},  {320, 200, 638, 199, 3},
        {320, 200, 638, 199, 2}, {320, 200, 638, 199, 2}, {640, 480, 320, 100, 2},
        {640, 480, 639, 199, 2}, {640, 480, 639, 199, 0}, {640, 480, 3, 2, 0},
    };
    ASSERT_EQ(steps.size(), std::size(expected));
    for (size_t i = 0; i < steps.size(); ++i) {
        play_pointer_step(steps[i].pointer, expected[i].width, expected[i].height);
        int x = -1;
        int y = -1;
        int buttons = -1;
        mouse_status(&x, &y, &buttons);
        EXPECT_EQ(x, expected[i].x) << "step " << i;
        EXPECT_EQ(y, expected[i].y) << "step " << i;
        EXPECT_EQ(buttons, expected[i].buttons) << "step " << i;
    }
    int buttons = 0;
    EXPECT_EQ(mouse_reset(&buttons), 0xFFFF);  // a pointer step brings the mouse
    pointer_reset();
}

TEST(HostScriptFeeder, ShiftStateTravelsWithTheKey) {
    script_feeder f = feeder_for("A{Shift+F1}");
    auto first = feed_script(&f, pump_reason::key_wait, false, false, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->shift_state, 0x02);
    auto second = feed_script(&f, pump_reason::key_wait, false, false, 1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->key, 0x5400);
    EXPECT_EQ(second->shift_state, 0x02);
}

}  // namespace

// The live pointer: positions held inside the picture, buttons one by one or all at once,
// and a script's modifiers held with its button.
#include <gtest/gtest.h>

#include "host/internal/input/pointer.h"

using namespace hvr;

namespace {

// The tests drive one live pointer through free functions and read it back with pointer_now(), so
// its position, buttons, wheel and modifiers outlive a single test. Resetting on both sides of
// each test keeps a held button or a wheel count from leaking into the next one, or into another
// suite in the same process.
class HostPointer : public ::testing::Test {
  protected:
    void SetUp() override { pointer_reset(); }
    void TearDown() override { pointer_reset(); }
};

TEST_F(HostPointer, PositionsStayInsideThePicture) {
    const struct {
        int x, y, w, h;
        int want_x, want_y, want_w;
    } cases[] = {
        {10, 20, 640, 480, 10, 20, 640},
        {-5, 500, 640, 480, 0, 479, 640},
        {4095, 4095, 320, 200, 319, 199, 320},
        {7, 7, 0, 480, 319, 199, 320},  // empty: ignored
    };
    // The rows run in order on the same pointer with no reset between them. The last row relies on
    // this: its width of 0 changes nothing, so the 319, 199 and 320 of the row before must still
    // be there.
    for (const auto& c : cases) {
        pointer_set_position(c.x, c.y, c.w, c.h);
        const pointer_state p = pointer_now();
        EXPECT_EQ(p.x, c.want_x) << c.x << "," << c.y;
        EXPECT_EQ(p.y, c.want_y) << c.x << "," << c.y;
        EXPECT_EQ(p.width, c.want_w) << c.x << "," << c.y;
    }
}

TEST_F(HostPointer, ButtonsAndWheel) {
    pointer_press(pointer_left, true);
    pointer_press(pointer_middle, true);
    pointer_press(pointer_left, false);
    EXPECT_EQ(pointer_now().buttons, pointer_middle);
    // All eight bits are set here, but only the three known buttons may remain.
    pointer_set_buttons(0xFF);
    EXPECT_EQ(pointer_now().buttons, pointer_left | pointer_right | pointer_middle);
    // Wheel turns add up, with the sign as direction: 3 - 5 = -2.
    pointer_turn_wheel(3);
    pointer_turn_wheel(-5);
    EXPECT_EQ(pointer_now().wheel, -2);
}

TEST_F(HostPointer, ScriptModifiersAreHeldWhileTheirButtonIsDown) {
    pointer_step down;
    down.kind = pointer_step::button;
    down.bit = pointer_left;
    down.down = true;
    down.shift = true;
    pointer_play(down, 640, 480);
    EXPECT_TRUE(pointer_now().shift);
    EXPECT_FALSE(pointer_now().ctrl);
    pointer_step right = down;
    right.bit = pointer_right;
    right.shift = false;
    pointer_play(right, 640, 480);  // a second button with no modifier: Shift let go
    EXPECT_FALSE(pointer_now().shift);
    pointer_step up = right;
    up.down = false;
    // A release takes out only its own button, so left stays down until its own step.
    pointer_play(up, 640, 480);
    EXPECT_EQ(pointer_now().buttons, pointer_left);
    up.bit = pointer_left;
    pointer_play(up, 640, 480);
    EXPECT_EQ(pointer_now().buttons, 0);
    pointer_step move;
    move.kind = pointer_step::move;
    // 700 lies past the 640-wide picture, so x is held at 639, the last column.
    move.x = 700;
    move.y = 100;
    pointer_play(move, 640, 480);
    EXPECT_EQ(pointer_now().x, 639);
    EXPECT_EQ(pointer_now().height, 480);
}

}  // namespace

// The live pointer: where the user's pointer is over the picture, the wheel notches turned,
// the buttons and the Shift and Ctrl keys held. Every front feeds it (the window's mouse,
// key-script pointer steps, a browser's mouse and touch events) from any thread; the mouse
// glove reads it at each packet. One instance, like the PC itself.
#pragma once

#include <cstdint>

namespace hvr {

// Button bits, as the PC's mouse driver numbers them.
inline constexpr int pointer_left = 1;
inline constexpr int pointer_right = 2;
inline constexpr int pointer_middle = 4;

struct pointer_state {
    int x = 0;  // in pixels of the picture below, 0 .. width - 1
    int y = 0;
    int width = 0;  // the picture the position is in; 0 before any position (the centre)
    int height = 0;
    int64_t wheel = 0;  // notches turned so far, away from the user positive
    int buttons = 0;    // pointer_left | pointer_right | pointer_middle
    bool shift = false;
    bool ctrl = false;
};

// The pointer at (x, y) over a picture of width x height pixels (clamped into it; ignored
// for an empty picture).
void pointer_set_position(int x, int y, int width, int height);
// The wheel turned by `notches` (negative towards the user).
void pointer_turn_wheel(int notches);
// All buttons at once (a front that reports the full state) or one button down or up.
void pointer_set_buttons(int buttons);
void pointer_press(int button, bool down);
// The Shift and Ctrl keys as now held.
void pointer_set_modifiers(bool shift, bool ctrl);

pointer_state pointer_now();
// The pointer's place in the PC's mouse-driver units: the picture it is in spans x 0..639
// and y 0..199 whatever its size (the centre, 320 x 100, before any position).
void pointer_driver_position(const pointer_state& p, int* x, int* y);
// Back to the start state (tests).
void pointer_reset();

// One pointer step of a key script: {mouse X Y}, {wheel N}, {button NAME down|up}. A
// button pressed as {Shift+button ...} or {Ctrl+button ...} holds that key from then on,
// until no button is down or another button is pressed without it.
struct pointer_step {
    enum kind_t { none, move, wheel, button } kind = none;
    int x = 0;  // move: pixels of the picture on show when the step is played
    int y = 0;
    int notches = 0;  // wheel
    int bit = 0;      // button: one of the button bits
    bool down = false;
    bool shift = false;
    bool ctrl = false;
};

// Plays a step; a position is taken in a picture of width x height pixels.
void pointer_play(const pointer_step& step, int width, int height);

}  // namespace hvr

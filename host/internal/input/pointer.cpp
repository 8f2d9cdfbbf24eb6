// The live pointer state, shared by the fronts that feed it and the glove that reads it.
#include "host/internal/input/pointer.h"

#include <algorithm>
#include <mutex>

namespace hvr {

namespace {

// Keeps one mutex-guarded pointer state that writers on different threads change and pointer_now
// copies out whole. Each setter holds the lock for its entire update, so a snapshot never mixes
// half of one. Script steps played through pointer_play land in the same state as live input.
// Scaling to driver units works on a caller's snapshot and takes no lock.
struct shared_pointer {
    std::mutex lock;
    pointer_state state;
};

// Never destroyed: a front's thread may still feed it while the process exits.
shared_pointer& shared() {
    static shared_pointer& p = *new shared_pointer;
    return p;
}

}  // namespace

void pointer_set_position(int x, int y, int width, int height) {
    // An empty picture leaves the old position standing; it would also give std::clamp an upper
    // bound below 0, which is undefined.
    if (width <= 0 || height <= 0) {
        return;
    }
    shared_pointer& p = shared();
    std::lock_guard<std::mutex> guard(p.lock);
    p.state.x = std::clamp(x, 0, width - 1);
    p.state.y = std::clamp(y, 0, height - 1);
    p.state.width = width;
    p.state.height = height;
}

void pointer_turn_wheel(int notches) {
    shared_pointer& p = shared();
    std::lock_guard<std::mutex> guard(p.lock);
    // A running total: only pointer_reset sets it back to zero, and reading it consumes nothing.
    p.state.wheel += notches;
}

void pointer_set_buttons(int buttons) {
    shared_pointer& p = shared();
    std::lock_guard<std::mutex> guard(p.lock);
    p.state.buttons = buttons & (pointer_left | pointer_right | pointer_middle);
}

void pointer_press(int button, bool down) {
    shared_pointer& p = shared();
    std::lock_guard<std::mutex> guard(p.lock);
    const int bit = button & (pointer_left | pointer_right | pointer_middle);
    // Other buttons keep their state: with left (1) held, pressing right (2) gives 3, and
    // releasing left then leaves 2.
    p.state.buttons = down ? (p.state.buttons | bit) : (p.state.buttons & ~bit);
}

void pointer_set_modifiers(bool shift, bool ctrl) {
    shared_pointer& p = shared();
    std::lock_guard<std::mutex> guard(p.lock);
    p.state.shift = shift;
    p.state.ctrl = ctrl;
}

pointer_state pointer_now() {
    shared_pointer& p = shared();
    std::lock_guard<std::mutex> guard(p.lock);
    return p.state;
}

// Widening to 64 bits before multiplying avoids int overflow. Division rounds down, so the last
// pixel stays in range: x 1279 of 1280 gives 639.
void pointer_driver_position(const pointer_state& p, int* x, int* y) {
    if (p.width <= 0 || p.height <= 0) {
        *x = 320;
        *y = 100;
        return;
    }
    *x = static_cast<int>(static_cast<int64_t>(p.x) * 640 / p.width);
    *y = static_cast<int>(static_cast<int64_t>(p.y) * 200 / p.height);
}

void pointer_reset() {
    shared_pointer& p = shared();
    std::lock_guard<std::mutex> guard(p.lock);
    p.state = pointer_state{};
}

void pointer_play(const pointer_step& step, int width, int height) {
    switch (step.kind) {
        case pointer_step::move:
            pointer_set_position(step.x, step.y, width, height);
            break;
        case pointer_step::wheel:
            pointer_turn_wheel(step.notches);
            break;
        case pointer_step::button: {
            // The modifiers of a step are held while its button is down.
            shared_pointer& p = shared();
            // One lock covers buttons and modifiers, so no reader sees the press without its Shift
            // or Ctrl. Calling pointer_press here would deadlock, as std::mutex is not recursive.
            std::lock_guard<std::mutex> guard(p.lock);
            if (step.down) {
                p.state.buttons |= step.bit;
                p.state.shift = step.shift;
                p.state.ctrl = step.ctrl;
            } else {
                p.state.buttons &= ~step.bit;
                // With two buttons down, releasing one keeps the modifiers; they drop with the
                // last.
                if (p.state.buttons == 0) {
                    p.state.shift = false;
                    p.state.ctrl = false;
                }
            }
            break;
        }
        case pointer_step::none:
            break;
    }
}

}  // namespace hvr

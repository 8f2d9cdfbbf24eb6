// The mouse driver: reset and status, fed with position and buttons by the host.
#include <algorithm>
#include <mutex>

#include "pc/internal/pc_internal.h"
#include "pc/pc.h"

namespace hvr {

namespace pc_internal {

namespace {

struct mouse_state {
    std::mutex lock;
    bool attached = false;
    int x = 320;
    int y = 100;
    int buttons = 0;
};

mouse_state& ms() {
    static mouse_state state;
    return state;
}

}  // namespace

// The pointing source belongs to the host, like the backends: a reset keeps what the host
// last reported.
void mouse_power_on() {
    ms();
}

}  // namespace pc_internal

void pc_mouse_update(bool attached, int x, int y, int buttons) {
    pc_internal::mouse_state& m = pc_internal::ms();
    std::lock_guard<std::mutex> guard(m.lock);
    m.attached = attached;
    m.x = std::clamp(x, 0, 639);
    m.y = std::clamp(y, 0, 199);
    m.buttons = buttons & 7;
}

uint16_t mouse_reset(int* buttons) {
    // The reset asks about the hardware, not for input: the host gets its turn, but a
    // key script does not start here (its pointer steps would land before the program
    // has a picture to point at).
    pc_internal::input().pump(pump_reason::device_poll);
    pc_internal::mouse_state& m = pc_internal::ms();
    std::lock_guard<std::mutex> guard(m.lock);
    if (buttons != nullptr) {
        *buttons = m.attached ? 2 : 0;
    }
    return m.attached ? 0xFFFF : 0;
}

void mouse_status(int* x, int* y, int* buttons) {
    pc_internal::present_point(pump_reason::key_poll);
    pc_internal::mouse_state& m = pc_internal::ms();
    std::lock_guard<std::mutex> guard(m.lock);
    if (x != nullptr) {
        *x = m.x;
    }
    if (y != nullptr) {
        *y = m.y;
    }
    if (buttons != nullptr) {
        *buttons = m.buttons;
    }
}

}  // namespace hvr

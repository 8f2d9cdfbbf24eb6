// The BIOS keyboard: a 16-entry buffer of scan code x 256 + character, shift state, key
// ready and blocking read; and the text console's kbhit and getch on top of it.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "pc/internal/pc_internal.h"
#include "pc/pc.h"

namespace hvr {

namespace pc_internal {

namespace {

constexpr int buffer_size = 16;

struct keyboard_state {
    std::mutex lock;
    std::condition_variable arrived;
    uint16_t keys[buffer_size] = {};
    int head = 0;
    int count = 0;
};

keyboard_state& kb() {
    static keyboard_state state;
    return state;
}

std::atomic<uint8_t> shift_state{0};
// getch hands out an extended key as 0 and then its scan code.
int console_pending = -1;

bool take_key(uint16_t* code) {
    keyboard_state& k = kb();
    std::lock_guard<std::mutex> guard(k.lock);
    if (k.count == 0) {
        return false;
    }
    *code = k.keys[k.head];
    k.head = (k.head + 1) % buffer_size;
    --k.count;
    return true;
}

}  // namespace

void keyboard_power_on() {
    keyboard_state& k = kb();
    {
        std::lock_guard<std::mutex> guard(k.lock);
        k.head = 0;
        k.count = 0;
    }
    shift_state.store(0, std::memory_order_relaxed);
    console_pending = -1;
}

}  // namespace pc_internal

void pc_push_key(uint16_t code) {
    pc_internal::keyboard_state& k = pc_internal::kb();
    {
        std::lock_guard<std::mutex> guard(k.lock);
        if (k.count == pc_internal::buffer_size) {
            return;  // the BIOS beeps and drops the key
        }
        k.keys[(k.head + k.count) % pc_internal::buffer_size] = code;
        ++k.count;
    }
    k.arrived.notify_all();
}

void pc_set_shift_state(uint8_t state) {
    pc_internal::shift_state.store(state, std::memory_order_relaxed);
}

bool bios_key_ready() {
    pc_internal::present_point(pump_reason::key_poll);
    pc_internal::keyboard_state& k = pc_internal::kb();
    std::lock_guard<std::mutex> guard(k.lock);
    return k.count > 0;
}

uint16_t bios_read_key() {
    pc_internal::keyboard_state& k = pc_internal::kb();
    for (;;) {
        pc_internal::present_point(pump_reason::key_wait);
        uint16_t code = 0;
        if (pc_internal::take_key(&code)) {
            return code;
        }
        // Wait a little for a key pushed from another thread, then pump again.
        if (pc_internal::yield_host() != nullptr) {
            pc_internal::idle_wait_ns(5000000);  // no other thread: the host's turn
            continue;
        }
        std::unique_lock<std::mutex> lk(k.lock);
        k.arrived.wait_for(lk, std::chrono::milliseconds(5), [&] { return k.count > 0; });
    }
}

uint8_t bios_shift_state() {
    return pc_internal::shift_state.load(std::memory_order_relaxed);
}

bool console_key_ready() {
    return pc_internal::console_pending >= 0 || bios_key_ready();
}

int console_read_key() {
    if (pc_internal::console_pending >= 0) {
        int scan = pc_internal::console_pending;
        pc_internal::console_pending = -1;
        return scan;
    }
    uint16_t code = bios_read_key();
    int ch = code & 0xFF;
    if (ch == 0 || ch == 0xE0) {
        pc_internal::console_pending = code >> 8;
        return 0;
    }
    return ch;
}

}  // namespace hvr

// The port bus tap: the wrapped inp and outp forward to the emulated PC unless a scripted
// latch value is due.
#include "tests/devices/port_tap.h"

#include <deque>
#include <mutex>

namespace {

// One instance serves the wrappers and the accessors below, and each of them takes lock before
// touching a field.
struct tap_state {
    std::mutex lock;
    std::vector<tap_event> log;
    uint32_t waits = 0;
    uint64_t timer_reads = 0;
    std::deque<uint16_t> script;
    // Set by a non-empty list and left set when the script runs out; from then on the empty script
    // sends latch commands to the emulated PC again.
    bool scripted = false;
    std::deque<uint8_t> latched;  // bytes due from the latch
};

tap_state& tap() {
    static tap_state state;
    return state;
}

}  // namespace

// The mangled names of uint8_t hvr::inp(uint16_t) and void hvr::outp(uint16_t, uint8_t).
extern "C" uint8_t __real__ZN3hvr3inpEt(uint16_t port);
extern "C" void __real__ZN3hvr4outpEth(uint16_t port, uint8_t value);

extern "C" uint8_t __wrap__ZN3hvr3inpEt(uint16_t port) {
    tap_state& t = tap();
    {
        std::lock_guard<std::mutex> guard(t.lock);
        // Timer reads are never logged. A latched byte raises timer_reads but not waits, so waits
        // counts just the reads that reach the emulated PC.
        if (port == 0x40) {
            ++t.timer_reads;
            if (!t.latched.empty()) {
                uint8_t b = t.latched.front();
                t.latched.pop_front();
                return b;
            }
            ++t.waits;
        }
    }
    // The guard's block has ended, so the lock is not held while the emulated PC handles the
    // access.
    uint8_t value = __real__ZN3hvr3inpEt(port);
    if (port != 0x40) {
        std::lock_guard<std::mutex> guard(t.lock);
        t.log.push_back(tap_event{'r', port, value, t.waits});
        t.waits = 0;
    }
    return value;
}

extern "C" void __wrap__ZN3hvr4outpEth(uint16_t port, uint8_t value) {
    tap_state& t = tap();
    {
        std::lock_guard<std::mutex> guard(t.lock);
        t.log.push_back(tap_event{'w', port, value, t.waits});
        t.waits = 0;
        // The command is already logged but does not go on to the PC. A count of 0x1234 queues
        // 0x34 and then 0x12, the order in which the next two timer reads take them.
        if (port == 0x43 && value == 0x00 && t.scripted && !t.script.empty()) {
            uint16_t count = t.script.front();
            t.script.pop_front();
            t.latched.push_back(static_cast<uint8_t>(count & 0xFF));
            t.latched.push_back(static_cast<uint8_t>(count >> 8));
            return;
        }
    }
    __real__ZN3hvr4outpEth(port, value);
}

void tap_reset() {
    tap_state& t = tap();
    std::lock_guard<std::mutex> guard(t.lock);
    t.log.clear();
    t.waits = 0;
    t.timer_reads = 0;
    t.script.clear();
    t.scripted = false;
    t.latched.clear();
}

std::vector<tap_event> tap_log() {
    tap_state& t = tap();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.log;
}

uint32_t tap_trailing_waits() {
    tap_state& t = tap();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.waits;
}

uint64_t tap_timer_reads() {
    tap_state& t = tap();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.timer_reads;
}

void tap_script_latches(const std::vector<uint16_t>& counts) {
    tap_state& t = tap();
    std::lock_guard<std::mutex> guard(t.lock);
    t.script.assign(counts.begin(), counts.end());
    t.scripted = !counts.empty();
    // Drops a byte left from an earlier script; otherwise the first read after a new latch would
    // return it and shift the low and high bytes.
    t.latched.clear();
}

// The PC's clock: real monotonic time scaled by the time scale, the millisecond delay and
// the busy-wait.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

#include "pc/internal/pc_internal.h"
#include "pc/pc.h"

namespace hvr {

namespace pc_internal {

namespace {

struct clock_state {
    std::mutex lock;
    double scale = 1.0;
    int64_t base_real = 0;  // real time at the last scale change
    int64_t base_pc = 0;    // PC time at the same moment
};

clock_state& clock() {
    static clock_state state;
    return state;
}

// A double nanosecond count as int64, saturating instead of overflowing.
int64_t to_ns(double ns) {
    constexpr double limit = 9.0e18;
    return static_cast<int64_t>(std::clamp(ns, -limit, limit));
}

int64_t pc_at(const clock_state& c, int64_t real) {
    return c.base_pc + to_ns(static_cast<double>(real - c.base_real) * c.scale);
}

}  // namespace

namespace {
// The clock of a host without threads may run ahead of the steady clock by its
// busy-waits; it stands still until the steady clock catches up.
std::atomic<int64_t> ahead_until{0};
}  // namespace

int64_t real_now_ns() {
    const int64_t steady = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
    return std::max(steady, ahead_until.load(std::memory_order_relaxed));
}

void move_clock_to(int64_t real_ns) {
    if (real_ns > ahead_until.load(std::memory_order_relaxed)) {
        ahead_until.store(real_ns, std::memory_order_relaxed);
    }
}

int64_t now_ns() {
    clock_state& c = clock();
    int64_t real = real_now_ns();
    std::lock_guard<std::mutex> guard(c.lock);
    if (c.scale == 1.0) {
        return c.base_pc + (real - c.base_real);
    }
    return pc_at(c, real);
}

int64_t real_ns_at(int64_t pc_ns) {
    clock_state& c = clock();
    std::lock_guard<std::mutex> guard(c.lock);
    return c.base_real + to_ns(static_cast<double>(pc_ns - c.base_pc) / c.scale);
}

double time_scale() {
    clock_state& c = clock();
    std::lock_guard<std::mutex> guard(c.lock);
    return c.scale;
}

}  // namespace pc_internal

void pc_set_time_scale(double factor) {
    if (!(factor >= 1e-3 && factor <= 1e6)) {
        return;  // nonsense (zero, negative, NaN, absurd): keep the current scale
    }
    pc_internal::clock_state& c = pc_internal::clock();
    {
        std::lock_guard<std::mutex> guard(c.lock);
        int64_t real = pc_internal::real_now_ns();
        c.base_pc = pc_internal::pc_at(c, real);
        c.base_real = real;
        c.scale = factor;
    }
    pc_internal::timer_rate_changed();
}

void delay_ms(uint32_t ms) {
    using namespace std::chrono;
    int64_t deadline = pc_internal::now_ns() + static_cast<int64_t>(ms) * 1000000;
    for (;;) {
        pc_internal::present_point(pump_reason::delay);
        int64_t real_left = pc_internal::real_ns_at(deadline) - pc_internal::real_now_ns();
        if (real_left <= 0) {
            return;
        }
        // Wait in slices so that the host's input keeps flowing during long delays.
        pc_internal::idle_wait_ns(std::min<int64_t>(real_left, 10000000));
    }
}

void pc_busy_wait_ns(int64_t ns) {
    if (ns <= 0) {
        return;
    }
    constexpr int64_t longest = int64_t{1} << 60;  // 36 years: no overflow below
    // The deadline is taken once, so that the wait reads only the real clock.
    const int64_t until = pc_internal::real_ns_at(pc_internal::now_ns() + std::min(ns, longest));
    if (pc_internal::yield_host() != nullptr) {
        // No other thread can act during the wait, so nothing is lost by not spinning: a
        // long wait outside a handler (a calibration, a poll delay) is given to the host's
        // event loop, and the rest moves the clock on (a browser's clock is too coarse to
        // time the microseconds of a bit on the glove's wire anyway).
        const int64_t left = until - pc_internal::real_now_ns();
        if (left >= 2000000 && !pc_internal::in_interrupt()) {
            pc_internal::idle_wait_ns(left);
        }
        pc_internal::move_clock_to(until);
        return;
    }
    while (pc_internal::real_now_ns() < until) {
    }
}

}  // namespace hvr

// Interrupts: the interrupt lock that stands for the processor's interrupt flag, the
// vector table, the interrupt controller's in-service bit and end-of-interrupt, the BIOS
// time-of-day handler, and the timer thread that raises interrupt 8 (or, for a host
// without threads, the same interrupts raised at the program's yields).
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "pc/internal/pc_internal.h"
#include "pc/pc.h"
#include "pc/timer.h"

namespace hvr {

namespace pc_internal {

namespace {

constexpr uint32_t ticks_per_day = 0x1800B0;  // the BIOS wraps its count at midnight
constexpr uint64_t catch_up = 8;              // late interrupts delivered in a burst at most
constexpr int64_t yield_budget_ns = 2000000;  // handler time at one yield at most

struct timer_state {
    std::mutex m;
    std::condition_variable cv;
    bool stop = false;
    bool running = false;
    bool exit_hook = false;
    uint64_t changes = 0;  // bumped by timer_rate_changed
    std::thread thread;
};

timer_state& ts() {
    static timer_state state;
    return state;
}

// The interrupt lock, one word so that the program's disable and enable are single
// atomic operations: `held` while interrupts are disabled; `pending` while an interrupt
// waits for the lock (as on the processor it is taken as soon as interrupts are enabled,
// before the program can disable them again); `stopping` while the thread is stopped.
constexpr uint32_t held = 1;
constexpr uint32_t pending = 2;
constexpr uint32_t stopping = 4;
std::atomic<uint32_t> iflag{0};

thread_local bool holds_lock = false;
thread_local bool on_interrupt = false;

std::atomic<isr_fn> vectors[256];
std::atomic<uint32_t> tick_count{0};
std::atomic<bool> in_service{false};
std::atomic<uint8_t> pic_mask{0};
std::atomic<bool> thread_started{false};
std::atomic<yield_backend*> yield_ptr{nullptr};

void spare_vector() {}  // an IRET: what a free vector points to

void install_bios_vectors() {
    for (auto& v : vectors) {
        v.store(&spare_vector, std::memory_order_relaxed);
    }
    vectors[8].store(&bios_timer_tick, std::memory_order_release);
}

const bool vectors_installed = [] {
    install_bios_vectors();
    return true;
}();

void release_interrupt_lock() {
    holds_lock = false;
    iflag.fetch_and(~held, std::memory_order_release);
    iflag.notify_all();
}

// The timer thread's side: marks the interrupt pending and takes the lock as soon as it is
// free. False when the thread is being stopped.
bool take_lock_for_interrupt() {
    iflag.fetch_or(pending, std::memory_order_relaxed);
    for (;;) {
        uint32_t v = iflag.load(std::memory_order_acquire);
        if (v & stopping) {
            iflag.fetch_and(~pending, std::memory_order_relaxed);
            iflag.notify_all();
            return false;
        }
        if ((v & held) == 0) {
            if (iflag.compare_exchange_weak(v, (v & ~pending) | held, std::memory_order_acquire)) {
                holds_lock = true;
                return true;
            }
            continue;
        }
        iflag.wait(v, std::memory_order_acquire);
    }
}

// The time of the k-th interrupt after a counter load.
int64_t interrupt_time(const pit_schedule& p, uint64_t k) {
    double period_ns = static_cast<double>(p.reload) * 1e9 / 1193182.0;
    return p.loaded_ns + static_cast<int64_t>(std::llround(static_cast<double>(k) * period_ns));
}

void timer_main() {
    timer_state& s = ts();
    on_interrupt = true;
    std::unique_lock<std::mutex> lk(s.m);
    uint64_t generation = ~0ull;
    pit_schedule sched;
    uint64_t k = 1;
    while (!s.stop) {
        pit_schedule now_sched = pit_channel0();
        if (now_sched.generation != generation) {
            generation = now_sched.generation;
            sched = now_sched;
            k = 1;
        }
        bool periodic = sched.mode == 2 || sched.mode == 3;
        bool one_shot_left = (sched.mode == 0 || sched.mode == 4) && k == 1;
        if (!sched.counting || (!periodic && !one_shot_left)) {
            uint64_t seen = s.changes;
            s.cv.wait(lk, [&] { return s.stop || s.changes != seen; });
            continue;
        }
        int64_t due = interrupt_time(sched, k);
        int64_t now = now_ns();
        if (now < due) {
            uint64_t seen = s.changes;
            auto deadline =
                std::chrono::steady_clock::time_point(std::chrono::nanoseconds(real_ns_at(due)));
            s.cv.wait_until(lk, deadline, [&] { return s.stop || s.changes != seen; });
            continue;
        }
        // One interrupt is raised. When the thread woke late (the host's scheduling) the
        // missed ones follow at once, so the rate holds over time; after a stall of more
        // than `catch_up` periods the older ones are lost, as the interrupt controller
        // keeps only one request pending.
        ++k;
        while (periodic && interrupt_time(sched, k + catch_up) <= now) {
            ++k;
        }
        if ((pic_mask.load(std::memory_order_relaxed) & 1) != 0 ||
            in_service.load(std::memory_order_acquire)) {
            continue;
        }
        lk.unlock();
        bool taken = take_lock_for_interrupt();
        isr_fn handler = vectors[8].load(std::memory_order_acquire);
        if (taken && handler != nullptr) {
            in_service.store(true, std::memory_order_release);
            handler();
        }
        if (holds_lock) {
            release_interrupt_lock();
        }
        lk.lock();
    }
}

void stop_timer_thread() {
    timer_state& s = ts();
    std::thread t;
    {
        std::lock_guard<std::mutex> guard(s.m);
        if (!s.running) {
            return;
        }
        s.stop = true;
        t = std::move(s.thread);
    }
    iflag.fetch_or(stopping, std::memory_order_relaxed);
    iflag.notify_all();
    s.cv.notify_all();
    bool own_thread = t.get_id() == std::this_thread::get_id();
    // A handler that enabled interrupts may be waiting to disable them again: let it
    // finish, then give the caller its disabled state back once no handler can run.
    bool relock = holds_lock && !own_thread;
    if (relock) {
        release_interrupt_lock();
    }
    if (own_thread) {
        t.detach();  // exit() called from inside a handler
    } else if (t.joinable()) {
        t.join();
    }
    iflag.fetch_and(~stopping, std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> guard(s.m);
        s.running = false;
        s.stop = false;
        thread_started.store(false, std::memory_order_release);
    }
    if (relock) {
        disable_interrupts();
    }
}

// The schedule that the yields follow, as the thread's loop keeps it.
struct yield_schedule {
    uint64_t generation = ~0ull;
    pit_schedule sched;
    uint64_t k = 1;
};

yield_schedule& ys() {
    static yield_schedule state;
    return state;
}

}  // namespace

yield_backend* yield_host() {
    return yield_ptr.load(std::memory_order_acquire);
}

void serve_timer_at_yield() {
    if (yield_host() == nullptr || on_interrupt || holds_lock) {
        return;  // interrupts disabled: a due interrupt waits for a later yield
    }
    yield_schedule& y = ys();
    // The rules of the thread, but for lateness: between yields the program computes as
    // the PC would with interrupts arriving, so the interrupts that fell due are raised
    // now (a busy-wait timed by the tick count still sees the ticks), for as long as the
    // handlers take no more than `yield_budget_ns`; past that the older ones are lost, as
    // when the thread wakes late. None while masked or while the last one is in service.
    const int64_t started = real_now_ns();
    for (;;) {
        pit_schedule now_sched = pit_channel0();
        if (now_sched.generation != y.generation) {
            y.generation = now_sched.generation;
            y.sched = now_sched;
            y.k = 1;
        }
        const bool periodic = y.sched.mode == 2 || y.sched.mode == 3;
        const bool one_shot_left = (y.sched.mode == 0 || y.sched.mode == 4) && y.k == 1;
        if (!y.sched.counting || (!periodic && !one_shot_left)) {
            return;
        }
        const int64_t now = now_ns();
        if (now < interrupt_time(y.sched, y.k)) {
            return;
        }
        if (periodic && real_now_ns() - started > yield_budget_ns) {
            const double period_ns = static_cast<double>(y.sched.reload) * 1e9 / 1193182.0;
            y.k =
                1 + static_cast<uint64_t>(static_cast<double>(now - y.sched.loaded_ns) / period_ns);
            return;
        }
        ++y.k;
        if ((pic_mask.load(std::memory_order_relaxed) & 1) != 0 ||
            in_service.load(std::memory_order_acquire)) {
            continue;
        }
        isr_fn handler = vectors[8].load(std::memory_order_acquire);
        if (handler == nullptr) {
            continue;
        }
        on_interrupt = true;
        holds_lock = true;
        iflag.fetch_or(held, std::memory_order_acquire);
        in_service.store(true, std::memory_order_release);
        handler();
        if (holds_lock) {
            release_interrupt_lock();
        }
        on_interrupt = false;
    }
}

void idle_wait_ns(int64_t ns) {
    if (ns <= 0) {
        return;
    }
    if (yield_backend* y = yield_host()) {
        y->wait_ns(ns);
    } else {
        std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
    }
}

bool in_interrupt() {
    return on_interrupt;
}

void ensure_timer_thread() {
    if (thread_started.load(std::memory_order_acquire) || yield_host() != nullptr) {
        return;
    }
    timer_state& s = ts();
    std::lock_guard<std::mutex> guard(s.m);
    if (s.running) {
        return;
    }
    thread_started.store(true, std::memory_order_release);
    if (!s.exit_hook) {
        s.exit_hook = true;
        std::atexit(&stop_timer_thread);
    }
    s.stop = false;
    s.running = true;
    s.thread = std::thread(&timer_main);
}

void timer_rate_changed() {
    timer_state& s = ts();
    {
        std::lock_guard<std::mutex> guard(s.m);
        ++s.changes;
    }
    s.cv.notify_all();
}

void timer_power_on() {
    disable_interrupts();
    install_bios_vectors();
    tick_count.store(0, std::memory_order_relaxed);
    in_service.store(false, std::memory_order_release);
    pic_mask.store(0, std::memory_order_relaxed);
    pit_power_on();
    enable_interrupts();
    timer_rate_changed();
    ensure_timer_thread();
}

void pic_write(uint16_t port, uint8_t value) {
    if (port == 0x20) {
        if ((value & 0x18) == 0 && (value & 0x20) != 0) {
            in_service.store(false, std::memory_order_release);  // end of interrupt
        }
    } else if (port == 0x21) {
        pic_mask.store(value, std::memory_order_relaxed);
    }
}

uint8_t pic_read(uint16_t port) {
    if (port == 0x21) {
        return pic_mask.load(std::memory_order_relaxed);
    }
    return in_service.load(std::memory_order_acquire) ? 0x01 : 0x00;
}

}  // namespace pc_internal

void set_vector(int number, isr_fn handler) {
    if (number < 0 || number > 255) {
        return;
    }
    pc_internal::vectors[number].store(handler, std::memory_order_release);
    if (number == 8 || number == 0x80) {
        pc_internal::ensure_timer_thread();
    }
}

isr_fn get_vector(int number) {
    if (number < 0 || number > 255) {
        return nullptr;
    }
    return pc_internal::vectors[number].load(std::memory_order_acquire);
}

void disable_interrupts() {
    if (pc_internal::holds_lock) {
        return;  // already disabled on this thread: the flag is not a counter
    }
    using pc_internal::iflag;
    for (;;) {
        uint32_t v = iflag.load(std::memory_order_acquire);
        if ((v & (pc_internal::held | pc_internal::pending)) == 0) {
            if (iflag.compare_exchange_weak(v, v | pc_internal::held, std::memory_order_acquire)) {
                break;
            }
            continue;
        }
        iflag.wait(v, std::memory_order_acquire);
    }
    pc_internal::holds_lock = true;
}

void enable_interrupts() {
    if (!pc_internal::holds_lock) {
        return;  // already enabled
    }
    pc_internal::release_interrupt_lock();
}

bool interrupts_enabled() {
    return !pc_internal::holds_lock;
}

void bios_timer_tick() {
    uint32_t t = pc_internal::tick_count.load(std::memory_order_relaxed);
    uint32_t next;
    do {
        next = t + 1 >= pc_internal::ticks_per_day ? 0 : t + 1;
    } while (!pc_internal::tick_count.compare_exchange_weak(t, next, std::memory_order_relaxed));
    pc_internal::pic_write(0x20, 0x20);
}

uint32_t bios_ticks() {
    pc_internal::ensure_timer_thread();
    pc_internal::serve_timer_at_yield();  // a BIOS call: the ticks that fell due are counted
    return pc_internal::tick_count.load(std::memory_order_relaxed);
}

void pc_set_yield(yield_backend* backend) {
    if (backend != nullptr) {
        pc_internal::stop_timer_thread();
    }
    pc_internal::ys() = pc_internal::yield_schedule{};
    pc_internal::yield_ptr.store(backend, std::memory_order_release);
}

int64_t pc_timer_due_in_ns() {
    if (pc_internal::yield_host() == nullptr) {
        return -1;
    }
    const pc_internal::yield_schedule& y = pc_internal::ys();
    pc_internal::pit_schedule sched = pc_internal::pit_channel0();
    uint64_t k = 1;
    if (sched.generation == y.generation) {
        sched = y.sched;
        k = y.k;
    }
    const bool periodic = sched.mode == 2 || sched.mode == 3;
    const bool one_shot_left = (sched.mode == 0 || sched.mode == 4) && k == 1;
    if (!sched.counting || (!periodic && !one_shot_left)) {
        return -1;
    }
    const int64_t due = pc_internal::real_ns_at(pc_internal::interrupt_time(sched, k));
    return std::max<int64_t>(due - pc_internal::real_now_ns(), 0);
}

void pc_timer_stop() {
    pc_internal::stop_timer_thread();
}

bool pc_timer_running() {
    return pc_internal::thread_started.load(std::memory_order_acquire);
}

}  // namespace hvr

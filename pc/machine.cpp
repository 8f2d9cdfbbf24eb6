// The one machine: its backends (with do-nothing defaults) and the power-on reset.
#include <atomic>

#include "pc/internal/pc_internal.h"
#include "pc/pc.h"

namespace hvr {

namespace pc_internal {

namespace {

struct null_display final : display_backend {
    void set_mode(int, int) override {}
    void present(const pc_frame&, bool) override {}
};

struct null_input final : input_backend {
    void pump(pump_reason) override {}
};

// No card in the slot: the bus floats high.
struct null_tracker final : tracker_backend {
    uint8_t read_channel(int) override { return 0xFF; }
};

// Nothing on the printer port: every status line reads high except busy.
struct null_parallel final : parallel_backend {
    void write_data(uint8_t) override {}
    uint8_t read_status() override { return 0x7F; }
    void write_control(uint8_t) override {}
};

// Nothing on the serial line: bytes sent vanish, nothing ever arrives.
struct null_serial final : serial_backend {
    void configure(uint8_t) override {}
    bool send(uint8_t) override { return true; }
    bool receive(uint8_t*, int) override { return false; }
    void set_modem_control(uint8_t) override {}
};

null_display default_display;
null_input default_input;
null_tracker default_tracker;
null_parallel default_parallel;
null_serial default_serial;

std::atomic<display_backend*> display_ptr{nullptr};
std::atomic<input_backend*> input_ptr{nullptr};
std::atomic<tracker_backend*> tracker_ptr{nullptr};
std::atomic<parallel_backend*> parallel_ptr{nullptr};
std::atomic<serial_backend*> serial_ptr{nullptr};

template <typename T>
T& pick(std::atomic<T*>& slot, T& fallback) {
    T* p = slot.load(std::memory_order_acquire);
    return p != nullptr ? *p : fallback;
}

}  // namespace

display_backend& display() {
    return pick<display_backend>(display_ptr, default_display);
}
bool display_attached() {
    return display_ptr.load(std::memory_order_acquire) != nullptr;
}
input_backend& input() {
    return pick<input_backend>(input_ptr, default_input);
}
tracker_backend& tracker() {
    return pick<tracker_backend>(tracker_ptr, default_tracker);
}
parallel_backend& parallel() {
    return pick<parallel_backend>(parallel_ptr, default_parallel);
}
serial_backend& serial() {
    return pick<serial_backend>(serial_ptr, default_serial);
}

}  // namespace pc_internal

void pc_set_display(display_backend* backend) {
    pc_internal::display_ptr.store(backend, std::memory_order_release);
    pc_internal::present_reset();
}
void pc_set_input(input_backend* backend) {
    pc_internal::input_ptr.store(backend, std::memory_order_release);
}
void pc_set_tracker(tracker_backend* backend) {
    pc_internal::tracker_ptr.store(backend, std::memory_order_release);
}
void pc_set_parallel(parallel_backend* backend) {
    pc_internal::parallel_ptr.store(backend, std::memory_order_release);
}
void pc_set_serial(serial_backend* backend) {
    pc_internal::serial_ptr.store(backend, std::memory_order_release);
}

serial_backend& pc_serial() {
    return pc_internal::serial();
}

void pc_reset() {
    pc_internal::vga_power_on();
    pc_internal::present_reset();
    pc_internal::keyboard_power_on();
    pc_internal::mouse_power_on();
    pc_internal::port_devices_power_on();
    pc_internal::timer_power_on();
}

namespace {
// The machine is in its power-on state before main() runs, as a real PC is; the timer
// thread starts later, on first use or at pc_reset.
const bool powered_on = [] {
    pc_internal::vga_power_on();
    pc_internal::keyboard_power_on();
    pc_internal::mouse_power_on();
    pc_internal::port_devices_power_on();
    pc_internal::pit_power_on();
    return true;
}();
}  // namespace

}  // namespace hvr

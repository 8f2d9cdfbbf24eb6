// Internal seams between the parts of the emulated PC (VGA, present points, clock, timer,
// keyboard, the devices behind ports). Only pc/*.cpp include this file.
#pragma once

#include <cstdint>

#include "pc/backend.h"
#include "pc/internal/vga_internal.h"  // the VGA adapter and the seams between its files

namespace hvr {

namespace pc_internal {

// ---- Present points (present.cpp) -----------------------------------------------------

// A place where the program's thread may deliver the picture and pump input.
void present_point(pump_reason reason);
// The start address was written; `complete` when its high byte was (the flip is done).
void start_address_written(bool complete);
void present_mode_changed(int width, int height);
void present_reset();

// ---- Backends (machine.cpp) -----------------------------------------------------------

display_backend& display();
bool display_attached();
input_backend& input();
tracker_backend& tracker();
parallel_backend& parallel();
serial_backend& serial();

// ---- Time (clock.cpp) -----------------------------------------------------------------

// The PC's own time in nanoseconds: real monotonic time times the time scale.
int64_t now_ns();
// Real monotonic nanoseconds at which the PC clock reaches `pc_ns` (at the current scale).
int64_t real_ns_at(int64_t pc_ns);
int64_t real_now_ns();
// Moves the real clock that the PC reads on to real_ns at least (a host without threads
// passing a busy-wait); it stands still until the steady clock gets there.
void move_clock_to(int64_t real_ns);
double time_scale();

// ---- Timer and interrupts (timer.cpp, pit.cpp) ----------------------------------------

// True while an interrupt handler runs (on the timer thread, or at a yield).
bool in_interrupt();
// The attached yield backend, or nullptr when the timer thread serves the interrupts.
yield_backend* yield_host();
// With a yield backend: raises the timer interrupts that fell due since the last yield
// (program's thread, interrupts enabled). Does nothing otherwise.
void serve_timer_at_yield();
// Waits `ns` of real time: through the yield backend, else by sleeping the thread.
void idle_wait_ns(int64_t ns);
void timer_power_on();
void ensure_timer_thread();
void timer_rate_changed();
void pic_write(uint16_t port, uint8_t value);
uint8_t pic_read(uint16_t port);
void pit_power_on();
void pit_write(uint16_t port, uint8_t value);
uint8_t pit_read(uint16_t port);
// Channel 0 interrupt schedule: reload value (1..65536), mode, and the PC time of the load.
struct pit_schedule {
    uint32_t reload = 65536;
    int mode = 3;
    int64_t loaded_ns = 0;
    bool counting = true;
    uint64_t generation = 0;  // changes at every reload
};
pit_schedule pit_channel0();

// ---- Keyboard, mouse and the devices behind ports (port_devices.cpp) ------------------

void keyboard_power_on();
void mouse_power_on();
void port_devices_power_on();
bool port_devices_own_port(uint16_t port);
void port_devices_write_port(uint16_t port, uint8_t value);
uint8_t port_devices_read_port(uint16_t port);

}  // namespace pc_internal

}  // namespace hvr

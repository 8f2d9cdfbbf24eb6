// Internal seams between the parts of the emulated PC (VGA, present points, clock, timer,
// keyboard, devices). Only pc/*.cpp include this file.
#pragma once

#include <atomic>
#include <cstdint>

#include "pc/backend.h"

namespace hvr {

namespace pc_internal {

// ---- The VGA adapter (vga.cpp) --------------------------------------------------------

struct vga_adapter {
    // One word per byte offset, plane p in byte p; and three spare words, always 0, so that
    // four words read and written back from any offset stay in the array.
    uint32_t mem[65536 + 3] = {};
    uint32_t latch = 0;
    uint32_t map_mask32 = 0xFFFFFFFFu;  // map mask expanded: 0xFF in byte p if plane p enabled
    // The bit mask repeated in all four bytes; 0 in write mode 1 (latch copy). Write modes
    // 2 and 3, set/reset, rotation, the logical functions and read mode 1 are not
    // modelled: the system's code uses none of them.
    uint32_t bit_mask32 = 0xFFFFFFFFu;
    uint8_t read_plane = 0;  // graphics controller read map select & 3
    bool chained = false;    // sequencer memory mode chain-4 bit
    uint8_t seq_index = 0;
    uint8_t seq[8] = {};
    uint8_t gc_index = 0;
    uint8_t gc[16] = {};
    // The CRT controller may be written from an interrupt handler (stereo page switch).
    std::atomic<uint8_t> crtc_index{0};
    std::atomic<uint8_t> crtc[32] = {};
    // DAC: 256 entries of 6-bit red, green, blue and the port 0x3C7/0x3C8/0x3C9 state.
    uint8_t dac[256][3] = {};
    uint8_t dac_read_index = 0;
    uint8_t dac_write_index = 0;
    uint8_t dac_read_component = 0;
    uint8_t dac_write_component = 0;
    uint8_t dac_pending[3] = {};
    uint8_t dac_state = 0;  // value read back from 0x3C7: 0 write mode, 3 read mode
    uint8_t pel_mask = 0xFF;
    uint8_t misc_output = 0x63;
    int mode = 3;
    // Set by every store into video memory or the DAC; cleared when a picture is taken.
    bool dirty = true;
};

extern vga_adapter vga;

constexpr uint8_t seq_map_mask = 2;
constexpr uint8_t seq_memory_mode = 4;
constexpr uint8_t gc_read_map = 4;
constexpr uint8_t gc_mode = 5;
constexpr uint8_t gc_bit_mask = 8;

// Map mask value (4 bits) -> 32-bit store mask with 0xFF in byte p for each enabled plane p.
inline constexpr uint32_t plane_store_mask[16] = {
    0x00000000u, 0x000000FFu, 0x0000FF00u, 0x0000FFFFu, 0x00FF0000u, 0x00FF00FFu,
    0x00FFFF00u, 0x00FFFFFFu, 0xFF000000u, 0xFF0000FFu, 0xFF00FF00u, 0xFF00FFFFu,
    0xFFFF0000u, 0xFFFF00FFu, 0xFFFFFF00u, 0xFFFFFFFFu,
};

// Sequencer and graphics controller data writes. These registers belong to the program's
// thread, so they are plain stores; they are inline because the fill engines write the
// map mask for nearly every span and the port bus dispatches them first.
inline void vga_seq_write(uint8_t index, uint8_t value) {
    const uint8_t i = index & 7;
    vga.seq[i] = value;
    if (i == seq_map_mask) {
        vga.map_mask32 = plane_store_mask[value & 0x0F];
    } else if (i == seq_memory_mode) {
        vga.chained = (value & 0x08) != 0;
    }
}

inline void vga_gc_write(uint8_t index, uint8_t value) {
    const uint8_t i = index & 15;
    vga.gc[i] = value;
    if (i == gc_bit_mask || i == gc_mode) {
        // Write mode 1 stores the latches whatever the bit mask: the same as bit mask 0.
        const bool latch_copy = (vga.gc[gc_mode] & 3) == 1;
        vga.bit_mask32 = latch_copy ? 0 : vga.gc[gc_bit_mask] * 0x01010101u;
    } else if (i == gc_read_map) {
        vga.read_plane = value & 3;
    }
}

void vga_power_on();
void load_default_palette();
void vga_enter_mode13(bool clear);
void vga_enter_text_mode();
void vga_write_port(uint16_t port, uint8_t value);
// One 16-bit write to an index/data pair: index and value land together.
void vga_write_port_pair(uint16_t port, uint8_t index, uint8_t value);
uint8_t vga_read_port(uint16_t port);
bool vga_owns_port(uint16_t port);
uint16_t vga_start();
// The visible page as 64000 bytes into `out`.
void vga_copy_visible(uint8_t* out);
// The page that a start address of `start` would show, as 64000 bytes into `out`.
void vga_copy_page(uint16_t start, uint8_t* out);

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

// ---- Keyboard, mouse and devices ------------------------------------------------------

void keyboard_power_on();
void mouse_power_on();
void devices_power_on();
bool devices_own_port(uint16_t port);
void devices_write_port(uint16_t port, uint8_t value);
uint8_t devices_read_port(uint16_t port);

}  // namespace pc_internal

}  // namespace hvr

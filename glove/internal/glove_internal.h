// The glove driver's state and internal routines, shared by its source files and its
// tests. Programs use glove/glove.h only.
#pragma once

#include <cstdint>

#include "glove/glove.h"
#include "pc/pc.h"

namespace hvr::utility_glove {

// Parallel port lines: data register bit 0 is the clock, bit 1 the latch; status bit 4
// carries the glove's data.
inline constexpr uint16_t glove_data_port = 0x378;
inline constexpr uint16_t glove_status_port = 0x379;
inline constexpr uint8_t glove_data_bit = 0x10;
inline constexpr uint8_t glove_header = 0xA0;
// Consecutive attempts without a header after which the command is sent again.
inline constexpr uint16_t glove_miss_limit = 500;

inline constexpr uint8_t glove_hires_command[7] = {0x06, 0xC1, 0x08, 0x00, 0x02, 0xFF, 0x01};

// Per-axis state of the spike filter.
struct glove_despike_axis {
    int16_t previous = 0;         // previous raw value
    int16_t before_previous = 0;  // raw value before that
    int16_t deviation = 0;        // previous deviation
    int16_t hold = 0;             // packets still to be held
    int16_t output = 0;           // previous output
};

struct glove_driver_state {
    uint32_t calibration = 0;  // K: five times the BIOS ticks over the calibration loop
    uint32_t bit_delay = 0;
    uint32_t byte_delay = 0;
    uint32_t poll_delay = 0;
    int16_t mode = 1;
    glove_callback callback = nullptr;
    uint8_t interrupt_active = 0;
    isr_fn saved_timer = nullptr;
    isr_fn saved_vector_80 = nullptr;
    uint16_t ticks = 0;
    uint16_t misses = 0;
    GLOVE_DATA latest{};
    int16_t last_x = -1000;  // dead-band state
    int16_t last_y = -1000;
    glove_despike_axis despike_x{};
    glove_despike_axis despike_y{};
};

// The one driver instance. The timer interrupt alone writes `latest`, the filter state
// and the counters while the timer mode is active; the program copies `latest` with
// interrupts disabled.
extern glove_driver_state glove_state;

// Back to the state at program start (tests only; the timer mode must not be active).
void glove_reset_state();

void glove_delay(uint32_t count);
void glove_calibrate();
// K x n / 91 in 32-bit unsigned arithmetic: the count for a nominal wait of n.
uint32_t glove_scaled_delay(uint32_t n);
uint8_t get_glove_byte();
void getglove(GLOVE_DATA* data);
void glove_hires_init();
void glove_despike(GLOVE_DATA* data);
void glove_deadband(GLOVE_DATA* data);
void glove_int_handler();

}  // namespace hvr::utility_glove

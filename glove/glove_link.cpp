// The glove's wire: the calibrated delay loop, reading one byte and a packet body, and
// the command that switches the glove to high-resolution packets.
#include "glove/internal/glove_internal.h"

namespace hvr::utility_glove {

uint32_t glove_pass_ns = 1000;

namespace {

void set_lines(uint8_t value) {
    outp(glove_data_port, value);
}

// The BIOS time-of-day count wraps to 0 at midnight (0x1800B0 ticks a day).
constexpr uint32_t ticks_per_day = 0x1800B0;

}  // namespace

// n passes of the delay loop. One pass is a busy-wait of glove_pass_ns of the PC's own
// time, the clock that the BIOS ticks and the timer interrupt run on: the calibration
// below then finds the same counts at any time scale, and a faster PC clock shortens
// every wait with the interval between interrupts.
void glove_delay(uint32_t count) {
    if (count == 0) {
        return;
    }
    // Below 2^64 as a product of two 32-bit values; the PC's busy-wait caps it.
    const uint64_t ns = static_cast<uint64_t>(count) * glove_pass_ns;
    pc_busy_wait_ns(ns > INT64_MAX ? INT64_MAX : static_cast<int64_t>(ns));
}

uint32_t glove_scaled_delay(uint32_t n) {
    return (glove_state.calibration * n) / 91u;
}

void glove_calibrate() {
    const uint32_t first = bios_ticks();
    glove_delay(1000000);
    const uint32_t second = bios_ticks();
    // A calibration across midnight would see the count go backwards; count on.
    const uint32_t elapsed = second >= first ? second - first : second + ticks_per_day - first;
    glove_state.calibration = 5u * elapsed;
    glove_state.bit_delay = glove_scaled_delay(4);
    glove_state.byte_delay = glove_scaled_delay(96);
    glove_state.poll_delay = glove_scaled_delay(4000);
}

// Latch pulse (the glove puts the top bit on the data line), then eight bits, each read
// before a clock pulse shifts the next one out.
uint8_t get_glove_byte() {
    const uint32_t wait = glove_state.bit_delay;
    set_lines(1);
    set_lines(3);
    glove_delay(wait);
    set_lines(1);
    glove_delay(wait);
    uint8_t value = 0;
    for (int bit = 0; bit < 8; ++bit) {
        const uint8_t line = (inp(glove_status_port) & glove_data_bit) != 0 ? 1 : 0;
        value = static_cast<uint8_t>((value << 1) | line);
        set_lines(0);
        glove_delay(wait);
        set_lines(1);
        glove_delay(wait);
    }
    return value;
}

// The body that follows the header: six fields kept, two bytes read and dropped.
void getglove(GLOVE_DATA* data) {
    const uint32_t wait = glove_state.byte_delay;
    data->x = static_cast<int8_t>(get_glove_byte());
    glove_delay(wait);
    data->y = static_cast<int8_t>(get_glove_byte());
    glove_delay(wait);
    data->z = static_cast<int8_t>(get_glove_byte());
    glove_delay(wait);
    data->rot = static_cast<int8_t>(get_glove_byte());
    glove_delay(wait);
    data->fingers = get_glove_byte();
    glove_delay(wait);
    data->keys = get_glove_byte();
    glove_delay(wait);
    (void)get_glove_byte();
    glove_delay(wait);
    (void)get_glove_byte();
}

// The latch line carries each command bit while the clock pulses low.
void glove_hires_init() {
    const uint32_t bit = glove_state.bit_delay;
    set_lines(1);
    set_lines(3);
    glove_delay(bit);
    glove_delay(bit);
    set_lines(1);
    glove_delay(bit);
    glove_delay(bit);
    for (int i = 0; i < 3; ++i) {
        set_lines(0);
        set_lines(1);
        glove_delay(bit);
    }
    set_lines(0);
    set_lines(1);
    set_lines(1);
    glove_delay(glove_scaled_delay(7212));
    set_lines(3);
    glove_delay(glove_scaled_delay(2260));
    for (uint8_t byte : glove_hires_command) {
        for (int b = 7; b >= 0; --b) {
            if (((byte >> b) & 1) != 0) {
                set_lines(3);
                set_lines(2);
                set_lines(3);
            } else {
                set_lines(1);
                set_lines(0);
                set_lines(1);
            }
            glove_delay(bit);
        }
        glove_delay(glove_state.byte_delay);
    }
    glove_delay(glove_scaled_delay(892));
    set_lines(1);
    glove_delay(glove_scaled_delay(40000));
}

}  // namespace hvr::utility_glove

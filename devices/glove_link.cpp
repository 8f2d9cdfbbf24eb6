// The bit-level link to the glove: line writes and byte reads on configurable ports,
// busy-wait timing paced by reads of the interval timer's counter port, its calibration,
// and the command that switches the glove into high-resolution mode.
#include "devices/devices.h"
#include "devices/internal/glove_internal.h"
#include "pc/pc.h"

namespace hvr {

uint16_t glove_out_port = 0x378;
uint16_t glove_in_port = 0x379;
uint16_t glove_data_mask = 0x10;
uint16_t glove_none_mask = 0;
uint16_t glove_clock_mask = 1;
uint16_t glove_clock_latch = 3;
uint16_t glove_latch_mask = 2;

uint16_t glove_bit_delay = 4;
uint16_t glove_byte_delay = 96;
uint16_t glove_892_delay = 892;
uint16_t glove_2260_delay = 2260;
uint16_t glove_7212_delay = 7212;
uint16_t glove_10000_delay = 10000;

namespace glove_internal {

float factor = 0.0f;
uint16_t skip_count = 0;

namespace {

constexpr uint16_t timer_counter0 = 0x40;
constexpr uint16_t timer_control = 0x43;
constexpr uint16_t calibration_passes = 10000;
// The calibration passes times 1.19, the timer's input clock in MHz: a scaled count is
// the number of passes that would last that many microseconds if the counter stepped
// once per input clock (in mode 3 it steps by two, so the waits last about half).
constexpr float calibration_counts = 11900.0f;
constexpr float longest_wait = 60000.0f;

// The seven bytes of the high-resolution command, all sent as data.
constexpr uint8_t hires_command[7] = {0x05, 0xC1, 0x08, 0x00, 0x02, 0xFF, 0x01};

uint16_t read_latched_count() {
    outp(timer_control, 0x00);  // latch counter 0
    uint16_t low = inp(timer_counter0);
    uint16_t high = inp(timer_counter0);
    return static_cast<uint16_t>(high << 8 | low);
}

}  // namespace

// A counter that did not move (t = 0) gives no measure of the loop: the calibration is
// then left out, and the factor and the six waits keep the values in force (the built-in
// defaults before the first calibration).
void glove_calibrate() {
    uint16_t t = timed_glove_delay(calibration_passes);
    if (t == 0) {
        return;
    }
    factor = calibration_counts / static_cast<float>(t);
    glove_bit_delay = glove_scale_delay(6);
    glove_byte_delay = glove_scale_delay(120);
    glove_892_delay = glove_scale_delay(892);
    glove_2260_delay = glove_scale_delay(2260);
    glove_7212_delay = glove_scale_delay(7212);
    glove_10000_delay = glove_scale_delay(10000);
}

// The clamps keep every calibrated wait away from the 65536 passes of a 0 count.
uint16_t glove_scale_delay(uint16_t nominal) {
    float x = static_cast<float>(nominal) * factor;
    if (!(x >= 1.0f)) {
        return 1;
    }
    if (x > longest_wait) {
        return 60000;
    }
    return static_cast<uint16_t>(x);
}

// Every write is a set_glove_bits, so a bit wait follows each one; the "extra" waits are
// glove_delay calls on top of that.
void glove_hires_init() {
    set_glove_bits(1);
    set_glove_bits(3);
    glove_delay(glove_bit_delay);
    set_glove_bits(1);
    glove_delay(glove_bit_delay);

    for (int i = 0; i < 4; ++i) {
        set_glove_bits(0);
        set_glove_bits(1);
    }
    set_glove_bits(1);

    glove_delay(glove_7212_delay);
    set_glove_bits(3);
    glove_delay(glove_2260_delay);

    // The latch line carries each bit while the clock pulses low.
    for (uint8_t byte : hires_command) {
        for (int bit = 7; bit >= 0; --bit) {
            if (((byte >> bit) & 1) != 0) {
                set_glove_bits(3);
                set_glove_bits(2);
                set_glove_bits(3);
            } else {
                set_glove_bits(1);
                set_glove_bits(0);
                set_glove_bits(1);
            }
        }
        glove_delay(glove_byte_delay);
    }

    glove_delay(glove_892_delay);
    set_glove_bits(1);
    skip_count = 10;
}

}  // namespace glove_internal

// Each pass is one read of the counter port: the I/O bus, not the processor, sets the pace.
void glove_delay(uint16_t passes) {
    uint32_t n = passes == 0 ? 65536u : passes;
    for (uint32_t i = 0; i < n; ++i) {
        (void)inp(glove_internal::timer_counter0);
    }
}

// Measures with interrupts disabled, then puts the caller's interrupt flag back.
uint16_t timed_glove_delay(uint16_t passes) {
    const bool enabled = interrupts_enabled();
    disable_interrupts();
    uint16_t start = glove_internal::read_latched_count();
    glove_delay(passes);
    uint16_t end = glove_internal::read_latched_count();
    if (enabled) {
        enable_interrupts();
    }
    return static_cast<uint16_t>(start - end);  // the counter counts down
}

void set_glove_bits(uint16_t value) {
    outp(glove_out_port, static_cast<uint8_t>(value & 0xFF));
    glove_delay(glove_bit_delay);
}

// Seven clock pulses: none after the last bit.
uint16_t get_glove_byte() {
    uint8_t clock = static_cast<uint8_t>(glove_clock_mask);
    outp(glove_out_port, clock);
    glove_delay(glove_bit_delay);
    outp(glove_out_port, static_cast<uint8_t>(glove_clock_latch));
    glove_delay(glove_bit_delay);
    outp(glove_out_port, clock);
    glove_delay(glove_bit_delay);

    uint16_t byte = 0;
    for (int bit = 0; bit < 8; ++bit) {
        uint16_t line = inp(glove_in_port) & glove_data_mask;
        byte = static_cast<uint16_t>(byte << 1 | (line != 0 ? 1 : 0));
        if (bit < 7) {
            outp(glove_out_port, static_cast<uint8_t>(glove_none_mask));
            glove_delay(glove_bit_delay);
            outp(glove_out_port, clock);
            glove_delay(glove_bit_delay);
        }
    }
    return byte;
}

}  // namespace hvr

// The glove sampler: one sampling step per call of glove_int_handler (from the
// application's periodic interrupt), recovery when the glove stops answering, and the
// program side that takes the latest record with interrupts disabled.
#include "devices/devices.h"
#include "devices/internal/glove_internal.h"
#include "pc/pc.h"

namespace hvr {

int16_t glove_rx_try = 10;
int16_t glove_rx_flags = 0;

namespace {

constexpr uint16_t header_byte = 0xA0;
constexpr uint8_t packet_flags = 0x3F;  // rxflags right after a packet
constexpr uint16_t misses_before_resend = 100;

// Written only by the sampler (in interrupt context); the program side reads it with
// interrupts disabled.
GLOVE_DATA latest;
int16_t despike_enabled = 0;
uint16_t miss_count = 0;

}  // namespace

namespace glove_internal {

void reset_driver() {
    glove_out_port = 0x378;
    glove_in_port = 0x379;
    glove_data_mask = 0x10;
    glove_none_mask = 0;
    glove_clock_mask = 1;
    glove_clock_latch = 3;
    glove_latch_mask = 2;
    glove_bit_delay = 4;
    glove_byte_delay = 96;
    glove_892_delay = 892;
    glove_2260_delay = 2260;
    glove_7212_delay = 7212;
    glove_10000_delay = 10000;
    glove_rx_try = 10;
    glove_rx_flags = 0;
    factor = 0.0f;
    skip_count = 0;
    latest = GLOVE_DATA{};
    despike_enabled = 0;
    miss_count = 0;
    reset_filters();
    phase = 1;
    rs232_port_adr = 0x3FC;
}

}  // namespace glove_internal

void glove_init(int16_t despike) {
    outp(0x43, 0x36);  // channel 0, low then high byte, mode 3
    outp(0x40, 0);
    outp(0x40, 0);  // divisor 65536: the normal rate
    despike_enabled = despike;
    glove_internal::glove_calibrate();
    glove_internal::glove_hires_init();
    latest.npackets = 0;
}

void getglove(GLOVE_DATA* record) {
    uint8_t bytes[8] = {};
    for (uint8_t& b : bytes) {
        b = static_cast<uint8_t>(get_glove_byte());
        glove_delay(glove_byte_delay);
    }
    record->x = static_cast<int8_t>(bytes[0]);
    record->y = static_cast<int8_t>(bytes[1]);
    record->z = static_cast<int8_t>(bytes[2]);
    record->rot = static_cast<int8_t>(bytes[3]);
    record->fingers = bytes[4];
    record->keys = bytes[5];
    record->extra[0] = bytes[6];
    record->extra[1] = bytes[7];
    glove_rx_try = 0;
    record->rxflags = packet_flags;
}

// An ordinary routine: the interrupt routine that calls it saves the registers and
// acknowledges the interrupt controller.
void glove_int_handler() {
    if (glove_internal::skip_count != 0) {
        --glove_internal::skip_count;
        return;
    }
    glove_rx_try = static_cast<int16_t>(static_cast<uint16_t>(glove_rx_try) + 1u);
    uint16_t byte = get_glove_byte();
    if (byte == header_byte) {
        glove_delay(glove_byte_delay);
        miss_count = 0;
        getglove(&latest);
        if (despike_enabled != 0) {
            glove_internal::glove_despike(&latest);
        }
        glove_internal::glove_deadband(&latest);
        latest.npackets = static_cast<uint16_t>(latest.npackets + 1u);
        return;
    }
    if (glove_rx_try == 1) {
        // The first attempt after a packet that found no header.
        latest.rxflags = static_cast<uint8_t>(byte);
        glove_rx_flags = static_cast<int8_t>(byte);
    }
    ++miss_count;
    if (miss_count > misses_before_resend) {
        miss_count = 0;
        glove_internal::glove_hires_init();
    }
}

uint16_t glove_read(GLOVE_DATA* record) {
    disable_interrupts();
    *record = latest;
    latest.npackets = 0;
    enable_interrupts();
    return record->npackets;
}

int glove_ready() {
    disable_interrupts();
    uint16_t packets = latest.npackets;
    int16_t tries = glove_rx_try;
    enable_interrupts();
    if (packets == 0) {
        return 0;
    }
    return tries > 0 ? 2 : 1;
}

}  // namespace hvr

/// \file
/// The kernel's input devices: the configurable glove driver (bit link on a parallel port,
/// calibrated busy-wait timing, interrupt-time sampler and filters), the Sega stereo shutter
/// glasses on the modem-control lines of a serial port, and the serial pointing device.
///
/// No program of the system installs or calls these drivers; an application that wants the
/// glove calls glove_init once, then glove_int_handler from a periodic interrupt of its
/// own (which acknowledges the interrupt controller), and takes records with glove_read.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Glove link and timing ------------------------------------------------------------

namespace hvr {

/// \name Glove link configuration
/// Configuration: callers may change the ports and masks before glove_init.
///@{
extern uint16_t glove_out_port;     ///< written for the clock and latch lines (0x378)
extern uint16_t glove_in_port;      ///< read for the data line (0x379)
extern uint16_t glove_data_mask;    ///< bit of the input value that carries the data (0x10)
extern uint16_t glove_none_mask;    ///< clock low, latch low (0)
extern uint16_t glove_clock_mask;   ///< clock high, latch low (1)
extern uint16_t glove_clock_latch;  ///< clock high, latch high (3)
extern uint16_t glove_latch_mask;   ///< latch alone (2); no routine of the driver writes it
///@}

/// \name Glove waits
/// Waits in passes of the wait loop (one read of timer port 0x40 each); glove_init
/// calibrates them from their nominal microseconds. A count of 0 waits 65536 passes.
///@{
extern uint16_t glove_bit_delay;    ///< between line changes (nominal 6)
extern uint16_t glove_byte_delay;   ///< between bytes (nominal 120)
extern uint16_t glove_892_delay;    ///< nominal 892
extern uint16_t glove_2260_delay;   ///< nominal 2260
extern uint16_t glove_7212_delay;   ///< nominal 7212
extern uint16_t glove_10000_delay;  ///< nominal 10000; no routine of the driver waits on it
///@}

/// \name Sampler status
/// Sampler status, written only by the sampler.
///@{
extern int16_t glove_rx_try;    ///< sampling attempts since the last packet (start 10)
extern int16_t glove_rx_flags;  ///< rxflags of the latest record widened with its sign
///@}

/// Latches counter 0 of the interval timer, makes `passes` passes of the wait loop with
/// interrupts disabled, latches again and returns the counts elapsed (modulo 65536).
uint16_t timed_glove_delay(uint16_t passes);
/// `passes` reads of timer port 0x40 (0 means 65536).
void glove_delay(uint16_t passes);
/// Clocks one byte in from the glove, most significant bit first (high byte 0).
uint16_t get_glove_byte();
/// Writes the low byte of `value` to glove_out_port, then waits glove_bit_delay passes.
void set_glove_bits(uint16_t value);

// ---- Glove sampler and records --------------------------------------------------------

/// A 16-bit count kept as two bytes, low byte first, so that the record below has its
/// exact 11-byte layout without packing (and without misaligned 16-bit accesses).
struct glove_count16 {
    uint8_t low = 0;   ///< bits 0-7
    uint8_t high = 0;  ///< bits 8-15
    /// The count, 0 to 65535.
    constexpr operator uint16_t() const { return static_cast<uint16_t>(low | high << 8); }
    /// Stores value in the two bytes.
    constexpr glove_count16& operator=(uint16_t value) {
        low = static_cast<uint8_t>(value & 0xFF);
        high = static_cast<uint8_t>(value >> 8);
        return *this;
    }
};

/// The kernel driver's glove record: 11 bytes, laid out as the driver hands it out.
struct GLOVE_DATA {
    int8_t x = 0;            ///< across; spike-filtered (when enabled), dead band +-2
    int8_t y = 0;            ///< up; as x
    int8_t z = 0;            ///< depth; dead band +-1
    int8_t rot = 0;          ///< wrist roll; confirmed over three readings (spike filter on)
    uint8_t fingers = 0;     ///< finger flexion, as received
    uint8_t keys = 0;        ///< keypad code, as received; 0 restarts all filters
    uint8_t extra[2] = {};   ///< seventh and eighth packet bytes, as received
    uint8_t rxflags = 0;     ///< 0x3F after a packet, then the first byte of a missed attempt
    glove_count16 npackets;  ///< packets stored since the previous glove_read
};
static_assert(sizeof(GLOVE_DATA) == 11);
static_assert(offsetof(GLOVE_DATA, extra) == 6 && offsetof(GLOVE_DATA, npackets) == 9);

/// Sets timer channel 0 to the normal rate (square wave, divisor 65536), stores the spike
/// filter switch (`despike` not 0: on), calibrates the waits, sends the high-resolution
/// command (the sampler then skips its next ten calls) and clears npackets. No interrupt
/// vector is touched.
void glove_init(int16_t despike);
/// One sampling step, for the application's periodic interrupt routine: looks for a packet
/// header and, when one arrives, reads, filters and stores the packet as the latest record.
/// Re-sends the high-resolution command after more than 100 attempts without a header.
void glove_int_handler();
/// Copies the latest record with interrupts disabled, clears its npackets and returns the
/// npackets of the copy.
uint16_t glove_read(GLOVE_DATA* record);
/// 0: no packet since the last read; 1: a packet is waiting and the newest attempt found
/// it; 2: a packet is waiting but an attempt since then found no header.
int glove_ready();
/// Reads the eight bytes that follow a header into `record`, a byte wait after each.
void getglove(GLOVE_DATA* record);

// ---- Stereo shutter glasses -----------------------------------------------------------

extern int16_t phase;            ///< last value written to the glasses: 1 or 3 (start 1)
extern uint16_t rs232_port_adr;  ///< the modem-control register of the first serial port

/// Shows the other eye's page (left_page while DTR and RTS are raised, right_page while
/// only DTR is) without waiting for the retrace, and switches the shutters to match.
/// May be called from an interrupt.
void switch_sega();
/// Both modem-control lines low: shutters off.
void sega_off();

// ---- Serial pointing device -----------------------------------------------------------

/// The pointing device's record; the caller owns it.
struct POINTER {
    int32_t x = 0;          ///< sx times the received x
    int32_t y = 0;          ///< sy times the received y
    int32_t z = 0;          ///< sz times the received z
    int32_t pan = 0;        ///< 0: the device reports no pan
    int32_t tilt = 0;       ///< 0: the device reports no tilt
    int32_t roll = 0;       ///< received roll byte, signed
    uint16_t buttons = 0;   ///< received button byte, widened with its sign
    uint16_t gesture = 0;   ///< 0: the device reports no gesture
    int16_t port = 0;       ///< BIOS port number: 0 is the first serial port
    int32_t sx = 1;         ///< x scale factor (pointer_scale), start 1
    int32_t sy = 1;         ///< y scale factor, start 1
    int32_t sz = 1;         ///< z scale factor, start 1
    int16_t flex[16] = {};  ///< element 0: received flexion byte, signed
};

/// Sets the BIOS port `port` - 1 to 9600 baud 8N1, asks the device to send (letter C) and
/// resets the record: position, angles, buttons and flexion 0, scale factors 1.
void pointer_init(int port, POINTER* p);
/// Waits for a header byte 0xA0, then takes the six data bytes of the packet. A receive
/// error or time-out inside the packet prints "\n\n    *** Serial read error!!!\n\n" and
/// ends the program with exit code 100.
void pointer_read(POINTER* p);
/// Scale factors for the next pointer_read: each received coordinate (-128 to 127) is
/// multiplied by its factor with 32-bit wrapping.
void pointer_scale(POINTER* p, int32_t sx, int32_t sy, int32_t sz);
/// Overwrites the position until the next pointer_read.
void pointer_move(POINTER* p, int32_t x, int32_t y, int32_t z);
/// Nothing to release.
void pointer_quit(POINTER* p);

}  // namespace hvr

/// \file
/// The emulated PC as the system's own code sees it: I/O ports, the 64 KiB video memory
/// window at segment 0xA000, BIOS services, the interval timer and interrupt vectors,
/// the mouse driver and the text console. One global machine, as on the real PC.
/// Nothing here knows about Linux; the outside world is reached through pc/backend.h.
#pragma once

#include <cstdint>

// ---- Machine --------------------------------------------------------------------------

namespace hvr {

/// Power-on state: video memory and registers cleared, text mode, empty keyboard buffer,
/// default timer rate, BIOS vectors installed. Tests call it to start from scratch.
/// Backends stay attached.
void pc_reset();

// ---- Port bus -------------------------------------------------------------------------

/// Writes value to I/O port port (the VGA, the timer, the interrupt controller and the
/// device ports answer; writes elsewhere are ignored).
void outp(uint16_t port, uint8_t value);
/// One 16-bit write: low byte to `port` (an index register), high byte to `port` + 1.
void outpw(uint16_t port, uint16_t value);
/// Reads I/O port port; 0xFF where nothing answers.
uint8_t inp(uint16_t port);

// ---- Video memory (segment 0xA000) ----------------------------------------------------

/// A CPU read of one byte: loads all four latches from the addressed word and returns
/// the plane chosen by the read map select (chained mode: plane offset & 3).
uint8_t vmem_read(uint16_t offset);
/// A CPU write of one byte through map mask and bit mask (latched when bit mask is 0).
void vmem_write(uint16_t offset, uint8_t value);
/// rep stosb: `count` writes of `value` at offset, offset + 1, ... (wrapping at 64 KiB).
void vmem_fill(uint16_t offset, uint8_t value, uint32_t count);
/// A rep stosb per run: runs i = 0 to n - 1 in turn, `counts[i]` writes of `value` from
/// offset `starts[i]`. The adapter ends as after that many vmem_fill calls.
void vmem_fill_each(const uint16_t* starts, const uint32_t* counts, uint32_t n, uint8_t value);
/// A loop of stores: `count` writes of `value`, one at each of the listed offsets in turn.
/// The adapter ends as after that many vmem_write calls.
void vmem_write_each(const uint16_t* offsets, uint32_t count, uint8_t value);
/// A span of bytes on one row: `first` to `last` (wrapping at 64 KiB), the end bytes under
/// their own map masks, the bytes between under 0x0F; when first = last, the one byte under
/// both masks (first_mask & last_mask).
struct vmem_span {
    uint16_t first;      ///< offset of the first byte
    uint16_t last;       ///< offset of the last byte
    uint8_t first_mask;  ///< map mask of the first byte (planes 0 to 3 in bits 0 to 3)
    uint8_t last_mask;   ///< map mask of the last byte
};
/// The spans in turn, each as these port and memory writes: when last = first,
/// first_mask & last_mask to port 0x3C5 and a write of `value` at `first`; otherwise
/// `first_mask` to port 0x3C5 and a write at `first`, 0x0F to port 0x3C5 and a write at each
/// byte between (when there are any), then `last_mask` to port 0x3C5 and a write at `last`.
/// The adapter ends as after those writes.
void vmem_write_spans(const vmem_span* spans, uint32_t n, uint8_t value);
/// A band of rows between a left and a right edge, each edge in row form: the byte offset
/// of its row times 2^18 plus its 16.16 column, so that shifted down by 18 it is the offset
/// of the byte of its column, and bits 16 and 17 are the column's plane. Row k (from 0) is
/// the span from byte (left + k left_step) >> 18, under the planes from the left column's
/// on, to byte (right + k right_step) >> 18, under the planes up to the right column's
/// (both offsets taken modulo 2^16); a row whose left byte lies beyond its right byte has
/// none.
struct vmem_band {
    int64_t left;        ///< left edge of the first row, row form
    int64_t right;       ///< right edge of the first row, row form
    int64_t left_step;   ///< added to left for each next row
    int64_t right_step;  ///< added to right for each next row
    int32_t rows;        ///< rows of the band (none for 0 or less)
};
/// The bands' rows in turn: the same writes as vmem_write_spans of their spans, made and
/// stored in one loop without the list (what a polygon's bands are).
void vmem_write_bands(const vmem_band* bands, uint32_t n, uint8_t value);
/// vmem_write_bands of the one band {left, right, left_step, right_step, rows}.
void vmem_write_band(int64_t left, int64_t right, int64_t left_step, int64_t right_step,
                     int32_t rows, uint8_t value);
/// rep movsb inside video memory: each byte is a read (loading the latches) followed by a
/// write, so with bit mask 0 this is the latched copy of all four planes.
void vmem_copy(uint16_t dst, uint16_t src, uint32_t count);

// ---- Interrupts -----------------------------------------------------------------------

/// An interrupt handler.
using isr_fn = void (*)();
/// Sets vector number (0 to 255; others are ignored) to handler. Vectors 8 (timer) and
/// 0x80 (free for programs) are real; others are stored only.
void set_vector(int number, isr_fn handler);
/// The handler of vector number, or nullptr when none is set or number is not 0 to 255.
isr_fn get_vector(int number);
/// Clears the processor's interrupt flag: takes the interrupt lock, so that no handler
/// runs until enable_interrupts. A second call on the same thread does nothing.
void disable_interrupts();
/// Sets the interrupt flag again: releases the interrupt lock.
void enable_interrupts();
/// The interrupt flag of the calling thread as pushf would show it: true when enabled.
bool interrupts_enabled();
/// Calls the BIOS's own timer tick handler (counts the time of day, acknowledges the
/// interrupt controller): what a program's vector-8 handler chains to.
void bios_timer_tick();

// ---- BIOS video (int 0x10) ------------------------------------------------------------

void bios_set_mode(int mode);  ///< 0x13: chained 320 x 200 x 256, memory cleared; 3: text
/// The video mode last set (3 at power-on).
int bios_get_mode();
void bios_set_dac(uint8_t index, uint8_t r, uint8_t g, uint8_t b);     ///< function 0x1010
void bios_get_dac(uint8_t index, uint8_t* r, uint8_t* g, uint8_t* b);  ///< function 0x1015
/// The 8 x 8 character font that vector 0x43 points to: 256 glyphs of 8 bytes, top row
/// first, bit 7 leftmost.
const uint8_t* bios_font_8x8();

// ---- BIOS keyboard (int 0x16) ---------------------------------------------------------

bool bios_key_ready();       ///< function 1: a key is waiting (does not remove it)
uint16_t bios_read_key();    ///< function 0: waits for a key: scan code x 256 + character
uint8_t bios_shift_state();  ///< function 2: bit 0 right shift, bit 1 left shift

// ---- Time -----------------------------------------------------------------------------

uint32_t bios_ticks();  ///< time-of-day count at 0040:006C, 18.2 per second
/// Waits ms milliseconds of the PC's time, a present point, the host's input flowing.
void delay_ms(uint32_t ms);
/// Busy-waits `ns` nanoseconds of the PC's own time (real time divided by the time scale),
/// neither yielding nor presenting: the pace of a program's calibrated delay loop, which
/// therefore agrees with the BIOS ticks and the timer interrupt it was calibrated against.
void pc_busy_wait_ns(int64_t ns);

// ---- BIOS serial services (int 0x14) --------------------------------------------------

// Each returns AX as the BIOS does: status in AH (bit 7 time-out), data or modem status
// in AL. Only port 0 (the first serial port) is connected; the others time out.

/// Function 0: sets the line parameters of port; returns line status and modem status.
uint16_t bios_serial_init(int port, uint8_t params);
/// Function 1: sends ch; AH bit 7 set when it could not be sent.
uint16_t bios_serial_send(int port, uint8_t ch);
/// Function 2: waits for one byte (the BIOS's time-out, in the PC's time); the byte in AL,
/// or AH bit 7 set on time-out.
uint16_t bios_serial_receive(int port);
/// Function 3: line status in AH, modem status in AL.
uint16_t bios_serial_status(int port);

// ---- Mouse driver (int 0x33) ----------------------------------------------------------

/// Function 0: 0xFFFF when a driver and a pointing source are present, else 0.
uint16_t mouse_reset(int* buttons);
/// Function 3: position in driver units (x 0..639, y 0..199) and button bits.
void mouse_status(int* x, int* y, int* buttons);

// ---- Text console ---------------------------------------------------------------------

bool console_key_ready();  ///< kbhit
int console_read_key();    ///< getch: waits, no echo

}  // namespace hvr

/// \file
/// The seam between the emulated PC and the machine it runs on. host/ implements these
/// interfaces (SDL window, PNG files, Linux devices); each has a do-nothing default in
/// pc/ so that tests run without a window or a device.
#pragma once

#include <cstdint>

namespace hvr {

/// What the display shows: one indexed picture and its palette.
struct pc_frame {
    const uint8_t* pixels = nullptr;        ///< width x height bytes, row after row
    int width = 0;                          ///< pixels per row: 320, or 640 for BGI
    int height = 0;                         ///< rows: 200, or 480 for BGI
    const uint8_t (*palette)[3] = nullptr;  ///< 256 (or 16 for BGI) entries, 6-bit components
    int palette_size = 256;                 ///< entries in palette: 256, or 16 for BGI
    /// A true-colour picture in place of the indexed one (the stereo glasses' composed
    /// view): width x height words, bytes R, G, B, A in memory order. `pixels` and
    /// `palette` then still hold an indexed picture of the same size (the page last
    /// shown), for a front that shows only indexed pictures.
    const uint32_t* rgba = nullptr;
};

/// Where the PC's pictures go: a window, PNG files, or nothing (the default).
struct display_backend {
    virtual ~display_backend() = default;
    /// Graphics mode entered (320 x 200 or 640 x 480) or left (0 x 0 = text mode).
    virtual void set_mode(int width, int height) = 0;
    /// A present point on the program's thread. `page_flip` is true when the visible
    /// page changed (start address written); otherwise the picture may have changed in
    /// place. The backend copies what it needs before returning.
    virtual void present(const pc_frame& frame, bool page_flip) = 0;
};

/// Keys, mouse and scripts. The PC calls pump() at its present points and whenever the
/// program polls or waits for input; the backend pushes keys with pc_push_key and mouse
/// state with pc_mouse_update from there (or from its own thread).
/// `device_poll`: the program read a device's status register (the parallel port's), as a
/// polling loop does that makes no other call into the PC.
enum class pump_reason { key_poll, key_wait, delay, retrace, present, device_poll };
/// Where keys and the mouse come from: the host's events or a key script.
struct input_backend {
    virtual ~input_backend() = default;
    /// Gives the host its turn, for the reason given: push the keys and mouse state due.
    virtual void pump(pump_reason reason) = 0;
};

/// The head-tracker card's converter: one 8-bit reading per channel (0 pan, 1 tilt).
struct tracker_backend {
    virtual ~tracker_backend() = default;
    /// The reading of channel 0 (pan) or 1 (tilt), 0 to 255.
    virtual uint8_t read_channel(int channel) = 0;
};

/// The parallel printer port at 0x378 (data), 0x379 (status), 0x37A (control).
struct parallel_backend {
    virtual ~parallel_backend() = default;
    /// A write to the data register (0x378).
    virtual void write_data(uint8_t value) = 0;
    /// A read of the status register (0x379).
    virtual uint8_t read_status() = 0;
    /// A write to the control register (0x37A).
    virtual void write_control(uint8_t value) = 0;
};

/// The first serial port: the BIOS services' data path and the modem-control register.
struct serial_backend {
    virtual ~serial_backend() = default;
    /// Line settings as the BIOS init service takes them (baud rate, parity, stop bits,
    /// word length bits of AL).
    virtual void configure(uint8_t bios_params) = 0;
    /// Sends one byte; false when it could not be sent.
    virtual bool send(uint8_t byte) = 0;
    /// Waits at most timeout_ms for one byte; false on time-out.
    virtual bool receive(uint8_t* byte, int timeout_ms) = 0;
    virtual void set_modem_control(uint8_t mcr) = 0;  ///< bit 0 DTR, bit 1 RTS
};

/// How the program's thread waits, for a host without threads (the browser). While one is
/// attached no timer thread runs: the timer interrupts that fell due are raised on the
/// program's thread at its yields (every present point: page flips, delays, key polls and
/// waits, input status reads), and the PC's waits (delays, waiting for a key) call wait_ns
/// so that the host can hand the time to its own event loop. Attach it before the timer is
/// first used. Without one the timer thread raises the interrupts and waits sleep.
struct yield_backend {
    virtual ~yield_backend() = default;
    /// Waits (or hands the time to the host's event loop) for ns nanoseconds of real time.
    virtual void wait_ns(int64_t ns) = 0;
};

/// Attach a backend (nullptr restores the do-nothing default). The PC does not own them.
void pc_set_display(display_backend* backend);
/// Attaches the input backend (nullptr: the default, from which no input arrives).
void pc_set_input(input_backend* backend);
/// Attaches the head-tracker backend (nullptr: the default, no card: every channel reads
/// 0xFF).
void pc_set_tracker(tracker_backend* backend);
/// Attaches the parallel-port backend (nullptr: the default, nothing connected: the status
/// register reads 0x7F).
void pc_set_parallel(parallel_backend* backend);
/// Attaches the serial backend (nullptr: the default, nothing connected: bytes sent vanish
/// and nothing arrives).
void pc_set_serial(serial_backend* backend);
/// The attached serial backend, or the do-nothing default: for a host layer that watches
/// the modem-control lines and passes everything on.
serial_backend& pc_serial();
/// Attaches the yield backend, stopping the timer thread (nullptr: none, the timer thread
/// raises the interrupts); see yield_backend.
void pc_set_yield(yield_backend* backend);
/// With a yield backend: real nanoseconds until the timer interrupt that the yields raise
/// next falls due (0 when one is due already), or -1 when the timer raises none (no yield
/// backend, the counter stopped or its one shot spent). A host whose program only polls
/// can sleep this long without delaying an interrupt.
int64_t pc_timer_due_in_ns();

/// \name Called by the host
/// Called by the host (any thread).
///@{

/// Puts a key word (scan code x 256 + character) in the BIOS keyboard buffer; dropped when
/// the buffer is full.
void pc_push_key(uint16_t code);
/// Sets the shift state that bios_shift_state reports (shift_right, shift_left, shift_ctrl,
/// shift_alt bits).
void pc_set_shift_state(uint8_t state);
/// The mouse as the driver reports it: attached (a pointing source is present), position
/// in driver units (clamped to x 0..639, y 0..199) and buttons (bit 0 left, bit 1 right,
/// bit 2 middle; other bits dropped).
void pc_mouse_update(bool attached, int x, int y, int buttons);
///@}

/// Scales the PC's notion of elapsed time (delays, ticks, retrace); tests only.
void pc_set_time_scale(double factor);

}  // namespace hvr

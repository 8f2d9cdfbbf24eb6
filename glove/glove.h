/// \file
/// The glove driver shared by the three glove utilities: a data glove on the first
/// parallel port, switched to high-resolution mode, polled or sampled from the timer.
#pragma once

#include <cstdint>

namespace hvr::utility_glove {

/// One glove packet as handed to the caller. x and y are spike- and dead-band-filtered;
/// the other fields are as received. `npackets` is filled in the timer mode only.
struct GLOVE_DATA {
    int8_t x = 0;           ///< across, glove units; spike- and dead-band-filtered
    int8_t y = 0;           ///< up, glove units; as x
    int8_t z = 0;           ///< depth, glove units, as received
    int8_t rot = 0;         ///< wrist roll, as received
    uint8_t fingers = 0;    ///< finger flexion, as received
    uint8_t keys = 0;       ///< keypad code; 0 restarts both filters
    uint16_t npackets = 0;  ///< packets stored since the previous glove_read (mode 3)
};
static_assert(sizeof(GLOVE_DATA) == 8, "GLOVE_DATA is an 8-byte record");

/// Called after each packet: from the timer interrupt when one is stored (timer mode), or
/// by glove_ready when it finds a packet header (polled modes).
using glove_callback = void (*)();

/// Modes 0 and 1: polled by the caller (returns 1); 2 and 3: sampled from the timer
/// interrupt at three times the normal rate (returns 3); any other value is stored and
/// returned as it is, polled, without the high-resolution command. Calibrates first
/// (about a second of busy-waiting). callback may be none. Modes 1 and 3 send the
/// high-resolution command.
int16_t glove_init(int16_t mode, glove_callback callback);
/// 1 when a packet can be read now. In the polled modes this reads one byte from the
/// glove and glove_read must follow at once when it returns 1.
int16_t glove_ready();
/// Copies the latest packet into *data. Timer mode: returns the packets stored since the
/// previous call (0: *data is the record last stored). Polled modes: reads the packet
/// body and returns 1.
uint16_t glove_read(GLOVE_DATA* data);
/// Busy-waits the poll delay (nominally 4 ms).
void glove_wait();
/// Puts the timer rate and vectors back when the timer mode owns them and drops the
/// callback. Registered for program exit and SIGABRT, SIGFPE and SIGINT; safe to run
/// any number of times.
void glove_quit();

/// Length in nanoseconds of the PC's time of one pass of the driver's delay loop. All
/// timing of the driver is counted in passes and calibrated against the BIOS clock, so
/// this only sets how long the calibration takes (1,000,000 passes); the default of one
/// microsecond gives the nominal wait counts at any time scale.
extern uint32_t glove_pass_ns;

}  // namespace hvr::utility_glove

// What the parts of the kernel glove driver share among themselves (link, sampler,
// filters), and what the driver's tests reach into. Not for applications.
#pragma once

#include <cstdint>

#include "devices/devices.h"

namespace hvr {

namespace glove_internal {

// Passes per nominal microsecond of the last calibration (0 until calibrated).
extern float factor;
// Sampler calls still to be skipped; glove_hires_init sets it to 10.
extern uint16_t skip_count;

// Measures the wait loop against the timer and sets the six delay variables.
void glove_calibrate();
// Nominal count times the calibration factor, clamped to 1 .. 60000.
uint16_t glove_scale_delay(uint16_t nominal);
// Sends the seven-byte command that switches the glove into high-resolution mode.
void glove_hires_init();

// The filters, each working on a record in place.
void glove_despike(GLOVE_DATA* record);
void glove_deadband(GLOVE_DATA* record);
// Filter states back to program start (dead band: last values -1000; spike filter and
// roll confirmation: 0).
void reset_filters();

// Every variable and state of the driver back to its program-start value (tests).
void reset_driver();

}  // namespace glove_internal

}  // namespace hvr

// The frame constants: the camera quantities that every step of a frame reads, loaded
// once per frame from the VIEW (load_frame_constants), and the eye-relative dot products
// taken with them. Only render/ and its tests include this.
#pragma once

#include <cstdint>

#include "math/fixed.h"
#include "render/view.h"

namespace hvr::detail {

struct FRAME {
    int32_t E[3] = {};     // eye position
    int32_t R[3][3] = {};  // world-to-view rotation rows
    // The rows that every new vertex is dotted with, held 64 bits wide (their values are
    // 32-bit) so that each product takes its factor straight from memory.
    int64_t Rz[3] = {};  // row 2
    int64_t Sx[3] = {};  // row 0 scaled by the horizontal projection scale
    int64_t Sy[3] = {};  // row 1 scaled by the vertical projection scale
    int32_t hither = 0, yon = 0;
    int32_t H4 = 0, Y4 = 0;
    int32_t L4 = 0, R4 = 0, T4 = 0, B4 = 0;
    int32_t XC4 = 0, YC4 = 0;
    int16_t x_shift = 0, y_shift = 0;
    int32_t left_C = 0, left_M = 0, right_C = 0, right_M = 0;
    int32_t top_C = 0, top_M = 0, bottom_C = 0, bottom_M = 0;
    int32_t lx = 0, ly = 0, lz = 0;
    uint16_t view_flags = 0;
    uint16_t orientation = 0;
};

extern FRAME frame;

// Called by render at the start of every frame.
void load_frame_constants(const VIEW* v);

// A camera row dotted with an eye difference, shifted down once.
inline int32_t dot_diff(const int32_t row[3], const int32_t d[3], int shift) {
    return dot3_shift(row[0], d[0], row[1], d[1], row[2], d[2], shift);
}

// A wide row (FRAME) dotted with an eye difference: the same value as dot_diff.
inline int32_t dot_wide(const int64_t row[3], const int32_t d[3], int shift) {
    const uint64_t sum = static_cast<uint64_t>(row[0] * d[0]) +
                         static_cast<uint64_t>(row[1] * d[1]) +
                         static_cast<uint64_t>(row[2] * d[2]);
    return shift_down(static_cast<int64_t>(sum), shift);
}

// dot_wide of an eye difference held 64 bits wide.
inline int32_t dot_wide64(const int64_t row[3], const int64_t d[3], int shift) {
    const uint64_t sum = static_cast<uint64_t>(row[0] * d[0]) +
                         static_cast<uint64_t>(row[1] * d[1]) +
                         static_cast<uint64_t>(row[2] * d[2]);
    return shift_down(static_cast<int64_t>(sum), shift);
}

// A world point less the eye position, wrapping as the processor would.
inline void eye_difference(int32_t x, int32_t y, int32_t z, int32_t d[3]) {
    d[0] = wrap_sub32(x, frame.E[0]);
    d[1] = wrap_sub32(y, frame.E[1]);
    d[2] = wrap_sub32(z, frame.E[2]);
}

}  // namespace hvr::detail

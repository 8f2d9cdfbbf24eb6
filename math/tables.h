/// \file
/// Lookup tables of the fixed-point kernel and the table-driven sine and cosine.
/// The tables are zero until filled; the renderer's set-up fills them once, in the order
/// fill_sqrt, fill_sine, fill_sclip. Until then isine and icosine return 0 for every angle.
#pragma once

#include <cstdint>

namespace hvr {

inline constexpr int SINTABLE_SIZE = 258;   ///< quarter wave, 256 steps plus two closing 1.0
inline constexpr int SCLIP_SIZE = 800;      ///< slopes 0 to 49.9375 in steps of 1/16
inline constexpr int SQRTABLE_SIZE = 1024;  ///< square roots of 0 to 1023

/// sintable[i] = sin(i x 3.14159 / 512) x 2^29 truncated, i = 0 to 255; [256], [257] = 2^29.
extern int32_t sintable[SINTABLE_SIZE];
/// For slope m = i / 16 and c = 1 / sqrt(m^2 + 1) rounded to single precision:
/// sclip_C[i] = c x 2^29, truncated (a unit fraction).
extern int32_t sclip_C[SCLIP_SIZE];
/// sclip_M[i] = m x c x 2^29 for the same m and c, truncated (a unit fraction).
extern int32_t sclip_M[SCLIP_SIZE];
/// sqrtable[i] = sqrt(i) x 1024 truncated.
extern int16_t sqrtable[SQRTABLE_SIZE];

/// Fills sintable. Returns 0 (there is no failure); filling again writes the same values.
int16_t fill_sine();
/// Fills sclip_C and sclip_M. Returns 0; filling again writes the same values.
int16_t fill_sclip();
/// Fills sqrtable. Returns 0; filling again writes the same values.
int16_t fill_sqrt();

/// Sine of an angle (degrees x 65536, any value) as a unit fraction (2^29 = 1.0), by linear
/// interpolation in sintable. isine(90 degrees) is 536870911, one below 1.0; 0 for every
/// angle until fill_sine has run.
int32_t isine(int32_t angle);
/// Cosine of an angle (degrees x 65536, any value) as a unit fraction: isine(angle + 90
/// degrees), the addition wrapping. 0 until fill_sine has run.
int32_t icosine(int32_t angle);

}  // namespace hvr

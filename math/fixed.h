/// \file
/// Fixed-point number formats of the 3-D kernel and the small integer helpers that every
/// kernel folder uses wherever a value is multiplied and shifted or allowed to wrap.
///
/// C++ signed overflow is undefined behaviour, while the kernel's integer arithmetic is
/// defined on 32-bit and 16-bit two's-complement registers that wrap. Every place in the
/// kernel where a value may wrap goes through one of the wrap_* helpers below; every
/// fixed-point product goes through mul_shift (or fixed_mul). All helpers are constexpr and
/// free of undefined behaviour for every argument value (shift counts excepted, see below).
#pragma once

#include <cstdint>

// ---- Number formats ------------------------------------------------------------------
// World coordinates, distances, radii: 32-bit signed, 1 = one world unit, no fraction.
// Angles: 32-bit signed degrees x 65536; any value is valid and wraps modulo one turn.
// Unit fractions (sines, cosines, rotation elements, unit normals, clip-plane
// coefficients): 32-bit signed, 1.0 = 2^29, range +-4.0.
// Camera zoom and pixel ratio factors: 16.16, 1.0 = 0x10000.

namespace hvr {

inline constexpr int FRACTION_BITS = 29;               ///< fraction bits of a unit fraction
inline constexpr int32_t FIXED_ONE = 0x20000000;       ///< 1.0 as a unit fraction
inline constexpr int32_t ZOOM_ONE = 0x10000;           ///< 1.0 in 16.16
inline constexpr int32_t ANGLE_ONE_DEGREE = 0x10000;   ///< one degree
inline constexpr int32_t ANGLE_45 = 0x2D0000;          ///< 45 degrees
inline constexpr int32_t ANGLE_90 = 0x5A0000;          ///< 90 degrees
inline constexpr int32_t ANGLE_180 = 0xB40000;         ///< 180 degrees
inline constexpr int32_t ANGLE_270 = 0x10E0000;        ///< 270 degrees
inline constexpr int32_t ANGLE_FULL_TURN = 0x1680000;  ///< 360 degrees = 23,592,960

// ---- Wrapping to a register width ----------------------------------------------------

/// Low 32 bits of v as a signed value (two's-complement wrap, as a 32-bit register).
constexpr int32_t low32(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

/// Low 16 bits of v as a signed value (two's-complement wrap, as a 16-bit register).
constexpr int16_t low16(int32_t v) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v)));
}

/// a + b wrapped to 32 bits: the low 32 bits of the exact sum, for any a and b.
constexpr int32_t wrap_add32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
/// a - b wrapped to 32 bits: the low 32 bits of the exact difference, for any a and b.
constexpr int32_t wrap_sub32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
/// -a wrapped to 32 bits; wrap_neg32(INT32_MIN) == INT32_MIN, as on the processor.
constexpr int32_t wrap_neg32(int32_t a) {
    return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
}
/// a x b wrapped to 32 bits: the low 32 bits of the exact product, for any a and b.
constexpr int32_t wrap_mul32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
/// Left shift by n (0 to 31) of the 32-bit pattern; bits shifted out are lost.
constexpr int32_t wrap_shl32(int32_t a, int n) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) << n);
}

/// a + b wrapped to 16 bits (arguments are promoted to int, so no overflow can occur
/// before the result is cut to 16 bits).
constexpr int16_t wrap_add16(int16_t a, int16_t b) {
    return low16(static_cast<int32_t>(a) + static_cast<int32_t>(b));
}
/// a - b wrapped to 16 bits.
constexpr int16_t wrap_sub16(int16_t a, int16_t b) {
    return low16(static_cast<int32_t>(a) - static_cast<int32_t>(b));
}
/// -a wrapped to 16 bits; wrap_neg16(INT16_MIN) == INT16_MIN.
constexpr int16_t wrap_neg16(int16_t a) {
    return low16(-static_cast<int32_t>(a));
}

// ---- Fixed-point products ------------------------------------------------------------

/// Arithmetic right shift of a 64-bit value by n (0 to 63), rounding toward minus infinity,
/// keeping the low 32 bits of the result. This is how every summed dot product ends.
constexpr int32_t shift_down(int64_t v, int n) {
    return low32(v >> n);
}

/// The exact 64-bit product a x b shifted right arithmetically by n (0 to 63), rounding
/// toward minus infinity; the result is the low 32 bits. mul_shift(-1, 0x1FFFFFFF, 29) is -1.
constexpr int32_t mul_shift(int32_t a, int32_t b, int n) {
    return shift_down(static_cast<int64_t>(a) * static_cast<int64_t>(b), n);
}

/// The kernel's fixed-point product: unit fraction x unit fraction, or unit fraction x
/// coordinate, that is mul_shift(a, b, 29).
constexpr int32_t fixed_mul(int32_t a, int32_t b) {
    return mul_shift(a, b, FRACTION_BITS);
}

/// Sum of three exact 64-bit products, shifted once by n (0 to 63), never term by term.
/// The sum is kept modulo 2^64 as in a 64-bit register pair: it is exact unless all terms
/// are near (2^31)^2, where a true 64-bit sum would overflow.
constexpr int32_t dot3_shift(int32_t a0, int32_t b0, int32_t a1, int32_t b1, int32_t a2, int32_t b2,
                             int n) {
    const uint64_t sum = static_cast<uint64_t>(static_cast<int64_t>(a0) * b0) +
                         static_cast<uint64_t>(static_cast<int64_t>(a1) * b1) +
                         static_cast<uint64_t>(static_cast<int64_t>(a2) * b2);
    return shift_down(static_cast<int64_t>(sum), n);
}

// ---- Bits ----------------------------------------------------------------------------

/// Index (0 to 31) of the highest set bit of v; -1 when v is 0. (The compiler's builtin
/// rather than C++20's std::bit_width, so that the header compiles as C++17.)
constexpr int highest_bit(uint32_t v) {
    return v == 0 ? -1 : 31 - __builtin_clz(v);
}

// ---- Float to integer ----------------------------------------------------------------

/// Truncation toward zero of a floating-point value to 32 bits, saturating at the ends of
/// the range instead of the undefined out-of-range conversion; NaN gives 0. Used by the
/// load-time code (table fills, normals, bounding spheres, file readers).
constexpr int32_t trunc_to_int32(double v) {
    if (!(v == v)) {
        return 0;
    }
    if (v >= 2147483647.0) {
        return INT32_MAX;
    }
    if (v <= -2147483648.0) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(v);
}

}  // namespace hvr

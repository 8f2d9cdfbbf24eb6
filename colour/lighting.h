/// \file
/// Flat polygon lighting: the cosine between a polygon's world normal and the direction
/// from the polygon to the light, scaled by 128, in integers only.
///
/// The light position is per-frame state owned here and written by the renderer: at the
/// start of every frame render() calls set_light_position with the current camera's light
/// (VIEW lx, ly, lz), before it colours any polygon. poly_cosine is meaningful only after
/// that, while the frame is being built.
#pragma once

#include <cstdint>

#include "math/fixed.h"
#include "math/tables.h"
#include "objects/objects.h"

namespace hvr {

// The light of the current frame, world coordinates. Start value (0, 0, 0).
extern int32_t light_x;  ///< light x of the current frame, world units (start 0)
extern int32_t light_y;  ///< light y of the current frame, world units (start 0)
extern int32_t light_z;  ///< light z of the current frame, world units (start 0)

/// Sets the light of the current frame to (x, y, z), world units. Called by the renderer
/// once per frame (may also be called by tests and tools).
void set_light_position(int32_t x, int32_t y, int32_t z);

namespace lighting_detail {

// |v| as unsigned (2^31 for INT32_MIN), taken at 64 bits where it cannot overflow: the
// compiler negates a copy and keeps whichever of the two has its sign clear.
inline uint32_t magnitude(int32_t v) {
    const int64_t w = v;
    return static_cast<uint32_t>(w < 0 ? -w : w);
}

}  // namespace lighting_detail

/// The cosine before its division: poly_cosine is dividend / divisor, truncated, its low 16
/// bits. A divisor of 0 (sqrtable[0], or the table not filled yet) means there is no
/// division: then the cosine is 127 for a light at the corner, told by a square root index
/// of 0 (any other light vector is scaled to at least 128 x 128), else 0.
struct cosine_parts {
    int64_t dividend;  ///< the dot product, scaled as the light vector was
    int64_t divisor;   ///< about 64 x |light vector|, scaled; 0: no division
    uint64_t index;    ///< the sqrtable index the divisor was read from
};

/// The cosine when its divisor is 0: no lighting rather than a division by zero.
inline int16_t cosine_without_divisor(uint64_t index) {
    return index == 0 ? 127 : 0;
}

/// The light vector d is scaled (by a power of two, the dot product with it) until its
/// largest component lies in 128..255; then one sqrtable read gives about 64 x |d|, and
/// n.d / (64 |d|) with n = 2^29 x unit normal and the dot product already shifted by 16
/// is 128 x the cosine. Inline: the colour hook runs it for every polygon listed.
inline cosine_parts cosine_of(const POLY* p) {
    using lighting_detail::magnitude;
    const VERTEX* corner = p->points[0];
    const int32_t dx = wrap_sub32(light_x, corner->x);
    const int32_t dy = wrap_sub32(light_y, corner->y);
    const int32_t dz = wrap_sub32(light_z, corner->z);
    const int32_t* n = p->world_normal;
    // 64-bit register pair: the sum wraps rather than overflowing.
    const uint64_t sum = static_cast<uint64_t>(static_cast<int64_t>(n[0]) * dx) +
                         static_cast<uint64_t>(static_cast<int64_t>(n[1]) * dy) +
                         static_cast<uint64_t>(static_cast<int64_t>(n[2]) * dz);
    int64_t s = static_cast<int64_t>(sum) >> 16;
    uint32_t ax = magnitude(dx);
    uint32_t ay = magnitude(dy);
    uint32_t az = magnitude(dz);
    // The top bit's index less 7 (31 ^ clz is the index itself, one instruction). Short
    // vectors are first scaled up to exactly 128..255, when the shift down is by 0. A light
    // at the corner (all three zero, the | 1 keeping clz defined) goes on to a square root
    // read of 0 from index 0, and is told apart only there.
    int k = (31 ^ __builtin_clz(ax | ay | az | 1)) - 7;
    if (k < 0) {
        ax <<= -k;
        ay <<= -k;
        az <<= -k;
        s = static_cast<int64_t>(static_cast<uint64_t>(s) << -k);
        k = 0;
    }
    ax >>= k;
    ay >>= k;
    az >>= k;
    s >>= k;
    const uint32_t q = ax * ax + ay * ay + az * az;  // at most 3 x 255^2
    // Widened as it is read: the test and the division use it as it is.
    const uint64_t index = q >> 8;
    return {s, sqrtable[index], index};
}

/// 128 x cos(angle between p's world normal and the direction from p's first corner to the
/// light), from about -128 to 128: positive when the face is turned toward the light; 127
/// when the light is at the first corner. Uses sqrtable (filled by the renderer's set-up);
/// with an unfilled table it returns 0. p must have at least one corner.
inline int16_t poly_cosine(const POLY* p) {
    const cosine_parts c = cosine_of(p);
    if (c.divisor == 0) {
        return cosine_without_divisor(c.index);
    }
    return low16(low32(c.dividend / c.divisor));
}

}  // namespace hvr

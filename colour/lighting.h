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

// |v| as unsigned (2^31 for INT32_MIN), without a branch: v's sign spread over every bit
// flips and corrects the value.
inline uint32_t magnitude(int32_t v) {
    const uint32_t sign = static_cast<uint32_t>(v >> 31);
    return (static_cast<uint32_t>(v) ^ sign) - sign;
}

}  // namespace lighting_detail

/// 128 x cos(angle between p's world normal and the direction from p's first corner to the
/// light), from about -128 to 128: positive when the face is turned toward the light; 127
/// when the light is at the first corner. Uses sqrtable (filled by the renderer's set-up);
/// with an unfilled table it returns 0. p must have at least one corner.
///
/// The light vector d is scaled (by a power of two, the dot product with it) until its
/// largest component lies in 128..255; then one sqrtable read gives about 64 x |d|, and
/// n.d / (64 |d|) with n = 2^29 x unit normal and the dot product already shifted by 16
/// is 128 x the cosine. Inline: the colour hook runs it for every polygon listed.
inline int16_t poly_cosine(const POLY* p) {
    using lighting_detail::magnitude;
    const VERTEX* corner = p->points[0];
    const int32_t dx = wrap_sub32(light_x, corner->x);
    const int32_t dy = wrap_sub32(light_y, corner->y);
    const int32_t dz = wrap_sub32(light_z, corner->z);
    const int32_t* n = p->world_normal;
    // 64-bit register pair: the sum wraps rather than overflowing. Taken before the test
    // for a light at the corner, which it does not depend on: fewer values are then held
    // at once.
    const uint64_t sum = static_cast<uint64_t>(static_cast<int64_t>(n[0]) * dx) +
                         static_cast<uint64_t>(static_cast<int64_t>(n[1]) * dy) +
                         static_cast<uint64_t>(static_cast<int64_t>(n[2]) * dz);
    int64_t s = static_cast<int64_t>(sum) >> 16;
    uint32_t ax = magnitude(dx);
    uint32_t ay = magnitude(dy);
    uint32_t az = magnitude(dz);
    // Tested on the magnitudes, each zero only for a zero component.
    const uint32_t largest_bits = ax | ay | az;
    if (largest_bits == 0) {
        return 127;
    }
    const int k = highest_bit(largest_bits) - 7;
    if (k > 0) {
        ax >>= k;
        ay >>= k;
        az >>= k;
        s >>= k;
    } else if (k < 0) {
        ax <<= -k;
        ay <<= -k;
        az <<= -k;
        s = static_cast<int64_t>(static_cast<uint64_t>(s) << -k);
    }
    const uint32_t q = ax * ax + ay * ay + az * az;  // at most 3 x 255^2
    const int32_t divisor = sqrtable[q >> 8];
    if (divisor == 0) {
        return 0;  // tables not filled yet: no lighting rather than a division by zero
    }
    return low16(low32(s / divisor));
}

}  // namespace hvr

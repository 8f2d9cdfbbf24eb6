// poly_cosine and the light position of the current frame.
#include <cstdint>

#include "colour/lighting.h"
#include "math/fixed.h"
#include "math/tables.h"
#include "objects/objects.h"

int32_t light_x = 0;
int32_t light_y = 0;
int32_t light_z = 0;

void set_light_position(int32_t x, int32_t y, int32_t z) {
    light_x = x;
    light_y = y;
    light_z = z;
}

namespace {

uint32_t magnitude(int32_t v) {
    return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}

}  // namespace

// The light vector d is scaled (by a power of two, the dot product with it) until its
// largest component lies in 128..255; then one sqrtable read gives about 64 x |d|, and
// n.d / (64 |d|) with n = 2^29 x unit normal and the dot product already shifted by 16
// is 128 x the cosine.
int16_t poly_cosine(const POLY* p) {
    const VERTEX* corner = p->points[0];
    const int32_t dx = wrap_sub32(light_x, corner->x);
    const int32_t dy = wrap_sub32(light_y, corner->y);
    const int32_t dz = wrap_sub32(light_z, corner->z);
    if (dx == 0 && dy == 0 && dz == 0) {
        return 127;
    }
    const int32_t* n = p->world_normal;
    // 64-bit register pair: the sum wraps rather than overflowing.
    const uint64_t sum = static_cast<uint64_t>(static_cast<int64_t>(n[0]) * dx) +
                         static_cast<uint64_t>(static_cast<int64_t>(n[1]) * dy) +
                         static_cast<uint64_t>(static_cast<int64_t>(n[2]) * dz);
    int64_t s = static_cast<int64_t>(sum) >> 16;

    uint32_t ax = magnitude(dx);
    uint32_t ay = magnitude(dy);
    uint32_t az = magnitude(dz);
    const int k = highest_bit(ax | ay | az) - 7;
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

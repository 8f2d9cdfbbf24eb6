// Table-driven sine and cosine: one 32x32 multiply, one table pair, one 32x16 multiply.
#include <cstdint>

#include "math/fixed.h"
#include "math/tables.h"

namespace hvr {

int32_t isine(int32_t angle) {
    // 0x5B05B05B = floor(2^32 x 128 / 360): r = angle x 1024 / 360, a full turn is 2^26.
    const uint32_t r = static_cast<uint32_t>(mul_shift(angle, 0x5B05B05B, 29));
    const bool half_turn = (r & 0x02000000u) != 0;
    const bool quarter_turn = (r & 0x01000000u) != 0;
    uint32_t index = (r >> 16) & 0xFFu;
    uint32_t fraction = r & 0xFFFFu;
    if (quarter_turn) {
        // Mirror into the rising quarter; this runs one fraction step short of the entry.
        index = 255u - index;
        fraction = 0xFFFFu - fraction;
    }
    const int32_t a = sintable[index];
    const int32_t b = sintable[index + 1];
    const uint32_t diff = static_cast<uint32_t>(wrap_sub32(b, a));
    const uint32_t step = static_cast<uint32_t>((static_cast<uint64_t>(diff) * fraction) >> 16);
    const int32_t result = wrap_add32(a, static_cast<int32_t>(step));
    return half_turn ? wrap_neg32(result) : result;
}

int32_t icosine(int32_t angle) {
    return isine(wrap_add32(angle, ANGLE_90));
}

}  // namespace hvr

// The four lookup tables and their fill operations (the only floating point of the math
// library, run once at renderer set-up).
#include "math/tables.h"

#include <cmath>

#include "math/fixed.h"

namespace hvr {

int32_t sintable[SINTABLE_SIZE] = {};
int32_t sclip_C[SCLIP_SIZE] = {};
int32_t sclip_M[SCLIP_SIZE] = {};
int16_t sqrtable[SQRTABLE_SIZE] = {};

int16_t fill_sine() {
    // 3.14159, not pi: the table has always been built with this constant.
    for (int i = 0; i < 256; i++) {
        sintable[i] = trunc_to_int32(std::sin(i * 3.14159 / 512) * 536870912.0);
    }
    sintable[256] = FIXED_ONE;
    sintable[257] = FIXED_ONE;
    return 0;
}

int16_t fill_sclip() {
    for (int i = 0; i < SCLIP_SIZE; i++) {
        const double m = i / 16.0;
        // c is rounded to single precision before it is scaled; that rounding is part of
        // the table's definition.
        const float c = static_cast<float>(1.0 / std::sqrt(m * m + 1.0));
        sclip_C[i] = trunc_to_int32(536870912.0 * c);
        sclip_M[i] = trunc_to_int32(m * c * 536870912.0);
    }
    return 0;
}

int16_t fill_sqrt() {
    for (int i = 0; i < SQRTABLE_SIZE; i++) {
        sqrtable[i] = static_cast<int16_t>(std::sqrt(static_cast<double>(i)) * 1024.0);
    }
    return 0;
}

}  // namespace hvr

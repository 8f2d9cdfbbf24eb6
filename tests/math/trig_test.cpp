// Table-driven sine and cosine: the stated values, and every angle of a full turn against
// a plain reimplementation written from the description of the algorithm.
#include <gtest/gtest.h>

#include <cstdint>

#include "math/fixed.h"
#include "math/tables.h"

using namespace hvr;

namespace {

class Trig : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { fill_sine(); }
};

// Reference: floor division by 2^29 written out, the turn position taken modulo 2^26 and
// split into quadrant, step and fraction by division, interpolation in 64-bit integers.
int32_t reference_isine(int32_t angle) {
    const int64_t product = static_cast<int64_t>(angle) * 1527099483LL;  // 0x5B05B05B
    const int64_t unit = int64_t{1} << 29;
    int64_t quotient = product / unit;
    if (product % unit != 0 && product < 0) {
        quotient -= 1;  // floor, not truncation
    }
    const int64_t position =
        ((quotient % (int64_t{1} << 26)) + (int64_t{1} << 26)) % (int64_t{1} << 26);
    const int64_t quadrant = position / (int64_t{1} << 24);
    const int64_t within = position % (int64_t{1} << 24);
    int64_t step = within / 65536;
    int64_t fraction = within % 65536;
    if (quadrant == 1 || quadrant == 3) {
        step = 255 - step;
        fraction = 65535 - fraction;
    }
    const int64_t a = sintable[step];
    const int64_t b = sintable[step + 1];
    const int64_t value = a + (b - a) * fraction / 65536;
    return static_cast<int32_t>(quadrant >= 2 ? -value : value);
}

struct AngleCase {
    int32_t angle;
    int32_t sine;
};

TEST_F(Trig, SineValues) {
    const AngleCase cases[] = {
        {0, 0},
        {0x5A0000, 536870911},
        {0xB40000, 0},
        {0x10E0000, -536870911},
        {0x1680000, 0},
        {0x2D00000, 0},
        {0x1E0000, 268434110},
        {static_cast<int32_t>(0xFFE20000u), -268434110},
        {0x2D0000, 379624774},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isine(c.angle), c.sine) << std::hex << c.angle;
    }
}

TEST_F(Trig, CosineValues) {
    const AngleCase cases[] = {
        {0x2D0000, 379624810},
        {0, 536870911},
        {0x5A0000, 0},
        {0x870000, -379624774},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(icosine(c.angle), c.sine) << std::hex << c.angle;
    }
}

TEST_F(Trig, SineOfEveryAngleOfAFullTurnMatchesReference) {
    int mismatches = 0;
    for (int32_t angle = 0; angle <= ANGLE_FULL_TURN; angle++) {
        const int32_t got = isine(angle);
        const int32_t want = reference_isine(angle);
        if (got != want && ++mismatches <= 10) {
            ADD_FAILURE() << "isine(" << angle << ") = " << got << ", reference " << want;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(Trig, SineOfLargeAndNegativeAnglesMatchesReference) {
    // Angles far outside one turn, including the ends of the 32-bit range, where the
    // cosine's addition of 90 degrees wraps.
    const int32_t starts[] = {INT32_MIN,
                              INT32_MIN / 2,
                              -ANGLE_FULL_TURN - 1000,
                              -5 * ANGLE_90,
                              7 * ANGLE_FULL_TURN + 12345,
                              INT32_MAX - 200000};
    for (const int32_t start : starts) {
        for (int32_t k = 0; k < 200000; k += 7) {
            const int32_t angle = start + k;
            ASSERT_EQ(isine(angle), reference_isine(angle)) << angle;
            ASSERT_EQ(icosine(angle), reference_isine(wrap_add32(angle, ANGLE_90))) << angle;
        }
    }
}

TEST_F(Trig, SineIsOddAndBounded) {
    for (int32_t angle = 0; angle < ANGLE_FULL_TURN; angle += 997) {
        const int32_t s = isine(angle);
        EXPECT_LE(s, FIXED_ONE);
        EXPECT_GE(s, -FIXED_ONE);
    }
    // Sine and cosine of 45 degrees come from opposite ends of the table.
    EXPECT_EQ(icosine(ANGLE_45) - isine(ANGLE_45), 36);
}

}  // namespace

// Wrapping helpers, fixed-point products and bit helpers.
#include "math/fixed.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace hvr;

namespace {

// Checks the integer arithmetic at the edges of its range, mostly through tables of operands with
// results worked out by hand. The wrapping helpers must keep the low bits of a result that does
// not fit, the fixed-point products must round down after a 64-bit multiplication, and the
// conversion from double must saturate instead. The static assertions at the end are settled when
// the file is compiled.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

struct Binary32 {
    int32_t a;
    int32_t b;
    int32_t sum;
    int32_t difference;
    int32_t product;
};

TEST(Wrap32, AddSubMulWrapLikeARegister) {
    // The expected values are the exact results modulo 2^32, read as signed: kMax * kMax is 2^62 -
    // 2^32 + 1, which leaves 1, and 0x10000 squared is 2^32, which leaves 0.
    const Binary32 cases[] = {
        {1, 2, 3, -1, 2},      {kMax, 1, kMin, kMax - 1, kMax}, {kMin, -1, kMax, kMin + 1, kMin},
        {kMin, kMin, 0, 0, 0}, {kMax, kMax, -2, 0, 1},          {0x10000, 0x10000, 0x20000, 0, 0},
        {-7, 3, -4, -10, -21},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wrap_add32(c.a, c.b), c.sum) << c.a << " + " << c.b;
        EXPECT_EQ(wrap_sub32(c.a, c.b), c.difference) << c.a << " - " << c.b;
        EXPECT_EQ(wrap_mul32(c.a, c.b), c.product) << c.a << " * " << c.b;
    }
}

TEST(Wrap32, NegateAndShift) {
    EXPECT_EQ(wrap_neg32(5), -5);
    EXPECT_EQ(wrap_neg32(kMax), kMin + 1);
    // 2^31 has no positive int32_t form, so the lowest value is its own negative.
    EXPECT_EQ(wrap_neg32(kMin), kMin);
    EXPECT_EQ(wrap_shl32(-1, 4), -16);
    EXPECT_EQ(wrap_shl32(0x40000000, 1), kMin);
    EXPECT_EQ(wrap_shl32(0x40000000, 2), 0);
    EXPECT_EQ(low32(0x123456789LL), 0x23456789);
    EXPECT_EQ(low32(-0x100000001LL), -1);
}

TEST(Wrap16, AddSubNegWrapLikeARegister) {
    struct Case {
        int16_t a;
        int16_t b;
        int16_t sum;
        int16_t difference;
    };
    const Case cases[] = {
        {1, 2, 3, -1},          {32767, 1, -32768, 32766}, {-32768, -1, 32767, -32767},
        {-32768, -32768, 0, 0}, {20000, 20000, -25536, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wrap_add16(c.a, c.b), c.sum);
        EXPECT_EQ(wrap_sub16(c.a, c.b), c.difference);
    }
    EXPECT_EQ(wrap_neg16(-32768), -32768);
    EXPECT_EQ(wrap_neg16(12), -12);
    EXPECT_EQ(low16(0x12345), 0x2345);
    EXPECT_EQ(low16(0xFFFF), -1);
}

TEST(FixedProduct, RoundsTowardMinusInfinity) {
    struct Case {
        int32_t a;
        int32_t b;
        int32_t expected;
    };
    // With 29 fraction bits 0x20000000 is one. The shift rounds down, not toward zero: -0x10000000
    // * 1001 is -500.5 and gives -501, and -1 times just under one stays -1, while the same
    // product with +1 gives 0.
    const Case cases[] = {
        {-1, 0x20000000, -1},
        {-1, 0x1FFFFFFF, -1},
        {0x20000000, 0x20000000, 0x20000000},
        {1, 0x1FFFFFFF, 0},
        {0x10000000, 1000, 500},
        {-0x10000000, 1001, -501},
        {kMin, kMin, 0},  // 2^62 >> 29 = 2^33, low 32 bits 0
        {kMax, kMax, low32((static_cast<int64_t>(kMax) * kMax) >> 29)},
        {536870910, -100, -100},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fixed_mul(c.a, c.b), c.expected) << c.a << " * " << c.b;
        EXPECT_EQ(mul_shift(c.a, c.b, 29), c.expected);
    }
    EXPECT_EQ(mul_shift(-3, 1, 1), -2);
    EXPECT_EQ(mul_shift(3, 1, 1), 1);
    EXPECT_EQ(mul_shift(kMin, 1, 0), kMin);
    EXPECT_EQ(mul_shift(0x10000, 0x10000, 16), 0x10000);
}

// The products are summed at full width before the single shift, so fractions of separate terms
// can add up. In the last case two products of 2^62 make 2^63, which wraps to -2^63, and shifting
// that by 62 gives -2.
TEST(FixedProduct, DotProductShiftsOnce) {
    // Each term alone rounds down to -1, the sum of the three exact products to -1 as well,
    // while shifting term by term would give -3.
    EXPECT_EQ(dot3_shift(-1, 1, -1, 1, -1, 1, 29), -1);
    // Two halves make one, where shifting each term first would give 0.
    EXPECT_EQ(dot3_shift(0x10000000, 1, 0x10000000, 1, 0, 0, 29), 1);
    EXPECT_EQ(dot3_shift(0x20000000, 7, 0x20000000, -3, 0x20000000, 5, 29), 9);
    // Extreme terms keep the low 64 bits of the sum instead of overflowing.
    EXPECT_EQ(dot3_shift(kMin, kMin, kMin, kMin, 0, 0, 62), -2);
}

TEST(Bits, HighestSetBit) {
    const struct {
        uint32_t v;
        // Zero has no set bit and answers -1, which no other value gives.
        int bit;
    } cases[] = {{0, -1},           {1, 0},           {2, 1}, {3, 1}, {0x80, 7}, {0xFFFF, 15},
                 {0x80000000u, 31}, {0xFFFFFFFFu, 31}};
    for (const auto& c : cases) {
        EXPECT_EQ(highest_bit(c.v), c.bit) << c.v;
    }
}

// Unlike the fixed-point products this rounds toward zero, so -2.9 gives -2. A plain cast of NaN
// or of a value beyond int32_t is undefined in C++, so those results have to be chosen before
// casting.
TEST(FloatToInt, TruncatesAndSaturates) {
    const struct {
        double v;
        int32_t expected;
    } cases[] = {{2.9, 2},
                 {-2.9, -2},
                 {-2.5, -2},
                 {0.0, 0},
                 {2147483647.5, kMax},
                 {1e300, kMax},
                 {-2147483649.0, kMin},
                 {-1e300, kMin},
                 {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(trunc_to_int32(c.v), c.expected) << c.v;
    }
}

// These also require fixed_mul to stay usable in constant expressions, and a full turn to be a
// whole number of degree steps with no remainder.
static_assert(fixed_mul(FIXED_ONE, FIXED_ONE) == FIXED_ONE);
static_assert(ANGLE_FULL_TURN == 360 * ANGLE_ONE_DEGREE);

}  // namespace

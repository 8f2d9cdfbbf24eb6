// Contents of the four lookup tables.
#include "math/tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace hvr;

namespace {

// Checks the sine, clip and square root tables after the suite has filled them once. Selected
// entries are compared with fixed numbers, and whole tables with the formula or property that
// defines them. The refill test relies on that first fill: it takes a snapshot, fills again and
// expects identical contents.
class Tables : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        fill_sqrt();
        fill_sine();
        fill_sclip();
    }
};

struct Entry {
    int index;
    int32_t value;
};

TEST_F(Tables, SineEntries) {
    // Index 256 is a full quarter turn and holds exactly 2^29. Index 257 repeats it.
    const Entry cases[] = {
        {0, 0},           {1, 3294175},     {2, 6588226},      {3, 9882029},
        {128, 379624810}, {255, 536860801}, {256, 0x20000000}, {257, 0x20000000}};
    for (const auto& c : cases) {
        EXPECT_EQ(sintable[c.index], c.value) << "sintable[" << c.index << "]";
    }
}

TEST_F(Tables, SineMatchesExtendedPrecision) {
    // The truncated entries agree with a long double evaluation of the same formula, and
    // the quarter wave rises monotonically.
    for (int i = 0; i < 256; i++) {
        // The short constant 3.14159 is part of the expected values. At i = 128 the table holds
        // 379624810, whereas a full-precision pi would give 379625062.
        const long double v =
            std::sin(static_cast<long double>(i) * 3.14159L / 512.0L) * 536870912.0L;
        EXPECT_EQ(sintable[i], static_cast<int32_t>(v)) << i;
        EXPECT_LE(sintable[i], sintable[i + 1]) << i;
    }
}

TEST_F(Tables, ClipEntries) {
    // Entry i is a unit vector (c, m) of slope m / c = i / 16, scaled by 2^29. Index 16 has slope
    // 1, so both parts are equal, and index 799 has slope 49.9375.
    const struct {
        int index;
        int32_t c;
        int32_t m;
    } cases[] = {{0, 536870912, 0},
                 {1, 535825408, 33489088},
                 {16, 379625056, 379625056},
                 {799, 10748702, 536763306}};
    for (const auto& c : cases) {
        EXPECT_EQ(sclip_C[c.index], c.c) << "sclip_C[" << c.index << "]";
        EXPECT_EQ(sclip_M[c.index], c.m) << "sclip_M[" << c.index << "]";
    }
}

TEST_F(Tables, ClipEntriesAreUnitVectorsOfTheSlope) {
    for (int i = 0; i < SCLIP_SIZE; i++) {
        const double c = sclip_C[i] / 536870912.0;
        const double m = sclip_M[i] / 536870912.0;
        EXPECT_NEAR(c * c + m * m, 1.0, 1e-6) << i;
        // Entry 0 has no predecessor, and the order checks below would read index -1.
        if (i > 0) {
            // The tolerance grows with the slope, from 0.00002 at i = 1 to 0.008 at i = 799.
            EXPECT_NEAR(m / c, i / 16.0, 1e-5 * (1 + i)) << i;
            EXPECT_LT(sclip_C[i], sclip_C[i - 1]) << i;
            EXPECT_GT(sclip_M[i], sclip_M[i - 1]) << i;
        }
    }
}

TEST_F(Tables, SquareRootEntries) {
    const Entry cases[] = {{0, 0}, {1, 1024}, {2, 1448}, {4, 2048}, {256, 16384}, {1023, 32751}};
    for (const auto& c : cases) {
        EXPECT_EQ(sqrtable[c.index], c.value) << "sqrtable[" << c.index << "]";
    }
}

TEST_F(Tables, SquareRootIsIntegerRootOfScaledIndex) {
    // sqrt(i) x 1024 truncated is the integer square root of i x 2^20.
    for (int64_t i = 0; i < SQRTABLE_SIZE; i++) {
        // For i = 2, s is 1448: 1448 squared is 2096704, not above 2097152, while 1449 squared is
        // 2099601.
        const int64_t s = sqrtable[i];
        EXPECT_LE(s * s, i << 20) << i;
        EXPECT_GT((s + 1) * (s + 1), i << 20) << i;
    }
}

TEST_F(Tables, FillingAgainWritesTheSameValues) {
    const std::vector<int32_t> sine(sintable, sintable + SINTABLE_SIZE);
    const std::vector<int32_t> c(sclip_C, sclip_C + SCLIP_SIZE);
    const std::vector<int32_t> m(sclip_M, sclip_M + SCLIP_SIZE);
    const std::vector<int16_t> root(sqrtable, sqrtable + SQRTABLE_SIZE);
    EXPECT_EQ(fill_sine(), 0);
    EXPECT_EQ(fill_sclip(), 0);
    EXPECT_EQ(fill_sqrt(), 0);
    EXPECT_EQ(std::vector<int32_t>(sintable, sintable + SINTABLE_SIZE), sine);
    EXPECT_EQ(std::vector<int32_t>(sclip_C, sclip_C + SCLIP_SIZE), c);
    EXPECT_EQ(std::vector<int32_t>(sclip_M, sclip_M + SCLIP_SIZE), m);
    EXPECT_EQ(std::vector<int16_t>(sqrtable, sqrtable + SQRTABLE_SIZE), root);
}

TEST(TableSizes, OccupyTheDocumentedBytes) {
    // This is 258 sines and two clip tables of 800, at 4 bytes each, plus 1024 roots of 2 bytes:
    // 1032 + 6400 + 2048.
    EXPECT_EQ(sizeof(sintable) + sizeof(sclip_C) + sizeof(sclip_M) + sizeof(sqrtable), 9480u);
}

}  // namespace

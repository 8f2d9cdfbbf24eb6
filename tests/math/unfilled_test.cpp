// Before the tables are filled they are zero and the table sine and cosine give 0.
#include <gtest/gtest.h>

#include <cstdint>

#include "math/matrix.h"
#include "math/tables.h"

using namespace hvr;

namespace {

// Checks what the table-driven functions return while the shared tables still hold zeros, so it
// has to run in a process where no fill function has been called.
TEST(Unfilled, TablesAreZero) {
    for (int i = 0; i < SINTABLE_SIZE; i++) {
        ASSERT_EQ(sintable[i], 0) << i;
    }
    for (int i = 0; i < SCLIP_SIZE; i++) {
        ASSERT_EQ(sclip_C[i], 0) << i;
        ASSERT_EQ(sclip_M[i], 0) << i;
    }
    for (int i = 0; i < SQRTABLE_SIZE; i++) {
        ASSERT_EQ(sqrtable[i], 0) << i;
    }
}

TEST(Unfilled, SineAndCosineAreZeroAndMatricesHaveNoRotation) {
    const int32_t angles[] = {0, 0x1E0000, 0x5A0000, -0x2D0000, 0x7FFFFFFF};
    for (const int32_t a : angles) {
        EXPECT_EQ(isine(a), 0) << a;
        EXPECT_EQ(icosine(a), 0) << a;
    }
    // Rotation elements are built from sines and cosines, so even the diagonal is 0, while the
    // translation is stored as given.
    MATRIX m{};
    make_matrix(m, 0x100000, 0x200000, 0x300000, 1, 2, 3);
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) {
            EXPECT_EQ(m[r][c], 0) << r << "," << c;
        }
    }
    EXPECT_EQ(m[3][0], 1);
    EXPECT_EQ(m[3][1], 2);
    EXPECT_EQ(m[3][2], 3);
}

}  // namespace

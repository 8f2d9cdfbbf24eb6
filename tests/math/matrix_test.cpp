// Matrix construction, products, inversion, points and the aliasing rules.
#include "math/matrix.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "math/fixed.h"
#include "math/tables.h"

using namespace hvr;

namespace {

using Rows = std::array<std::array<int32_t, 3>, 3>;

// Checks the fixed-point matrix functions, in which 2^29 stands for one and a matrix has four rows
// of three: rows 0 to 2 are the rotation, row 3 the translation. The sine table is filled once for
// the suite, before the first make_matrix, because an unfilled table gives a rotation of zeros.
// Apart from the round trip through an inverse, expectations are exact to the last bit, so they
// fix the rounding of products as well. The aliasing tests compare a call that overwrites its own
// input with the same call storing elsewhere.
class Matrix : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        fill_sqrt();
        fill_sine();
        fill_sclip();
    }
};

// Row 3 is left out, so a test that cares about the translation has to check it separately.
Rows rotation_of(const MATRIX m) {
    Rows r{};
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            r[i][j] = m[i][j];
        }
    }
    return r;
}

struct MakeCase {
    const char* what;
    int32_t rx, ry, rz;
    Rows rows;
};

TEST_F(Matrix, MakeMatrixRows) {
    // The table sine peaks at 2^29 - 1 = 536870911, and each product floors again: one product of
    // two peaks gives 536870910, a second gives 536870909. With rx at 90 degrees, element [2][1]
    // is the bare sine and keeps 536870911, while [1][2] has been through two products.
    const MakeCase cases[] = {
        {"zero angles", 0, 0, 0, {{{536870910, 0, 0}, {0, 536870910, 0}, {0, 0, 536870910}}}},
        {"ry 90", 0, ANGLE_90, 0, {{{0, 0, -536870910}, {0, 536870910, 0}, {536870910, 0, 0}}}},
        {"rx 90", ANGLE_90, 0, 0, {{{536870910, 0, 0}, {0, 0, -536870909}, {0, 536870911, 0}}}},
        {"rz 90", 0, 0, ANGLE_90, {{{0, -536870910, 0}, {536870910, 0, 0}, {0, 0, 536870910}}}},
    };
    for (const auto& c : cases) {
        MATRIX m{};
        make_matrix(m, c.rx, c.ry, c.rz, 11, -22, 33);
        EXPECT_EQ(rotation_of(m), c.rows) << c.what;
        EXPECT_EQ(m[3][0], 11) << c.what;
        EXPECT_EQ(m[3][1], -22) << c.what;
        EXPECT_EQ(m[3][2], 33) << c.what;
    }
}

TEST_F(Matrix, MakeMatrixFollowsTheProductGrouping) {
    // A general triple of angles, against the element formulas evaluated here directly.
    const int32_t rx = 0x1E0000, ry = -0x2D0000, rz = 0x7B1234;
    MATRIX m{};
    make_matrix(m, rx, ry, rz, 0, 0, 0);
    const int32_t cx = icosine(rx), cy = icosine(ry), cz = icosine(rz);
    const int32_t sx = isine(rx), sy = isine(ry), sz = isine(rz);
    // The product needs 64 bits, and the right shift rounds down, not toward zero.
    const auto fm = [](int32_t a, int32_t b) {
        return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> 29);
    };
    // Grouping and sign placement matter to the last bit: each fm drops a fraction, and -fm(a, b)
    // can differ from fm(-a, b). For a = b = 1 the first is 0 and the second is -1.
    const Rows want = {
        {{fm(cz, cy) + fm(fm(sz, sy), sx), -fm(sz, cx), fm(fm(sz, sx), cy) - fm(cz, sy)},
         {fm(sz, cy) - fm(fm(cz, sx), sy), fm(cz, cx), -fm(sz, sy) - fm(fm(cz, sx), cy)},
         {fm(cx, sy), sx, fm(cx, cy)}}};
    EXPECT_EQ(rotation_of(m), want);
}

struct PointCase {
    const char* what;
    int32_t rx, ry, rz, tx, ty, tz;
    std::array<int32_t, 3> in, out;
};

TEST_F(Matrix, MatrixPointMapsPoints) {
    // A diagonal of 2^29 - 2 is slightly less than one, so flooring takes 10000 to 9999 and 100 to
    // 99, but leaves -100 at -100. The translation is added afterwards: 99 + 5 = 104 and -100 + 6
    // = -94.
    const PointCase cases[] = {
        {"zero angles", 0, 0, 0, 0, 0, 0, {10000, 10000, 10000}, {9999, 9999, 9999}},
        {"rounding down", 0, 0, 0, 5, 6, 7, {100, -100, 0}, {104, -94, 7}},
        {"ry 90, z", 0, ANGLE_90, 0, 0, 0, 0, {0, 0, 1000}, {-1000, 0, 0}},
        {"ry 90, x", 0, ANGLE_90, 0, 0, 0, 0, {1000, 0, 0}, {0, 0, 999}},
        {"rx 90, y", ANGLE_90, 0, 0, 0, 0, 0, {0, 1000, 0}, {0, 0, 999}},
    };
    for (const auto& c : cases) {
        MATRIX m{};
        make_matrix(m, c.rx, c.ry, c.rz, c.tx, c.ty, c.tz);
        int32_t x = c.in[0], y = c.in[1], z = c.in[2];
        matrix_point(m, &x, &y, &z);
        EXPECT_EQ((std::array<int32_t, 3>{x, y, z}), c.out) << c.what;
    }
}

TEST_F(Matrix, IdentityLeavesEveryPointUnchanged) {
    MATRIX m{};
    // Filling all twelve elements first shows that identity writes each of them, zeros included.
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 3; j++) {
            m[i][j] = 12345;
        }
    }
    identity(m);
    // FIXED_ONE is exactly 2^29, so multiplying and shifting back loses nothing, even at the ends
    // of the 32-bit range, provided the products are formed in 64 bits.
    const std::array<int32_t, 3> points[] = {
        {0, 0, 0}, {1, -1, 2}, {INT32_MAX, INT32_MIN, 0}, {-46341, 46341, 1 << 30}};
    for (const auto& p : points) {
        int32_t x = p[0], y = p[1], z = p[2];
        matrix_point(m, &x, &y, &z);
        EXPECT_EQ((std::array<int32_t, 3>{x, y, z}), p);
    }
    EXPECT_EQ(rotation_of(m), (Rows{{{FIXED_ONE, 0, 0}, {0, FIXED_ONE, 0}, {0, 0, FIXED_ONE}}}));
    EXPECT_EQ(m[3][0] | m[3][1] | m[3][2], 0);
}

TEST_F(Matrix, MatrixPointMayWorkOnElementsOfItsOwnMatrix) {
    MATRIX m{};
    make_matrix(m, 0x123456, 0x234567, 0x345678, 100, 200, 300);
    MATRIX copy{};
    matrix_copy(m, copy);
    // The expected point comes from a separate copy of the matrix, where storing a result cannot
    // change an element that is still to be read.
    int32_t x = m[3][0], y = m[3][1], z = m[3][2];
    matrix_point(copy, &x, &y, &z);
    // In place on the translation row, and on a rotation row.
    matrix_point(m, &m[3][0], &m[3][1], &m[3][2]);
    EXPECT_EQ(m[3][0], x);
    EXPECT_EQ(m[3][1], y);
    EXPECT_EQ(m[3][2], z);
    // The first in-place call has overwritten the translation row, so the matrix is restored
    // before the diagonal is tried.
    matrix_copy(copy, m);
    int32_t a = m[0][0], b = m[1][1], c = m[2][2];
    matrix_point(copy, &a, &b, &c);
    matrix_point(m, &m[0][0], &m[1][1], &m[2][2]);
    EXPECT_EQ(m[0][0], a);
    EXPECT_EQ(m[1][1], b);
    EXPECT_EQ(m[2][2], c);
}

TEST_F(Matrix, MatrixMultMayStoreIntoAnInput) {
    MATRIX a{}, b{}, separate{};
    make_matrix(a, 0x1E0000, 0x2D0000, -0x3C0000, 1, 2, 3);
    make_matrix(b, -0x0F0000, 0x5A0000, 0x123456, 4, 5, 6);
    matrix_mult(a, b, separate);
    MATRIX into_a{}, into_b{};
    matrix_copy(a, into_a);
    matrix_copy(b, into_b);
    matrix_mult(into_a, b, into_a);
    matrix_mult(a, into_b, into_b);
    // Only rotations are compared, because separate keeps its zero translation while the other two
    // keep the rows copied from a and b.
    EXPECT_EQ(rotation_of(into_a), rotation_of(separate));
    EXPECT_EQ(rotation_of(into_b), rotation_of(separate));
    // The translation of the destination is left alone.
    EXPECT_EQ(into_a[3][0], 1);
    EXPECT_EQ(into_b[3][2], 6);
    MATRIX squared{};
    matrix_copy(a, squared);
    // Here both factors and the destination are one matrix, so a product stored early would spoil
    // both inputs.
    matrix_mult(squared, squared, squared);
    MATRIX want{};
    matrix_mult(a, a, want);
    EXPECT_EQ(rotation_of(squared), rotation_of(want));
}

TEST_F(Matrix, MatrixMultSumsBeforeShifting) {
    MATRIX a{}, b{}, c{};
    // Row (1, 1, 1) times columns of 2^28 + 1: each term alone is just over one half.
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            a[i][j] = 1;
            b[i][j] = (1 << 28) + 1;
        }
    }
    // A marker in the translation row, which the product must not touch.
    c[3][1] = 77;
    // The sum 3 x (2^28 + 1) is about 1.5 x 2^29 and floors to 1. Flooring each term first would
    // give 0, and rounding each to nearest would give 3.
    matrix_mult(a, b, c);
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            EXPECT_EQ(c[i][j], 1);  // 3 x (2^28 + 1) >> 29
        }
    }
    EXPECT_EQ(c[3][1], 77);
}

TEST_F(Matrix, TransposeAndInverse) {
    MATRIX m{}, t{};
    make_matrix(m, 0x1E0000, 0x2D0000, 0x3C0000, 10, 20, 30);
    // A marker showing that the transpose writes only the three rotation rows.
    t[3][0] = 9;
    matrix_transpose(m, t);
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            EXPECT_EQ(t[i][j], m[j][i]);
        }
    }
    EXPECT_EQ(t[3][0], 9);

    MATRIX scaled{}, inv{};
    // Despite its name, this matrix has an exact identity rotation, so its inverse is the same
    // rotation with the translation negated, free of rounding.
    identity(scaled);
    scaled[3][0] = 10;
    scaled[3][1] = -20;
    scaled[3][2] = 30;
    inverse_matrix(scaled, inv);
    EXPECT_EQ(inv[3][0], -10);
    EXPECT_EQ(inv[3][1], 20);
    EXPECT_EQ(inv[3][2], -30);
    EXPECT_EQ(rotation_of(inv), rotation_of(scaled));
}

TEST_F(Matrix, InverseUndoesARigidTransform) {
    MATRIX m{}, inv{};
    make_matrix(m, 0x1E0000, -0x2D0000, 0x3C0000, 1000, -2000, 3000);
    inverse_matrix(m, inv);
    const std::array<int32_t, 3> points[] = {{0, 0, 0}, {5000, -7000, 123}, {-100, 100, 100}};
    for (const auto& p : points) {
        int32_t x = p[0], y = p[1], z = p[2];
        matrix_point(m, &x, &y, &z);
        matrix_point(inv, &x, &y, &z);
        // Two passes through truncated sines and floored products do not return the exact point,
        // hence the small tolerance.
        EXPECT_NEAR(x, p[0], 3);
        EXPECT_NEAR(y, p[1], 3);
        EXPECT_NEAR(z, p[2], 3);
    }
}

TEST_F(Matrix, CopiesAndProduct) {
    MATRIX m{}, c{}, r{};
    make_matrix(m, 0x1E0000, 0x2D0000, 0x3C0000, 10, 20, 30);
    matrix_copy(m, c);
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 3; j++) {
            EXPECT_EQ(c[i][j], m[i][j]);
        }
    }
    matrix_rot_copy(m, r);
    EXPECT_EQ(rotation_of(r), rotation_of(m));
    // The source translation 10, 20, 30 must not be carried over by the rotation copy.
    EXPECT_EQ(r[3][0] | r[3][1] | r[3][2], 0);

    EXPECT_EQ(m_mult(-1, 0x20000000), -1);
    // The exact quotient lies just above -1, so this case tells rounding down, which gives -1,
    // from truncation, which would give 0.
    EXPECT_EQ(m_mult(-1, 0x1FFFFFFF), -1);
    EXPECT_EQ(m_mult(0x20000000, 0x20000000), 0x20000000);
}

}  // namespace

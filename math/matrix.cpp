// Building, combining, inverting and applying 4 x 3 fixed-point matrices.
#include "math/matrix.h"

#include "math/fixed.h"
#include "math/tables.h"

namespace hvr {

// Row i gives output coordinate i. With rx at 90 degrees and the other angles 0, sx is 1.0 and cx
// is 0, so the point (0, 100, 0) turns to (0, 0, 100).
void make_matrix(MATRIX m, int32_t rx, int32_t ry, int32_t rz, int32_t tx, int32_t ty, int32_t tz) {
    const int32_t cx = icosine(rx);
    const int32_t cy = icosine(ry);
    const int32_t cz = icosine(rz);
    const int32_t sx = isine(rx);
    const int32_t sy = isine(ry);
    const int32_t sz = isine(rz);

    // Inner products first, in this exact grouping: the rounding of every product shows
    // in the results.
    m[0][0] = wrap_add32(fixed_mul(cz, cy), fixed_mul(fixed_mul(sz, sy), sx));
    // Negate after the product, not before: fixed_mul rounds down, so an exact 1.5 gives -1 here
    // but would give -2 with a negated factor.
    m[0][1] = wrap_neg32(fixed_mul(sz, cx));
    m[0][2] = wrap_sub32(fixed_mul(fixed_mul(sz, sx), cy), fixed_mul(cz, sy));
    m[1][0] = wrap_sub32(fixed_mul(sz, cy), fixed_mul(fixed_mul(cz, sx), sy));
    m[1][1] = fixed_mul(cz, cx);
    m[1][2] = wrap_sub32(wrap_neg32(fixed_mul(sz, sy)), fixed_mul(fixed_mul(cz, sx), cy));
    m[2][0] = fixed_mul(cx, sy);
    m[2][1] = sx;
    m[2][2] = fixed_mul(cx, cy);

    m[3][0] = tx;
    m[3][1] = ty;
    m[3][2] = tz;
}

void matrix_mult(const MATRIX a, const MATRIX b, MATRIX c) {
    int32_t r[3][3];
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            // One shift for the whole sum keeps the fractions: three terms of 0.5 give 1, where
            // shifting each would give 0.
            r[i][j] =
                dot3_shift(a[i][0], b[0][j], a[i][1], b[1][j], a[i][2], b[2][j], FRACTION_BITS);
        }
    }
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            c[i][j] = r[i][j];
        }
    }
}

void matrix_point(const MATRIX m, int32_t* x, int32_t* y, int32_t* z) {
    const int32_t px = *x;
    const int32_t py = *y;
    const int32_t pz = *z;
    int32_t r[3];
    for (int i = 0; i < 3; i++) {
        // The shift brings the rotated sum back to world units before the translation, which has
        // no fraction bits, is added.
        r[i] =
            wrap_add32(dot3_shift(m[i][0], px, m[i][1], py, m[i][2], pz, FRACTION_BITS), m[3][i]);
    }
    *x = r[0];
    *y = r[1];
    *z = r[2];
}

void matrix_transpose(const MATRIX in, MATRIX out) {
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            // In place, writing out[0][1] would destroy the element that out[1][0] needs later.
            out[i][j] = in[j][i];
        }
    }
}

void inverse_matrix(const MATRIX m, MATRIX out) {
    int32_t tx = wrap_neg32(m[3][0]);
    int32_t ty = wrap_neg32(m[3][1]);
    int32_t tz = wrap_neg32(m[3][2]);
    // The transpose undoes the rotation only while its rows are orthonormal; a scaled matrix would
    // not be inverted.
    matrix_transpose(m, out);
    // matrix_point adds row 3, which matrix_transpose left as it was, so it must be zero while -T
    // is being rotated.
    out[3][0] = 0;
    out[3][1] = 0;
    out[3][2] = 0;
    matrix_point(out, &tx, &ty, &tz);
    out[3][0] = tx;
    out[3][1] = ty;
    out[3][2] = tz;
}

void identity(MATRIX m) {
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 3; j++) {
            // In row 3, i never equals j, so the same test clears the translation.
            m[i][j] = (i == j) ? FIXED_ONE : 0;
        }
    }
}

void matrix_copy(const MATRIX src, MATRIX dst) {
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 3; j++) {
            dst[i][j] = src[i][j];
        }
    }
}

void matrix_rot_copy(const MATRIX src, MATRIX dst) {
    matrix_copy(src, dst);
    dst[3][0] = 0;
    dst[3][1] = 0;
    dst[3][2] = 0;
}

int32_t m_mult(int32_t a, int32_t b) {
    return fixed_mul(a, b);
}

}  // namespace hvr

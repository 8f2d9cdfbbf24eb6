/// \file
/// 4 x 3 fixed-point matrices: a rotation (rows 0 to 2, unit fractions) and a translation
/// (row 3, world units). A matrix maps p to R.p + T. No floating point, no allocation.
///
/// Applying a matrix to a whole object (apply_matrix) lives in the objects library
/// (objects/objects.h), which links this one, so that math depends on nothing.
#pragma once

#include <cstdint>

namespace hvr {

/// m[r][c], r = 0 to 3, c = 0 to 2; row i of the rotation produces output coordinate i.
/// Rows 0 to 2 are unit fractions (2^29 = 1.0), row 3 the translation in world units.
using MATRIX = int32_t[4][3];

/// Rotation Rz(rz).Rx(rx).Ry(-ry) from three angles (degrees x 65536, any value), built from
/// isine/icosine with the exact grouping of products the kernel has always used; translation
/// (tx, ty, tz) in world units. Needs the sine table (setup_render): before it the rotation
/// is all zero.
void make_matrix(MATRIX m, int32_t rx, int32_t ry, int32_t rz, int32_t tx, int32_t ty, int32_t tz);

/// Rotation of c = rotation of a x rotation of b; c's translation is untouched.
/// All nine results are formed before any is stored, so c may be a or b.
void matrix_mult(const MATRIX a, const MATRIX b, MATRIX c);

/// (x, y, z) <- R.(x, y, z) + T in place. The three inputs are read first and the results
/// stored last, so x, y and z may be elements of any matrix, even of m itself.
void matrix_point(const MATRIX m, int32_t* x, int32_t* y, int32_t* z);

/// Rotation of out = transpose of the rotation of in; out's translation is untouched.
/// out must be a different matrix from in.
void matrix_transpose(const MATRIX in, MATRIX out);

/// out = [R^T | -R^T.T], the inverse of a rigid transform. out must differ from m.
void inverse_matrix(const MATRIX m, MATRIX out);

/// Identity rotation (2^29 on the diagonal), zero translation.
void identity(MATRIX m);

/// dst <- src, all twelve elements.
void matrix_copy(const MATRIX src, MATRIX dst);

/// dst <- src, then dst's translation set to 0.
void matrix_rot_copy(const MATRIX src, MATRIX dst);

/// The fixed-point product (a x b) >> 29 of two unit fractions (or a unit fraction and a
/// coordinate), rounding toward minus infinity, low 32 bits kept: fixed_mul(a, b).
int32_t m_mult(int32_t a, int32_t b);

}  // namespace hvr

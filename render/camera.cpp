// Camera set-up: the standard camera, the screen factor block and the world-to-view
// matrix of a VIEW.
#include <cstdint>

#include "math/fixed.h"
#include "math/matrix.h"
#include "math/tables.h"
#include "render/view.h"

namespace hvr {

namespace {

constexpr int32_t max_clip_index = 799;
constexpr int32_t zoom_max = 0x100000;  // 16.0
constexpr int32_t zoom_min = 0x8000;    // 0.5

// 16 x the slope of a side plane: (product / distance) >> 12, limited to the table.
// A distance of zero or less (an offset at or beyond the window edge, which callers must
// not set up) gives the steepest plane instead of a division fault.
int32_t plane_index(uint64_t product, int64_t distance) {
    if (distance <= 0) {
        return max_clip_index;
    }
    uint64_t index = (product / static_cast<uint64_t>(distance)) >> 12;
    return index > static_cast<uint64_t>(max_clip_index) ? max_clip_index
                                                         : static_cast<int32_t>(index);
}

// Keeps the 16 significant bits of product: scale x 2^(shift - 2) == product.
void normalise_scale(uint64_t product, int32_t* scale, int16_t* shift) {
    int n = 63;
    while (n > 0 && ((product >> n) & 1) == 0) {
        --n;
    }
    int s = n - 15;
    if (s > 0) {
        *scale = static_cast<int32_t>(static_cast<uint32_t>(product >> s));
        *shift = static_cast<int16_t>(2 + s);
    } else {
        *scale = static_cast<int32_t>(static_cast<uint32_t>(product));
        *shift = 2;
    }
}

// Adds a signed 16-bit offset to the low half of a 32-bit value, without carry.
int32_t add_low16(uint32_t base, int16_t offset) {
    uint16_t low =
        static_cast<uint16_t>(static_cast<uint16_t>(base) + static_cast<uint16_t>(offset));
    return static_cast<int32_t>((base & 0xFFFF0000u) | low);
}

}  // namespace

void set_default_camera(VIEW* v) {
    v->ex = 0;
    v->ey = 0;
    v->ez = -10000;
    v->zoom = 0x90000;
    v->lx = 1000;
    v->ly = 15000;
    v->lz = -5000;
    v->left = 0;
    v->right = 319;
    v->top = 0;
    v->bottom = 199;
    v->hither = 1;
    v->yon = 100000;
    v->aspect = 0xCCCC;
}

void initialize_screen_factors(VIEW* v) {
    VIEW_FACTORS& f = v->spare.factors;
    const int16_t xo_raw = static_cast<int16_t>(v->x_offset);
    const int16_t yo_raw = static_cast<int16_t>(v->y_offset);

    const uint32_t l = static_cast<uint32_t>(v->left), r = static_cast<uint32_t>(v->right);
    const uint32_t t = static_cast<uint32_t>(v->top), b = static_cast<uint32_t>(v->bottom);
    f.x_center = add_low16((l + r) >> 1, xo_raw);
    // The column sum is halved logically, the row sum arithmetically.
    f.y_center = add_low16(static_cast<uint32_t>(static_cast<int32_t>(t + b) >> 1), yo_raw);
    const int32_t hw = static_cast<int32_t>(r - l) >> 1;
    const int32_t hh = static_cast<int32_t>(b - t) >> 1;
    f.half_width = hw;
    f.half_height = hh;

    int32_t z = v->zoom;
    if (z > zoom_max) {
        z = zoom_max;
    }
    if (z < zoom_min) {
        z = zoom_min;
    }

    int32_t xo = xo_raw, yo = yo_raw;
    if (v->orientation & MIRROR_X) {
        xo = -xo;
    }
    if (v->orientation & MIRROR_Y) {
        yo = -yo;
    }

    const uint64_t uz = static_cast<uint32_t>(z);
    const uint64_t uhw = static_cast<uint32_t>(hw);
    const uint64_t uhh = static_cast<uint32_t>(hh);
    const int32_t i1 = plane_index(uz * uhw, int64_t{hw} + xo);
    const int32_t i2 = plane_index(uz * uhw, int64_t{hw} - xo);
    const uint64_t zy = static_cast<uint32_t>((uz * static_cast<uint32_t>(v->aspect)) >> 16);
    const uint64_t q = uhh == 0 ? 0 : static_cast<uint32_t>((zy * uhw) / uhh);
    const int32_t i3 = plane_index(q * uhh, int64_t{hh} + yo);
    const int32_t i4 = plane_index(q * uhh, int64_t{hh} - yo);

    f.left_C = sclip_C[i1];
    f.left_M = sclip_M[i1];
    f.right_C = sclip_C[i2];
    f.right_M = sclip_M[i2];
    f.top_C = sclip_C[i3];
    f.top_M = sclip_M[i3];
    f.bottom_C = sclip_C[i4];
    f.bottom_M = sclip_M[i4];

    normalise_scale(zy * uhw, &f.y_scale, &f.y_shift);
    normalise_scale(uz * uhw, &f.x_scale, &f.x_shift);
}

void fast_view_factors(VIEW* v) {
    make_matrix(v->eye_xform, v->tilt, v->pan, v->roll, v->ex, v->ey, v->ez);
}

void compute_view_factors(VIEW* v) {
    v->orientation = 0;
    v->x_offset = 0;
    v->y_offset = 0;
    initialize_screen_factors(v);
    fast_view_factors(v);
}

void matrix_view_factors(VIEW* v, const MATRIX m) {
    matrix_copy(m, v->eye_xform);
    MATRIX t = {};
    matrix_transpose(m, t);
    int32_t x = m[3][0], y = m[3][1], z = m[3][2];
    matrix_point(t, &x, &y, &z);
    v->eye_xform[3][0] = wrap_neg32(x);
    v->eye_xform[3][1] = wrap_neg32(y);
    v->eye_xform[3][2] = wrap_neg32(z);
}

void view_to_matrix(const VIEW* v, MATRIX m) {
    matrix_rot_copy(v->eye_xform, m);
    int32_t x = v->eye_xform[3][0], y = v->eye_xform[3][1], z = v->eye_xform[3][2];
    matrix_point(m, &x, &y, &z);
    m[3][0] = wrap_neg32(x);
    m[3][1] = wrap_neg32(y);
    m[3][2] = wrap_neg32(z);
}

}  // namespace hvr

// Per-frame geometry: frame constants, whole-object culling, depth pass, back-face test,
// lazy transformation and projection of vertices, and the near-plane (hither) pass that
// builds a polygon's clip list. The window-edge clipper is in edge_clip.cpp.
//
// All arithmetic is integer. Dot products are sums of exact 64-bit products kept modulo
// 2^64 (dot3_shift); every 32-bit quantity that the processor would let wrap goes through
// the wrapping helpers of math/fixed.h. Interpolations use exact 64-bit differences and
// 128-bit products, so an interpolated value always lies between its two endpoints.
#include <cstdint>
#include <cstring>

#include "math/fixed.h"
#include "render/frame.h"

namespace hvr {

FRAME frame;

namespace {

// (num x (a - b)) / d with the product exact; d > 0.
int64_t scaled_step(int64_t num, int64_t diff, int64_t d) {
    const __int128 product = static_cast<__int128>(num) * diff;
    if (product >= INT64_MIN && product <= INT64_MAX) {
        return static_cast<int64_t>(product) / d;
    }
    return static_cast<int64_t>(product / d);
}

}  // namespace

PROJ_VERTEX* transform(VERTEX* v) {
    if (v->proj != nullptr) {
        return v->proj;
    }
    PROJ_VERTEX* p = arena_new_proj();
    if (p == nullptr) {
        return nullptr;
    }
    view_position(v, p);
    p->projected = 0;
    v->proj = p;
    return p;
}

void project(PROJ_VERTEX* p) {
    screen_position(p);
}

namespace {

void project_and_add(PROJ_VERTEX* p, CLIP_LIST* list) {
    if (!p->projected) {
        project(p);
    }
    list->or_code |= p->outcode;
    list->and_code &= p->outcode;
    if (list->count >= clip_list_capacity) {
        arena.room = 0;
        list->overflow = 1;
        return;
    }
    list->entries[list->count++] = p;
}

// The point where the edge a-b crosses the near plane, interpolated from the endpoint
// with the smaller depth so that a shared edge gives the same point either way.
PROJ_VERTEX* hither_point(VERTEX* a, VERTEX* b) {
    PROJ_VERTEX* pa = transform(a);
    PROJ_VERTEX* pb = transform(b);
    if (pa == nullptr || pb == nullptr) {
        return nullptr;
    }
    PROJ_VERTEX* n = arena_new_proj();
    if (n == nullptr) {
        return nullptr;
    }
    const int64_t h4 = frame.H4;
    n->vz = frame.H4;
    n->projected = 0;
    if (pb->vz <= pa->vz) {
        const int64_t d = int64_t{pa->vz} - pb->vz;
        if (d == 0) {
            n->vx = pa->vx;
            n->vy = pa->vy;
        } else {
            n->vx = static_cast<int32_t>(pb->vx +
                                         scaled_step(h4 - pb->vz, int64_t{pa->vx} - pb->vx, d));
            n->vy = static_cast<int32_t>(pb->vy +
                                         scaled_step(h4 - pb->vz, int64_t{pa->vy} - pb->vy, d));
        }
    } else {
        const int64_t d = int64_t{pb->vz} - pa->vz;
        n->vx =
            static_cast<int32_t>(pa->vx + scaled_step(h4 - pa->vz, int64_t{pb->vx} - pa->vx, d));
        n->vy =
            static_cast<int32_t>(pa->vy + scaled_step(h4 - pa->vz, int64_t{pb->vy} - pa->vy, d));
    }
    return n;
}

// Adds a transformed, projected corner; false when the arena is exhausted.
bool add_corner(VERTEX* v, CLIP_LIST* list) {
    PROJ_VERTEX* p = transform(v);
    if (p == nullptr) {
        return false;
    }
    project_and_add(p, list);
    return true;
}

bool add_hither_point(VERTEX* a, VERTEX* b, CLIP_LIST* list) {
    PROJ_VERTEX* p = hither_point(a, b);
    if (p == nullptr) {
        return false;
    }
    project_and_add(p, list);
    return true;
}

}  // namespace

void load_frame_constants(const VIEW* v) {
    const VIEW_FACTORS& f = v->spare.factors;
    for (int j = 0; j < 3; ++j) {
        frame.E[j] = v->eye_xform[3][j];
        for (int i = 0; i < 3; ++i) {
            frame.R[i][j] = v->eye_xform[i][j];
        }
    }
    int32_t xs = f.x_scale, ys = f.y_scale;
    if (v->orientation & MIRROR_X) {
        xs = wrap_neg32(xs);
    }
    if (v->orientation & MIRROR_Y) {
        ys = wrap_neg32(ys);
    }
    for (int j = 0; j < 3; ++j) {
        frame.Sx[j] = mul_shift(xs, frame.R[0][j], 16);
        frame.Sy[j] = mul_shift(ys, frame.R[1][j], 16);
        frame.Rz[j] = frame.R[2][j];
    }
    frame.hither = v->hither;
    frame.yon = v->yon;
    frame.H4 = wrap_shl32(v->hither, 2);
    frame.Y4 = wrap_shl32(v->yon, 2);
    frame.L4 = wrap_shl32(v->left, 2);
    frame.R4 = wrap_shl32(v->right, 2);
    frame.T4 = wrap_shl32(v->top, 2);
    frame.B4 = wrap_shl32(v->bottom, 2);
    frame.XC4 = wrap_shl32(f.x_center, 2);
    frame.YC4 = wrap_shl32(f.y_center, 2);
    frame.x_shift = f.x_shift;
    frame.y_shift = f.y_shift;
    frame.left_C = f.left_C;
    frame.left_M = f.left_M;
    frame.right_C = f.right_C;
    frame.right_M = f.right_M;
    frame.top_C = f.top_C;
    frame.top_M = f.top_M;
    frame.bottom_C = f.bottom_C;
    frame.bottom_M = f.bottom_M;
    frame.lx = v->lx;
    frame.ly = v->ly;
    frame.lz = v->lz;
    frame.view_flags = v->flags;
    frame.orientation = v->orientation;
}

int object_test(const OBJECT* obj) {
    if (obj->flags & OBJ_INVISIBLE) {
        return 7;
    }
    if ((obj->flags & OBJ_HIGHLIGHTED) && (frame.view_flags & VIEW_HIDE_HIGHLIGHTED)) {
        return 8;
    }
    if (!(obj->flags & OBJ_HIGHLIGHTED) && (frame.view_flags & VIEW_HIGHLIGHTED_ONLY)) {
        return 9;
    }
    const int32_t r = obj->radius;
    int32_t d[3];
    eye_difference(obj->world_centre[0], obj->world_centre[1], obj->world_centre[2], d);
    const int32_t z = dot_diff(frame.R[2], d, 29);
    if (wrap_add32(z, r) < frame.hither) {
        return 1;
    }
    if (wrap_sub32(z, r) > frame.yon) {
        return 2;
    }
    const int32_t x = dot_diff(frame.R[0], d, 29);
    if (wrap_sub32(mul_shift(wrap_neg32(frame.left_C), z, 29), r) >
        mul_shift(frame.left_M, x, 29)) {
        return 3;
    }
    if (wrap_sub32(mul_shift(wrap_neg32(frame.right_C), z, 29), r) >
        wrap_neg32(mul_shift(frame.right_M, x, 29))) {
        return 4;
    }
    const int32_t y = dot_diff(frame.R[1], d, 29);
    if (wrap_sub32(mul_shift(wrap_neg32(frame.bottom_C), z, 29), r) >
        mul_shift(frame.bottom_M, y, 29)) {
        return 5;
    }
    if (wrap_sub32(mul_shift(wrap_neg32(frame.top_C), z, 29), r) >
        wrap_neg32(mul_shift(frame.top_M, y, 29))) {
        return 6;
    }
    return 0;
}

int32_t object_depth(const int32_t p[3]) {
    int32_t d[3];
    eye_difference(p[0], p[1], p[2], d);
    return dot_diff(frame.R[2], d, 27);
}

bool gather(POLY* p, CLIP_LIST* list) {
    list->count = 0;
    list->or_code = 0;
    list->and_code = 0x0F;
    list->overflow = 0;
    const int n = p->npoints;
    VERTEX** P = p->points;
    auto near = [](const VERTEX* v) { return (v->z_outcode & Z_NEAR) != 0; };
    if (!near(P[0]) && !add_corner(P[0], list)) {
        return false;
    }
    for (int k = 1; k < n; ++k) {
        VERTEX* prev = P[k - 1];
        VERTEX* cur = P[k];
        if (near(prev) != near(cur) && !add_hither_point(prev, cur, list)) {
            return false;
        }
        if (!near(cur) && !add_corner(cur, list)) {
            return false;
        }
    }
    if (near(P[n - 1]) != near(P[0]) && !add_hither_point(P[n - 1], P[0], list)) {
        return false;
    }
    if (list->overflow) {
        return false;
    }
    if (list->count < 3 && n > 2) {
        return false;
    }
    return list->and_code == 0;
}

}  // namespace hvr

// The near-plane (hither) pass: a polygon's clip list, built corner by corner with the
// lazy transformation and projection of each vertex, plus a point wherever an edge
// crosses the near plane. The render loop takes it for a polygon with a corner nearer
// than the near plane or with more corners than the one-walk path handles
// (polygons.cpp); the clip list then goes to the window-edge clipper (edge_clip.cpp).
//
// Interpolations use exact 64-bit differences and 128-bit products (interpolate), so an
// interpolated value always lies between its two endpoints.
#include <cstdint>

#include "render/internal/arena.h"
#include "render/internal/frame_constants.h"
#include "render/internal/polygon_steps.h"

namespace hvr::detail {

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
            n->vx = interpolate(pb->vx, pa->vx, h4 - pb->vz, d);
            n->vy = interpolate(pb->vy, pa->vy, h4 - pb->vz, d);
        }
    } else {
        const int64_t d = int64_t{pb->vz} - pa->vz;
        n->vx = interpolate(pa->vx, pb->vx, h4 - pa->vz, d);
        n->vy = interpolate(pa->vy, pb->vy, h4 - pa->vz, d);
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

}  // namespace hvr::detail

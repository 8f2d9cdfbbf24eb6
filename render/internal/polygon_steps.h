// The per-polygon steps of a frame, in the order a polygon meets them: the depth pass, the
// lazy transformation and projection of its corners, the back-face test, the near-plane
// (hither) pass that builds its clip list (hither_pass.cpp) and the window-edge clipper
// (edge_clip.cpp). The steps every polygon goes through are defined here, inline, so that
// the polygon loop (polygons.cpp) runs them without a call each. Only render/ and its
// tests include this.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "math/fixed.h"
#include "objects/objects.h"
#include "render/internal/arena.h"
#include "render/internal/frame_constants.h"
#include "render/render.h"

namespace hvr::detail {

inline constexpr int clip_list_capacity = 20;  // entries of a clip list
static_assert(clip_list_capacity <= 32, "a clip list's corners fit one 32-bit mask");
static_assert(clip_list_capacity <= corner_pool_slack,
              "a whole clip list may be written at the open corner list");

// The clip list of the polygon in progress.
struct CLIP_LIST {
    PROJ_VERTEX* entries[clip_list_capacity] = {};
    int count = 0;
    uint8_t or_code = 0;
    uint8_t and_code = 0x0F;
    uint8_t overflow = 0;  // a 21st entry was refused: the polygon is dropped
};

// Quarter pixels to the nearest whole pixel: (low 16 bits + 2), 16-bit, shifted logically.
inline int16_t to_pixel(int32_t quarters) {
    const uint16_t q = static_cast<uint16_t>(static_cast<uint16_t>(quarters) + 2u);
    return static_cast<int16_t>(q >> 2);
}

// Sets the whole-pixel position of a point from its sx and sy.
inline void set_pixel_position(PROJ_VERTEX* p) {
    p->px = to_pixel(p->sx);
    p->py = to_pixel(p->sy);
}

// from + (t x (to - from)) / d, the product exact (128 bits) and the quotient truncated;
// d > 0. The one interpolation of the clippers: at the near plane in view x and y, at a
// window edge in screen position and depth. With 0 <= t <= d the result lies between from
// and to.
inline int32_t interpolate(int32_t from, int32_t to, int64_t t, int64_t d) {
    const __int128 product = static_cast<__int128>(t) * (int64_t{to} - from);
    int64_t step;
    if (product >= INT64_MIN && product <= INT64_MAX) {
        step = static_cast<int64_t>(product) / d;
    } else {
        step = static_cast<int64_t>(product / d);
    }
    return static_cast<int32_t>(from + step);
}

// Largest magnitude kept of a projection quotient. Every quotient that fits in 32 bits is
// used as it is, since its exact value steers the edge clipper's interpolations; only one
// that does not fit, or one so close to the limit that adding the window centre could
// wrap sx or sy to the other side, is held here. The 2^16 of room is more than any
// window centre x 4.
inline constexpr int64_t quotient_limit = (int64_t{1} << 31) - (int64_t{1} << 16);

// The projection division (v << shift) / z, clamped (see quotient_limit). z is a view
// depth at or beyond the near plane; a non-positive depth (a camera whose hither x 4 has
// wrapped, which callers must not set up) divides by 1 instead of faulting.
inline int32_t depth_quotient(int32_t v, int shift, int32_t z) {
    const int64_t num =
        static_cast<int64_t>(static_cast<uint64_t>(static_cast<int64_t>(v)) << (shift & 63));
    const int64_t q = num / (z > 0 ? z : 1);
    // One test for both bounds: q + limit, taken modulo 2^64, lies in 0..2 limit exactly
    // when q lies in -limit..limit.
    if (static_cast<uint64_t>(q) + static_cast<uint64_t>(quotient_limit) >
        static_cast<uint64_t>(2 * quotient_limit)) {
        return static_cast<int32_t>(q > 0 ? quotient_limit : -quotient_limit);
    }
    return static_cast<int32_t>(q);
}

// The view x, y and depth of a vertex.
inline void view_position(const VERTEX* v, PROJ_VERTEX* p) {
    int32_t d[3];
    eye_difference(v->x, v->y, v->z, d);
    p->vx = dot_wide(frame.Sx, d, 27);
    p->vy = dot_wide(frame.Sy, d, 27);
    p->vz = v->depth;
}

static_assert(offsetof(PROJ_VERTEX, projected) == offsetof(PROJ_VERTEX, outcode) + 1,
              "a point's outcode and projected flag are one 16-bit pair");

// Where the outcode lies in the 16-bit pair of outcode and projected flag, and the flag.
inline constexpr int outcode_shift = std::endian::native == std::endian::little ? 0 : 8;
inline constexpr unsigned projected_in_pair = 1u << (8 - outcode_shift);

// The screen position, whole-pixel position and window outcode of a point in view.
inline void screen_position(PROJ_VERTEX* p) {
    // Both divisions first: the window centres are read after them.
    const int32_t qx = depth_quotient(p->vx, frame.x_shift, p->vz);
    const int32_t qy = depth_quotient(p->vy, frame.y_shift, p->vz);
    const int32_t sx = static_cast<int32_t>(static_cast<uint32_t>(wrap_add32(qx, frame.XC4)) & ~3u);
    const int32_t sy = static_cast<int32_t>(static_cast<uint32_t>(wrap_sub32(frame.YC4, qy)) & ~3u);
    p->sx = sx;
    p->sy = sy;
    p->px = to_pixel(sx);
    p->py = to_pixel(sy);
    // The outcode is built with the projected flag already set beside it, for one store.
    unsigned pair = projected_in_pair;
    if (sx > frame.R4) {
        pair |= unsigned{OUT_RIGHT} << outcode_shift;
    }
    if (sx < frame.L4) {
        pair |= unsigned{OUT_LEFT} << outcode_shift;
    }
    if (sy > frame.B4) {
        pair |= unsigned{OUT_BOTTOM} << outcode_shift;
    }
    if (sy < frame.T4) {
        pair |= unsigned{OUT_TOP} << outcode_shift;
    }
    const uint16_t code_and_flag = static_cast<uint16_t>(pair);
    std::memcpy(&p->outcode, &code_and_flag, sizeof code_and_flag);
}

// The vertex's PROJ_VERTEX for this frame, made on first use (view position only, not
// projected). Null when the arena has no room left at all (the polygon in progress then
// fails).
PROJ_VERTEX* transform(VERTEX* v);
// Screen position, whole-pixel position and window outcode of a transformed point.
void project(PROJ_VERTEX* p);

// transform and project in one, for a vertex with no point yet this frame, into a point
// record taken already. Always inlined into the polygon loop, which makes most points.
[[gnu::always_inline]] inline void transform_and_project_into(VERTEX* v, PROJ_VERTEX* p) {
    view_position(v, p);
    screen_position(p);
    v->proj = p;
}

// True when the polygon faces away from the eye (or is seen edge-on).
inline bool back_face(const POLY* p) {
    const VERTEX* v = p->points[0];
    int32_t d[3];
    eye_difference(v->x, v->y, v->z, d);
    const int32_t* n = p->world_normal;
    const uint64_t sum = static_cast<uint64_t>(static_cast<int64_t>(n[0]) * d[0]) +
                         static_cast<uint64_t>(static_cast<int64_t>(n[1]) * d[1]) +
                         static_cast<uint64_t>(static_cast<int64_t>(n[2]) * d[2]);
    return static_cast<int64_t>(sum) >= 0;
}

// A vertex's view depth for this frame, with its depth code.
inline void set_vertex_depth(VERTEX* v, int32_t depth) {
    v->depth = depth;
    v->depth_valid = 1;
    v->z_outcode =
        static_cast<uint8_t>((depth < frame.H4 ? Z_NEAR : 0) | (depth > frame.Y4 ? Z_FAR : 0));
}

// The view depth and depth code of a vertex, made once per frame.
inline void vertex_depth(VERTEX* v) {
    int32_t d[3];
    eye_difference(v->x, v->y, v->z, d);
    set_vertex_depth(v, dot_wide(frame.Rz, d, 27));
}

// True unless every corner is nearer than the near plane or every corner beyond the far
// one; all_z is the corners' depth codes and-ed.
inline bool depth_passes(uint8_t all_z) {
    return all_z != Z_NEAR && all_z != Z_FAR;
}

// Depth and depth code of every corner not yet seen this frame. False when all corners are
// nearer than the near plane or all beyond the far one; any_near is set when some are near.
inline bool depth_pass(POLY* p, uint8_t* any_near) {
    uint8_t all = Z_NEAR | Z_FAR;
    uint8_t any = 0;
    for (int k = 0; k < p->npoints; ++k) {
        VERTEX* v = p->points[k];
        if (!v->depth_valid) {
            vertex_depth(v);
        }
        all &= v->z_outcode;
        any |= v->z_outcode;
    }
    *any_near = any & Z_NEAR;
    return depth_passes(all);
}

// walk_corners and complete_corners (the way of a polygon that walk_making_points does not
// take) are always inlined into their caller: left out of line (as clang++ leaves them)
// the walk's findings live in memory, each corner updating them there.

// What one walk over a polygon's corners found (walk_corners).
struct CORNER_WALK {
    uint8_t all_z = Z_NEAR | Z_FAR;  // depth codes of the corners, and-ed
    // Depth codes of the corners with no projected point, or-ed: its Z_NEAR bit is that of
    // all the corners.
    uint8_t any_z = 0;
    uint8_t or_code = 0;          // window outcodes of the corners with a point, or-ed
    uint8_t and_code = 0x0F;      // and and-ed
    uint32_t missing = 0;         // bit k: corner k has no projected point yet
    int32_t deepest = INT32_MIN;  // largest depth of the corners with a point
};

// The depth pass and, in the same walk, the clip list of the corners whose point is made
// and projected already: each such corner is written to corners and its pixel position
// to pixels; the others (a bit in missing) are left for complete_corners, which may make
// their points only once the depth pass has let the polygon through. At most
// clip_list_capacity corners.
[[gnu::always_inline]] inline CORNER_WALK walk_corners(POLY* p, PROJ_VERTEX** corners,
                                                       int16_t* pixels) {
    CORNER_WALK w;
    VERTEX** P = p->points;
    for (int k = 0, n = p->npoints; k < n; ++k) {
        VERTEX* v = P[k];
        PROJ_VERTEX* q = v->proj;
        if (q == nullptr || !q->projected) {
            if (!v->depth_valid) {
                vertex_depth(v);
            }
            w.all_z &= v->z_outcode;
            w.any_z |= v->z_outcode;
            w.missing |= uint32_t{1} << k;
            continue;
        }
        // A vertex with a point has its depth this frame: the point was made after the
        // depth pass of a polygon of the vertex. A projected point is never made for a
        // vertex nearer than the near plane, so its depth code adds nothing to any_z.
        w.all_z &= v->z_outcode;
        w.or_code |= q->outcode;
        w.and_code &= q->outcode;
        w.deepest = q->vz > w.deepest ? q->vz : w.deepest;
        corners[k] = q;
        std::memcpy(&pixels[2 * k], &q->px, 2 * sizeof(int16_t));
    }
    return w;
}

// The corners that walk_corners left, in order: a point made (from the arena) or
// projected for each, as gathering them all in one walk would. False when the arena has
// no room for one (the polygon fails).
[[gnu::always_inline]] inline bool complete_corners(POLY* p, PROJ_VERTEX** corners, int16_t* pixels,
                                                    CORNER_WALK* w) {
    VERTEX** P = p->points;
    for (uint32_t left = w->missing; left != 0; left &= left - 1) {
        // Unsigned and pointer-wide: the corner and pixel offsets need no extension.
        const size_t k = static_cast<unsigned>(std::countr_zero(left));
        // Read again: the same vertex may be listed at an earlier corner as well.
        VERTEX* v = P[k];
        PROJ_VERTEX* q = v->proj;
        if (q == nullptr) {
            // The polygon's record is not taken yet: its corner list is not open.
            if (!arena_account_proj_below(arena.low)) {
                return false;
            }
            q = arena_accounted_proj();
            transform_and_project_into(v, q);
        } else if (!q->projected) {
            project(q);
        }
        w->or_code |= q->outcode;
        w->and_code &= q->outcode;
        w->deepest = q->vz > w->deepest ? q->vz : w->deepest;
        corners[k] = q;
        std::memcpy(&pixels[2 * k], &q->px, 2 * sizeof(int16_t));
    }
    return true;
}

// What one walk that makes the missing points found (walk_making_points).
struct POINT_WALK {
    // Bits 0-7: the window outcodes of the corners, or-ed; walk_stopped when the walk
    // stopped short (a corner near, a point not projected or refused); from bit 16 on, the
    // count of points the walk made. One word, which the walk keeps in one register.
    uint32_t codes = 0;
    int32_t deepest = INT32_MIN;  // largest depth of the corners
};
inline constexpr uint32_t walk_stopped = 0x100;
inline constexpr int walk_made_shift = 16;

// The common case of walk_corners and complete_corners in one walk: the depth pass, and a
// point made and projected at once for each corner without one, from the eye difference
// its depth is taken from. The points are made before the depth pass has let the polygon
// through: a walk that stops, or whose corners all lie beyond the far plane
// (all_beyond_far), has them taken back (drop_made_points) and the polygon goes the
// two-walk way. The walk stops at the first corner nearer than the near plane, the first
// one whose point is made but not projected, and the first point the arena refuses (the
// refusal left unrecorded). The polygon has a corner at least. What the walk leaves out, each found
// after it only when it can matter: the far codes (all_beyond_far) and the outcodes and-ed
// (and_of_outcodes, 0 whenever or_code is).
[[gnu::always_inline]] inline POINT_WALK walk_making_points(POLY* p, PROJ_VERTEX** corners,
                                                            int16_t* pixels) {
    POINT_WALK w;
    // Counted up from -n to 0 from the ends of the three lists: the count is its own end
    // test, and needs no register of its own. A polygon that faces the eye has a corner at
    // least (faces_away), which spares the loop a test before its first turn.
    const ptrdiff_t n = p->npoints;
    if (n < 1) {
        __builtin_unreachable();
    }
    VERTEX** const P = p->points + n;
    PROJ_VERTEX** const C = corners + n;
    int16_t* const X = pixels + 2 * n;
    for (ptrdiff_t k = -n; k != 0; ++k) {
        VERTEX* v = P[k];
        PROJ_VERTEX* q = v->proj;
        if (q == nullptr) {
            // The eye difference widened once, for the depth and the view position both.
            int32_t e[3];
            eye_difference(v->x, v->y, v->z, e);
            const int64_t d[3] = {e[0], e[1], e[2]};
            if (!v->depth_valid) {
                set_vertex_depth(v, dot_wide64(frame.Rz, d, 27));
            }
            if ((v->z_outcode & Z_NEAR) != 0) {
                w.codes |= walk_stopped;
                return w;
            }
            // arena_account_proj_below(arena.low), its refusal left unrecorded; one test
            // when the record leaves the margin clear.
            const int32_t high = arena.high - proj_vertex_bytes;
            if (high - arena_margin <= arena.low) [[unlikely]] {
                if (high < arena.low) {
                    w.codes |= walk_stopped;
                    return w;
                }
                arena.room = 0;
            }
            arena.high = high;
            q = arena_accounted_proj();
            q->vx = dot_wide64(frame.Sx, d, 27);
            q->vy = dot_wide64(frame.Sy, d, 27);
            q->vz = v->depth;
            screen_position(q);
            v->proj = q;
            w.codes += uint32_t{1} << walk_made_shift;
        } else if (!q->projected) {
            w.codes |= walk_stopped;
            return w;
        }
        w.codes |= q->outcode;
        w.deepest = q->vz > w.deepest ? q->vz : w.deepest;
        C[k] = q;
        std::memcpy(&X[2 * k], &q->px, 2 * sizeof(int16_t));
    }
    return w;
}

// True when every corner of the polygon lies beyond the far plane (their depths made).
// The first corner decides most polygons.
inline bool all_beyond_far(const POLY* p) {
    if ((p->points[0]->z_outcode & Z_FAR) == 0) [[likely]] {
        return false;
    }
    for (int k = 1; k < p->npoints; ++k) {
        if ((p->points[k]->z_outcode & Z_FAR) == 0) {
            return false;
        }
    }
    return true;
}

// True when the polygon goes on from walk_making_points: the walk did not stop short and
// some corner lies this side of the far plane. The deepest corner settles nearly every
// polygon: a point's depth is its vertex's, beyond the far plane exactly when its depth
// code says so.
inline bool walk_takes(const POINT_WALK& w, const POLY* p) {
    return (w.codes & walk_stopped) == 0 && (w.deepest <= frame.Y4 || !all_beyond_far(p));
}

// The window outcodes of n listed corners, and-ed.
inline uint8_t and_of_outcodes(PROJ_VERTEX* const* corners, int n) {
    uint8_t code = 0x0F;
    for (int k = 0; k < n; ++k) {
        code &= corners[k]->outcode;
    }
    return code;
}

// Takes back the count points walk_making_points made (the last ones taken), and the room
// flag they cleared: the arena as it was before the walk, whose room flag was room.
inline void drop_made_points(POLY* p, int count, uint8_t room) {
    PROJ_VERTEX* const first = arena.proj_next - count;
    const auto from = reinterpret_cast<uintptr_t>(first);
    const auto to = reinterpret_cast<uintptr_t>(arena.proj_next);
    arena.high += count * proj_vertex_bytes;
    arena.proj_next = first;
    arena.room = room;
    for (int k = 0; k < p->npoints; ++k) {
        VERTEX* v = p->points[k];
        const auto at = reinterpret_cast<uintptr_t>(v->proj);
        if (at >= from && at < to) {
            v->proj = nullptr;
        }
    }
}

// The near-plane pass (hither_pass.cpp): the clip list of a polygon, its corners in front
// of the near plane and the points where its edges cross it, each transformed and
// projected. False when the polygon is rejected (too few points, all beyond one window
// edge, a 21st entry) or the arena has no room for a point.
bool gather(POLY* p, CLIP_LIST* list);

// The window-edge clipper (edge_clip.cpp) over a clip list, writing the output corners
// into the arena's open corner list. Returns the number of output points, or -1 when the
// outline would exceed the point buffer or the arena (the polygon is then dropped).
int clip_polygon(const CLIP_LIST* list);

}  // namespace hvr::detail

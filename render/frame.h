// Renderer internals shared by the geometry steps and the render entry: the frame
// constants, the frame arena and the clip list. Nothing outside render/ includes this.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "math/fixed.h"
#include "objects/objects.h"
#include "render/render.h"

namespace hvr {

// Camera quantities loaded once per frame (load_frame_constants).
struct FRAME {
    int32_t E[3] = {};     // eye position
    int32_t R[3][3] = {};  // world-to-view rotation rows
    // The rows that every new vertex is dotted with, held 64 bits wide (their values are
    // 32-bit) so that each product takes its factor straight from memory.
    int64_t Rz[3] = {};  // row 2
    int64_t Sx[3] = {};  // row 0 scaled by the horizontal projection scale
    int64_t Sy[3] = {};  // row 1 scaled by the vertical projection scale
    int32_t hither = 0, yon = 0;
    int32_t H4 = 0, Y4 = 0;
    int32_t L4 = 0, R4 = 0, T4 = 0, B4 = 0;
    int32_t XC4 = 0, YC4 = 0;
    int16_t x_shift = 0, y_shift = 0;
    int32_t left_C = 0, left_M = 0, right_C = 0, right_M = 0;
    int32_t top_C = 0, top_M = 0, bottom_C = 0, bottom_M = 0;
    int32_t lx = 0, ly = 0, lz = 0;
    uint16_t view_flags = 0;
    uint16_t orientation = 0;
};

// The frame arena. Its capacity is accounted in the byte sizes of the original records
// (22 bytes per PROJ_VERTEX, 16 per VISPOLY, 4 per corner reference) whatever the real
// sizes here; the records themselves live in typed pools sized so that the accounting can
// never run past them. A request that the accounting cannot satisfy at all fails (returns
// null) instead of overlapping the other end; the polygon in progress is then dropped.
inline constexpr int32_t arena_bytes = 65000;
inline constexpr int32_t arena_margin = 200;
inline constexpr int32_t proj_vertex_bytes = 22;
inline constexpr int32_t vispoly_bytes = 16;
inline constexpr int32_t corner_bytes = 4;
inline constexpr int32_t max_proj_vertices = arena_bytes / proj_vertex_bytes;
inline constexpr int32_t max_vispolys = arena_bytes / vispoly_bytes;
inline constexpr int32_t max_corners = arena_bytes / corner_bytes;

inline constexpr int clip_list_capacity = 20;  // entries of a clip list
static_assert(clip_list_capacity <= 32, "a clip list's corners fit one 32-bit mask");

struct ARENA {
    int32_t low = 0;           // low mark: VISPOLY records and corner lists grow up from 0
    int32_t high = 0;          // high mark: PROJ_VERTEX records grow down from arena_bytes
    int32_t corners_open = 0;  // corners written at the low mark for the polygon in progress
    uint8_t room = 1;          // cleared when the arena is nearly full or a list is full
    PROJ_VERTEX* proj_pool = nullptr;
    int32_t nproj = 0;
    VISPOLY* vispoly_pool = nullptr;
    int32_t nvispoly = 0;
    PROJ_VERTEX** corner_pool = nullptr;
    int32_t ncorner = 0;  // corners accepted so far (start of the open corner list)
    // The whole-pixel x, y of each corner in corner_pool, side by side with it: the outline
    // that the display hooks are handed.
    int16_t* pixel_pool = nullptr;
};

// Entries of room in the corner and pixel pools past what the accounting allows, so that
// a whole clip list may be written at the open corner list before it is pushed.
inline constexpr int32_t corner_pool_slack = clip_list_capacity;

// The clip list of the polygon in progress.
struct CLIP_LIST {
    PROJ_VERTEX* entries[clip_list_capacity] = {};
    int count = 0;
    uint8_t or_code = 0;
    uint8_t and_code = 0x0F;
    uint8_t overflow = 0;  // a 21st entry was refused: the polygon is dropped
};

extern FRAME frame;
extern ARENA arena;
extern uint16_t current_sorting;

void arena_reset();

// Requests from the arena, made for every corner and polygon: a new PROJ_VERTEX or VISPOLY
// record, or null (the room flag cleared) when the accounting cannot satisfy it.
// The request without clearing the record, for a caller that sets every field of it.
inline PROJ_VERTEX* arena_take_proj() {
    const int32_t top_of_corners = arena.low + arena.corners_open * corner_bytes;
    if (arena.proj_pool == nullptr || arena.high - proj_vertex_bytes < top_of_corners) {
        arena.room = 0;
        return nullptr;
    }
    arena.high -= proj_vertex_bytes;
    if (arena.high - arena_margin <= arena.low) {
        arena.room = 0;
    }
    return &arena.proj_pool[arena.nproj++];
}

// The unchecked requests, for a polygon that arena_roomy_for has cleared: the same marks
// and records as the checked ones, none of whose tests could fail there.
inline PROJ_VERTEX* arena_take_proj_unchecked() {
    arena.high -= proj_vertex_bytes;
    return &arena.proj_pool[arena.nproj++];
}

inline PROJ_VERTEX* arena_new_proj() {
    PROJ_VERTEX* p = arena_take_proj();
    if (p != nullptr) {
        *p = PROJ_VERTEX{};
    }
    return p;
}

inline VISPOLY* arena_new_vispoly_unchecked() {
    arena.low += vispoly_bytes;
    VISPOLY* v = &arena.vispoly_pool[arena.nvispoly++];
    *v = VISPOLY{};
    v->corners = &arena.corner_pool[arena.ncorner];
    arena.corners_open = 0;
    return v;
}

inline VISPOLY* arena_new_vispoly() {
    if (arena.vispoly_pool == nullptr || arena.low + vispoly_bytes > arena.high) {
        arena.room = 0;
        return nullptr;
    }
    VISPOLY* v = arena_new_vispoly_unchecked();
    if (arena.low + arena_margin >= arena.high) {
        arena.room = 0;
    }
    return v;
}

// True when a polygon of n corners can take up to n new points, its record and its n
// corners with every request met and the room flag still set after them all: the
// point records lower the high mark by at most 22 n, the record and corners raise the low
// mark by 16 + 4 n, and the two stay more than the margin apart. (Requires the pools.)
inline bool arena_roomy_for(int n) {
    return arena.high - arena.low >
           arena_margin + vispoly_bytes + n * (proj_vertex_bytes + corner_bytes);
}

// Appends a corner to the open corner list; false (and the polygon fails) when it would
// reach the PROJ_VERTEX records.
inline bool arena_push_corner(PROJ_VERTEX* p) {
    if (arena.low + (arena.corners_open + 1) * corner_bytes > arena.high) {
        arena.room = 0;
        return false;
    }
    const int32_t at = arena.ncorner + arena.corners_open;
    arena.corner_pool[at] = p;
    std::memcpy(&arena.pixel_pool[2 * at], &p->px, 2 * sizeof(int16_t));
    ++arena.corners_open;
    return true;
}

// Where the open corner list goes on, and its pixel outline.
inline PROJ_VERTEX** arena_corner_space() {
    return &arena.corner_pool[arena.ncorner + arena.corners_open];
}
inline int16_t* arena_pixel_space() {
    return &arena.pixel_pool[2 * (arena.ncorner + arena.corners_open)];
}

// Pushes count corners (at most corner_pool_slack) already written, with their pixel
// positions, at arena_corner_space and arena_pixel_space: the same outcome as count
// arena_push_corner calls, the first refusal ending the run.
inline bool arena_push_written_corners(int count) {
    if (arena.low + (arena.corners_open + count) * corner_bytes > arena.high) {
        arena.room = 0;
        return false;
    }
    arena.corners_open += count;
    return true;
}

// Accepts the open corner list: the low mark passes over it.
inline void arena_accept_corners() {
    arena.low += arena.corners_open * corner_bytes;
    arena.ncorner += arena.corners_open;
    arena.corners_open = 0;
}

// Drops the open corner list: the low mark stays where it was.
inline void arena_drop_corners() {
    arena.corners_open = 0;
}

static_assert(offsetof(PROJ_VERTEX, py) == offsetof(PROJ_VERTEX, px) + sizeof(int16_t),
              "a point's pixel position is one x, y pair");

// The pixel outline of an accepted corner list.
inline const int16_t* arena_pixels(const VISPOLY* vp) {
    return &arena.pixel_pool[2 * (vp->corners - arena.corner_pool)];
}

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

void load_frame_constants(const VIEW* v);
int object_test(const OBJECT* obj);
int32_t object_depth(const int32_t p[3]);
// The vertex's PROJ_VERTEX for this frame, made on first use. Null when the arena has no
// room left at all (the polygon in progress then fails).
PROJ_VERTEX* transform(VERTEX* v);
// Screen position, whole-pixel position and window outcode of a transformed point.
void project(PROJ_VERTEX* p);
// The clip list of a polygon: corners, and the points where its edges cross the near plane.
bool gather(POLY* p, CLIP_LIST* list);

// The per-polygon steps that every polygon of a frame goes through are defined here, so
// that the render loop runs them without a call each.

// A camera row dotted with an eye difference, shifted down once.
inline int32_t dot_diff(const int32_t row[3], const int32_t d[3], int shift) {
    return dot3_shift(row[0], d[0], row[1], d[1], row[2], d[2], shift);
}

// A wide row (FRAME) dotted with an eye difference: the same value as dot_diff.
inline int32_t dot_wide(const int64_t row[3], const int32_t d[3], int shift) {
    const uint64_t sum = static_cast<uint64_t>(row[0] * d[0]) +
                         static_cast<uint64_t>(row[1] * d[1]) +
                         static_cast<uint64_t>(row[2] * d[2]);
    return shift_down(static_cast<int64_t>(sum), shift);
}

// A world point less the eye position, wrapping as the processor would.
inline void eye_difference(int32_t x, int32_t y, int32_t z, int32_t d[3]) {
    d[0] = wrap_sub32(x, frame.E[0]);
    d[1] = wrap_sub32(y, frame.E[1]);
    d[2] = wrap_sub32(z, frame.E[2]);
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

// The screen position, whole-pixel position and window outcode of a point in view.
inline void screen_position(PROJ_VERTEX* p) {
    uint8_t code = 0;
    p->sx = static_cast<int32_t>(
        static_cast<uint32_t>(wrap_add32(depth_quotient(p->vx, frame.x_shift, p->vz), frame.XC4)) &
        ~3u);
    if (p->sx > frame.R4) {
        code |= OUT_RIGHT;
    }
    if (p->sx < frame.L4) {
        code |= OUT_LEFT;
    }
    p->sy = static_cast<int32_t>(
        static_cast<uint32_t>(wrap_sub32(frame.YC4, depth_quotient(p->vy, frame.y_shift, p->vz))) &
        ~3u);
    if (p->sy > frame.B4) {
        code |= OUT_BOTTOM;
    }
    if (p->sy < frame.T4) {
        code |= OUT_TOP;
    }
    set_pixel_position(p);
    p->outcode = code;
    p->projected = 1;
}

// transform and project in one, for a vertex with no point yet this frame, into a point
// record taken already.
inline void transform_and_project_into(VERTEX* v, PROJ_VERTEX* p) {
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

// The view depth and depth code of a vertex, made once per frame.
inline void vertex_depth(VERTEX* v) {
    int32_t d[3];
    eye_difference(v->x, v->y, v->z, d);
    v->depth = dot_wide(frame.Rz, d, 27);
    v->depth_valid = 1;
    v->z_outcode = static_cast<uint8_t>((v->depth < frame.H4 ? Z_NEAR : 0) |
                                        (v->depth > frame.Y4 ? Z_FAR : 0));
}

// True unless every corner is nearer than the near plane or every corner beyond the far
// one; all_z and any_z are the corners' depth codes and-ed and or-ed.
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

// What one walk over a polygon's corners found (walk_corners).
struct CORNER_WALK {
    uint8_t all_z = Z_NEAR | Z_FAR;  // depth codes of the corners, and-ed
    uint8_t any_z = 0;               // and or-ed
    uint8_t or_code = 0;             // window outcodes of the corners with a point, or-ed
    uint8_t and_code = 0x0F;         // and and-ed
    uint32_t missing = 0;            // bit k: corner k has no projected point yet
    int32_t deepest = INT32_MIN;     // largest depth of the corners with a point
};

// The depth pass and, in the same walk, the clip list of the corners whose point is made
// and projected already: each such corner is written to corners and its pixel position
// to pixels; the others (a bit in missing) are left for complete_corners, which may make their
// points only once the depth pass has let the polygon through. At most clip_list_capacity corners.
inline CORNER_WALK walk_corners(POLY* p, PROJ_VERTEX** corners, int16_t* pixels) {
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
        // depth pass of a polygon of the vertex.
        w.all_z &= v->z_outcode;
        w.any_z |= v->z_outcode;
        w.or_code |= q->outcode;
        w.and_code &= q->outcode;
        w.deepest = q->vz > w.deepest ? q->vz : w.deepest;
        corners[k] = q;
        std::memcpy(&pixels[2 * k], &q->px, 2 * sizeof(int16_t));
    }
    return w;
}

// The corners that walk_corners left, in order: a point made (from the arena, unchecked
// when roomy) or projected for each, as gathering them all in one walk would. False when
// the arena has no room for one (the polygon fails).
inline bool complete_corners(POLY* p, PROJ_VERTEX** corners, int16_t* pixels, CORNER_WALK* w,
                             bool roomy) {
    VERTEX** P = p->points;
    for (uint32_t left = w->missing; left != 0; left &= left - 1) {
        const int k = std::countr_zero(left);
        // Read again: the same vertex may be listed at an earlier corner as well.
        VERTEX* v = P[k];
        PROJ_VERTEX* q = v->proj;
        if (q == nullptr) {
            q = roomy ? arena_take_proj_unchecked() : arena_take_proj();
            if (q == nullptr) {
                return false;
            }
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

// Runs the four-stage edge clipper over the clip list, writing the output corners into
// the arena's open corner list. Returns the number of output points, or -1 when the
// outline would exceed the point buffer or the arena (the polygon is then dropped).
int clip_polygon(const CLIP_LIST* list);

}  // namespace hvr

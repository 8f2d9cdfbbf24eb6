// The polygon loop of a frame: one object's polygons, in order, through the per-polygon
// steps (render/internal/polygon_steps.h) into a VISPOLY record each, with a depth key and
// a display colour, listed in the sort list being filled.
//
// Each polygon: the back-face test; then, for one of at most clip_list_capacity corners,
// one walk that makes the depth pass and gathers the corners' points, making and
// projecting those not made yet; a polygon wholly in front of the near plane goes on from
// there (process_in_front). For any other the points that walk made are taken back, and
// it takes the two walks of the depth pass and then its points (process_walked_twice),
// or the near-plane pass (gather) into the clip list. A clipped outline with a corner
// outside the window goes through the window-edge clipper.
#include "render/internal/polygons.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "math/fixed.h"
#include "render/hooks.h"
#include "render/internal/arena.h"
#include "render/internal/hook_calls.h"
#include "render/internal/polygon_steps.h"
#include "render/internal/sort_lists.h"

namespace hvr::detail {

uint16_t current_sorting = 0;

namespace {

int32_t depth_key(const CLIP_LIST& clip) {
    if (current_sorting & SORT_AVERAGE) {
        int32_t sum = 0;
        for (int k = 0; k < clip.count; ++k) {
            sum = wrap_add32(sum, clip.entries[k]->vz);
        }
        return clip.count > 0 ? sum / clip.count : 0;
    }
    if (current_sorting & SORT_CONSTANT) {
        return 0x7FFFFFFF;
    }
    int32_t deepest = clip.count > 0 ? clip.entries[0]->vz : 0;
    for (int k = 1; k < clip.count; ++k) {
        if (clip.entries[k]->vz > deepest) {
            deepest = clip.entries[k]->vz;
        }
    }
    return deepest;
}

// True when the object in progress is keyed by its deepest corner, the common case: the
// walk over the corners finds that depth.
bool keyed_by_depth() {
    return (current_sorting & (SORT_AVERAGE | SORT_CONSTANT)) == 0;
}

// A vertex without a point or a depth this frame: its point, its depth flag and its depth
// code, which lie together at the end of the record, cleared in one store (the depth code
// means nothing without the flag): 16 bytes with 64-bit pointers, 8 with 32-bit ones.
inline constexpr size_t vertex_frame_bytes = sizeof(VERTEX) - offsetof(VERTEX, proj);
static_assert(offsetof(VERTEX, depth_valid) == offsetof(VERTEX, proj) + sizeof(PROJ_VERTEX*) &&
                  offsetof(VERTEX, z_outcode) == offsetof(VERTEX, depth_valid) + 1 &&
                  vertex_frame_bytes <= 16,
              "a vertex's frame fields are its last bytes");
inline void clear_frame_fields(VERTEX* v) {
    static constexpr unsigned char none[vertex_frame_bytes] = {};
    std::memcpy(reinterpret_cast<unsigned char*>(v) + offsetof(VERTEX, proj), none, sizeof none);
}

// One clip list serves every polygon (gather empties it): no 20 entries to clear each time.
CLIP_LIST clip;

// The clip list's outline, clipped, into the open corner list: its point count, or -1 (the
// list dropped) when the clipper fails or leaves too few points for an n-corner polygon.
int clip_into_corners(int n) {
    const int count = clip_polygon(&clip);
    if (count < 0 || (count < 3 && n > 2) || count < 2) {
        arena_drop_corners();
        return -1;
    }
    return count;
}

// The last steps of a listed polygon: its corner count, the accepted corner list, the
// display colour and the list entry.
[[gnu::always_inline]] inline void list_polygon(POLY* p, VISPOLY* vp, int count, int32_t key,
                                                SORT_ENTRY* list) {
    vp->count = static_cast<int16_t>(count);
    arena_accept_corners();
    vp->display_color = call_poly_color(p, p->color, key);
    append(list, vp, key, 0);
}

// The common case: every corner in front of the near plane, at most clip_list_capacity of
// them, each with its projected point written to the open corner list (corners) and its
// pixel position to pixels; or_code, and_code and deepest as the corners' walk found them.
[[gnu::always_inline]] inline void process_in_front(POLY* p, PROJ_VERTEX** corners, uint8_t or_code,
                                                    uint8_t and_code, int32_t deepest,
                                                    SORT_ENTRY* list, bool keyed_by_depth) {
    const int n = p->npoints;
    if (and_code != 0) {
        return;
    }
    if (or_code != 0 || !keyed_by_depth) {
        for (int k = 0; k < n; ++k) {
            clip.entries[k] = corners[k];
        }
        clip.count = n;
        clip.or_code = or_code;
        clip.and_code = and_code;
        clip.overflow = 0;
    }
    if (or_code == 0) {
        // Inside the window: the corner list and its pixel outline are written already.
        VISPOLY* vp = arena_list_written_corners(corners, n);
        if (vp == nullptr) {
            return;
        }
        const int32_t key = keyed_by_depth ? deepest : depth_key(clip);
        vp->poly = p;
        vp->sort_depth = key;
        vp->count = static_cast<int16_t>(n);
        vp->display_color = call_poly_color(p, p->color, key);
        append(list, vp, key, 0);
        return;
    }
    VISPOLY* vp = arena_new_vispoly();
    if (vp == nullptr) {
        return;
    }
    const int32_t key = keyed_by_depth ? deepest : depth_key(clip);
    vp->poly = p;
    vp->sort_depth = key;
    const int count = clip_into_corners(n);
    if (count < 0) {
        return;
    }
    list_polygon(p, vp, count, key, list);
}

// True when the polygon goes no further than the back-face test.
// The common case, three corners or more, is tested first.
inline bool faces_away(const POLY* p) {
    const int n = p->npoints;
    if (n >= 3) [[likely]] {
        return back_face(p);
    }
    return n < 1;
}

// A polygon with some corner nearer than the near plane, or more corners than a clip list
// holds, from the near-plane pass on; its depth pass is made.
[[gnu::noinline]] void process_near(POLY* p, SORT_ENTRY* list) {
    const int n = p->npoints;
    if (!gather(p, &clip)) {
        return;
    }
    VISPOLY* vp = arena_new_vispoly();
    if (vp == nullptr) {
        return;
    }
    const int32_t key = depth_key(clip);
    vp->poly = p;
    vp->sort_depth = key;
    int count = clip.count;
    if (clip.or_code == 0) {
        for (int k = 0; k < count; ++k) {
            if (!arena_push_corner(clip.entries[k])) {
                arena_drop_corners();
                return;
            }
        }
    } else {
        count = clip_into_corners(n);
        if (count < 0) {
            return;
        }
    }
    list_polygon(p, vp, count, key, list);
}

// A polygon of at most clip_list_capacity corners that the one walk did not take (some
// corner near, a point not projected or refused, or all beyond the far plane), the points
// the walk made taken back: the depth pass and the points it lets through in two walks,
// from the open corner list on.
[[gnu::noinline]] void process_walked_twice(POLY* p, SORT_ENTRY* list, bool keyed_by_depth) {
    PROJ_VERTEX** corners = arena_corner_space();
    int16_t* pixels = arena_pixel_space();
    CORNER_WALK w = walk_corners(p, corners, pixels);
    if (!depth_passes(w.all_z)) {
        return;
    }
    if ((w.any_z & Z_NEAR) != 0) {
        process_near(p, list);
        return;
    }
    if (w.missing && !complete_corners(p, corners, pixels, &w)) {
        return;
    }
    process_in_front(p, corners, w.or_code, w.and_code, w.deepest, list, keyed_by_depth);
}

// The most common case of all: a polygon walked by walk_making_points wholly inside the
// window, keyed by its deepest corner. Its corner list and pixel outline are written at
// the open corner list already.
[[gnu::always_inline]] inline void list_in_window(POLY* p, int32_t deepest, SORT_ENTRY* list) {
    const int n = p->npoints;
    VISPOLY* vp = arena_list_written_corners(arena_corner_space(), n);
    if (vp == nullptr) {
        return;
    }
    vp->poly = p;
    vp->sort_depth = deepest;
    vp->count = static_cast<int16_t>(n);
    vp->display_color = call_poly_color(p, p->color, deepest);
    append(list, vp, deepest, 0);
}

// Any other polygon walked by walk_making_points.
[[gnu::noinline]] void process_walked(POLY* p, uint8_t or_code, int32_t deepest, SORT_ENTRY* list) {
    PROJ_VERTEX** corners = arena_corner_space();
    const uint8_t and_code = or_code != 0 ? and_of_outcodes(corners, p->npoints) : 0;
    process_in_front(p, corners, or_code, and_code, deepest, list, keyed_by_depth());
}

// A polygon that faces the eye, from the depth pass on, the room flag being room at its
// start. Inlined into the polygon loop: the common case then runs without a call of its
// own.
[[gnu::always_inline]] inline void process_facing(POLY* p, SORT_ENTRY* list, uint8_t room) {
    if (p->npoints <= clip_list_capacity && arena.corner_pool != nullptr) {
        // One walk for the common case; the points it made are taken back for any other.
        // What the walk needs no more is read again after it rather than kept across it.
        const POINT_WALK m = walk_making_points(p, arena_corner_space(), arena_pixel_space());
        if (walk_takes(m, p)) [[likely]] {
            const auto or_code = static_cast<uint8_t>(m.codes);
            if (or_code == 0 && keyed_by_depth()) [[likely]] {
                list_in_window(p, m.deepest, list);
                return;
            }
            process_walked(p, or_code, m.deepest, list);
            return;
        }
        drop_made_points(p, static_cast<int>(m.codes >> walk_made_shift), room);
        process_walked_twice(p, list, keyed_by_depth());
        return;
    }
    uint8_t any_near = 0;
    if (!depth_pass(p, &any_near)) {
        return;
    }
    process_near(p, list);
}

// process_facing for the one polygon processed with the room gone.
[[gnu::noinline]] void process_facing_once(POLY* p, SORT_ENTRY* list) {
    process_facing(p, list, 0);
}

}  // namespace

void process_object(OBJECT* obj, SORT_ENTRY* list) {
    // Every vertex without a point or a depth this frame; four at a time, which quarters
    // the loop's own count and test, after the one to three left over.
    const int nvertices = obj->nvertices;
    VERTEX* v = obj->vertices;
    VERTEX* const last = v + (nvertices > 0 ? nvertices : 0);
    for (int odd = (nvertices > 0 ? nvertices : 0) & 3; odd > 0; --odd) {
        clear_frame_fields(v);
        ++v;
    }
    for (; v < last; v += 4) {
        clear_frame_fields(&v[0]);
        clear_frame_fields(&v[1]);
        clear_frame_fields(&v[2]);
        clear_frame_fields(&v[3]);
    }
    POLY* const first = obj->polygons;
    POLY* const end = first + obj->npolygons;
    // With the room already gone (the second pass after the first ran out, or a list
    // filled by objects sorted as units), only the first polygon is processed: the frame
    // stops after any polygon that leaves the room clear, a back face included.
    if (!arena.room) {
        if (first < end) {
            if (!faces_away(first)) {
                process_facing_once(first, list);
            }
            count_left_out(static_cast<int32_t>(end - first - 1));
        }
        return;
    }
    // Walked by pointer, the end fixed once: the polygon steps write through byte
    // pointers, which would otherwise make the count and the base be read again each time.
    // With room at the start of each polygon, a polygon facing away leaves it as it was,
    // so the back faces are passed over in a loop of their own, which the compiler keeps
    // in registers.
    for (POLY* p = first;; ++p) {
        while (p < end && faces_away(p)) {
            ++p;
        }
        if (p == end) {
            return;
        }
        process_facing(p, list, 1);
        if (!arena.room) {
            count_left_out(static_cast<int32_t>(end - p - 1));
            return;
        }
    }
}

}  // namespace hvr::detail

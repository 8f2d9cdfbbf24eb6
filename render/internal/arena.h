// The frame arena: the per-frame store of point records, polygon records and corner
// lists, reset by moving two marks at the start of every frame (arena_reset), and the
// requests the polygon steps make of it for every corner and polygon. Only render/ and
// its tests include this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "render/render.h"

namespace hvr::detail {

// The arena's capacity (render_arena_bytes unless set up otherwise) is accounted in the
// byte sizes of the original records (22 bytes per PROJ_VERTEX, 16 per VISPOLY, 4 per
// corner reference) whatever the real sizes here; the records themselves live in typed
// pools sized so that the accounting can never run past them (memory.cpp). A request that
// the accounting cannot satisfy at all fails (returns null) instead of overlapping the
// other end; the polygon in progress is then dropped.
inline constexpr int32_t arena_margin = 200;
inline constexpr int32_t proj_vertex_bytes = 22;
inline constexpr int32_t vispoly_bytes = 16;
inline constexpr int32_t corner_bytes = 4;

// Entries of room in the corner and pixel pools past what the accounting allows, so that
// a whole clip list (polygon_steps.h) may be written at the open corner list before it is
// pushed.
inline constexpr int32_t corner_pool_slack = 20;

struct ARENA {
    int32_t capacity = 0;      // accounted bytes; 0 without a set-up (every request fails)
    int32_t low = 0;           // low mark: VISPOLY records and corner lists grow up from 0
    int32_t high = 0;          // high mark: PROJ_VERTEX records grow down from capacity
    int32_t corners_open = 0;  // corners written at the low mark for the polygon in progress
    uint8_t room = 1;          // cleared when the arena is nearly full or a list is full
    uint8_t refused = 0;       // set with room cleared when a request fails (the polygon too)
    PROJ_VERTEX* proj_pool = nullptr;
    PROJ_VERTEX* proj_next = nullptr;  // the next PROJ_VERTEX record handed out
    VISPOLY* vispoly_pool = nullptr;
    VISPOLY* vispoly_next = nullptr;  // the next VISPOLY record handed out
    PROJ_VERTEX** corner_pool = nullptr;
    int32_t ncorner = 0;  // corners accepted so far (start of the open corner list)
    // The whole-pixel x, y of each corner in corner_pool, side by side with it: the outline
    // that the display hooks are handed.
    int16_t* pixel_pool = nullptr;
};

extern ARENA arena;

// Both marks at their ends, the pools empty and no request refused; the room flag is
// render's to set.
void arena_reset();

// Between polygons the open corner list is empty: every polygon's steps end with its list
// accepted or dropped. The requests made at the start of a polygon, before its record is
// taken, rely on that and leave the open list out of their accounting.

// A new PROJ_VERTEX record taken below the high mark, while the corner lists reach up to
// top_of_corners, or null (the room flag cleared) when the accounting cannot satisfy the
// request. The record is not cleared: the caller sets every field of it. Without pools the
// capacity, and so both marks, are 0 (arena_reset, reset_render): the accounting refuses
// every request, and the pools need no test of their own.
//
// First its accounting alone: false (the room flag cleared, the request refused) when the
// record does not fit below the high mark; otherwise the mark is moved and the caller
// takes the record with arena_accounted_proj.
inline bool arena_account_proj_below(int32_t top_of_corners) {
    if (arena.high - proj_vertex_bytes < top_of_corners) {
        arena.room = 0;
        arena.refused = 1;
        return false;
    }
    arena.high -= proj_vertex_bytes;
    if (arena.high - arena_margin <= arena.low) {
        arena.room = 0;
    }
    return true;
}

// The record that arena_account_proj_below has just accounted for. Handed out by a pointer
// of its own rather than an index into the pool: the caller then knows the record exists
// and needs no test of it.
inline PROJ_VERTEX* arena_accounted_proj() {
    return arena.proj_next++;
}

// Then the request as a whole.
inline PROJ_VERTEX* arena_take_proj_below(int32_t top_of_corners) {
    if (!arena_account_proj_below(top_of_corners)) {
        return nullptr;
    }
    return arena_accounted_proj();
}

// The PROJ_VERTEX and VISPOLY records taken this frame.
inline int32_t arena_proj_count() {
    return static_cast<int32_t>(arena.proj_next - arena.proj_pool);
}
inline int32_t arena_vispoly_count() {
    return static_cast<int32_t>(arena.vispoly_next - arena.vispoly_pool);
}

// A new PROJ_VERTEX record (arena_take_proj_below), the open corner list counted.
inline PROJ_VERTEX* arena_take_proj() {
    return arena_take_proj_below(arena.low + arena.corners_open * corner_bytes);
}

// arena_take_proj, the record cleared.
inline PROJ_VERTEX* arena_new_proj() {
    PROJ_VERTEX* p = arena_take_proj();
    if (p != nullptr) {
        *p = PROJ_VERTEX{};
    }
    return p;
}

// A new VISPOLY record whose corner list starts at the low mark, or null (the room flag
// cleared) when the accounting cannot satisfy the request. Only its corner list is set:
// a polygon that is listed has every other field written before its entry is appended,
// and a record of a polygon that fails is never read.
inline VISPOLY* arena_new_vispoly() {
    if (arena.low + vispoly_bytes > arena.high) {
        arena.room = 0;
        arena.refused = 1;
        return nullptr;
    }
    arena.low += vispoly_bytes;
    VISPOLY* v = arena.vispoly_next++;
    v->corners = &arena.corner_pool[arena.ncorner];
    arena.corners_open = 0;
    if (arena.low + arena_margin >= arena.high) {
        arena.room = 0;
    }
    return v;
}

static_assert(offsetof(PROJ_VERTEX, py) == offsetof(PROJ_VERTEX, px) + sizeof(int16_t),
              "a point's pixel position is one x, y pair");

// Appends a corner to the open corner list; false (and the polygon fails) when it would
// reach the PROJ_VERTEX records.
inline bool arena_push_corner(PROJ_VERTEX* p) {
    if (arena.low + (arena.corners_open + 1) * corner_bytes > arena.high) {
        arena.room = 0;
        arena.refused = 1;
        return false;
    }
    const int32_t at = arena.ncorner + arena.corners_open;
    arena.corner_pool[at] = p;
    std::memcpy(&arena.pixel_pool[2 * at], &p->px, 2 * sizeof(int16_t));
    ++arena.corners_open;
    return true;
}

// Where the corner list of the polygon about to start goes, and its pixel outline (the
// open list is empty between polygons).
inline PROJ_VERTEX** arena_corner_space() {
    return &arena.corner_pool[arena.ncorner];
}
inline int16_t* arena_pixel_space() {
    return &arena.pixel_pool[2 * static_cast<ptrdiff_t>(arena.ncorner)];
}

// A polygon's record and its corner list of count corners (at most corner_pool_slack),
// written already with their pixel positions at corners (arena_corner_space, as the
// caller holds it) and arena_pixel_space: the same outcome as arena_new_vispoly, count
// arena_push_corner calls (the first refusal ending the run) and arena_accept_corners. Null when
// the record or the list is refused; a record taken for a refused list stays taken.
inline VISPOLY* arena_list_written_corners(PROJ_VERTEX** corners, int count) {
    const int32_t low = arena.low + vispoly_bytes;
    const int32_t high = arena.high;
    // The common case in one test: with the record clear of the margin, the list (at most
    // corner_pool_slack corners) fits and the room stays.
    static_assert(corner_pool_slack * corner_bytes < arena_margin,
                  "a list that fits the slack lies inside the margin");
    if (low + arena_margin < high) [[likely]] {
        VISPOLY* v = arena.vispoly_next++;
        v->corners = corners;
        arena.low = low + count * corner_bytes;
        arena.ncorner += count;
        return v;
    }
    if (low > high) {
        arena.room = 0;
        arena.refused = 1;
        return nullptr;
    }
    VISPOLY* v = arena.vispoly_next++;
    v->corners = corners;
    if (low + arena_margin >= high) {
        arena.room = 0;
    }
    const int32_t top = low + count * corner_bytes;
    if (top > high) {
        arena.low = low;
        arena.room = 0;
        arena.refused = 1;
        return nullptr;
    }
    arena.low = top;
    arena.ncorner += count;
    return v;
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

// The pixel outline of an accepted corner list.
inline const int16_t* arena_pixels(const VISPOLY* vp) {
    return &arena.pixel_pool[2 * (vp->corners - arena.corner_pool)];
}

}  // namespace hvr::detail

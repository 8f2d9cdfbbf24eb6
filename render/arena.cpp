// The frame arena: one block allocated by setup_render and reset by moving two marks at
// the start of every frame. The marks count the bytes the original records took
// (frame.h); the records live in typed pools inside the block.
#include <cstdint>

#include "render/frame.h"

ARENA arena;

void arena_reset() {
    arena.low = 0;
    arena.high = arena_bytes;
    arena.corners_open = 0;
    arena.nproj = 0;
    arena.nvispoly = 0;
    arena.ncorner = 0;
}

PROJ_VERTEX* arena_new_proj() {
    const int32_t top_of_corners = arena.low + arena.corners_open * corner_bytes;
    if (arena.proj_pool == nullptr || arena.high - proj_vertex_bytes < top_of_corners) {
        arena.room = 0;
        return nullptr;
    }
    arena.high -= proj_vertex_bytes;
    if (arena.high - arena_margin <= arena.low) {
        arena.room = 0;
    }
    PROJ_VERTEX* p = &arena.proj_pool[arena.nproj++];
    *p = PROJ_VERTEX{};
    return p;
}

VISPOLY* arena_new_vispoly() {
    if (arena.vispoly_pool == nullptr || arena.low + vispoly_bytes > arena.high) {
        arena.room = 0;
        return nullptr;
    }
    arena.low += vispoly_bytes;
    if (arena.low + arena_margin >= arena.high) {
        arena.room = 0;
    }
    VISPOLY* v = &arena.vispoly_pool[arena.nvispoly++];
    *v = VISPOLY{};
    v->corners = &arena.corner_pool[arena.ncorner];
    arena.corners_open = 0;
    return v;
}

bool arena_push_corner(PROJ_VERTEX* p) {
    if (arena.low + (arena.corners_open + 1) * corner_bytes > arena.high) {
        arena.room = 0;
        return false;
    }
    arena.corner_pool[arena.ncorner + arena.corners_open] = p;
    ++arena.corners_open;
    return true;
}

void arena_accept_corners() {
    arena.low += arena.corners_open * corner_bytes;
    arena.ncorner += arena.corners_open;
    arena.corners_open = 0;
}

void arena_drop_corners() {
    arena.corners_open = 0;
}

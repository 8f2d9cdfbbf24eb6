// The frame arena (render/internal/arena.h): its state and the reset at the start of
// every frame. Its pools are allocated by setup_render (memory.cpp); the requests, made
// for every corner and polygon, are inline in the header.
#include "render/internal/arena.h"

namespace hvr::detail {

ARENA arena;

void arena_reset() {
    arena.low = 0;
    arena.high = arena.capacity;
    arena.refused = 0;
    arena.corners_open = 0;
    arena.proj_next = arena.proj_pool;
    arena.vispoly_next = arena.vispoly_pool;
    arena.ncorner = 0;
}

}  // namespace hvr::detail

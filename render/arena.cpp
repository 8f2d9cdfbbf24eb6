// The frame arena: one block allocated by setup_render and reset by moving two marks at
// the start of every frame. The marks count the bytes the original records took
// (frame.h); the records live in typed pools inside the block. The requests, made for
// every corner and polygon, are inline in frame.h.
#include <cstdint>

#include "render/frame.h"

namespace hvr {

ARENA arena;

void arena_reset() {
    arena.low = 0;
    arena.high = arena_bytes;
    arena.corners_open = 0;
    arena.nproj = 0;
    arena.nvispoly = 0;
    arena.ncorner = 0;
}

}  // namespace hvr

// The renderer's memory: the frame arena's pools and the two sort lists, allocated once
// by setup_render and released by reset_render, with no allocation while drawing.
#include <cstdio>
#include <cstdlib>

#include "math/tables.h"
#include "render/hooks.h"
#include "render/internal/arena.h"
#include "render/render.h"

namespace hvr {

SORT_ENTRY* visobjs = nullptr;
SORT_ENTRY* vispolys = nullptr;

namespace {

using namespace detail;

// The block behind the arena's pools.
struct ARENA_BLOCK {
    PROJ_VERTEX proj[max_proj_vertices];
    VISPOLY vispoly[max_vispolys];
    PROJ_VERTEX* corner[max_corners + corner_pool_slack];
    int16_t pixel[2 * (max_corners + corner_pool_slack)];
};

ARENA_BLOCK* arena_block = nullptr;

[[noreturn]] void out_of_memory() {
    std::fputs("\nCannot allocate memory for renderer!\n", stdout);
    std::fflush(stdout);
    std::_Exit(3);
}

void release(void* p) {
    if (p != nullptr) {
        render_allocator.release(p);
    }
}

}  // namespace

int16_t setup_render() {
    // The arena: 65 items of 1000 bytes in the original; here the pools behind it.
    arena_block = static_cast<ARENA_BLOCK*>(render_allocator.allocate(1, sizeof(ARENA_BLOCK)));
    if (arena_block == nullptr) {
        out_of_memory();
    }
    vispolys = static_cast<SORT_ENTRY*>(
        render_allocator.allocate(render_list_capacity, sizeof(SORT_ENTRY)));
    if (vispolys == nullptr) {
        release(arena_block);
        arena_block = nullptr;
        out_of_memory();
    }
    visobjs = static_cast<SORT_ENTRY*>(
        render_allocator.allocate(render_list_capacity, sizeof(SORT_ENTRY)));
    if (visobjs == nullptr) {
        release(arena_block);
        arena_block = nullptr;
        release(vispolys);
        vispolys = nullptr;
        out_of_memory();
    }
    arena.proj_pool = arena_block->proj;
    arena.vispoly_pool = arena_block->vispoly;
    arena.corner_pool = arena_block->corner;
    arena.pixel_pool = arena_block->pixel;
    arena_reset();
    npols = 0;
    fill_sqrt();
    fill_sine();
    fill_sclip();
    return 0;
}

void reset_render() {
    arena.proj_pool = nullptr;
    arena.vispoly_pool = nullptr;
    arena.corner_pool = nullptr;
    arena.pixel_pool = nullptr;
    release(arena_block);
    arena_block = nullptr;
    release(vispolys);
    vispolys = nullptr;
    release(visobjs);
    visobjs = nullptr;
    npols = 0;
}

}  // namespace hvr

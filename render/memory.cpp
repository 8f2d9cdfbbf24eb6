// The renderer's memory: the frame arena's pools and the two sort lists, allocated once
// by setup_render (or setup_render_capacity) and released by reset_render, with no
// allocation while drawing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "math/tables.h"
#include "render/hooks.h"
#include "render/internal/arena.h"
#include "render/internal/sort_lists.h"
#include "render/render.h"

namespace hvr {

SORT_ENTRY* visobjs = nullptr;
SORT_ENTRY* vispolys = nullptr;

namespace detail {

int32_t list_capacity = 0;

}  // namespace detail

namespace {

using namespace detail;

// Where each pool lies in the one block behind the arena, for a capacity of bytes: as
// many records of each kind as the accounting could ever take, the corner and pixel pools
// with their slack, one after another.
struct POOL_LAYOUT {
    size_t vispoly = 0, corner = 0, pixel = 0;  // byte offsets (the point pool starts at 0)
    size_t total = 0;
};

size_t aligned(size_t offset, size_t alignment) {
    return (offset + alignment - 1) / alignment * alignment;
}

POOL_LAYOUT pool_layout(int32_t bytes) {
    const size_t points = static_cast<size_t>(bytes / proj_vertex_bytes);
    const size_t records = static_cast<size_t>(bytes / vispoly_bytes);
    const size_t corners = static_cast<size_t>(bytes / corner_bytes + corner_pool_slack);
    POOL_LAYOUT l;
    l.vispoly = aligned(points * sizeof(PROJ_VERTEX), alignof(VISPOLY));
    l.corner = aligned(l.vispoly + records * sizeof(VISPOLY), alignof(PROJ_VERTEX*));
    l.pixel = aligned(l.corner + corners * sizeof(PROJ_VERTEX*), alignof(int16_t));
    l.total = l.pixel + 2 * corners * sizeof(int16_t);
    return l;
}

// What one set-up holds.
struct RENDER_MEMORY {
    unsigned char* block = nullptr;  // the arena's pools
    SORT_ENTRY* vispolys = nullptr;
    SORT_ENTRY* visobjs = nullptr;
};

unsigned char* arena_block = nullptr;

void release(void* p) {
    if (p != nullptr) {
        render_allocator.release(p);
    }
}

// The arena block, then vispolys, then visobjs; false when one cannot be had, after
// releasing those that were (the arena block first).
bool allocate(int32_t bytes, int32_t entries, RENDER_MEMORY* m) {
    m->block = static_cast<unsigned char*>(render_allocator.allocate(1, pool_layout(bytes).total));
    if (m->block == nullptr) {
        return false;
    }
    m->vispolys = static_cast<SORT_ENTRY*>(
        render_allocator.allocate(static_cast<size_t>(entries), sizeof(SORT_ENTRY)));
    if (m->vispolys == nullptr) {
        release(m->block);
        return false;
    }
    m->visobjs = static_cast<SORT_ENTRY*>(
        render_allocator.allocate(static_cast<size_t>(entries), sizeof(SORT_ENTRY)));
    if (m->visobjs == nullptr) {
        release(m->block);
        release(m->vispolys);
        return false;
    }
    return true;
}

// Puts new memory in place of an earlier set-up's, then fills the lookup tables.
void install(const RENDER_MEMORY& m, int32_t bytes, int32_t entries) {
    reset_render();
    const POOL_LAYOUT l = pool_layout(bytes);
    arena_block = m.block;
    arena.proj_pool = reinterpret_cast<PROJ_VERTEX*>(m.block);
    arena.vispoly_pool = reinterpret_cast<VISPOLY*>(m.block + l.vispoly);
    arena.corner_pool = reinterpret_cast<PROJ_VERTEX**>(m.block + l.corner);
    arena.pixel_pool = reinterpret_cast<int16_t*>(m.block + l.pixel);
    arena.capacity = bytes;
    arena_reset();
    vispolys = m.vispolys;
    visobjs = m.visobjs;
    list_capacity = entries;
    npols = 0;
    unlisted = 0;
    fill_sqrt();
    fill_sine();
    fill_sclip();
}

}  // namespace

int16_t setup_render() {
    RENDER_MEMORY m;
    if (!allocate(render_arena_bytes, render_list_capacity, &m)) {
        std::fputs("\nCannot allocate memory for renderer!\n", stdout);
        std::fflush(stdout);
        std::_Exit(3);
    }
    install(m, render_arena_bytes, render_list_capacity);
    return 0;
}

int16_t setup_render_capacity(int32_t arena_bytes, int32_t list_entries) {
    if (arena_bytes < render_arena_bytes || arena_bytes > render_max_arena_bytes ||
        list_entries < render_list_capacity || list_entries > render_max_list_entries) {
        return -1;
    }
    RENDER_MEMORY m;
    if (!allocate(arena_bytes, list_entries, &m)) {
        return -2;
    }
    install(m, arena_bytes, list_entries);
    return 0;
}

void reset_render() {
    arena.proj_pool = nullptr;
    arena.vispoly_pool = nullptr;
    arena.corner_pool = nullptr;
    arena.pixel_pool = nullptr;
    arena.capacity = 0;
    arena_reset();  // both marks at 0: every request of the arena is then refused
    release(arena_block);
    arena_block = nullptr;
    release(vispolys);
    vispolys = nullptr;
    release(visobjs);
    visobjs = nullptr;
    list_capacity = 0;
    npols = 0;
}

}  // namespace hvr

// The frame's two sort lists (visobjs, vispolys): their capacity and the append that
// every entry of a frame goes through. Only render/ and its tests include this.
#pragma once

#include <cstdint>

#include "render/internal/arena.h"
#include "render/render.h"

namespace hvr::detail {

// Appends to the list being filled; the entry past the capacity is refused and ends
// gathering.
inline void append(SORT_ENTRY* list, void* ref, int32_t key, uint8_t is_object) {
    const int at = npols;
    if (at >= render_list_capacity) {
        arena.room = 0;
        return;
    }
    list[at].ref = ref;
    list[at].key = key;
    list[at].is_object = is_object;
    npols = static_cast<int16_t>(at + 1);
}

}  // namespace hvr::detail

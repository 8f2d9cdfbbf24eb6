// The frame's two sort lists (visobjs, vispolys): their capacity, the append that every
// entry of a frame goes through, and the count of polygons the frame left out
// (unlisted_polygons). Only render/ and its tests include this.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "objects/objects.h"
#include "render/internal/arena.h"
#include "render/render.h"

namespace hvr::detail {

// Entries of each list (render_list_capacity unless set up otherwise; 0 without a set-up,
// when every append is refused).
extern int32_t list_capacity;
// Polygons left out of the frame being drawn (render.h, unlisted_polygons).
extern int32_t unlisted;

// Counts the polygons never reached when the room has run out in an object's polygon
// loop, and the one in progress when a request of it was refused.
inline void count_left_out(int32_t unreached) {
    unlisted += unreached + arena.refused;
    arena.refused = 0;
}

// Appends to the list being filled; the entry past the capacity is refused, counted as
// left out (an object sorted as a unit with all its polygons) and ends gathering.
inline void append(SORT_ENTRY* list, void* ref, int32_t key, uint8_t is_object) {
    const int32_t at = npols;
    if (at >= list_capacity) {
        arena.room = 0;
        unlisted += is_object ? static_cast<const OBJECT*>(ref)->npolygons : 1;
        return;
    }
    list[at].ref = ref;
    // The key and the object flag in one 8-byte store, the padding after them cleared.
    static_assert(offsetof(SORT_ENTRY, is_object) == offsetof(SORT_ENTRY, key) + 4 &&
                      sizeof(SORT_ENTRY) == offsetof(SORT_ENTRY, key) + 8,
                  "an entry's key and flag are its last 8 bytes");
    const uint64_t key_and_flag =
        std::endian::native == std::endian::little
            ? static_cast<uint32_t>(key) | uint64_t{is_object} << 32
            : uint64_t{static_cast<uint32_t>(key)} << 32 | uint64_t{is_object} << 24;
    std::memcpy(reinterpret_cast<unsigned char*>(&list[at]) + offsetof(SORT_ENTRY, key),
                &key_and_flag, sizeof key_and_flag);
    npols = at + 1;
}

}  // namespace hvr::detail

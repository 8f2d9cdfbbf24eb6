// The render entry: renderer memory, the two-pass polygon lists, depth keys (sorted by
// render/depth_sort.cpp) and the hand-over of each polygon to the display hooks.
//
// One frame: cull whole objects; run every polygon of the survivors through the geometry
// (back face, depth pass, hither pass, edge clipping) into a VISPOLY record with a depth
// key and a display colour; objects marked SORT_BY_OBJECT take a single entry in the
// first list and are expanded, their polygons sorted among themselves, in the second;
// then draw the second list in order, farthest first.
#include <cstdio>
#include <cstdlib>

#include "colour/colour.h"
#include "display/glue.h"
#include "math/fixed.h"
#include "math/tables.h"
#include "render/depth_sort.h"
#include "render/frame.h"
#include "render/hooks.h"

namespace hvr {

SORT_ENTRY* visobjs = nullptr;
SORT_ENTRY* vispolys = nullptr;
int16_t npols = 0;
uint16_t current_sorting = 0;

namespace {

void* heap_allocate(size_t count, size_t size) {
    return std::calloc(count, size);
}

void heap_release(void* p) {
    std::free(p);
}

}  // namespace

const RENDER_HOOKS default_render_hooks = {user_setup_blitter, user_render_poly, user_reset_blitter,
                                           user_poly_color};
RENDER_HOOKS render_hooks = default_render_hooks;
const RENDER_ALLOCATOR default_render_allocator = {heap_allocate, heap_release};
RENDER_ALLOCATOR render_allocator = default_render_allocator;

namespace {

// The block behind the arena's pools.
struct ARENA_BLOCK {
    PROJ_VERTEX proj[max_proj_vertices];
    VISPOLY vispoly[max_vispolys];
    PROJ_VERTEX* corner[max_corners + corner_pool_slack];
    int16_t pixel[2 * (max_corners + corner_pool_slack)];
};

ARENA_BLOCK* arena_block = nullptr;
int16_t point_buffer[2 * render_max_outline] = {};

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

// Appends to the list being filled; the 1501st entry is refused and ends gathering.
void append(SORT_ENTRY* list, void* ref, int32_t key, uint8_t is_object) {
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
    vp->display_color = render_hooks.poly_color(p, p->color, key);
    append(list, vp, key, 0);
}

// The common case: every corner in front of the near plane (walked by walk_corners into
// the open corner list), at most clip_list_capacity of them.
void process_in_front(POLY* p, PROJ_VERTEX** corners, int16_t* pixels, CORNER_WALK w,
                      SORT_ENTRY* list) {
    const int n = p->npoints;
    const bool roomy = arena_roomy_for(n);
    if (w.missing && !complete_corners(p, corners, pixels, &w, roomy)) {
        return;
    }
    if (w.and_code != 0) {
        return;
    }
    VISPOLY* vp = roomy ? arena_new_vispoly_unchecked() : arena_new_vispoly();
    if (vp == nullptr) {
        return;
    }
    const bool keyed_by_depth = (current_sorting & (SORT_AVERAGE | SORT_CONSTANT)) == 0;
    if (w.or_code != 0 || !keyed_by_depth) {
        for (int k = 0; k < n; ++k) {
            clip.entries[k] = corners[k];
        }
        clip.count = n;
        clip.or_code = w.or_code;
        clip.and_code = w.and_code;
        clip.overflow = 0;
    }
    const int32_t key = keyed_by_depth ? w.deepest : depth_key(clip);
    vp->poly = p;
    vp->sort_depth = key;
    int count = n;
    if (w.or_code == 0) {
        // The corner list and its pixel outline are written already.
        if (roomy) {
            arena.corners_open = n;
        } else if (!arena_push_written_corners(n)) {
            arena_drop_corners();
            return;
        }
    } else {
        count = clip_into_corners(n);
        if (count < 0) {
            return;
        }
    }
    list_polygon(p, vp, count, key, list);
}

// True when the polygon goes no further than the back-face test.
inline bool faces_away(const POLY* p) {
    const int n = p->npoints;
    return n < 1 || (n >= 3 && back_face(p));
}

// A polygon that faces the eye, from the depth pass on.
void process_facing(POLY* p, SORT_ENTRY* list) {
    const int n = p->npoints;
    if (n <= clip_list_capacity && arena.corner_pool != nullptr) {
        PROJ_VERTEX** corners = arena_corner_space();
        int16_t* pixels = arena_pixel_space();
        const CORNER_WALK w = walk_corners(p, corners, pixels);
        if (!depth_passes(w.all_z)) {
            return;
        }
        if ((w.any_z & Z_NEAR) == 0) {
            process_in_front(p, corners, pixels, w, list);
            return;
        }
    } else {
        uint8_t any_near = 0;
        if (!depth_pass(p, &any_near)) {
            return;
        }
    }
    // Some corner nearer than the near plane, or more corners than a clip list holds.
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

// submit_poly for a record that render made: its pixel outline (arena_pixels) is in the
// arena already, handed over as it is (copied in reverse for a mirrored view).
void submit_listed(const VISPOLY* vp, const int16_t* pixels, int32_t key, bool reverse) {
    const int count = vp->count;
    if (count < 1 || count > render_max_outline) {
        return;
    }
    if (reverse) {
        for (int k = 0; k < count; ++k) {
            point_buffer[2 * k] = pixels[2 * (count - 1 - k)];
            point_buffer[2 * k + 1] = pixels[2 * (count - 1 - k) + 1];
        }
        pixels = point_buffer;
    }
    render_hooks.render_poly(count, pixels, vp->display_color, key);
}

void process_object(OBJECT* obj, SORT_ENTRY* list) {
    for (VERTEX *v = obj->vertices, *const end = v + obj->nvertices; v < end; ++v) {
        v->proj = nullptr;
        v->depth_valid = 0;
    }
    POLY* const first = obj->polygons;
    POLY* const end = first + obj->npolygons;
    // With the room already gone (the second pass after the first ran out, or a list
    // filled by objects sorted as units), only the first polygon is processed: the frame
    // stops after any polygon that leaves the room clear, a back face included.
    if (!arena.room) {
        if (first < end && !faces_away(first)) {
            process_facing(first, list);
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
        process_facing(p, list);
        if (!arena.room) {
            return;
        }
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

void render(OBJLIST* list, VIEW* view) {
    arena_reset();
    load_frame_constants(view);
    wireframe = (view->flags & VIEW_WIREFRAME) ? 1 : 0;
    set_light_position(view->lx, view->ly, view->lz);

    // First pass.
    bool any_object = false;  // an object sorted as a unit is listed
    npols = 0;
    arena.room = 1;
    for (OBJECT* obj = list != nullptr ? list->first : nullptr; obj != nullptr; obj = obj->next) {
        if (object_test(obj) != 0) {
            continue;
        }
        current_sorting = obj->sorting;
        if (obj->sorting & SORT_BY_OBJECT) {
            any_object = true;
            append(visobjs, obj, object_depth(obj->world_sort_point), 1);
        } else {
            process_object(obj, visobjs);
            if (!arena.room) {
                break;
            }
        }
    }
    if (npols > 1) {
        sort_range(visobjs, 0, npols - 1);
    }

    // Second pass. With no object to expand it would copy the first list entry by entry:
    // the two lists change places instead.
    const int n = npols;
    if (!any_object) {
        SORT_ENTRY* const first = visobjs;
        visobjs = vispolys;
        vispolys = first;
    }
    npols = any_object ? 0 : static_cast<int16_t>(n);
    for (int i = 0; any_object && i < n; ++i) {
        const SORT_ENTRY e = visobjs[i];
        if (!e.is_object) {
            append(vispolys, e.ref, e.key, 0);
            continue;
        }
        OBJECT* obj = static_cast<OBJECT*>(e.ref);
        const int s = npols;
        current_sorting = obj->sorting;
        process_object(obj, vispolys);
        // What was listed before the room ran out is still sorted and drawn.
        if (npols - s > 1) {
            sort_range(vispolys, s, npols - 1);
        }
        if (!arena.room) {
            break;
        }
    }

    // Only 0 (no mirror) and 3 (both) keep the stored order; every other value reverses it.
    const bool reverse = frame.orientation != 0 && frame.orientation != 3;
    render_hooks.setup_blitter();
    // The records are read in depth order, from all over the arena, after the fills have
    // pushed them out of the first-level cache: the next ones are asked for early, the
    // record four ahead and the outline two ahead. The list, its length and the pools are
    // held here: the hooks do not change them, but the compiler would read them again
    // after every call.
    const SORT_ENTRY* const drawn = vispolys;
    const int count = npols;
    PROJ_VERTEX* const* const corner_pool = arena.corner_pool;
    const int16_t* const pixel_pool = arena.pixel_pool;
    // arena_pixels, from the pools held here.
    auto outline = [corner_pool, pixel_pool](const SORT_ENTRY& e) {
        const auto* vp = static_cast<const VISPOLY*>(e.ref);
        return &pixel_pool[2 * (vp->corners - corner_pool)];
    };
    auto submit = [&](const SORT_ENTRY& e) {
        submit_listed(static_cast<const VISPOLY*>(e.ref), outline(e), e.key, reverse);
    };
    int i = 0;
    for (; i + 4 < count; ++i) {
        __builtin_prefetch(drawn[i + 4].ref);
        __builtin_prefetch(outline(drawn[i + 2]));
        submit(drawn[i]);
    }
    for (; i < count; ++i) {
        if (i + 2 < count) {
            __builtin_prefetch(outline(drawn[i + 2]));
        }
        submit(drawn[i]);
    }
    render_hooks.reset_blitter();
}

void submit_poly(VISPOLY* vp, int32_t key) {
    const int count = vp->count;
    if (count < 1 || count > render_max_outline) {
        return;  // never listed by render; a hand-made record must fit the point buffer
    }
    // Only 0 (no mirror) and 3 (both) keep the stored order; every other value reverses it.
    const bool reverse = frame.orientation != 0 && frame.orientation != 3;
    for (int k = 0; k < count; ++k) {
        const PROJ_VERTEX* p = vp->corners[reverse ? count - 1 - k : k];
        point_buffer[2 * k] = to_pixel(p->sx);
        point_buffer[2 * k + 1] = to_pixel(p->sy);
    }
    render_hooks.render_poly(count, point_buffer, vp->display_color, key);
}

}  // namespace hvr

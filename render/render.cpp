// The render entry: one frame of an object list as seen by a camera.
//
// Cull whole objects; run every polygon of the survivors through the polygon loop
// (polygons.cpp) into a VISPOLY record with a depth key and a display colour; objects
// marked SORT_BY_OBJECT take a single entry in the first list and are expanded, their
// polygons sorted among themselves, in the second; then hand the second list, farthest
// first, to the display hooks.
#include <cstdint>

#include "colour/colour.h"
#include "display/glue.h"
#include "render/hooks.h"
#include "render/internal/arena.h"
#include "render/internal/depth_sort.h"
#include "render/internal/frame_constants.h"
#include "render/internal/hook_calls.h"
#include "render/internal/object_test.h"
#include "render/internal/polygon_steps.h"
#include "render/internal/polygons.h"
#include "render/internal/sort_lists.h"
#include "render/render.h"

namespace hvr {

int32_t npols = 0;

namespace detail {

int32_t unlisted = 0;

}  // namespace detail

namespace {

using namespace detail;

int16_t point_buffer[2 * render_max_outline] = {};

// A listed record's pixel outline (arena_pixels), handed over as it is (copied in reverse
// for a mirrored view): the points submit_poly would make from its corners. A record
// listed by render has 1 to render_max_outline corners (at most clip_list_capacity before
// the window-edge clipper, which never makes more): only the copy into the point buffer
// tests the count again.
[[gnu::always_inline]] inline void submit_listed(const VISPOLY* vp, const int16_t* pixels,
                                                 int32_t key, bool reverse) {
    static_assert(clip_list_capacity <= render_max_outline, "a clip list fits the point buffer");
    const int count = vp->count;
    if (reverse) {
        if (count < 1 || count > render_max_outline) {
            return;
        }
        for (int k = 0; k < count; ++k) {
            point_buffer[2 * k] = pixels[2 * (count - 1 - k)];
            point_buffer[2 * k + 1] = pixels[2 * (count - 1 - k) + 1];
        }
        pixels = point_buffer;
    }
    call_render_poly(count, pixels, vp->display_color, key);
}

// The polygons of the objects from obj on that pass the whole-object test: what the first
// pass did not reach.
int32_t polygons_from(const OBJECT* obj) {
    int32_t total = 0;
    for (; obj != nullptr; obj = obj->next) {
        if (object_test(obj) == 0) {
            total += obj->npolygons;
        }
    }
    return total;
}

// The polygons of entries from..count - 1 of a first-pass list: what the second pass did
// not reach.
int32_t polygons_listed(const SORT_ENTRY* list, int from, int count) {
    int32_t total = 0;
    for (int i = from; i < count; ++i) {
        total += list[i].is_object ? static_cast<const OBJECT*>(list[i].ref)->npolygons : 1;
    }
    return total;
}

// Only 0 (no mirror) and 3 (both) keep the stored order; every other value reverses it.
bool reversed_winding() {
    return frame.orientation != 0 && frame.orientation != 3;
}

}  // namespace

void render(OBJLIST* list, VIEW* view) {
    arena_reset();
    load_frame_constants(view);
    wireframe = (view->flags & VIEW_WIREFRAME) ? 1 : 0;
    set_light_position(view->lx, view->ly, view->lz);

    // First pass.
    bool any_object = false;  // an object sorted as a unit is listed
    npols = 0;
    unlisted = 0;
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
                unlisted += polygons_from(obj->next);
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
    npols = any_object ? 0 : n;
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
            unlisted += polygons_listed(visobjs, i + 1, n);
            break;
        }
    }

    const bool reverse = reversed_winding();
    render_hooks.setup_blitter();
    // The records are read in depth order, from all over the arena, after the fills have
    // pushed them out of the cache: the record four ahead and its outline two ahead are
    // asked for early. Within the noise for frames of the default capacity, this takes
    // 8% to 18% off frames of 5,000 to 50,000 polygons (BM_polygon_count_large). The list,
    // its length and the arena's pools are held here: the hooks do not change them, but
    // the compiler would read them again after every call. The outline asked for two ahead
    // is the one handed over two records later; the last four records, with fewer ahead
    // of them, are drawn in a loop of their own.
    const SORT_ENTRY* const drawn = vispolys;
    const int count = npols;
    PROJ_VERTEX** const corner_pool = arena.corner_pool;
    const int16_t* const pixel_pool = arena.pixel_pool;
    const auto pixels_of = [&](const SORT_ENTRY& e) {
        return &pixel_pool[2 * (static_cast<const VISPOLY*>(e.ref)->corners - corner_pool)];
    };
    int i = 0;
    if (count > 4) {
        const int16_t* now = pixels_of(drawn[0]);
        const int16_t* next = pixels_of(drawn[1]);
        for (; i + 4 < count; ++i) {
            __builtin_prefetch(drawn[i + 4].ref);
            const int16_t* const ahead = pixels_of(drawn[i + 2]);
            __builtin_prefetch(ahead);
            submit_listed(static_cast<const VISPOLY*>(drawn[i].ref), now, drawn[i].key, reverse);
            now = next;
            next = ahead;
        }
    }
    for (; i < count; ++i) {
        if (i + 2 < count) {
            __builtin_prefetch(pixels_of(drawn[i + 2]));
        }
        submit_listed(static_cast<const VISPOLY*>(drawn[i].ref), pixels_of(drawn[i]), drawn[i].key,
                      reverse);
    }
    render_hooks.reset_blitter();
}

void submit_poly(VISPOLY* vp, int32_t key) {
    const int count = vp->count;
    if (count < 1 || count > render_max_outline) {
        return;  // never listed by render; a hand-made record must fit the point buffer
    }
    const bool reverse = reversed_winding();
    for (int k = 0; k < count; ++k) {
        const PROJ_VERTEX* p = vp->corners[reverse ? count - 1 - k : k];
        point_buffer[2 * k] = to_pixel(p->sx);
        point_buffer[2 * k + 1] = to_pixel(p->sy);
    }
    render_hooks.render_poly(count, point_buffer, vp->display_color, key);
}

int32_t unlisted_polygons() {
    return unlisted;
}

}  // namespace hvr

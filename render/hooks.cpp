// The renderer's outward calls (render/hooks.h), starting as the display glue, the colour
// module and the standard heap.
#include "render/hooks.h"

#include <cstdlib>

#include "colour/colour.h"
#include "display/glue.h"

namespace hvr {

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

}  // namespace hvr

/// \file
/// The calls render() makes out of the renderer, gathered so that tests can watch them:
/// by default the display glue and the colour module, and the standard heap for the
/// renderer's one-time allocations.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hvr {

struct POLY;

struct RENDER_HOOKS {
    void (*setup_blitter)();
    void (*render_poly)(int count, const int16_t* points, uint16_t color, int32_t key);
    void (*reset_blitter)();
    uint16_t (*poly_color)(const POLY* p, uint16_t color, int32_t key);
};
/// Starts as user_setup_blitter, user_render_poly, user_reset_blitter, user_poly_color.
extern RENDER_HOOKS render_hooks;
extern const RENDER_HOOKS default_render_hooks;

struct RENDER_ALLOCATOR {
    void* (*allocate)(size_t count, size_t size);  ///< zero-filled, like calloc
    void (*release)(void* p);
};
/// Starts as calloc and free; used only by setup_render and reset_render.
extern RENDER_ALLOCATOR render_allocator;
extern const RENDER_ALLOCATOR default_render_allocator;

}  // namespace hvr

/// \file
/// The calls render() makes out of the renderer, gathered so that tests can watch them:
/// by default the display glue and the colour module, and the standard heap for the
/// renderer's one-time allocations.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hvr {

struct POLY;

/// The display and colour calls of render, in the order of a frame.
struct RENDER_HOOKS {
    /// Before the frame's polygons (user_setup_blitter).
    void (*setup_blitter)();
    /// One polygon: count screen points (x, y pairs), its display colour and sort key
    /// (user_render_poly).
    void (*render_poly)(int count, const int16_t* points, uint16_t color, int32_t key);
    /// After the frame's polygons (user_reset_blitter).
    void (*reset_blitter)();
    /// The display colour of polygon p with colour word color and sort depth key
    /// (user_poly_color).
    uint16_t (*poly_color)(const POLY* p, uint16_t color, int32_t key);
};
/// Starts as user_setup_blitter, user_render_poly, user_reset_blitter, user_poly_color.
extern RENDER_HOOKS render_hooks;
/// The four default calls, for putting render_hooks back.
extern const RENDER_HOOKS default_render_hooks;

/// Where setup_render gets its memory and reset_render returns it.
struct RENDER_ALLOCATOR {
    void* (*allocate)(size_t count, size_t size);  ///< zero-filled, like calloc; none on failure
    void (*release)(void* p);                      ///< frees what allocate gave, like free
};
/// Starts as calloc and free; used only by setup_render and reset_render.
extern RENDER_ALLOCATOR render_allocator;
/// calloc and free, for putting render_allocator back.
extern const RENDER_ALLOCATOR default_render_allocator;

}  // namespace hvr

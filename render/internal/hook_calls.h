// The calls of the display hooks made for every polygon. In the browser a call through a
// function pointer is checked against the callee's type each time, dearer than a call by
// name: there the default hooks are called by name while they are the ones set. Only
// render/ includes this.
#pragma once

#include <cstdint>

#include "colour/colour.h"
#include "display/glue.h"
#include "render/hooks.h"

namespace hvr::detail {

inline uint16_t call_poly_color(const POLY* p, uint16_t colour, int32_t key) {
#if defined(__wasm__)
    if (render_hooks.poly_color == &user_poly_color) {
        return user_poly_color(p, colour, key);
    }
#endif
    return render_hooks.poly_color(p, colour, key);
}

inline void call_render_poly(int count, const int16_t* points, uint16_t colour, int32_t key) {
#if defined(__wasm__)
    if (render_hooks.render_poly == &user_render_poly) {
        user_render_poly(count, points, colour, key);
        return;
    }
#endif
    render_hooks.render_poly(count, points, colour, key);
}

}  // namespace hvr::detail

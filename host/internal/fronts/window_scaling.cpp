// How the picture fills the window: the window's size for a mode and the picture drawn
// into the window's largest centred 4:3 area, sharp at any size.
#include <SDL.h>

#include <algorithm>

#include "host/internal/fronts/layout.h"
#include "host/internal/fronts/window_internal.h"

namespace hvr {
namespace window_detail {

// The window size for a mode: 320 x 200 at 320 x 240 times the scale; 640 x 480 at a
// whole multiple so that its pixels stay sharp.
void window_size_for(int width, int scale, int* ww, int* wh) {
    if (width > 320) {
        const int k = std::max(1, scale / 2);
        *ww = 640 * k;
        *wh = 480 * k;
    } else {
        *ww = 320 * scale;
        *wh = 240 * scale;
    }
}

// Draws the picture into the largest centred 4:3 area. When that area is not a whole
// multiple of the picture, the picture is first enlarged by whole factors (nearest)
// and then brought to size with linear filtering, so every pixel keeps its share.
void draw(sdl_view* v) {
    SDL_SetRenderDrawColor(v->renderer, 0, 0, 0, 255);
    SDL_RenderClear(v->renderer);
    if (v->picture == nullptr) {
        return;
    }
    int ow = 0;
    int oh = 0;
    SDL_GetRendererOutputSize(v->renderer, &ow, &oh);
    const picture_area a = fit_4_3(ow, oh);
    if (a.w <= 0 || a.h <= 0) {
        return;
    }
    const SDL_Rect dst = {a.x, a.y, a.w, a.h};
    const bool whole = a.w % v->tex_width == 0 && a.h % v->tex_height == 0;
    if (whole || !v->targets) {
        SDL_RenderCopy(v->renderer, v->picture, nullptr, &dst);
        return;
    }
    const int kx = std::clamp((a.w + v->tex_width - 1) / v->tex_width, 1, 8);
    const int ky = std::clamp((a.h + v->tex_height - 1) / v->tex_height, 1, 8);
    if (v->sharp == nullptr || v->sharp_width != v->tex_width * kx ||
        v->sharp_height != v->tex_height * ky) {
        if (v->sharp != nullptr) {
            SDL_DestroyTexture(v->sharp);
        }
        v->sharp_width = v->tex_width * kx;
        v->sharp_height = v->tex_height * ky;
        v->sharp = SDL_CreateTexture(v->renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET,
                                     v->sharp_width, v->sharp_height);
        if (v->sharp == nullptr) {
            v->targets = false;
            SDL_RenderCopy(v->renderer, v->picture, nullptr, &dst);
            return;
        }
        SDL_SetTextureScaleMode(v->sharp, SDL_ScaleModeLinear);
    }
    SDL_SetRenderTarget(v->renderer, v->sharp);
    SDL_RenderCopy(v->renderer, v->picture, nullptr, nullptr);
    SDL_SetRenderTarget(v->renderer, nullptr);
    SDL_RenderCopy(v->renderer, v->sharp, nullptr, &dst);
}

}  // namespace window_detail
}  // namespace hvr

// The renderer: its set-up, the render entry that draws one frame, and the per-frame
// records it leaves. After render() the polygon list describes the frame just drawn until
// the next render(); picking (where_screen_pt) reads it.
#pragma once

#include <cstdint>

#include "objects/objects.h"
#include "render/view.h"

namespace hvr {

// A transformed point of the current frame. Vertices refer to theirs through VERTEX::proj;
// clipping makes further records that belong to no vertex.
struct PROJ_VERTEX {
    int32_t vx = 0, vy = 0;  // view x, y scaled by the projection scales / 2^14
    int32_t vz = 0;          // view depth x 4
    int32_t sx = 0, sy = 0;  // screen column and row x 4
    int16_t px = 0, py = 0;  // sx and sy rounded to whole pixels, set with them by render
    uint8_t outcode = 0;     // window outcode, valid once projected
    uint8_t projected = 0;   // 1 when sx, sy and outcode are valid
};

// Window outcode bits (PROJ_VERTEX::outcode).
inline constexpr uint8_t OUT_LEFT = 0x01;
inline constexpr uint8_t OUT_RIGHT = 0x02;
inline constexpr uint8_t OUT_TOP = 0x04;
inline constexpr uint8_t OUT_BOTTOM = 0x08;

// Depth code bits (VERTEX::z_outcode).
inline constexpr uint8_t Z_NEAR = 0x01;
inline constexpr uint8_t Z_FAR = 0x02;

// One polygon that will be drawn: the source polygon and its clipped outline.
struct VISPOLY {
    POLY* poly = nullptr;
    int16_t count = 0;           // corners after clipping
    uint16_t display_color = 0;  // from user_poly_color
    int32_t sort_depth = 0;      // depth key, view depth x 4; larger is farther
    PROJ_VERTEX** corners = nullptr;
};

// A sort list entry: a polygon record, or (first pass only) an object sorted as a unit.
struct SORT_ENTRY {
    void* ref = nullptr;  // VISPOLY* or OBJECT*
    int32_t key = 0;
    uint8_t is_object = 0;
};

// Capacity of each sort list.
inline constexpr int render_list_capacity = 1500;
// Capacity of the point buffer handed to user_render_poly; longer outlines are not listed.
inline constexpr int render_max_outline = 30;

extern SORT_ENTRY* visobjs;   // first pass: objects sorted as a unit and polygons
extern SORT_ENTRY* vispolys;  // second pass: the frame's polygons in drawing order
extern int16_t npols;         // entries of the list being filled; after render, of vispolys

// Allocates the renderer's memory and fills the lookup tables. Called once at start-up
// before any camera factors are computed. On allocation failure the program ends
// (status 3). Returns 0.
int16_t setup_render();
// Releases the frame arena, vispolys and visobjs.
void reset_render();
// Draws one frame of list as seen by view on the current draw page: every listed polygon
// goes to user_render_poly, farthest first, with the points submit_poly would make.
void render(OBJLIST* list, VIEW* view);
// Hands one polygon record to user_render_poly: its corners' whole-pixel positions, in
// reverse order for a camera mirrored on one axis. A record of more corners than the point
// buffer holds (render_max_outline), or of none, is not handed over.
void submit_poly(VISPOLY* vp, int32_t key);

}  // namespace hvr

/// \file
/// The renderer: its set-up, the render entry that draws one frame, and the per-frame
/// records it leaves. After render() the polygon list describes the frame just drawn until
/// the next render(); picking (where_screen_pt) reads it.
#pragma once

#include <cstdint>

#include "objects/objects.h"
#include "render/view.h"

namespace hvr {

/// A transformed point of the current frame. Vertices refer to theirs through VERTEX::proj;
/// clipping makes further records that belong to no vertex.
struct PROJ_VERTEX {
    int32_t vx = 0;         ///< view x scaled by the horizontal projection scale / 2^14
    int32_t vy = 0;         ///< view y scaled by the vertical projection scale / 2^14
    int32_t vz = 0;         ///< view depth x 4
    int32_t sx = 0;         ///< screen column x 4
    int32_t sy = 0;         ///< screen row x 4
    int16_t px = 0;         ///< sx rounded to a whole pixel, set with it by render
    int16_t py = 0;         ///< sy rounded to a whole pixel, set with it by render
    uint8_t outcode = 0;    ///< window outcode, valid once projected
    uint8_t projected = 0;  ///< 1 when sx, sy and outcode are valid
};

// Window outcode bits (PROJ_VERTEX::outcode).
inline constexpr uint8_t OUT_LEFT = 0x01;    ///< left of the window
inline constexpr uint8_t OUT_RIGHT = 0x02;   ///< right of the window
inline constexpr uint8_t OUT_TOP = 0x04;     ///< above the window
inline constexpr uint8_t OUT_BOTTOM = 0x08;  ///< below the window

// Depth code bits (VERTEX::z_outcode).
inline constexpr uint8_t Z_NEAR = 0x01;  ///< nearer than hither
inline constexpr uint8_t Z_FAR = 0x02;   ///< beyond yon

/// One polygon that will be drawn: the source polygon and its clipped outline.
struct VISPOLY {
    POLY* poly = nullptr;             ///< the object's polygon
    int16_t count = 0;                ///< corners after clipping
    uint16_t display_color = 0;       ///< from user_poly_color
    int32_t sort_depth = 0;           ///< depth key, view depth x 4; larger is farther
    PROJ_VERTEX** corners = nullptr;  ///< count clipped corners, in the frame arena
};

/// A sort list entry: a polygon record, or (first pass only) an object sorted as a unit.
struct SORT_ENTRY {
    void* ref = nullptr;    ///< VISPOLY* or OBJECT*
    int32_t key = 0;        ///< depth key, view depth x 4; larger is farther
    uint8_t is_object = 0;  ///< 1 when ref is an OBJECT
};

/// The renderer's capacity as setup_render sets it up: the frame arena's bytes and the
/// entries of each sort list. The arena is accounted in the byte sizes of the original
/// records, whatever their size here: 22 bytes for each point a frame makes (a vertex seen,
/// or a point made by clipping), 16 for each polygon record and 4 for each of its corners.
/// A frame whose arena comes within 200 bytes of full, or whose list is full, stops after
/// the polygon in progress and draws what it has listed (unlisted_polygons tells how much
/// it left out). A mesh whose quads share their corners takes about 55 bytes a quad (16 for
/// the record, 16 for its corners, 22 for the one new point most quads bring): some 1,150
/// quads fit the default arena.
inline constexpr int32_t render_arena_bytes = 65000;
/// Entries of each sort list as setup_render sets them up.
inline constexpr int render_list_capacity = 1500;
/// The largest arena setup_render_capacity accepts, in the accounted bytes (64 MiB).
inline constexpr int32_t render_max_arena_bytes = int32_t{1} << 26;
/// The longest sort lists setup_render_capacity accepts (4,194,304 entries each).
inline constexpr int32_t render_max_list_entries = int32_t{1} << 22;
/// Capacity of the point buffer handed to user_render_poly; longer outlines are not listed.
inline constexpr int render_max_outline = 30;

extern SORT_ENTRY* visobjs;   ///< first pass: objects sorted as a unit and polygons
extern SORT_ENTRY* vispolys;  ///< second pass: the frame's polygons in drawing order
/// Entries of the list being filled; after render, of vispolys. 32 bits wide, since lists
/// may be set up longer than 32,767 entries.
extern int32_t npols;

/// Allocates the renderer's memory with the default capacity and fills the lookup tables.
/// Called once at start-up before any camera factors are computed. On allocation failure
/// the program ends (status 3). Returns 0.
int16_t setup_render();
/// setup_render for a program that draws larger frames: an arena of arena_bytes (accounted
/// as above) and two sort lists of list_entries entries each, from render_arena_bytes and
/// render_list_capacity up to render_max_arena_bytes and render_max_list_entries. Called
/// instead of setup_render, or after it between frames: the memory of an earlier set-up is
/// released (and with it the last frame's records) once the new memory is had. Returns 0;
/// -1 when a size is out of range and -2 when the memory cannot be had, in both cases with
/// the renderer as it was.
int16_t setup_render_capacity(int32_t arena_bytes, int32_t list_entries);
/// Releases the frame arena, vispolys and visobjs. render then lists nothing until the next
/// set-up.
void reset_render();
/// Draws one frame of list as seen by view on the current draw page: every listed polygon
/// goes to user_render_poly (through render_hooks), farthest first, with the points
/// submit_poly would make. Before setup_render, or after reset_render, nothing is listed.
void render(OBJLIST* list, VIEW* view);
/// Hands one polygon record to user_render_poly: its corners' whole-pixel positions, in
/// reverse order for a camera mirrored on one axis. A record of more corners than the point
/// buffer holds (render_max_outline), or of none, is not handed over.
void submit_poly(VISPOLY* vp, int32_t key);
/// The polygons the last frame left out for want of room in the arena or the lists, 0 when
/// it had room for everything: each polygon that was refused a point, its record, a corner
/// or its list entry, and every polygon never reached once the room had run out (the rest
/// of the object in progress and all polygons of the objects after it that pass the
/// whole-object test, counted without their back-face and window tests, so back faces
/// among them count too). Listed plus unlisted is the frame's polygons that face the eye
/// and reach the window when every polygon does.
int32_t unlisted_polygons();

}  // namespace hvr

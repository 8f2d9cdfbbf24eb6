/// \file
/// The camera record (VIEW), its derived screen factors, and the operations that compute them.
/// An application owns its cameras; render() reads whatever factors a camera holds.
#pragma once

#include <cstdint>

#include "math/matrix.h"

namespace hvr {

/// VIEW::flags
inline constexpr uint16_t VIEW_WIREFRAME = 0x0001;
inline constexpr uint16_t VIEW_HIDE_HIGHLIGHTED = 0x0002;
inline constexpr uint16_t VIEW_HIGHLIGHTED_ONLY = 0x0004;

/// VIEW::orientation
inline constexpr uint16_t MIRROR_X = 0x0001;
inline constexpr uint16_t MIRROR_Y = 0x0002;

/// The factor block: projection centre, pre-normalised projection scales and the four side
/// planes of the view pyramid. It occupies the first 60 bytes of VIEW::spare.
struct VIEW_FACTORS {
    int32_t half_width = 0;
    int32_t half_height = 0;
    int32_t x_center = 0;
    int32_t y_center = 0;
    int32_t x_scale = 0;
    int32_t y_scale = 0;
    int16_t x_shift = 0;
    int16_t y_shift = 0;
    int32_t left_C = 0;
    int32_t left_M = 0;
    int32_t right_C = 0;
    int32_t right_M = 0;
    int32_t top_C = 0;
    int32_t top_M = 0;
    int32_t bottom_C = 0;
    int32_t bottom_M = 0;
};
static_assert(sizeof(VIEW_FACTORS) == 60, "the factor block is 60 bytes");

/// The 200-byte spare area of a camera: the factor block, then bytes nothing reads.
struct VIEW_SPARE {
    VIEW_FACTORS factors;
    uint8_t unused[140] = {};
};
static_assert(sizeof(VIEW_SPARE) == 200, "the spare area is 200 bytes");

struct VIEW {
    int32_t ex = 0, ey = 0, ez = 0;  ///< eye position, world units
    int32_t pan = 0;                 ///< angles, degrees x 65536
    int32_t tilt = 0;
    int32_t roll = 0;
    int32_t zoom = 0;                                  ///< 16.16; used clamped to 0.5 .. 16.0
    int32_t lx = 0, ly = 0, lz = 0;                    ///< light position, world units
    int32_t left = 0, right = 0, top = 0, bottom = 0;  ///< screen window, inclusive
    int32_t hither = 0;  ///< near clipping distance along the view axis
    int32_t yon = 0;
    int32_t aspect = 0;  ///< 16.16 vertical scale relative to horizontal
    uint16_t flags = 0;
    int32_t x_offset = 0, y_offset = 0;  ///< projection centre shift, low 16 bits used
    uint16_t orientation = 0;
    MATRIX eye_xform = {};  ///< rows 0..2 world-to-view rotation, row 3 eye position
    VIEW_SPARE spare;
};

/// The toolkit's standard camera, the one handview starts with: eye at (0, 0, -10000)
/// looking along +Z, zoom 9.0, the whole 320 x 200 window (0..319, 0..199), aspect 0xCCCC
/// (0.8, for the VGA's tall pixels), hither 1, yon 100000, and the light at
/// (1000, 15000, -5000). Sets exactly those fields and leaves the rest (angles, flags,
/// offsets, orientation, factors) as they are; compute_view_factors, once setup_render has
/// filled the tables, then makes the camera ready to draw with.
void set_default_camera(VIEW* v);
/// Recomputes the factor block from the window, zoom, aspect, offsets and orientation.
/// sclip_C/sclip_M must be filled (setup_render) first.
void initialize_screen_factors(VIEW* v);
/// Clears orientation and offsets, recomputes the factors and builds eye_xform.
void compute_view_factors(VIEW* v);
/// Builds eye_xform from the eye position and angles only.
void fast_view_factors(VIEW* v);
/// Takes the camera (eye_xform) from a world-to-view matrix m.
void matrix_view_factors(VIEW* v, const MATRIX m);
/// Writes the camera's world-to-view matrix into m.
void view_to_matrix(const VIEW* v, MATRIX m);

}  // namespace hvr

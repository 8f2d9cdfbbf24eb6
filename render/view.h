/// \file
/// The camera record (VIEW), its derived screen factors, and the operations that compute them.
/// An application owns its cameras; render() reads whatever factors a camera holds.
#pragma once

#include <cstdint>

#include "math/matrix.h"

namespace hvr {

// VIEW::flags
inline constexpr uint16_t VIEW_WIREFRAME = 0x0001;         ///< outlines only (wireframe mode)
inline constexpr uint16_t VIEW_HIDE_HIGHLIGHTED = 0x0002;  ///< skip highlighted objects
inline constexpr uint16_t VIEW_HIGHLIGHTED_ONLY = 0x0004;  ///< draw highlighted objects only

// VIEW::orientation
inline constexpr uint16_t MIRROR_X = 0x0001;  ///< the picture mirrored left to right
inline constexpr uint16_t MIRROR_Y = 0x0002;  ///< the picture mirrored top to bottom

/// The factor block: projection centre, pre-normalised projection scales and the four side
/// planes of the view pyramid. It occupies the first 60 bytes of VIEW::spare.
struct VIEW_FACTORS {
    int32_t half_width = 0;   ///< (right - left) / 2, pixels
    int32_t half_height = 0;  ///< (bottom - top) / 2, pixels
    int32_t x_center = 0;     ///< projection centre column: (left + right) / 2 + x_offset
    int32_t y_center = 0;     ///< projection centre row: (top + bottom) / 2 + y_offset
    /// Horizontal projection scale: x_scale x 2^(x_shift - 2) = zoom (16.16) x half_width,
    /// kept to its 16 highest significant bits.
    int32_t x_scale = 0;
    /// Vertical projection scale: y_scale x 2^(y_shift - 2) = zoom x aspect x half_width.
    int32_t y_scale = 0;
    int16_t x_shift = 0;   ///< the shift of x_scale (2 or more)
    int16_t y_shift = 0;   ///< the shift of y_scale (2 or more)
    int32_t left_C = 0;    ///< left side plane: sclip_C entry of its slope (unit fraction)
    int32_t left_M = 0;    ///< left side plane: sclip_M entry of its slope (unit fraction)
    int32_t right_C = 0;   ///< right side plane, as left_C
    int32_t right_M = 0;   ///< right side plane, as left_M
    int32_t top_C = 0;     ///< top side plane, as left_C
    int32_t top_M = 0;     ///< top side plane, as left_M
    int32_t bottom_C = 0;  ///< bottom side plane, as left_C
    int32_t bottom_M = 0;  ///< bottom side plane, as left_M
};
static_assert(sizeof(VIEW_FACTORS) == 60, "the factor block is 60 bytes");

/// The 200-byte spare area of a camera: the factor block, then bytes nothing reads.
struct VIEW_SPARE {
    VIEW_FACTORS factors;      ///< written by initialize_screen_factors
    uint8_t unused[140] = {};  ///< free for the application; nothing reads it
};
static_assert(sizeof(VIEW_SPARE) == 200, "the spare area is 200 bytes");

/// A camera: eye, angles, zoom, light, screen window and clipping distances, and the
/// factors derived from them. The application owns it; set_default_camera then
/// compute_view_factors make one ready to draw with.
struct VIEW {
    int32_t ex = 0;            ///< eye x, world units
    int32_t ey = 0;            ///< eye y, world units
    int32_t ez = 0;            ///< eye z, world units
    int32_t pan = 0;           ///< turn about the y axis, degrees x 65536
    int32_t tilt = 0;          ///< turn about the x axis, degrees x 65536
    int32_t roll = 0;          ///< turn about the view axis, degrees x 65536
    int32_t zoom = 0;          ///< 16.16; used clamped to 0.5 .. 16.0
    int32_t lx = 0;            ///< light x, world units
    int32_t ly = 0;            ///< light y, world units
    int32_t lz = 0;            ///< light z, world units
    int32_t left = 0;          ///< screen window, first column (inclusive), pixels
    int32_t right = 0;         ///< screen window, last column (inclusive)
    int32_t top = 0;           ///< screen window, first row (inclusive)
    int32_t bottom = 0;        ///< screen window, last row (inclusive)
    int32_t hither = 0;        ///< near clipping distance along the view axis, world units
    int32_t yon = 0;           ///< far distance, world units: objects wholly beyond it are skipped
    int32_t aspect = 0;        ///< 16.16 vertical scale relative to horizontal
    uint16_t flags = 0;        ///< VIEW_WIREFRAME, VIEW_HIDE_HIGHLIGHTED, VIEW_HIGHLIGHTED_ONLY
    int32_t x_offset = 0;      ///< projection centre shift in columns, low 16 bits used
    int32_t y_offset = 0;      ///< projection centre shift in rows, low 16 bits used
    uint16_t orientation = 0;  ///< MIRROR_X, MIRROR_Y
    MATRIX eye_xform = {};     ///< rows 0..2 world-to-view rotation, row 3 eye position
    VIEW_SPARE spare;          ///< the factor block and free bytes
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
/// Builds eye_xform from the eye position and angles only: make_matrix(tilt, pan, roll, ex,
/// ey, ez). The screen factors are left as they are.
void fast_view_factors(VIEW* v);
/// Takes the camera (eye_xform) from a camera placement m (rotation and eye position, as a
/// segment's matrix): the rotation copied, row 3 set to -R^T.T.
void matrix_view_factors(VIEW* v, const MATRIX m);
/// Writes into m the matrix that matrix_view_factors takes: eye_xform's rotation and, in row
/// 3, -R.(row 3 of eye_xform).
void view_to_matrix(const VIEW* v, MATRIX m);

}  // namespace hvr

/// \file
/// The segment hierarchy: trees of jointed segments, each with a local position and three
/// angles, optional limits, an attached object (its rep) and a world transform.
///
/// Ownership: a segment owns its name, its limits record and its plgfile string, and the
/// tree owns the children; the attached object belongs to the caller and is handed back
/// only through the callbacks of delete_segment and copy_segment.
/// Invariant: a new child goes to the front of its parent's child list, so children are
/// listed in reverse order of creation.
#pragma once

#include <cstdint>

#include "math/matrix.h"
#include "objects/objects.h"

namespace hvr {

/// \name Limit mask bits
/// Limits mask bits (SEG_LIMITS::mask); bit k enables SEG_LIMITS::values[k].
///@{
inline constexpr uint16_t LIMIT_MINX = 0x001;   ///< lowest x enabled
inline constexpr uint16_t LIMIT_MAXX = 0x002;   ///< highest x enabled
inline constexpr uint16_t LIMIT_MINY = 0x004;   ///< lowest y enabled
inline constexpr uint16_t LIMIT_MAXY = 0x008;   ///< highest y enabled
inline constexpr uint16_t LIMIT_MINZ = 0x010;   ///< lowest z enabled
inline constexpr uint16_t LIMIT_MAXZ = 0x020;   ///< highest z enabled
inline constexpr uint16_t LIMIT_MINRX = 0x040;  ///< lowest rx enabled
inline constexpr uint16_t LIMIT_MAXRX = 0x080;  ///< highest rx enabled
inline constexpr uint16_t LIMIT_MINRY = 0x100;  ///< lowest ry enabled
inline constexpr uint16_t LIMIT_MAXRY = 0x200;  ///< highest ry enabled
inline constexpr uint16_t LIMIT_MINRZ = 0x400;  ///< lowest rz enabled
inline constexpr uint16_t LIMIT_MAXRZ = 0x800;  ///< highest rz enabled
///@}

/// Indices into the twelve limit values, in record order.
enum {
    LIM_MINX,
    LIM_MAXX,
    LIM_MINY,
    LIM_MAXY,
    LIM_MINZ,
    LIM_MAXZ,
    LIM_MINRX,
    LIM_MAXRX,
    LIM_MINRY,
    LIM_MAXRY,
    LIM_MINRZ,
    LIM_MAXRZ,
    SEG_LIMIT_COUNT
};

/// flags bit 0: position or angles changed since matrix was last computed.
inline constexpr uint16_t SEG_CHANGED = 0x0001;

/// A segment's joint limits: which of the twelve bounds are in force, and their values.
struct SEG_LIMITS {
    uint16_t mask{0};                   ///< LIMIT_... bits: bit k enables values[k]
    int32_t values[SEG_LIMIT_COUNT]{};  ///< positions in world units, angles in degrees x 65536
};

/// One segment of a jointed figure: its place in the tree, its local position and angles,
/// the object it carries and its world transform. Made by new_seg or readseg.
struct SEGMENT {
    SEGMENT* parent{nullptr};               ///< none for a root
    SEGMENT* child{nullptr};                ///< first child
    SEGMENT* sibling{nullptr};              ///< next child of the same parent
    int32_t x{0};                           ///< position in the parent's frame, world units
    int32_t y{0};                           ///< as x
    int32_t z{0};                           ///< as x
    int32_t rx{0};                          ///< angle about x, degrees x 65536
    int32_t ry{0};                          ///< angle about y, degrees x 65536
    int32_t rz{0};                          ///< angle about z, degrees x 65536
    MATRIX matrix{};                        ///< world transform, valid after an update
    OBJECT* rep{nullptr};                   ///< the attached object (the caller's), or none
    char* name{nullptr};                    ///< owned
    uint16_t flags{SEG_CHANGED};            ///< SEG_CHANGED
    SEG_LIMITS* limits{nullptr};            ///< owned
    char* plgfile{nullptr};                 ///< owned: file the rep was loaded from
    float load_scale[3]{1.0f, 1.0f, 1.0f};  ///< x, y, z scale the rep was loaded with
    int32_t load_shift[3]{};                ///< x, y, z offset it was loaded with, world units
};

// ---- Creation, naming, attachment ----------------------------------------------------

/// New segment at the front of parent's child list (a root when parent is none), dirty,
/// at the origin with no angles; none when out of memory.
SEGMENT* new_seg(SEGMENT* parent);
/// Attaches obj (none detaches) as the segment's rep, not owned; marks the segment changed.
void seg_setrep(SEGMENT* seg, OBJECT* obj);
/// The attached object, or none.
OBJECT* seg_getrep(const SEGMENT* seg);
/// Stores a copy of name (none clears it); returns 0, or -1 when the copy cannot be made
/// (the old name is kept then).
int seg_setname(SEGMENT* seg, const char* name);
/// The segment's name, or none when it has none.
const char* seg_getname(const SEGMENT* seg);
/// Stores the load information: a copy of the file name the rep came from (none clears it;
/// a copy that cannot be made leaves none) and the scale and shift (world units) it was
/// loaded with.
void seg_set_load_info(SEGMENT* seg, const char* filename, float sx, float sy, float sz, int32_t x,
                       int32_t y, int32_t z);
/// Writes the stored scale and shift and returns the stored file name, or none.
const char* seg_get_load_info(const SEGMENT* seg, float* sx, float* sy, float* sz, int32_t* x,
                              int32_t* y, int32_t* z);

// ---- Placement -----------------------------------------------------------------------

/// Sets the local position (world units), each axis clamped to its enabled limits; marks
/// the segment changed.
void abs_move_segment(SEGMENT* seg, int32_t x, int32_t y, int32_t z);
/// Sets the local angles (degrees x 65536), each clamped to its enabled limits; marks the
/// segment changed.
void abs_rot_segment(SEGMENT* seg, int32_t rx, int32_t ry, int32_t rz);
/// abs_move_segment with the current position plus the deltas (32-bit wrapping).
void rel_move_segment(SEGMENT* seg, int32_t dx, int32_t dy, int32_t dz);
/// abs_rot_segment with the current angles plus the deltas (32-bit wrapping).
void rel_rot_segment(SEGMENT* seg, int32_t drx, int32_t dry, int32_t drz);
/// Writes the local position (world units) and angles (degrees x 65536).
void seg_getposition(const SEGMENT* seg, int32_t* x, int32_t* y, int32_t* z, int32_t* rx,
                     int32_t* ry, int32_t* rz);
/// ORs mask into the limits (creating them on first use) and copies the values whose bits
/// are in mask from values[12]. Returns the new mask, or 0 when out of memory. Does not
/// clamp the current position or angles.
uint16_t set_seg_limits(SEGMENT* seg, const int32_t* values, uint16_t mask);
/// Copies all twelve values into values[12] and returns the mask; 0 (array untouched)
/// when the segment has no limits.
uint16_t get_seg_limits(const SEGMENT* seg, int32_t* values);

// ---- Update --------------------------------------------------------------------------

/// Recomputes every changed segment of the subtree together with everything below it (the
/// world matrix, then the rep's world coordinates by apply_matrix); the parent's matrix must
/// be current.
void update_segment(SEGMENT* seg);
/// Recomputes the whole subtree; the parent's matrix must be current.
void full_update_segment(SEGMENT* seg);
/// The segment's world transform, current after an update.
MATRIX* get_seg_matrix(SEGMENT* seg);

// ---- Navigation ----------------------------------------------------------------------

/// The parent, or none for a root.
SEGMENT* parent_segment(const SEGMENT* seg);
/// The first child (the one made last), or none.
SEGMENT* child_segment(const SEGMENT* seg);
/// The next child of the same parent, or none.
SEGMENT* sibling_segment(const SEGMENT* seg);
/// The root of the tree seg is in (seg itself for a root).
SEGMENT* find_root_segment(SEGMENT* seg);
/// First segment in pre-order of the subtree whose name equals name ignoring case, or none.
SEGMENT* find_segment_by_name(SEGMENT* seg, const char* name);

// ---- Restructuring -------------------------------------------------------------------

/// Makes seg a root, keeping its world position (its angles now count as absolute).
void detach_segment(SEGMENT* seg);
/// Makes seg the first child of newparent, keeping its world position; its angles become 0.
void attach_segment(SEGMENT* seg, SEGMENT* newparent);
/// Releases the subtree; objdelete (if given) receives each released segment's rep.
void delete_segment(SEGMENT* seg, void (*objdelete)(OBJECT*));
/// New root copying the subtree (children in reversed order), offset by (dx, dy, dz);
/// objcopy (if given) makes the object for each copy of a segment that has a rep.
SEGMENT* copy_segment(const SEGMENT* seg, int32_t dx, int32_t dy, int32_t dz,
                      OBJECT* (*objcopy)(OBJECT*, SEGMENT*));

}  // namespace hvr

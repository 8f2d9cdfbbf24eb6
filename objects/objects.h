/// \file
/// Objects (rigid polyhedra with object and world copies of their vertices), their
/// polygons, and singly linked object lists: record layouts and operations.
///
/// Outside the kernel OBJECT, POLY and OBJLIST are opaque handles; inside the kernel the
/// renderer, the segment hierarchy, the file readers and the display read these records
/// directly. Invariants that span files:
///  - vertices and polygons are single blocks whose capacity is fixed by new_obj; they
///    never move, so VERTEX references in POLY::points stay valid for the object's life.
///  - nvertices <= vertex_capacity, npolygons <= polygon_capacity and, per polygon,
///    npoints <= points_capacity: the add operations reject calls beyond the capacities.
///  - every POLY::points entry refers into the same object's vertices array.
#pragma once

#include <cstdint>

#include "math/matrix.h"

namespace hvr {

struct POLY;
struct OBJECT;
struct PROJ_VERTEX;  // the renderer's per-frame transformed point (render/)

/// \name Largest counts
/// Largest counts: each array is one block of at most 65,535 bytes in the original
/// record sizes. Larger requests fail like an exhausted memory, as do counts below 1.
///@{
inline constexpr int16_t MAX_OBJECT_VERTICES = 1927;  ///< vertices of one object
inline constexpr int16_t MAX_OBJECT_POLYGONS = 1820;  ///< polygons of one object
inline constexpr int16_t MAX_POLY_POINTS = 16383;     ///< corners of one polygon
///@}

/// \name Object flags
/// Object flags (OBJECT::flags); the other six bits are the application's.
///@{
inline constexpr uint8_t OBJ_INVISIBLE = 0x01;    ///< the renderer skips the object
inline constexpr uint8_t OBJ_HIGHLIGHTED = 0x02;  ///< set by highlight_obj
///@}

/// \name Depth-sort bits
/// Depth-sort word (OBJECT::sorting).
///@{
inline constexpr uint16_t SORT_CONSTANT = 0x0001;         ///< all polygons at depth 0x7FFFFFFF
inline constexpr uint16_t SORT_AVERAGE = 0x0002;          ///< polygon depth = average of its points
inline constexpr uint16_t SORT_BY_OBJECT = 0x0100;        ///< the object sorts as one unit
inline constexpr uint16_t SORT_POINT_IS_CENTRE = 0x0200;  ///< sort point = bounding centre
///@}

/// Start value of every new object's sorting word: 0x0300.
extern uint16_t default_depth_sort;

/// One vertex of an object: its place in the object's own frame and in the world, in world
/// units, and the renderer's per-frame scratch.
struct VERTEX {
    int32_t ox{0};  ///< object x
    int32_t oy{0};  ///< object y
    int32_t oz{0};  ///< object z
    int32_t x{0};   ///< world x (apply_matrix writes it from the object copy)
    int32_t y{0};   ///< world y
    int32_t z{0};   ///< world z
    // Renderer scratch, reset by the renderer per object per frame; never read here.
    int32_t depth{0};            ///< view depth (renderer scratch)
    PROJ_VERTEX* proj{nullptr};  ///< transformed and projected point, or none
    uint8_t depth_valid{0};      ///< 1 when depth and z_outcode are valid this frame
    uint8_t z_outcode{0};        ///< bit 0: nearer than near clip; bit 1: beyond far clip
};

/// One polygon of an object: its colour word, its corners (references to the object's
/// vertices) and its normal.
struct POLY {
    uint16_t color{0};           ///< colour word; bit 15 is the highlight bit
    VERTEX** points{nullptr};    ///< corners in order, owned; refer into object->vertices
    int16_t npoints{0};          ///< corners added so far
    int32_t obj_normal[3]{};     ///< unit normal x 2^29, object coordinates
    int32_t world_normal[3]{};   ///< the same normal, world coordinates
    OBJECT* object{nullptr};     ///< the owning object
    int16_t points_capacity{0};  ///< room in points, fixed by add_poly
};

/// A rigid polyhedron: vertices, polygons, bounding sphere, flags and the list link.
/// Made by new_obj (or load_plg), released by delete_obj.
struct OBJECT {
    char* name{nullptr};            ///< owned copy
    VERTEX* vertices{nullptr};      ///< owned, vertex_capacity records
    int16_t nvertices{0};           ///< vertices added so far (0 to vertex_capacity)
    POLY* polygons{nullptr};        ///< owned, polygon_capacity records
    int16_t npolygons{0};           ///< polygons added so far (0 to polygon_capacity)
    int32_t obj_centre[3]{};        ///< bounding-sphere centre, object coordinates
    int32_t world_centre[3]{};      ///< bounding-sphere centre, world coordinates
    int32_t radius{0};              ///< bounding-sphere radius, world units (compute_obj)
    void* owner{nullptr};           ///< the application's handle (a SEGMENT for figures)
    uint8_t flags{0};               ///< OBJ_INVISIBLE, OBJ_HIGHLIGHTED and the application's bits
    OBJECT* next{nullptr};          ///< next object of the holding object list
    uint16_t sorting{0};            ///< depth-sort word (SORT_... bits)
    int32_t obj_sort_point[3]{};    ///< reference point for sorting as a unit, object coords
    int32_t world_sort_point[3]{};  ///< the same point, world coordinates
    int16_t vertex_capacity{0};     ///< room in vertices, fixed by new_obj
    int16_t polygon_capacity{0};    ///< room in polygons, fixed by new_obj
};

/// A singly linked list of objects (through OBJECT::next): what render draws.
struct OBJLIST {
    OBJECT* first{nullptr};  ///< first object, or none for an empty list
};

// ---- Construction and destruction ----------------------------------------------------

/// New object with room for nverts vertices and npolys polygons (1 to the maximum counts
/// above), named by a copy of name (null is taken as ""). Returns none if a count is out of
/// range or any allocation fails; nothing stays allocated then.
OBJECT* new_obj(int16_t nverts, int16_t npolys, const char* name);

/// Appends a vertex with both object and world coordinates (x, y, z), world units. Returns its
/// vertex number, or -1 (object unchanged) when the object is full.
int16_t add_vertex(OBJECT* obj, int32_t x, int32_t y, int32_t z);

/// Appends a polygon with colour word color and room for npoints corners (1 to
/// MAX_POLY_POINTS). Returns none, object unchanged, when the object is full, npoints is
/// out of range or the corner array cannot be allocated. Normals stay zero until
/// compute_obj.
POLY* add_poly(OBJECT* obj, uint16_t color, int16_t npoints);

/// Appends to poly a corner referring to vertex number vertnum of obj. Returns the corner's
/// index, or -1 (nothing written) when poly is full or vertnum is not 0 to nvertices - 1.
int16_t add_point(OBJECT* obj, POLY* poly, int16_t vertnum);

/// Releases the object and everything it owns. Does not unlink it from an object list.
void delete_obj(OBJECT* obj);

/// Derives every polygon's normal (both copies), then the bounding sphere and, with
/// SORT_POINT_IS_CENTRE, the sort points, from the world coordinates. A polygon's normal
/// comes from its first three consecutive corners that are neither coincident nor within
/// 10 degrees of collinear (details in geometry.cpp); fewer than 3 corners, or no usable
/// triple, give (2^29, 0, 0). The radius is exact for any distance and saturates at
/// INT32_MAX.
void compute_obj(OBJECT* obj);

/// Rewrites the world copies of obj from its object copies: vertices and centre and sort
/// point by R.p + T, polygon normals by R alone. (Declared here, beside OBJECT, so that the
/// math library does not depend on objects.)
void apply_matrix(OBJECT* obj, const MATRIX m);

// ---- Attributes ----------------------------------------------------------------------

/// Stores the low 8 bits of flags as the object's flags (OBJ_... and the application's).
void set_obj_flags(OBJECT* obj, unsigned flags);
/// The object's flags.
uint8_t get_obj_flags(const OBJECT* obj);
/// Stores the application's handle (a figure's reader stores the SEGMENT); not owned.
void set_object_owner(OBJECT* obj, void* owner);
/// The handle set_object_owner stored, or none.
void* get_object_owner(const OBJECT* obj);
/// Stores the word; with SORT_POINT_IS_CENTRE copies obj_centre into both sort points.
void set_object_sorting(OBJECT* obj, uint16_t sorting);
/// The object's depth-sort word.
uint16_t get_object_sorting(const OBJECT* obj);
/// Replaces the colour word of polygon polynum; ignored when polynum is out of range.
void set_poly_color(OBJECT* obj, int16_t polynum, uint16_t color);
/// Writes the bounding-sphere centre (world coordinates) into x, y, z and returns its
/// radius, world units: the values of the last compute_obj and apply_matrix.
int32_t object_bounds(const OBJECT* obj, int32_t* x, int32_t* y, int32_t* z);

// ---- Queries -------------------------------------------------------------------------

/// Writes nvertices and npolygons and copies at most maxlen characters of the name into
/// namebuf (room for maxlen + 1), always terminated.
void get_obj_info(const OBJECT* obj, int16_t* nverts, int16_t* npolys, char* namebuf, int maxlen);
/// Object coordinates of vertex vertnum; outputs untouched when vertnum is not 0 to
/// nvertices - 1.
void get_vertex_info(const OBJECT* obj, int16_t vertnum, int32_t* x, int32_t* y, int32_t* z);
/// World coordinates of vertex vertnum; outputs untouched when vertnum is not 0 to
/// nvertices - 1.
void get_vertex_world_info(const OBJECT* obj, int16_t vertnum, int32_t* x, int32_t* y, int32_t* z);
/// Colour word and npoints of polygon polynum, and the vertex numbers of its first
/// min(npoints, maxverts) corners into verts; outputs untouched when polynum is out of range.
void get_poly_info(const OBJECT* obj, int16_t polynum, uint16_t* color, int16_t* nverts,
                   int16_t* verts, int16_t maxverts);

// ---- Object lists --------------------------------------------------------------------

/// A new empty list, or none when out of memory.
OBJLIST* new_objlist();
/// Puts obj at the front of list. obj must not be in a list already.
void add_to_objlist(OBJLIST* list, OBJECT* obj);
/// Unlinks obj from list (its next becomes none); no change if obj is not in list.
void remove_from_objlist(OBJLIST* list, OBJECT* obj);
/// Unlinks every member (next = none) and frees the list, not the objects; none is ignored.
void del_objlist(OBJLIST* list);
/// The first object of list, or none when it is empty.
OBJECT* first_in_objlist(const OBJLIST* list);
/// The object after obj (obj->next), or none at the end.
OBJECT* next_in_objlist(const OBJLIST* list, const OBJECT* obj);
/// The object before obj, or none when obj is first or not in list (a walk of the list).
OBJECT* prev_in_objlist(const OBJLIST* list, const OBJECT* obj);
/// 1 when obj is the first object of list, else 0.
int is_first_in_objlist(const OBJLIST* list, const OBJECT* obj);
/// 1 when obj is the last object of its list (obj->next is none), else 0.
int is_last_in_objlist(const OBJLIST* list, const OBJECT* obj);

}  // namespace hvr

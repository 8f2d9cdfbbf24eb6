/// \file
/// Pointing at objects in space, highlighting, copying, and freezing an object's placement.
/// Picking by screen position reads the renderer's last frame: render/pick.h.
#pragma once

#include <cstdint>

#include "objects/objects.h"

namespace hvr {

/// Highlight bit of a polygon colour word.
inline constexpr uint16_t POLY_HIGHLIGHT_BIT = 0x8000;

/// The vertex nearest to (x, y, z), world units, among the visible objects of list whose bounding
/// sphere contains the point. Writes the object (none if no candidate) and the vertex number (0 if
/// none); returns the distance rounded down (0 if none). Squared distances are 32-bit.
int32_t where_pt(const OBJLIST* list, int32_t x, int32_t y, int32_t z, OBJECT** obj,
                 int16_t* vertnum);

/// Sets bit 15 (POLY_HIGHLIGHT_BIT) of every polygon colour word and OBJ_HIGHLIGHTED.
void highlight_obj(OBJECT* obj);
/// Clears bit 15 of every polygon colour word and OBJ_HIGHLIGHTED.
void unhighlight_obj(OBJECT* obj);

/// A new object named name holding copies of the first nverts vertices and npolys polygons
/// of obj, with its own corner arrays. Bounding sphere, flags, owner, sorting and sort
/// points are those of a new object. None when memory runs out, and also when a copied
/// polygon has a corner on a vertex that is not copied (it could not refer into the copy).
OBJECT* copy_obj(const OBJECT* obj, int16_t nverts, int16_t npolys, const char* name);

/// Object coordinates <- world coordinates, for every vertex.
void copy_world_to_object(OBJECT* obj);

}  // namespace hvr

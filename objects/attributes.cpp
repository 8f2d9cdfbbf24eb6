// Object attributes and the read-only queries used by the object file writer.
#include <algorithm>
#include <cstring>

#include "objects/objects.h"

namespace hvr {

namespace {

// Gives access to single fields of an object and to its vertex and polygon records, by number. The
// setters change the object in place and the queries copy values out through pointers. Vertex and
// polygon numbers are checked against the counts added so far, not the capacities, so a reserved
// but unfilled record counts as out of range. Nothing is recomputed here: bounds and world
// coordinates are as compute_obj and apply_matrix left them.
bool valid_vertex(const OBJECT* obj, int16_t vertnum) {
    return vertnum >= 0 && vertnum < obj->nvertices;
}

bool valid_poly(const OBJECT* obj, int16_t polynum) {
    return polynum >= 0 && polynum < obj->npolygons;
}

void copy3(const int32_t from[3], int32_t to[3]) {
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

}  // namespace

void set_obj_flags(OBJECT* obj, unsigned flags) {
    obj->flags = static_cast<uint8_t>(flags);
}

uint8_t get_obj_flags(const OBJECT* obj) {
    return obj->flags;
}

void set_object_owner(OBJECT* obj, void* owner) {
    obj->owner = owner;
}

void* get_object_owner(const OBJECT* obj) {
    return obj->owner;
}

void set_object_sorting(OBJECT* obj, uint16_t sorting) {
    obj->sorting = sorting;
    // Without this bit both sort points keep their earlier values.
    if ((sorting & SORT_POINT_IS_CENTRE) != 0) {
        // Both copies take the object-space centre, even for an object already moved.
        copy3(obj->obj_centre, obj->obj_sort_point);
        // The next apply_matrix derives the world sort point from the object copy again.
        copy3(obj->obj_centre, obj->world_sort_point);
    }
}

uint16_t get_object_sorting(const OBJECT* obj) {
    return obj->sorting;
}

void set_poly_color(OBJECT* obj, int16_t polynum, uint16_t color) {
    if (valid_poly(obj, polynum)) {
        obj->polygons[polynum].color = color;
    }
}

int32_t object_bounds(const OBJECT* obj, int32_t* x, int32_t* y, int32_t* z) {
    *x = obj->world_centre[0];
    *y = obj->world_centre[1];
    *z = obj->world_centre[2];
    return obj->radius;
}

void get_obj_info(const OBJECT* obj, int16_t* nverts, int16_t* npolys, char* namebuf, int maxlen) {
    *nverts = obj->nvertices;
    *npolys = obj->npolygons;
    // The counts are already written by now, so a null namebuf serves a caller that wants only
    // those. A negative maxlen must stop here, because the cast below would turn it into a huge
    // size.
    if (namebuf == nullptr || maxlen < 0) {
        return;
    }
    const size_t length = std::min(std::strlen(obj->name), static_cast<size_t>(maxlen));
    std::memcpy(namebuf, obj->name, length);
    // With maxlen 4 the name "table" becomes "tabl" and the terminator lands in namebuf[4], the
    // fifth byte.
    namebuf[length] = '\0';
}

void get_vertex_info(const OBJECT* obj, int16_t vertnum, int32_t* x, int32_t* y, int32_t* z) {
    if (valid_vertex(obj, vertnum)) {
        const VERTEX& v = obj->vertices[vertnum];
        *x = v.ox;
        *y = v.oy;
        *z = v.oz;
    }
}

void get_vertex_world_info(const OBJECT* obj, int16_t vertnum, int32_t* x, int32_t* y, int32_t* z) {
    if (valid_vertex(obj, vertnum)) {
        const VERTEX& v = obj->vertices[vertnum];
        *x = v.x;
        *y = v.y;
        *z = v.z;
    }
}

void get_poly_info(const OBJECT* obj, int16_t polynum, uint16_t* color, int16_t* nverts,
                   int16_t* verts, int16_t maxverts) {
    if (!valid_poly(obj, polynum)) {
        return;
    }
    const POLY& poly = obj->polygons[polynum];
    *color = poly.color;
    *nverts = poly.npoints;
    // The full corner count has already gone to nverts, so a caller can detect a cut list: 5
    // corners with maxverts 3 report 5 but write 3 numbers. A negative maxverts counts as 0.
    const int count = std::min<int>(poly.npoints, std::max<int>(maxverts, 0));
    for (int i = 0; i < count; i++) {
        // Corners are stored as pointers into the vertices block, so the subtraction gives back
        // the vertex number.
        verts[i] = static_cast<int16_t>(poly.points[i] - obj->vertices);
    }
}

}  // namespace hvr

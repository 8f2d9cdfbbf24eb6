// Creating, filling and deleting objects. Every array is allocated once with its final
// capacity; a failed creation releases everything it had obtained.
#include <cstring>
#include <new>

#include "objects/objects.h"

namespace hvr {

// Builds an object in steps and takes it apart again. new_obj reserves zeroed vertex and polygon
// blocks, add_vertex and add_poly fill them from the front, and add_point ties a polygon's corners
// to vertices. A vertex must be added before a corner can name it. Normals and bounds are not
// derived here, so compute_obj has to run once the shape is complete.
uint16_t default_depth_sort = SORT_BY_OBJECT | SORT_POINT_IS_CENTRE;

OBJECT* new_obj(int16_t nverts, int16_t npolys, const char* name) {
    if (nverts < 1 || nverts > MAX_OBJECT_VERTICES || npolys < 1 || npolys > MAX_OBJECT_POLYGONS) {
        return nullptr;
    }
    OBJECT* obj = new (std::nothrow) OBJECT{};
    if (obj == nullptr) {
        return nullptr;
    }
    const char* source = (name != nullptr) ? name : "";
    const size_t length = std::strlen(source);
    obj->name = new (std::nothrow) char[length + 1];
    if (obj->name == nullptr) {
        delete obj;
        return nullptr;
    }
    std::memcpy(obj->name, source, length + 1);
    obj->vertices = new (std::nothrow) VERTEX[static_cast<size_t>(nverts)]{};
    if (obj->vertices == nullptr) {
        delete[] obj->name;
        delete obj;
        return nullptr;
    }
    obj->polygons = new (std::nothrow) POLY[static_cast<size_t>(npolys)]{};
    if (obj->polygons == nullptr) {
        delete[] obj->vertices;
        delete[] obj->name;
        delete obj;
        return nullptr;
    }
    obj->vertex_capacity = nverts;
    obj->polygon_capacity = npolys;
    // The default is read at creation, so changing it affects only objects made later.
    obj->sorting = default_depth_sort;
    return obj;
}

int16_t add_vertex(OBJECT* obj, int32_t x, int32_t y, int32_t z) {
    if (obj->nvertices >= obj->vertex_capacity) {
        return -1;
    }
    VERTEX& v = obj->vertices[obj->nvertices];
    v.ox = x;
    v.oy = y;
    v.oz = z;
    v.x = x;
    v.y = y;
    v.z = z;
    // The count before the increment is the new vertex's number, so the first vertex returns 0.
    return obj->nvertices++;
}

POLY* add_poly(OBJECT* obj, uint16_t color, int16_t npoints) {
    if (obj->npolygons >= obj->polygon_capacity || npoints < 1 || npoints > MAX_POLY_POINTS) {
        return nullptr;
    }
    POLY* poly = &obj->polygons[obj->npolygons];
    // The corner array is obtained before the record is touched, and npolygons rises only at the
    // end, so a failed allocation leaves the object unchanged.
    VERTEX** points = new (std::nothrow) VERTEX* [static_cast<size_t>(npoints)] {};
    if (points == nullptr) {
        return nullptr;
    }
    poly->points = points;
    poly->points_capacity = npoints;
    poly->npoints = 0;
    poly->object = obj;
    poly->color = color;
    obj->npolygons++;
    return poly;
}

int16_t add_point(OBJECT* obj, POLY* poly, int16_t vertnum) {
    // The test uses nvertices, not the capacity: with 8 vertices added, 7 is the highest number
    // accepted.
    if (poly->npoints >= poly->points_capacity || vertnum < 0 || vertnum >= obj->nvertices) {
        return -1;
    }
    poly->points[poly->npoints] = &obj->vertices[vertnum];
    return poly->npoints++;
}

void delete_obj(OBJECT* obj) {
    if (obj == nullptr) {
        return;
    }
    // Each corner array hangs from its polygon record, so these go before the polygons block. A
    // null points is harmless to delete[], which copy_obj relies on for empty records.
    for (int i = obj->npolygons - 1; i >= 0; i--) {
        delete[] obj->polygons[i].points;
    }
    delete[] obj->polygons;
    delete[] obj->vertices;
    delete[] obj->name;
    delete obj;
}

}  // namespace hvr

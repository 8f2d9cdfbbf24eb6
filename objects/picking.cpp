// Picking in space, highlighting, object copies and copy_world_to_object.
#include "objects/picking.h"

#include <cmath>
#include <cstdint>
#include <new>

#include "math/fixed.h"

namespace hvr {

namespace {

// Finds the vertex nearest to a point in an object list, switches highlighting, duplicates objects
// and turns world positions into object positions. where_pt discards objects by their bounding
// sphere before it looks at vertices, so it depends on the centre and radius that compute_obj and
// apply_matrix maintain. copy_obj builds on new_obj and passes an incomplete copy to delete_obj,
// so its records must be fit for deletion at every step.
bool magnitude_exceeds(int32_t d, int32_t r) {
    // |d| > r in 32-bit arithmetic (|INT32_MIN| stays INT32_MIN, as on the processor).
    return (d < 0 ? wrap_neg32(d) : d) > r;
}

int32_t square_sum(int32_t dx, int32_t dy, int32_t dz) {
    return wrap_add32(wrap_add32(wrap_mul32(dx, dx), wrap_mul32(dy, dy)), wrap_mul32(dz, dz));
}

// Whole square root of a squared distance; a sum that wrapped negative gives 0.
int32_t root(int32_t d2) {
    if (d2 <= 0) {
        return 0;
    }
    return static_cast<int32_t>(std::floor(std::sqrt(static_cast<double>(d2))));
}

}  // namespace

int32_t where_pt(const OBJLIST* list, int32_t x, int32_t y, int32_t z, OBJECT** obj,
                 int16_t* vertnum) {
    *obj = nullptr;
    *vertnum = 0;
    bool found = false;
    int32_t best = 0;
    for (OBJECT* o = list->first; o != nullptr; o = o->next) {
        if (o->flags & OBJ_INVISIBLE) {
            continue;
        }
        const int32_t dx = wrap_sub32(x, o->world_centre[0]);
        const int32_t dy = wrap_sub32(y, o->world_centre[1]);
        const int32_t dz = wrap_sub32(z, o->world_centre[2]);
        const int32_t r = o->radius;
        // This box test is cheaper than the sphere test below, which then removes the corners of
        // the box: with r = 10, an offset of (8, 8, 0) passes here but fails there, as 128 > 100.
        if (magnitude_exceeds(dx, r) || magnitude_exceeds(dy, r) || magnitude_exceeds(dz, r)) {
            continue;
        }
        if (square_sum(dx, dy, dz) > wrap_mul32(r, r)) {
            continue;
        }
        for (int16_t i = 0; i < o->nvertices; ++i) {
            const VERTEX& v = o->vertices[i];
            const int32_t d2 =
                square_sum(wrap_sub32(x, v.x), wrap_sub32(y, v.y), wrap_sub32(z, v.z));
            // The strict comparison keeps the earlier vertex on a tie. Squared distances are
            // enough for ranking, so a root is taken only for the winner.
            if (!found || d2 < best) {
                found = true;
                best = d2;
                *obj = o;
                *vertnum = i;
            }
        }
    }
    // 0 is returned both for an exact hit and for no hit; a null *obj tells them apart.
    return found ? root(best) : 0;
}

// The highlight is held in every polygon's colour word as well as in the object's flags, so
// set_poly_color, which replaces the whole word, can drop it from one polygon.
void highlight_obj(OBJECT* obj) {
    for (int16_t i = 0; i < obj->npolygons; ++i) {
        obj->polygons[i].color |= POLY_HIGHLIGHT_BIT;
    }
    obj->flags |= OBJ_HIGHLIGHTED;
}

void unhighlight_obj(OBJECT* obj) {
    for (int16_t i = 0; i < obj->npolygons; ++i) {
        obj->polygons[i].color &= static_cast<uint16_t>(~POLY_HIGHLIGHT_BIT);
    }
    // The complement is an int; the cast narrows it to 0xFD, which clears bit 1 and keeps the
    // other seven.
    obj->flags &= static_cast<uint8_t>(~OBJ_HIGHLIGHTED);
}

// Centre, radius, flags and owner are not taken from obj; they stay as new_obj set them.
OBJECT* copy_obj(const OBJECT* obj, int16_t nverts, int16_t npolys, const char* name) {
    OBJECT* copy = new_obj(nverts, npolys, name);
    if (copy == nullptr) {
        return nullptr;
    }
    // Only records that exist in obj are read; the rest of the copy stays zero.
    for (int16_t i = 0; i < nverts && i < obj->vertex_capacity; ++i) {
        copy->vertices[i] = obj->vertices[i];
        // The projected point belongs to the source vertex's current frame, so the copy starts
        // without one.
        copy->vertices[i].proj = nullptr;
    }
    copy->nvertices = nverts;
    for (int16_t i = 0; i < npolys; ++i) {
        copy->polygons[i] = POLY{};
    }
    // The count is set before the corner arrays exist so that delete_obj visits every record if
    // the copying fails.
    copy->npolygons = npolys;
    bool ok = true;
    for (int16_t i = 0; i < npolys && ok; ++i) {
        POLY& dst = copy->polygons[i];
        if (i >= obj->polygon_capacity) {
            continue;  // nothing to copy: an empty polygon record
        }
        const POLY& src = obj->polygons[i];
        dst = src;
        // The record copy above also brought the source's pointer. It must be cleared before the
        // allocation, or a failure would make delete_obj free the source's corners.
        dst.points = nullptr;
        dst.points_capacity = 0;
        dst.object = copy;
        if (src.npoints < 1) {
            dst.npoints = 0;
            continue;
        }
        dst.points = new (std::nothrow) VERTEX* [static_cast<size_t>(src.npoints)] {};
        if (dst.points == nullptr) {
            dst.npoints = 0;
            ok = false;
            break;
        }
        dst.points_capacity = src.npoints;
        for (int16_t k = 0; k < src.npoints; ++k) {
            const auto number = src.points[k] - obj->vertices;
            // Each corner must name a vertex that the copy has: with nverts 4, a corner on vertex
            // 4 makes the whole copy fail.
            if (number < 0 || number >= nverts) {
                ok = false;
                break;
            }
            dst.points[k] = &copy->vertices[number];
        }
    }
    if (!ok) {
        delete_obj(copy);  // only the copy's own corner arrays are released
        return nullptr;
    }
    return copy;
}

// The current world position becomes the one from which apply_matrix next starts. Only vertices
// are rewritten; normals, centre and sort point keep their object values.
void copy_world_to_object(OBJECT* obj) {
    for (int16_t i = 0; i < obj->nvertices; ++i) {
        VERTEX& v = obj->vertices[i];
        v.ox = v.x;
        v.oy = v.y;
        v.oz = v.z;
    }
}

}  // namespace hvr

// Load-time derived geometry of an object: polygon normals, bounding sphere, sort point.
// This is floating point, run once per object after it is built, never per frame.
//
// Choice of the three corners that give a polygon's normal: the consecutive triples
// (i, i+1, i+2) are tried from i = 0. With a = p[i+2] - p[i] and b = p[i+1] - p[i], a triple
// is taken when neither a nor b is zero and the angle between them is more than 10 degrees
// away from 0 and 180 (|cos| < cos 10 degrees). If no triple qualifies, the non-degenerate
// triple nearest to a right angle is used, and if every triple is degenerate the polygon
// gets the default normal. So for a planar polygon the normal comes from coincident or
// almost collinear corners only when the polygon has nothing better; for an ordinary
// polygon it is the first triple, corners 0, 1, 2.
#include <cmath>
#include <cstdint>

#include "math/fixed.h"
#include "objects/objects.h"

namespace hvr {

namespace {

struct Vec {
    float x;
    float y;
    float z;
};

Vec world_of(const VERTEX* v) {
    return {static_cast<float>(v->x), static_cast<float>(v->y), static_cast<float>(v->z)};
}

Vec sub(Vec u, Vec v) {
    return {u.x - v.x, u.y - v.y, u.z - v.z};
}

float dot(Vec u, Vec v) {
    return u.x * v.x + u.y * v.y + u.z * v.z;
}

Vec cross(Vec u, Vec v) {
    return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

void set_normal(POLY& poly, int32_t x, int32_t y, int32_t z) {
    poly.obj_normal[0] = poly.world_normal[0] = x;
    poly.obj_normal[1] = poly.world_normal[1] = y;
    poly.obj_normal[2] = poly.world_normal[2] = z;
}

// Index of the first corner of the triple that gives the normal (see the file comment).
int choose_triple(const POLY& poly) {
    static const float cos_10_degrees = static_cast<float>(std::cos(3.14159262 / 18.0));
    int best = poly.npoints - 3;
    float best_cos = 2.0f;
    for (int i = 0; i + 2 < poly.npoints; i++) {
        const Vec p0 = world_of(poly.points[i]);
        const Vec a = sub(world_of(poly.points[i + 2]), p0);
        const Vec b = sub(world_of(poly.points[i + 1]), p0);
        const float lengths = std::sqrt(dot(a, a)) * std::sqrt(dot(b, b));
        if (!(lengths > 0.001f)) {
            continue;  // coincident corners
        }
        const float c = std::fabs(dot(a, b) / lengths);
        if (c < cos_10_degrees) {
            return i;
        }
        if (c < best_cos) {
            best_cos = c;
            best = i;
        }
    }
    return best;
}

void compute_normal(POLY& poly) {
    if (poly.npoints < 3) {
        set_normal(poly, FIXED_ONE, 0, 0);
        return;
    }
    const int i = choose_triple(poly);
    const Vec p0 = world_of(poly.points[i]);
    const Vec a = sub(world_of(poly.points[i + 2]), p0);
    const Vec b = sub(world_of(poly.points[i + 1]), p0);
    const Vec n = cross(a, b);
    const float len = std::sqrt(dot(n, n));
    if (!(len >= 0.001f) || !std::isfinite(len)) {
        set_normal(poly, FIXED_ONE, 0, 0);
        return;
    }
    set_normal(poly, trunc_to_int32(n.x / len * 536870912.0f),
               trunc_to_int32(n.y / len * 536870912.0f), trunc_to_int32(n.z / len * 536870912.0f));
}

uint64_t magnitude(int64_t d) {
    return d < 0 ? static_cast<uint64_t>(-d) : static_cast<uint64_t>(d);
}

void bounding_sphere(OBJECT* obj) {
    if (obj->nvertices < 1) {
        return;  // nothing to bound: centre and radius stay as they are (0 when new)
    }
    float lo[3];
    float hi[3];
    for (int i = 0; i < obj->nvertices; i++) {
        const float p[3] = {static_cast<float>(obj->vertices[i].x),
                            static_cast<float>(obj->vertices[i].y),
                            static_cast<float>(obj->vertices[i].z)};
        for (int k = 0; k < 3; k++) {
            lo[k] = (i == 0) ? p[k] : std::fmin(lo[k], p[k]);
            hi[k] = (i == 0) ? p[k] : std::fmax(hi[k], p[k]);
        }
    }
    for (int k = 0; k < 3; k++) {
        const float span = hi[k] - lo[k];
        const int32_t centre = trunc_to_int32(lo[k] + span / 2.0);
        obj->obj_centre[k] = centre;
        obj->world_centre[k] = centre;
    }
    if ((obj->sorting & SORT_POINT_IS_CENTRE) != 0) {
        for (int k = 0; k < 3; k++) {
            obj->obj_sort_point[k] = obj->obj_centre[k];
            obj->world_sort_point[k] = obj->obj_centre[k];
        }
    }
    // Squared distances are exact 64-bit values, so a vertex of any distance from the
    // centre counts; the radius saturates at the largest 32-bit value.
    obj->radius = 0;
    for (int i = 0; i < obj->nvertices; i++) {
        const VERTEX& v = obj->vertices[i];
        const uint64_t dx = magnitude(static_cast<int64_t>(v.x) - obj->obj_centre[0]);
        const uint64_t dy = magnitude(static_cast<int64_t>(v.y) - obj->obj_centre[1]);
        const uint64_t dz = magnitude(static_cast<int64_t>(v.z) - obj->obj_centre[2]);
        const uint64_t d2 = dx * dx + dy * dy + dz * dz;
        const float s = static_cast<float>(std::sqrt(static_cast<double>(d2)));
        if (static_cast<double>(obj->radius) < s) {
            obj->radius = trunc_to_int32(s);
        }
    }
}

}  // namespace

void compute_obj(OBJECT* obj) {
    for (int i = 0; i < obj->npolygons; i++) {
        compute_normal(obj->polygons[i]);
    }
    bounding_sphere(obj);
}

}  // namespace hvr

// Placing an object: its world copies rewritten from its object copies by one matrix, in
// one pass over the vertices and one over the polygons, without allocation.
#include "math/fixed.h"
#include "objects/objects.h"

namespace hvr {

namespace {

// A private copy of the matrix: the object's int32_t stores could otherwise alias the
// caller's matrix, forcing every element to be reloaded for every vertex.
struct Rows {
    int32_t r[3][3];
    int32_t t[3];
};

void rotate(const Rows& m, int32_t x, int32_t y, int32_t z, int32_t out[3]) {
    for (int i = 0; i < 3; i++) {
        out[i] = dot3_shift(m.r[i][0], x, m.r[i][1], y, m.r[i][2], z, FRACTION_BITS);
    }
}

void place(const Rows& m, const int32_t p[3], int32_t out[3]) {
    int32_t r[3];
    rotate(m, p[0], p[1], p[2], r);
    for (int i = 0; i < 3; i++) {
        out[i] = wrap_add32(r[i], m.t[i]);
    }
}

}  // namespace

void apply_matrix(OBJECT* obj, const MATRIX m) {
    Rows rows{};
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            rows.r[i][j] = m[i][j];
        }
        rows.t[i] = m[3][i];
    }
    for (int i = 0; i < obj->nvertices; i++) {
        VERTEX& v = obj->vertices[i];
        int32_t w[3];
        rotate(rows, v.ox, v.oy, v.oz, w);
        v.x = wrap_add32(w[0], rows.t[0]);
        v.y = wrap_add32(w[1], rows.t[1]);
        v.z = wrap_add32(w[2], rows.t[2]);
    }
    for (int i = 0; i < obj->npolygons; i++) {
        POLY& poly = obj->polygons[i];
        rotate(rows, poly.obj_normal[0], poly.obj_normal[1], poly.obj_normal[2], poly.world_normal);
    }
    place(rows, obj->obj_centre, obj->world_centre);
    place(rows, obj->obj_sort_point, obj->world_sort_point);
}

}  // namespace hvr

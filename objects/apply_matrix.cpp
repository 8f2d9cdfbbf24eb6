// Placing an object: its world copies rewritten from its object copies by one matrix, in
// one pass over the vertices and one over the polygons, without allocation.
#include "math/fixed.h"
#include "objects/objects.h"

namespace {

// R.p + T (with_translation) or R.p, each row one summed dot product.
void transform(const MATRIX m, const int32_t p[3], int32_t out[3], bool with_translation) {
    for (int i = 0; i < 3; i++) {
        const int32_t r = dot3_shift(m[i][0], p[0], m[i][1], p[1], m[i][2], p[2], FRACTION_BITS);
        out[i] = with_translation ? wrap_add32(r, m[3][i]) : r;
    }
}

}  // namespace

void apply_matrix(OBJECT* obj, const MATRIX m) {
    for (int i = 0; i < obj->nvertices; i++) {
        VERTEX& v = obj->vertices[i];
        const int32_t p[3] = {v.ox, v.oy, v.oz};
        int32_t w[3];
        transform(m, p, w, true);
        v.x = w[0];
        v.y = w[1];
        v.z = w[2];
    }
    for (int i = 0; i < obj->npolygons; i++) {
        POLY& poly = obj->polygons[i];
        transform(m, poly.obj_normal, poly.world_normal, false);
    }
    transform(m, obj->obj_centre, obj->world_centre, true);
    transform(m, obj->obj_sort_point, obj->world_sort_point, true);
}

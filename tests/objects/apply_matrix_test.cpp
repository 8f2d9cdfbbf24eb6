// Placing an object with a matrix: world copies rewritten from object copies.
#include <gtest/gtest.h>

#include <array>

#include "math/fixed.h"
#include "math/matrix.h"
#include "math/tables.h"
#include "objects/objects.h"
#include "tests/objects/build_object.h"

using namespace hvr;

namespace {

using Triple = std::array<int32_t, 3>;

// Checks that apply_matrix recomputes an object's world vertices, normals, centre and sort point
// from the object-space copies, which stay unchanged. Expected values come from sending each
// object-space triple through matrix_point, with the translation left out for normals. The sine
// table must be filled before a rotation is built, and compute_obj must run before normals are
// compared, or they would still be zero.
class ApplyMatrix : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { fill_sine(); }
};

// Takes the point by value and transforms that copy in place, so the caller's triple survives.
Triple moved(const MATRIX m, Triple p, bool translate) {
    MATRIX r{};
    matrix_copy(m, r);
    if (!translate) {
        // This relies on matrix_rot_copy clearing the translation row that matrix_copy has just
        // filled.
        matrix_rot_copy(m, r);
    }
    matrix_point(r, &p[0], &p[1], &p[2]);
    return p;
}

TEST_F(ApplyMatrix, RewritesAllFourWorldCopies) {
    const struct {
        const char* what;
        int32_t rx, ry, rz, tx, ty, tz;
    } cases[] = {
        {"ry 90 and a shift", 0, ANGLE_90, 0, 100, -200, 300},
        {"general", 0x1E0000, -0x2D0000, 0x123456, -5000, 7, 123456},
        {"zero angles", 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        OBJECT* obj = build_cube();
        ASSERT_NE(obj, nullptr);
        compute_obj(obj);
        obj->obj_centre[0] = 3;  // distinct points, to see each one moved
        obj->obj_sort_point[1] = -4;
        MATRIX m{};
        make_matrix(m, c.rx, c.ry, c.rz, c.tx, c.ty, c.tz);
        apply_matrix(obj, m);
        for (int i = 0; i < obj->nvertices; i++) {
            const VERTEX& v = obj->vertices[i];
            EXPECT_EQ((Triple{v.x, v.y, v.z}), moved(m, {v.ox, v.oy, v.oz}, true)) << c.what;
        }
        for (int i = 0; i < obj->npolygons; i++) {
            const POLY& p = obj->polygons[i];
            const Triple n = {p.obj_normal[0], p.obj_normal[1], p.obj_normal[2]};
            EXPECT_EQ((Triple{p.world_normal[0], p.world_normal[1], p.world_normal[2]}),
                      moved(m, n, false))
                << c.what;
        }
        EXPECT_EQ((Triple{obj->world_centre[0], obj->world_centre[1], obj->world_centre[2]}),
                  moved(m, {obj->obj_centre[0], obj->obj_centre[1], obj->obj_centre[2]}, true))
            << c.what;
        EXPECT_EQ(
            (Triple{obj->world_sort_point[0], obj->world_sort_point[1], obj->world_sort_point[2]}),
            moved(m, {obj->obj_sort_point[0], obj->obj_sort_point[1], obj->obj_sort_point[2]},
                  true))
            << c.what;
        // Object copies are never written.
        EXPECT_EQ(obj->vertices[0].ox, -10);
        // Face 0 is the square at z = -10, so its outward normal points along negative z.
        EXPECT_EQ(obj->polygons[0].obj_normal[2], -FIXED_ONE);
        delete_obj(obj);
    }
}

TEST_F(ApplyMatrix, KnownPlacementOfOneVertex) {
    // The quarter turn about y takes (0, 0, 1000) to (-1000, 0, 0), and the shift then gives
    // (-990, 20, 30). Since compute_obj is not called, the normal and centre are still zero; it
    // would have set the normal to (FIXED_ONE, 0, 0).
    OBJECT* obj = build_object({{0, 0, 1000}}, {{0, {0}}});
    ASSERT_NE(obj, nullptr);
    MATRIX m{};
    make_matrix(m, 0, ANGLE_90, 0, 10, 20, 30);
    apply_matrix(obj, m);
    EXPECT_EQ((Triple{obj->vertices[0].x, obj->vertices[0].y, obj->vertices[0].z}),
              (Triple{-990, 20, 30}));
    // The one-corner polygon keeps a zero normal: no translation is added to normals.
    EXPECT_EQ(obj->polygons[0].world_normal[0], 0);
    // A zero centre moved by the matrix shows the x translation alone.
    EXPECT_EQ(obj->world_centre[0], 10);
    delete_obj(obj);
}

TEST_F(ApplyMatrix, PartlyFilledObjectTouchesOnlyItsRecords) {
    OBJECT* obj = new_obj(5, 5, "partial");
    ASSERT_NE(obj, nullptr);
    add_vertex(obj, 1, 2, 3);
    MATRIX m{};
    identity(m);
    m[3][0] = 100;
    apply_matrix(obj, m);
    EXPECT_EQ(obj->vertices[0].x, 101);
    // This slot is allocated but not in use. Looping over the capacity instead of nvertices would
    // translate its zero to 100.
    EXPECT_EQ(obj->vertices[1].x, 0);
    delete_obj(obj);
}

}  // namespace

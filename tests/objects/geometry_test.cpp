// Derived geometry: polygon normals, the bounding sphere and the sort point.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "math/fixed.h"
#include "objects/objects.h"
#include "tests/objects/build_object.h"

using namespace hvr;

namespace {

using Triple = std::array<int32_t, 3>;
using Points = std::vector<std::array<int32_t, 3>>;

// Checks what compute_obj derives from an object's vertices: a normal for each polygon, the centre
// and radius of the bounding sphere, and the sort point. Each test builds an object, runs
// compute_obj once and reads the results, expecting the object and world copies to agree because
// no matrix has been applied. Expected normals are either axis directions scaled by 2^29 or come
// from float_normal, which repeats the calculation for one chosen corner triple.
Triple obj_normal(const POLY& p) {
    return {p.obj_normal[0], p.obj_normal[1], p.obj_normal[2]};
}
Triple world_normal(const POLY& p) {
    return {p.world_normal[0], p.world_normal[1], p.world_normal[2]};
}

// The unit normal of a x b for a = p2 - p0, b = p1 - p0, worked in single precision.
Triple float_normal(const Triple& p0, const Triple& p1, const Triple& p2) {
    // Converting before subtracting keeps the difference of far-apart coordinates from overflowing
    // an integer.
    const float a[3] = {float(p2[0]) - float(p0[0]), float(p2[1]) - float(p0[1]),
                        float(p2[2]) - float(p0[2])};
    const float b[3] = {float(p1[0]) - float(p0[0]), float(p1[1]) - float(p0[1]),
                        float(p1[2]) - float(p0[2])};
    // The results are compared without tolerance, so single precision and the order of these
    // operations are part of the expectation.
    const float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                        a[0] * b[1] - a[1] * b[0]};
    // The three points must not be collinear, or the length is zero and the divisions below have
    // no usable result.
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    return {int32_t(n[0] / len * 536870912.0f), int32_t(n[1] / len * 536870912.0f),
            int32_t(n[2] / len * 536870912.0f)};
}

// The normal expected when no corner triple of a polygon defines a plane.
constexpr Triple kDefault = {FIXED_ONE, 0, 0};

struct NormalCase {
    const char* what;
    Points vertices;
    Triple normal;
};

TEST(ComputeObj, PolygonNormals) {
    // For the square, p2 - p0 = (100, 100, 0) and p1 - p0 = (0, 100, 0), whose cross product
    // points to positive z; reversing the corners flips it. A coincident or nearly collinear
    // triple is passed over when a later one is better: in the non-planar case the first triple
    // would give negative z, but the second, mostly positive y, is expected. The sliver has
    // nothing better, so its nearly collinear triple is still used instead of the default.
    const NormalCase cases[] = {
        {"one corner", {{5, 6, 7}}, kDefault},
        {"two corners", {{0, 0, 0}, {10, 0, 0}}, kDefault},
        {"coincident triangle", {{3, 3, 3}, {3, 3, 3}, {3, 3, 3}}, kDefault},
        {"collinear corners", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, kDefault},
        {"square", {{0, 0, 0}, {0, 100, 0}, {100, 100, 0}, {100, 0, 0}}, {0, 0, FIXED_ONE}},
        {"reversed square",
         {{100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 0}},
         {0, 0, -FIXED_ONE}},
        {"first corners coincide",
         {{0, 0, 0}, {0, 0, 0}, {0, 100, 0}, {100, 100, 0}, {100, 0, 0}},
         {0, 0, FIXED_ONE}},
        {"first triple collinear",
         {{0, 0, 0}, {50, 0, 0}, {100, 0, 0}, {100, 100, 0}},
         {0, 0, -FIXED_ONE}},
        {"sliver, only almost collinear triples",
         {{0, 0, 0}, {1000, 0, 0}, {2000, 1, 0}},
         {0, 0, -FIXED_ONE}},
        {"first triple within 10 degrees of collinear (not planar)",
         {{0, 0, 0}, {100, 0, 0}, {200, 5, 0}, {200, 5, 100}},
         float_normal({100, 0, 0}, {200, 5, 0}, {200, 5, 100})},
        {"slanted triangle",
         {{0, 0, 0}, {0, 30, 40}, {10, 0, 0}},
         float_normal({0, 0, 0}, {0, 30, 40}, {10, 0, 0})},
    };
    for (const auto& c : cases) {
        std::vector<int16_t> corners;
        // Corners are numbered in list order, so the order of the vertices in a case is also its
        // winding.
        for (size_t i = 0; i < c.vertices.size(); i++) {
            corners.push_back(static_cast<int16_t>(i));
        }
        OBJECT* obj = build_object(c.vertices, {{0, corners}});
        ASSERT_NE(obj, nullptr) << c.what;
        compute_obj(obj);
        EXPECT_EQ(obj_normal(obj->polygons[0]), c.normal) << c.what;
        EXPECT_EQ(world_normal(obj->polygons[0]), c.normal) << c.what;
        delete_obj(obj);
    }
}

TEST(ComputeObj, SlantedNormalIsTruncatedUnitVector) {
    // (0, -0.8, 0.6) x 2^29, each component truncated toward zero.
    OBJECT* obj = build_object({{0, 0, 0}, {0, 30, 40}, {10, 0, 0}}, {{0, {0, 1, 2}}});
    ASSERT_NE(obj, nullptr);
    compute_obj(obj);
    EXPECT_EQ(obj->polygons[0].obj_normal[0], 0);
    // The cross product is (10, 0, 0) x (0, 30, 40) = (0, -400, 300), of length 500. Floats of
    // this size are 32 apart, so the tolerance allows two steps.
    EXPECT_NEAR(obj->polygons[0].obj_normal[1], -0.8 * FIXED_ONE, 64);
    EXPECT_NEAR(obj->polygons[0].obj_normal[2], 0.6 * FIXED_ONE, 64);
    delete_obj(obj);
}

TEST(ComputeObj, CubeNormalsFaceOutward) {
    OBJECT* obj = build_cube();
    ASSERT_NE(obj, nullptr);
    compute_obj(obj);
    for (int i = 0; i < obj->npolygons; i++) {
        const POLY& p = obj->polygons[i];
        // The face's centre, scaled: the outward normal points the same way.
        for (int k = 0; k < 3; k++) {
            int64_t sum = 0;
            for (int c = 0; c < p.npoints; c++) {
                const int32_t coordinate[3] = {p.points[c]->x, p.points[c]->y, p.points[c]->z};
                sum += coordinate[k];
            }
            // On the face at x = 10 the x values add up to 40 while y and z cancel to 0, so the
            // signs of the sums give the outward axis.
            const int32_t want = sum > 0 ? FIXED_ONE : (sum < 0 ? -FIXED_ONE : 0);
            EXPECT_EQ(p.obj_normal[k], want) << "face " << i << " axis " << k;
        }
    }
    delete_obj(obj);
}

struct SphereCase {
    const char* what;
    Points vertices;
    Triple centre;
    int32_t radius;
};

TEST(ComputeObj, BoundingSphere) {
    // The centre is the middle of each axis range, truncated toward zero: -5 to 0 gives -2. The
    // radius is the largest distance from that truncated centre, itself truncated: the odd span
    // reaches (2, 3, 4) from its centre, and the root of 29 gives 5. In the extreme case the
    // distance exceeds 32 bits and is held at INT32_MAX.
    const SphereCase cases[] = {
        {"cube", {{-10, -10, -10}, {10, 10, 10}, {-10, 10, -10}, {10, -10, 10}}, {0, 0, 0}, 17},
        {"x from -5 to 0", {{-5, 0, 0}, {0, 0, 0}}, {-2, 0, 0}, 3},
        {"odd span upwards", {{1, 2, 3}, {4, 8, 10}}, {2, 5, 6}, 5},
        {"single point", {{7, -8, 9}}, {7, -8, 9}, 0},
        {"far from the centre", {{-100000, 0, 0}, {100000, 0, 0}}, {0, 0, 0}, 100000},
        {"extreme range",
         {{INT32_MIN, INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX, INT32_MAX}},
         {0, 0, 0},
         INT32_MAX},
    };
    for (const auto& c : cases) {
        // The one-corner polygon is there only to complete the object; the sphere depends on the
        // vertices.
        OBJECT* obj = build_object(c.vertices, {{0, {0}}});
        ASSERT_NE(obj, nullptr) << c.what;
        compute_obj(obj);
        EXPECT_EQ((Triple{obj->obj_centre[0], obj->obj_centre[1], obj->obj_centre[2]}), c.centre)
            << c.what;
        EXPECT_EQ((Triple{obj->world_centre[0], obj->world_centre[1], obj->world_centre[2]}),
                  c.centre)
            << c.what;
        EXPECT_EQ(obj->radius, c.radius) << c.what;
        delete_obj(obj);
    }
}

TEST(ComputeObj, WholeCube) {
    OBJECT* obj = build_cube();
    ASSERT_NE(obj, nullptr);
    compute_obj(obj);
    EXPECT_EQ((Triple{obj->world_centre[0], obj->world_centre[1], obj->world_centre[2]}),
              (Triple{0, 0, 0}));
    EXPECT_EQ(obj->radius, 17);
    delete_obj(obj);
}

TEST(ComputeObj, SortPointFollowsTheCentreOnlyWhenAsked) {
    // The centre bit alone decides: with it the sort point becomes the centre (15, 25, 35),
    // whatever the other bits, and without it the point stays zero.
    const struct {
        uint16_t sorting;
        Triple sort_point;
    } cases[] = {{SORT_BY_OBJECT | SORT_POINT_IS_CENTRE, {15, 25, 35}},
                 {SORT_POINT_IS_CENTRE, {15, 25, 35}},
                 {SORT_BY_OBJECT, {0, 0, 0}},
                 {0, {0, 0, 0}}};
    for (const auto& c : cases) {
        OBJECT* obj = build_object({{10, 20, 30}, {20, 30, 40}}, {{0, {0, 1}}});
        ASSERT_NE(obj, nullptr);
        // The field is set directly because set_object_sorting would itself copy the centre when
        // the bit is present, and here the copy must come from compute_obj.
        obj->sorting = c.sorting;
        compute_obj(obj);
        EXPECT_EQ((Triple{obj->obj_sort_point[0], obj->obj_sort_point[1], obj->obj_sort_point[2]}),
                  c.sort_point)
            << c.sorting;
        EXPECT_EQ(
            (Triple{obj->world_sort_point[0], obj->world_sort_point[1], obj->world_sort_point[2]}),
            c.sort_point)
            << c.sorting;
        delete_obj(obj);
    }
}

TEST(ComputeObj, ObjectWithoutVerticesKeepsAnEmptySphere) {
    OBJECT* obj = new_obj(4, 1, "empty");
    ASSERT_NE(obj, nullptr);
    // The polygon has room for three corners but receives none, so its normal must fall back to
    // the default.
    ASSERT_NE(add_poly(obj, 0, 3), nullptr);
    compute_obj(obj);
    EXPECT_EQ(obj->radius, 0);
    EXPECT_EQ(obj->world_centre[0], 0);
    EXPECT_EQ((obj_normal(obj->polygons[0])), kDefault);
    delete_obj(obj);
}

}  // namespace

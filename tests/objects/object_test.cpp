// Creating, filling and deleting objects; the limits and the rejected calls.
#include <gtest/gtest.h>

#include <cstring>

#include "objects/objects.h"
#include "tests/objects/build_object.h"

using namespace hvr;

namespace {

// Each test creates an object with new_obj, fills it through add_vertex, add_poly and add_point,
// and checks both the return values and the fields those calls leave behind. Capacities are fixed
// at creation and the counts grow towards them, so a call that does not fit has to fail and leave
// the counts alone. add_point depends on earlier add_vertex calls, because it accepts only vertex
// numbers already in use. Objects go back through delete_obj at the end.
TEST(NewObj, StartsEmptyWithDefaults) {
    OBJECT* obj = new_obj(3, 2, "thing");
    ASSERT_NE(obj, nullptr);
    EXPECT_STREQ(obj->name, "thing");
    EXPECT_EQ(obj->nvertices, 0);
    EXPECT_EQ(obj->npolygons, 0);
    EXPECT_EQ(obj->vertex_capacity, 3);
    EXPECT_EQ(obj->polygon_capacity, 2);
    EXPECT_EQ(obj->radius, 0);
    EXPECT_EQ(obj->flags, 0);
    EXPECT_EQ(obj->owner, nullptr);
    EXPECT_EQ(obj->next, nullptr);
    // The word comes from default_depth_sort at creation, so this holds only while that global has
    // its initial value.
    EXPECT_EQ(obj->sorting, 0x0300);
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(obj->obj_centre[k], 0);
        EXPECT_EQ(obj->world_centre[k], 0);
        EXPECT_EQ(obj->obj_sort_point[k], 0);
        EXPECT_EQ(obj->world_sort_point[k], 0);
    }
    // nvertices is still 0, yet all three slots are checked: the whole capacity is cleared, not
    // just the used part.
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(obj->vertices[i].proj, nullptr);
        EXPECT_EQ(obj->vertices[i].x, 0);
    }
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(obj->polygons[i].points, nullptr);
        EXPECT_EQ(obj->polygons[i].object, nullptr);
    }
    delete_obj(obj);
}

TEST(NewObj, NameIsAPrivateCopy) {
    char name[] = "original";
    OBJECT* obj = new_obj(1, 1, name);
    ASSERT_NE(obj, nullptr);
    std::strcpy(name, "changed");
    EXPECT_STREQ(obj->name, "original");
    delete_obj(obj);
    // A null name is stored as an empty string, so obj->name can be read without a null check.
    OBJECT* unnamed = new_obj(1, 1, nullptr);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_STREQ(unnamed->name, "");
    delete_obj(unnamed);
}

TEST(NewObj, TakesTheDefaultSortingWordAtCreation) {
    const uint16_t saved = default_depth_sort;
    default_depth_sort = SORT_AVERAGE;
    OBJECT* obj = new_obj(1, 1, "s");
    // Restored before the ASSERT, because a failed ASSERT leaves the test at once and the changed
    // global would reach later tests.
    default_depth_sort = saved;
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->sorting, SORT_AVERAGE);
    delete_obj(obj);
    EXPECT_EQ(default_depth_sort, SORT_BY_OBJECT | SORT_POINT_IS_CENTRE);
}

TEST(NewObj, CountLimits) {
    // Each count has its own range, 1 to 1927 vertices and 1 to 1820 polygons. Pairing a bad count
    // with a good one, as in {1928, 1} and {1, 1821}, shows that either alone is enough to refuse.
    const struct {
        int16_t nverts;
        int16_t npolys;
        bool ok;
    } cases[] = {
        {0, 1, false},    {1, 0, false},         {0, 0, false},      {-1, 5, false},
        {5, -1, false},   {1, 1, true},          {1927, 1820, true}, {1928, 1, false},
        {1, 1821, false}, {32767, 32767, false},
    };
    for (const auto& c : cases) {
        OBJECT* obj = new_obj(c.nverts, c.npolys, "limits");
        EXPECT_EQ(obj != nullptr, c.ok) << c.nverts << " vertices, " << c.npolys << " polygons";
        delete_obj(obj);
    }
}

TEST(AddVertex, StoresBothCopiesAndRejectsBeyondCapacity) {
    OBJECT* obj = new_obj(2, 1, "v");
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(add_vertex(obj, 1, -2, 3), 0);
    // The result is the index of the new vertex, or -1 when the capacity of 2 is used up. The
    // extreme values show that coordinates keep their full 32-bit range.
    EXPECT_EQ(add_vertex(obj, INT32_MAX, INT32_MIN, 0), 1);
    EXPECT_EQ(add_vertex(obj, 7, 7, 7), -1);
    EXPECT_EQ(obj->nvertices, 2);
    const VERTEX& v = obj->vertices[0];
    EXPECT_EQ(v.ox, 1);
    EXPECT_EQ(v.oy, -2);
    EXPECT_EQ(v.oz, 3);
    EXPECT_EQ(v.x, 1);
    EXPECT_EQ(v.y, -2);
    EXPECT_EQ(v.z, 3);
    EXPECT_EQ(obj->vertices[1].ox, INT32_MAX);
    EXPECT_EQ(obj->vertices[1].y, INT32_MIN);
    delete_obj(obj);
}

TEST(AddPoly, AppendsAndRejects) {
    OBJECT* obj = new_obj(3, 2, "p");
    ASSERT_NE(obj, nullptr);
    // The order of the rows matters. The first three are refused while the object still has room,
    // so only their point count can be the cause; the next two then fill both polygon slots.
    const struct {
        int16_t npoints;
        bool ok;
    } cases[] = {{0, false}, {-3, false}, {16384, false}, {3, true}, {16383, true}, {1, false}};
    int16_t expected_count = 0;
    for (const auto& c : cases) {
        POLY* poly = add_poly(obj, 0x1234, c.npoints);
        EXPECT_EQ(poly != nullptr, c.ok) << c.npoints;
        if (poly != nullptr) {
            EXPECT_EQ(poly, &obj->polygons[expected_count]);
            EXPECT_EQ(poly->object, obj);
            EXPECT_EQ(poly->color, 0x1234);
            // The requested number only sets points_capacity; points are counted as add_point
            // appends them.
            EXPECT_EQ(poly->npoints, 0);
            EXPECT_EQ(poly->points_capacity, c.npoints);
            for (int k = 0; k < 3; k++) {
                EXPECT_EQ(poly->obj_normal[k], 0);
                EXPECT_EQ(poly->world_normal[k], 0);
            }
            expected_count++;
        }
        EXPECT_EQ(obj->npolygons, expected_count);
    }
    // The last case failed only because the object was full.
    EXPECT_EQ(obj->npolygons, 2);
    delete_obj(obj);
}

TEST(AddPoint, RefersIntoTheObjectAndRejectsBadCalls) {
    OBJECT* obj = new_obj(3, 1, "c");
    ASSERT_NE(obj, nullptr);
    add_vertex(obj, 0, 0, 0);
    add_vertex(obj, 1, 0, 0);
    POLY* poly = add_poly(obj, 0, 3);
    ASSERT_NE(poly, nullptr);
    // Two of the three vertex slots are in use, so 2 is refused although it is within the
    // capacity. Accepted calls return the position in the polygon: 0, 1, 2. Vertex 1 may appear
    // twice, and the last row fails because all three points are taken.
    const struct {
        int16_t vertnum;
        int16_t result;
    } cases[] = {{-1, -1}, {2, -1}, {3, -1}, {1, 0}, {0, 1}, {1, 2}, {0, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(add_point(obj, poly, c.vertnum), c.result) << c.vertnum;
    }
    EXPECT_EQ(poly->npoints, 3);
    // Points are addresses of the object's own vertices, not copies, so a polygon sees later
    // changes to a vertex.
    EXPECT_EQ(poly->points[0], &obj->vertices[1]);
    EXPECT_EQ(poly->points[1], &obj->vertices[0]);
    EXPECT_EQ(poly->points[2], &obj->vertices[1]);
    delete_obj(obj);
}

TEST(DeleteObj, ReleasesEverythingOfAFullObject) {
    // Run under the address sanitizer, a leak or double release here fails the suite.
    OBJECT* obj = build_cube();
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->npolygons, 6);
    delete_obj(obj);
    delete_obj(nullptr);
}

}  // namespace

// Picking in space, highlighting, copying objects, freezing a placement.
#include <gtest/gtest.h>

#include <vector>

#include "objects/picking.h"
#include "scene_util.h"

using namespace hvr;

namespace {

using scene::make_object;

// A cube of edge 20 around (cx, cy, cz), corner i at +10 in x, y, z for bits 0, 1, 2 of i.
// Its sphere is widened from 17 to 18 so that it holds its own corners (d^2 = 300 <= 324).
OBJECT* cube_at(int32_t cx, int32_t cy, int32_t cz) {
    std::vector<scene::Point> v;
    for (int i = 0; i < 8; ++i) {
        v.push_back(
            {cx + ((i & 1) ? 10 : -10), cy + ((i & 2) ? 10 : -10), cz + ((i & 4) ? 10 : -10)});
    }
    OBJECT* obj = make_object(v, {{0, 1, 3, 2}, {4, 6, 7, 5}});
    obj->radius = 18;
    return obj;
}

struct WherePtCase {
    const char* name;
    int32_t x, y, z;
    int expected_object;  // index into the list order below, -1 for none
    int16_t vertnum;
    int32_t distance;
};

class WherePt : public ::testing::TestWithParam<WherePtCase> {};

TEST_P(WherePt, NearestVertexInsideTheSpheres) {
    const WherePtCase& c = GetParam();
    // Object 0 around the origin, object 1 around (24, 0, 0): their spheres overlap.
    OBJECT* objs[2] = {cube_at(0, 0, 0), cube_at(24, 0, 0)};
    for (int order = 0; order < 2; ++order) {
        OBJLIST list;
        add_to_objlist(&list, objs[order]);
        add_to_objlist(&list, objs[1 - order]);
        OBJECT* hit = reinterpret_cast<OBJECT*>(1);
        int16_t vert = -1;
        const int32_t d = where_pt(&list, c.x, c.y, c.z, &hit, &vert);
        EXPECT_EQ(hit, c.expected_object < 0 ? nullptr : objs[c.expected_object])
            << "order " << order;
        EXPECT_EQ(vert, c.vertnum);
        EXPECT_EQ(d, c.distance);
        remove_from_objlist(&list, objs[0]);
        remove_from_objlist(&list, objs[1]);
    }
    delete_obj(objs[0]);
    delete_obj(objs[1]);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WherePt,
    ::testing::Values(WherePtCase{"outside_every_sphere", 500, 500, 500, -1, 0, 0},
                      WherePtCase{"on_a_vertex", -10, -10, -10, 0, 0, 0},
                      // Inside both spheres. (11, 3, 3): 99 to corner 7 of object 0, 107 to
                      // corner 6 (14, 10, 10) of object 1; (13, 3, 3) the other way round.
                      WherePtCase{"nearer_vertex_in_first", 11, 3, 3, 0, 7, 9},
                      WherePtCase{"nearer_vertex_in_second", 13, 3, 3, 1, 6, 9},
                      // All eight corners of object 0 lie at 300: the first is kept.
                      WherePtCase{"tie_keeps_first_vertex", 0, 0, 0, 0, 0, 17},
                      // Nearest squared distance 120 (to corners 3 and 7 of object 0).
                      WherePtCase{"root_rounds_down", 8, 6, 0, 0, 3, 10}),
    [](const ::testing::TestParamInfo<WherePtCase>& i) { return i.param.name; });

TEST(WherePtTest, EqualDistancesInTwoObjectsKeepTheFirstFound) {
    OBJECT* a = cube_at(0, 0, 0);
    OBJECT* b = cube_at(24, 0, 0);
    // (12, 0, 0): 204 from object 0's +x corners and object 1's -x corners alike.
    for (int order = 0; order < 2; ++order) {
        OBJLIST list;
        OBJECT* first = order == 0 ? a : b;
        add_to_objlist(&list, order == 0 ? b : a);
        add_to_objlist(&list, first);
        OBJECT* hit = nullptr;
        int16_t vert = -1;
        EXPECT_EQ(where_pt(&list, 12, 0, 0, &hit, &vert), 14);
        EXPECT_EQ(hit, first);
        EXPECT_EQ(vert, first == a ? 1 : 0);
        remove_from_objlist(&list, a);
        remove_from_objlist(&list, b);
    }
    delete_obj(a);
    delete_obj(b);
}

TEST(WherePtTest, InvisibleObjectsAreNeverPicked) {
    OBJECT* a = cube_at(0, 0, 0);
    a->flags = OBJ_INVISIBLE;
    OBJLIST list;
    add_to_objlist(&list, a);
    OBJECT* hit = a;
    int16_t vert = 5;
    EXPECT_EQ(where_pt(&list, -10, -10, -10, &hit, &vert), 0);
    EXPECT_EQ(hit, nullptr);
    EXPECT_EQ(vert, 0);
    remove_from_objlist(&list, a);
    delete_obj(a);
}

// ---- Highlighting and copies --------------------------------------------------------

TEST(Highlight, RoundTripClearsBit15) {
    OBJECT* obj = cube_at(0, 0, 0);
    const uint16_t colours[2] = {0x1123, 0x9F05};
    obj->polygons[0].color = colours[0];
    obj->polygons[1].color = colours[1];
    highlight_obj(obj);
    EXPECT_EQ(obj->polygons[0].color, 0x9123);
    EXPECT_EQ(obj->polygons[1].color, 0x9F05);
    EXPECT_TRUE(obj->flags & OBJ_HIGHLIGHTED);
    unhighlight_obj(obj);
    EXPECT_EQ(obj->polygons[0].color, 0x1123);  // restored
    EXPECT_EQ(obj->polygons[1].color, 0x1F05);  // had bit 15 before: loses it
    EXPECT_FALSE(obj->flags & OBJ_HIGHLIGHTED);
    delete_obj(obj);
}

TEST(CopyObj, CopiesRecordsAndRemapsCorners) {
    OBJECT* obj = cube_at(5, 6, 7);
    obj->flags = OBJ_HIGHLIGHTED;
    OBJECT* copy = copy_obj(obj, 8, 1, "copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->name, "copy");
    EXPECT_EQ(copy->nvertices, 8);
    EXPECT_EQ(copy->npolygons, 1);
    EXPECT_EQ(copy->flags, 0);
    EXPECT_EQ(copy->radius, 0);
    EXPECT_EQ(copy->sorting, default_depth_sort);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(copy->vertices[i].x, obj->vertices[i].x);
        EXPECT_EQ(copy->vertices[i].oz, obj->vertices[i].oz);
    }
    const POLY& p = copy->polygons[0];
    EXPECT_EQ(p.object, copy);
    EXPECT_EQ(p.color, obj->polygons[0].color);
    ASSERT_EQ(p.npoints, 4);
    EXPECT_NE(p.points, obj->polygons[0].points);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(p.points[k] - copy->vertices, obj->polygons[0].points[k] - obj->vertices);
    }
    EXPECT_EQ(p.world_normal[2], obj->polygons[0].world_normal[2]);
    delete_obj(obj);  // the copy stands alone
    EXPECT_EQ(copy->polygons[0].points[3]->x, 5 - 10);
    delete_obj(copy);
}

TEST(CopyObj, CornerOnAVertexNotCopiedGivesNone) {
    OBJECT* obj = cube_at(0, 0, 0);
    EXPECT_EQ(copy_obj(obj, 4, 2, "part"), nullptr);  // polygon 1 uses vertices 4..7
    EXPECT_EQ(obj->polygons[1].points[0], &obj->vertices[4]);
    delete_obj(obj);
}

TEST(CopyWorldToObject, FreezesThePlacement) {
    OBJECT* obj = cube_at(0, 0, 0);
    MATRIX move = {};
    make_matrix(move, 0, 0x1E0000, 0, 100, 200, 300);  // turn and shift
    apply_matrix(obj, move);
    std::vector<scene::Point> placed;
    for (int i = 0; i < obj->nvertices; ++i) {
        placed.push_back({obj->vertices[i].x, obj->vertices[i].y, obj->vertices[i].z});
    }
    copy_world_to_object(obj);
    MATRIX id = {};
    identity(id);
    apply_matrix(obj, id);
    for (int i = 0; i < obj->nvertices; ++i) {
        EXPECT_EQ(obj->vertices[i].x, placed[i].x);
        EXPECT_EQ(obj->vertices[i].y, placed[i].y);
        EXPECT_EQ(obj->vertices[i].z, placed[i].z);
    }
    delete_obj(obj);
}

}  // namespace

// Object attributes and queries.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "objects/objects.h"
#include "tests/objects/build_object.h"

using namespace hvr;

namespace {

// Checks the setters and queries of an object with four vertices and two polygons, built afresh
// for each test and deleted after it. Outputs are filled with marker values before a call, so that
// a write that should not happen becomes visible. Indices just below and just past the valid range
// must leave the object and the outputs unchanged.
class Attributes : public ::testing::Test {
  protected:
    void SetUp() override {
        obj = build_object({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}},
                           {{0x0101, {0, 1, 2}}, {0x0202, {3, 2, 1, 0}}}, "attributes");
        ASSERT_NE(obj, nullptr);
    }
    void TearDown() override { delete_obj(obj); }
    OBJECT* obj = nullptr;
};

TEST_F(Attributes, FlagsKeepTheLowEightBits) {
    const struct {
        unsigned in;
        uint8_t out;
    } cases[] = {{0x01, 0x01}, {0xFF, 0xFF}, {0x1FE, 0xFE}, {0, 0}};
    for (const auto& c : cases) {
        set_obj_flags(obj, c.in);
        EXPECT_EQ(get_obj_flags(obj), c.out) << c.in;
    }
}

TEST_F(Attributes, Owner) {
    int token = 0;
    EXPECT_EQ(get_object_owner(obj), nullptr);
    set_object_owner(obj, &token);
    EXPECT_EQ(get_object_owner(obj), &token);
}

TEST_F(Attributes, SortingWithCentreCopiesTheObjectCentreIntoBothSortPoints) {
    // The x span 1 to 10 has its middle at 5.5, which is truncated to 5; y and z work alike.
    compute_obj(obj);             // centre (5, 6, 7)
    // Making the two centres differ shows which one is copied: both sort points must receive 5,
    // not 1000.
    obj->world_centre[0] = 1000;  // as if moved
    set_object_sorting(obj, SORT_AVERAGE);
    EXPECT_EQ(get_object_sorting(obj), SORT_AVERAGE);
    // A marker that a call without SORT_POINT_IS_CENTRE has to leave in place.
    obj->obj_sort_point[0] = obj->world_sort_point[0] = 42;
    set_object_sorting(obj, SORT_AVERAGE);
    EXPECT_EQ(obj->obj_sort_point[0], 42);  // untouched without the centre bit
    set_object_sorting(obj, SORT_POINT_IS_CENTRE | SORT_CONSTANT);
    EXPECT_EQ(get_object_sorting(obj), SORT_POINT_IS_CENTRE | SORT_CONSTANT);
    const int32_t want[3] = {5, 6, 7};
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(obj->obj_sort_point[k], want[k]);
        EXPECT_EQ(obj->world_sort_point[k], want[k]);
    }
}

TEST_F(Attributes, PolyColourInAndOutOfRange) {
    set_poly_color(obj, 1, 0xBEEF);
    EXPECT_EQ(obj->polygons[1].color, 0xBEEF);
    // With two polygons, index 2 is the first one past the end.
    set_poly_color(obj, 2, 0x1111);
    set_poly_color(obj, -1, 0x1111);
    EXPECT_EQ(obj->polygons[0].color, 0x0101);
    EXPECT_EQ(obj->polygons[1].color, 0xBEEF);
}

TEST_F(Attributes, ObjectBounds) {
    compute_obj(obj);
    int32_t x = 0, y = 0, z = 0;
    EXPECT_EQ(object_bounds(obj, &x, &y, &z), obj->radius);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 6);
    EXPECT_EQ(z, 7);
    EXPECT_EQ(obj->radius, 8);  // (10, 11, 12) is sqrt(75) = 8.66 from the centre
}

TEST_F(Attributes, ObjInfoTruncatesTheName) {
    const struct {
        int maxlen;
        const char* name;
    } cases[] = {{100, "attributes"}, {10, "attributes"}, {4, "attr"}, {0, ""}};
    for (const auto& c : cases) {
        // maxlen does not count the terminator, so the buffer holds maxlen characters, the
        // terminator and one guard byte. For maxlen 4 the text fills 0 to 3, the terminator is at
        // 4 and the guard at 5.
        std::vector<char> buf(static_cast<size_t>(c.maxlen) + 2, 'x');
        int16_t nv = 0, np = 0;
        get_obj_info(obj, &nv, &np, buf.data(), c.maxlen);
        EXPECT_EQ(nv, 4);
        EXPECT_EQ(np, 2);
        EXPECT_STREQ(buf.data(), c.name) << c.maxlen;
        EXPECT_EQ(buf[static_cast<size_t>(c.maxlen) + 1], 'x') << "wrote past maxlen + 1";
    }
}

TEST_F(Attributes, VertexInfoObjectAndWorld) {
    // Only the world copy changes. add_vertex had set both copies alike, which is why y and z
    // still read 8 and 9 in either query.
    obj->vertices[2].x = 70;
    int32_t x = 0, y = 0, z = 0;
    get_vertex_info(obj, 2, &x, &y, &z);
    EXPECT_EQ((std::array<int32_t, 3>{x, y, z}), (std::array<int32_t, 3>{7, 8, 9}));
    get_vertex_world_info(obj, 2, &x, &y, &z);
    EXPECT_EQ((std::array<int32_t, 3>{x, y, z}), (std::array<int32_t, 3>{70, 8, 9}));
    // Index 4 equals the vertex count, the first invalid value.
    for (const int16_t bad : {int16_t{-1}, int16_t{4}, int16_t{1927}}) {
        x = y = z = -5;
        get_vertex_info(obj, bad, &x, &y, &z);
        get_vertex_world_info(obj, bad, &x, &y, &z);
        EXPECT_EQ((std::array<int32_t, 3>{x, y, z}), (std::array<int32_t, 3>{-5, -5, -5}));
    }
}

TEST_F(Attributes, PolyInfoFillsAtMostMaxverts) {
    // nverts reports the polygon's full corner count even when maxverts lets fewer corners be
    // copied. A zero or negative maxverts copies none.
    const struct {
        int16_t polynum;
        int16_t maxverts;
        uint16_t color;
        int16_t nverts;
        std::vector<int16_t> verts;  // followed by untouched entries (-7)
    } cases[] = {
        {1, 10, 0x0202, 4, {3, 2, 1, 0, -7}},
        {1, 2, 0x0202, 4, {3, 2, -7}},
        {1, 0, 0x0202, 4, {-7}},
        {1, -3, 0x0202, 4, {-7}},
        {0, 3, 0x0101, 3, {0, 1, 2, -7}},
    };
    for (const auto& c : cases) {
        std::vector<int16_t> verts(12, -7);
        uint16_t color = 0;
        int16_t nverts = 0;
        get_poly_info(obj, c.polynum, &color, &nverts, verts.data(), c.maxverts);
        EXPECT_EQ(color, c.color);
        EXPECT_EQ(nverts, c.nverts);
        // Cutting the buffer to the expected length keeps one -7 after the copied corners, so a
        // write one entry too far is caught.
        verts.resize(c.verts.size());
        EXPECT_EQ(verts, c.verts) << c.polynum << " max " << c.maxverts;
    }
    // Invalid polygon numbers must leave all three outputs at 9.
    uint16_t color = 9;
    int16_t nverts = 9;
    int16_t verts[1] = {9};
    get_poly_info(obj, 2, &color, &nverts, verts, 1);
    get_poly_info(obj, -1, &color, &nverts, verts, 1);
    EXPECT_EQ(color, 9);
    EXPECT_EQ(nverts, 9);
    EXPECT_EQ(verts[0], 9);
}

}  // namespace

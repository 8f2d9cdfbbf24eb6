// The render entry: lists, depth keys, sorting, capacities and the hand-over to the display.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

#include "render/internal/arena.h"
#include "scene_util.h"

using namespace hvr;

namespace {

using detail::arena;
using scene::exact_camera;
using scene::listed;
using scene::make_object;
using scene::Point;

class RenderTest : public scene::RecordedRender {
  protected:
    // A small facing triangle at depth z, corner at (x, y).
    OBJECT* triangle(int32_t x, int32_t y, int32_t z, uint16_t color, uint16_t sorting = 0) {
        return keep(
            make_object({{x, y, z}, {x + 40, y, z}, {x, y + 40, z}}, {{0, 1, 2}}, color, sorting));
    }
};

TEST_F(RenderTest, EmptyOrCulledListStillBracketsTheFrame) {
    VIEW v = exact_camera(0, 0, 0);
    scene::Recorder empty = draw(&v, {});
    EXPECT_EQ(empty.log, (std::vector<std::string>{"setup", "reset"}));
    EXPECT_EQ(npols, 0);

    OBJECT* hidden = triangle(0, 0, 1000, 1);
    hidden->flags = OBJ_INVISIBLE;
    OBJECT* behind = triangle(0, 0, -1000, 2);
    scene::Recorder culled = draw(&v, {hidden, behind});
    EXPECT_EQ(culled.log, (std::vector<std::string>{"setup", "reset"}));
    EXPECT_EQ(npols, 0);

    OBJECT* shown = triangle(0, 0, 1000, 3);
    scene::Recorder one = draw(&v, {shown});
    EXPECT_EQ(one.log, (std::vector<std::string>{"setup", "poly", "reset"}));
    EXPECT_EQ(npols, 1);
}

TEST_F(RenderTest, ObjectsSortedAsUnitsAreDrawnWhole) {
    VIEW v = exact_camera(0, 0, 0);
    // A: sort point far away, polygons near (1000, 1500). B: sort point nearer, polygons far.
    OBJECT* a = keep(make_object(
        {{0, 0, 1000}, {40, 0, 1000}, {0, 40, 1000}, {0, 0, 1500}, {40, 0, 1500}, {0, 40, 1500}},
        {{0, 1, 2}, {3, 4, 5}}, 0x0A, SORT_BY_OBJECT));
    OBJECT* b = keep(make_object(
        {{0, 0, 4000}, {40, 0, 4000}, {0, 40, 4000}, {0, 0, 4500}, {40, 0, 4500}, {0, 40, 4500}},
        {{0, 1, 2}, {3, 4, 5}}, 0x0B, SORT_BY_OBJECT));
    a->world_sort_point[2] = 9000;
    b->world_sort_point[2] = 3000;
    for (auto order : {std::vector<OBJECT*>{a, b}, std::vector<OBJECT*>{b, a}}) {
        scene::Recorder r = draw(&v, order);
        ASSERT_EQ(r.calls.size(), 4u);
        EXPECT_EQ(r.calls[0].color, 0x0A);
        EXPECT_EQ(r.calls[1].color, 0x0A);
        EXPECT_EQ(r.calls[2].color, 0x0B);
        EXPECT_EQ(r.calls[3].color, 0x0B);
        // Within a unit, farthest first.
        EXPECT_EQ(r.calls[0].key, 4 * 1500);
        EXPECT_EQ(r.calls[1].key, 4 * 1000);
        EXPECT_EQ(r.calls[2].key, 4 * 4500);
        EXPECT_EQ(r.calls[3].key, 4 * 4000);
    }
}

// Frames with an object sorted as a unit and frames without one, in turn: each frame's
// polygon list holds that frame's polygons, farthest first, whatever the frame before it
// listed.
TEST_F(RenderTest, FramesWithAndWithoutUnitsListTheirOwnPolygons) {
    VIEW v = exact_camera(0, 0, 0);
    OBJECT* near_plain = triangle(0, 0, 1000, 0x01);
    OBJECT* far_plain = triangle(-60, 0, 7000, 0x02);
    OBJECT* unit = keep(make_object({{0, -60, 4000}, {40, -60, 4000}, {0, -20, 4000}}, {{0, 1, 2}},
                                    0x03, SORT_BY_OBJECT));
    unit->world_sort_point[2] = 4000;
    const std::vector<uint16_t> plain_order = {0x02, 0x01};
    const std::vector<uint16_t> with_unit_order = {0x02, 0x03, 0x01};
    struct Frame {
        std::vector<OBJECT*> objects;
        const std::vector<uint16_t>* order;
    };
    const std::vector<Frame> frames = {{{near_plain, far_plain}, &plain_order},
                                       {{near_plain, unit, far_plain}, &with_unit_order},
                                       {{near_plain, far_plain}, &plain_order},
                                       {{far_plain, near_plain}, &plain_order},
                                       {{unit, near_plain, far_plain}, &with_unit_order}};
    for (size_t f = 0; f < frames.size(); ++f) {
        scene::Recorder r = draw(&v, frames[f].objects);
        const std::vector<uint16_t>& order = *frames[f].order;
        ASSERT_EQ(npols, static_cast<int>(order.size())) << "frame " << f;
        ASSERT_EQ(r.calls.size(), order.size()) << "frame " << f;
        for (size_t i = 0; i < order.size(); ++i) {
            EXPECT_EQ(r.calls[i].color, order[i]) << "frame " << f << " call " << i;
            EXPECT_EQ(listed(static_cast<int>(i))->poly->color, order[i])
                << "frame " << f << " entry " << i;
            EXPECT_EQ(vispolys[i].key, r.calls[i].key) << "frame " << f << " entry " << i;
        }
    }
}

TEST_F(RenderTest, ConstantSortKeyDrawsFirst) {
    VIEW v = exact_camera(0, 0, 0);
    OBJECT* near_constant = triangle(0, 0, 500, 0x0C, SORT_CONSTANT);
    OBJECT* far_plain = triangle(0, 0, 9000, 0x0D);
    scene::Recorder r = draw(&v, {far_plain, near_constant});
    ASSERT_EQ(r.calls.size(), 2u);
    EXPECT_EQ(r.calls[0].color, 0x0C);
    EXPECT_EQ(r.calls[0].key, 0x7FFFFFFF);
    EXPECT_EQ(r.calls[1].key, 4 * 9000);
}

struct KeyCase {
    const char* name;
    uint16_t sorting;
    int32_t key;
};

class PartlyNearKey : public RenderTest, public ::testing::WithParamInterface<KeyCase> {};

// Square with corners 0 and 1 nearer than hither: the clip list is the near-plane point of
// edge 1-2 (depth 40), corners 2 and 3 (2400) and the near-plane point of edge 3-0 (40).
TEST_P(PartlyNearKey, KeyOverTheClipList) {
    VIEW v = exact_camera(0, 0, 0);
    OBJECT* sq = keep(make_object({{-5, -5, 5}, {5, -5, 5}, {5, 5, 600}, {-5, 5, 600}},
                                  {{0, 1, 2, 3}}, 0x01, GetParam().sorting));
    scene::Recorder r = draw(&v, {sq});
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(r.calls[0].key, GetParam().key);
    EXPECT_EQ(listed(0)->sort_depth, GetParam().key);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PartlyNearKey,
    ::testing::Values(KeyCase{"farthest", 0, 2400},
                      KeyCase{"average", SORT_AVERAGE, (40 + 2400 + 2400 + 40) / 4},
                      KeyCase{"average_wins_over_constant", SORT_AVERAGE | SORT_CONSTANT, 1220}),
    [](const ::testing::TestParamInfo<KeyCase>& i) { return i.param.name; });

TEST_F(RenderTest, EqualKeysKeepThePartitionExchangeOrder) {
    VIEW v = exact_camera(0, 0, 0);
    // Keys of polygons a..e: 5, 7, 5, 7, 5 (x 4000). Pivot a (5): i stops at c, j at e,
    // swap -> a b e d c; i stops at c, j at d, crossed; swap a and d -> d b e a c. Then
    // 0..2 with pivot d (7): i stops at b, j at b; swap d and b -> b d e. Result b d e a c.
    const int32_t z[5] = {5000, 7000, 5000, 7000, 5000};
    std::vector<Point> verts;
    std::vector<std::vector<int16_t>> polys;
    for (int i = 0; i < 5; ++i) {
        verts.push_back({i * 50, 0, z[i]});
        verts.push_back({i * 50 + 40, 0, z[i]});
        verts.push_back({i * 50, 40, z[i]});
        polys.push_back({static_cast<int16_t>(3 * i), static_cast<int16_t>(3 * i + 1),
                         static_cast<int16_t>(3 * i + 2)});
    }
    OBJECT* obj = keep(make_object(verts, polys));
    draw(&v, {obj});
    ASSERT_EQ(npols, 5);
    const long expected[5] = {1, 3, 4, 0, 2};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(listed(i)->poly - obj->polygons, expected[i]) << "entry " << i;
    }
    // Farthest first, and the order of equal keys is not the input order.
    EXPECT_EQ(listed(0)->sort_depth, 28000);
    EXPECT_EQ(listed(4)->sort_depth, 20000);
}

TEST_F(RenderTest, AtMost1500PolygonsAreListed) {
    VIEW v = exact_camera(0, 0, 0);
    // 1600 triangles on the same three vertices: little arena per polygon.
    std::vector<std::vector<int16_t>> polys(1600, std::vector<int16_t>{0, 1, 2});
    OBJECT* many = keep(make_object({{0, 0, 1000}, {40, 0, 1000}, {0, 40, 1000}}, polys));
    OBJECT* after = triangle(-200, 0, 900, 0x0E);
    scene::Recorder r = draw(&v, {many, after});
    EXPECT_EQ(npols, 1500);
    EXPECT_EQ(r.calls.size(), 1500u);
    std::set<long> drawn;
    for (int i = 0; i < npols; ++i) {
        EXPECT_EQ(listed(i)->poly->object, many);
        drawn.insert(listed(i)->poly - many->polygons);
    }
    EXPECT_EQ(drawn.size(), 1500u);
    EXPECT_EQ(*drawn.rbegin(), 1499);  // the first 1500 listed
}

TEST_F(RenderTest, FullArenaEndsTheFrameAfterThePolygonInProgress) {
    VIEW v = exact_camera(0, 0, 0);
    // Triangles with their own corners: 3 x 22 bytes from the top, 16 + 3 x 4 from the
    // bottom. The room flag drops while triangle k = 690 is built (94 x 689 + 2 x 22 is the
    // first total reaching 65000 - 200); that triangle still completes.
    std::vector<OBJECT*> objs;
    for (int o = 0; o < 2; ++o) {
        std::vector<Point> verts;
        std::vector<std::vector<int16_t>> polys;
        for (int i = 0; i < 350; ++i) {
            const int32_t x = -700 + (i % 35) * 40, y = -450 + (i / 35) * 90 + o * 45;
            verts.push_back({x, y, 1000});
            verts.push_back({x + 20, y, 1000});
            verts.push_back({x, y + 20, 1000});
            polys.push_back({static_cast<int16_t>(3 * i), static_cast<int16_t>(3 * i + 1),
                             static_cast<int16_t>(3 * i + 2)});
        }
        objs.push_back(keep(make_object(verts, polys)));
    }
    scene::Recorder r = draw(&v, objs);
    EXPECT_EQ(npols, 690);
    EXPECT_EQ(r.calls.size(), 690u);
    EXPECT_LE(arena.low, arena.high);
}

// A vertex listed at two corners of one polygon, first seen there: one point is made for
// it, and both corners hand over its pixel position.
TEST_F(RenderTest, CornerListedTwiceTakesOnePoint) {
    const std::vector<std::vector<int16_t>> orders = {{0, 1, 2, 0}, {0, 1, 0, 2}, {1, 2, 0, 0}};
    for (const auto& order : orders) {
        VIEW v = exact_camera(0, 0, 0);
        OBJECT* obj = keep(make_object({{0, 0, 1000}, {60, 0, 1000}, {0, 60, 1000}}, {order}));
        scene::Recorder r = draw(&v, {obj});
        ASSERT_EQ(r.calls.size(), 1u);
        EXPECT_EQ(detail::arena_proj_count(), 3);
        const VISPOLY* vp = listed(0);
        ASSERT_EQ(vp->count, 4);
        for (int k = 0; k < 4; ++k) {
            const PROJ_VERTEX* q = obj->vertices[order[static_cast<size_t>(k)]].proj;
            EXPECT_EQ(vp->corners[k], q) << "corner " << k;
            EXPECT_EQ(r.calls[0].points[2 * static_cast<size_t>(k)], q->px);
            EXPECT_EQ(r.calls[0].points[2 * static_cast<size_t>(k) + 1], q->py);
        }
    }
}

// Strips of quads sharing their side corners, as most meshes do, until the arena runs out:
// the listed count and both marks follow the plain accounting, request by request (each
// new corner point 22 bytes from the top, each record 16 and each corner 4 from the
// bottom; a request that would cross the other mark fails the polygon; the room flag
// drops once the marks come within 200 bytes, and the frame ends after that polygon).
TEST_F(RenderTest, SharedCornersRunTheArenaOutByThePlainAccounting) {
    constexpr int rows = 30, columns = 30;
    std::vector<Point> verts;
    std::vector<std::vector<int16_t>> polys;
    for (int r = 0; r < rows; ++r) {
        const int16_t base = static_cast<int16_t>(verts.size());
        for (int c = 0; c <= columns; ++c) {
            verts.push_back({-300 + 20 * c, -450 + 30 * r, 1000});
            verts.push_back({-300 + 20 * c, -430 + 30 * r, 1000});
        }
        for (int c = 0; c < columns; ++c) {
            const int16_t tl = static_cast<int16_t>(base + 2 * c);
            polys.push_back({tl, static_cast<int16_t>(tl + 2), static_cast<int16_t>(tl + 3),
                             static_cast<int16_t>(tl + 1)});
        }
    }
    // The plain accounting of the same requests.
    int32_t low = 0, high = 65000;
    int listed_count = 0;
    bool room = true;
    for (size_t i = 0; i < polys.size() && room; ++i) {
        const int fresh = i % columns == 0 ? 4 : 2;  // the first quad of a strip has no neighbour
        bool fails = false;
        for (int k = 0; k < fresh && !fails; ++k) {
            if (high - 22 < low) {
                room = false;
                fails = true;
                break;
            }
            high -= 22;
            room = room && high - 200 > low;
        }
        if (!fails && low + 16 > high) {
            room = false;
            fails = true;
        }
        if (!fails) {
            low += 16;
            room = room && low + 200 < high;
            if (low + 4 * 4 > high) {
                room = false;
                fails = true;
            }
        }
        if (!fails) {
            low += 4 * 4;
            ++listed_count;
        }
    }
    ASSERT_LT(listed_count, static_cast<int>(polys.size()));  // the arena does run out
    for (uint16_t sorting : {uint16_t{0}, SORT_AVERAGE}) {
        VIEW v = exact_camera(0, 0, 0);
        OBJECT* obj = keep(make_object(verts, polys, 0x05, sorting));
        scene::Recorder r = draw(&v, {obj});
        EXPECT_EQ(npols, listed_count) << "sorting " << sorting;
        EXPECT_EQ(r.calls.size(), static_cast<size_t>(listed_count));
        EXPECT_EQ(arena.low, low);
        EXPECT_EQ(arena.high, high);
    }
}

TEST_F(RenderTest, UnitCutShortByTheArenaIsStillSorted) {
    VIEW v = exact_camera(0, 0, 0);
    // Two units of triangles with corners of their own; the arena runs out (after 690
    // triangles) while the nearer unit, listed in rising depth, is being expanded.
    std::vector<OBJECT*> units = {keep(scene::triangle_unit(600, 5000, 0x30)),
                                  keep(scene::triangle_unit(200, 1000, 0x31))};
    scene::Recorder r = draw(&v, units);
    ASSERT_EQ(npols, 690);
    for (int i = 0; i < 600; ++i) {
        EXPECT_EQ(listed(i)->poly->object, units[0]);
    }
    for (int i = 600; i < npols; ++i) {
        EXPECT_EQ(listed(i)->poly->object, units[1]);
        if (i > 600) {
            EXPECT_GE(vispolys[i - 1].key, vispolys[i].key) << "entry " << i;
        }
    }
}

// With the room already gone when an object's polygons come up, only its first polygon is
// processed: a first polygon facing away leaves nothing of the object listed or coloured.
// In the second pass the room is gone because a 21-corner outline ended the first pass;
// in the first pass because 1501 objects sorted as units filled the list ahead of it.
struct RoomGoneCase {
    const char* name;
    bool second_pass;
    bool first_faces_away;
    int coloured;  // polygons of the object handed to the colour hook
    int listed;    // of which listed
};

class RoomGoneAtEntry : public RenderTest, public ::testing::WithParamInterface<RoomGoneCase> {};

TEST_P(RoomGoneAtEntry, OnlyTheFirstPolygonIsProcessed) {
    const RoomGoneCase& c = GetParam();
    VIEW v = exact_camera(0, 0, 0);
    // Three triangles side by side at depth 2000; the first one's normal turned away.
    OBJECT* obj = keep(make_object({{-200, 0, 2000},
                                    {-160, 0, 2000},
                                    {-200, 40, 2000},
                                    {0, 0, 2000},
                                    {40, 0, 2000},
                                    {0, 40, 2000},
                                    {200, 0, 2000},
                                    {240, 0, 2000},
                                    {200, 40, 2000}},
                                   {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}}, 0x41,
                                   c.second_pass ? SORT_BY_OBJECT : uint16_t{0}));
    if (c.first_faces_away) {
        obj->polygons[0].world_normal[2] = 0x20000000;
    }
    std::vector<OBJECT*> order;
    if (c.second_pass) {
        obj->world_sort_point[2] = 2000;
        std::vector<Point> verts;
        std::vector<int16_t> corners;
        for (int k = 0; k < 21; ++k) {
            const double a = -2.0 * M_PI * k / 21;
            verts.push_back({static_cast<int32_t>(300 * std::cos(a)),
                             static_cast<int32_t>(300 * std::sin(a)), 1000});
            corners.push_back(static_cast<int16_t>(k));
        }
        order = {obj, keep(make_object(verts, {corners}, 0x42))};
    } else {
        for (int i = 0; i < 1501; ++i) {
            OBJECT* unit = keep(make_object({{0, 0, 5000}, {40, 0, 5000}, {0, 40, 5000}},
                                            {{0, 1, 2}}, 0x43, SORT_BY_OBJECT));
            unit->world_sort_point[2] = 5000;
            order.push_back(unit);
        }
        order.push_back(obj);
    }
    scene::Recorder r = draw(&v, order);
    std::vector<const POLY*> coloured;
    for (const POLY* p : r.colored) {
        if (p->object == obj) {
            coloured.push_back(p);
        }
    }
    ASSERT_EQ(static_cast<int>(coloured.size()), c.coloured);
    if (c.coloured > 0) {
        EXPECT_EQ(coloured[0], &obj->polygons[0]);
    }
    int listed_count = 0;
    for (const auto& call : r.calls) {
        listed_count += call.color == 0x41 ? 1 : 0;
    }
    EXPECT_EQ(listed_count, c.listed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoomGoneAtEntry,
    ::testing::Values(RoomGoneCase{"second_pass_first_faces_away", true, true, 0, 0},
                      RoomGoneCase{"second_pass_first_faces_the_eye", true, false, 1, 1},
                      RoomGoneCase{"first_pass_first_faces_away", false, true, 0, 0},
                      RoomGoneCase{"first_pass_first_faces_the_eye", false, false, 1, 0}),
    [](const ::testing::TestParamInfo<RoomGoneCase>& i) { return i.param.name; });

struct OutlineCase {
    const char* name;
    int corners;
    bool zigzag;      // corners alternate left and right of the window
    int drawn_count;  // 0: dropped
    bool frame_continues;
};

class OutlineLimits : public RenderTest, public ::testing::WithParamInterface<OutlineCase> {};

// A clip list holds 20 corners: a 21st ends the frame, and the polygon is dropped rather
// than written past the list. An outline longer than the 30-point buffer is dropped.
TEST_P(OutlineLimits, LongOutlines) {
    const OutlineCase& c = GetParam();
    VIEW v = exact_camera(0, 0, 0);
    std::vector<Point> verts;
    std::vector<int16_t> corners;
    for (int k = 0; k < c.corners; ++k) {
        if (c.zigzag) {
            verts.push_back({k % 2 == 0 ? -2000 : 2000, -500 + 50 * k, 1000});
        } else {
            const double a = -2.0 * M_PI * k / c.corners;
            verts.push_back({static_cast<int32_t>(300 * std::cos(a)),
                             static_cast<int32_t>(300 * std::sin(a)), 1000});
        }
        corners.push_back(static_cast<int16_t>(k));
    }
    OBJECT* big = keep(make_object(verts, {corners}, 0x21));
    OBJECT* after = triangle(0, 0, 900, 0x22);
    scene::Recorder r = draw(&v, {big, after});
    std::vector<uint16_t> colors;
    for (const auto& call : r.calls) {
        colors.push_back(call.color);
        if (call.color == 0x21) {
            EXPECT_EQ(call.count, c.drawn_count);
        }
    }
    std::vector<uint16_t> expected;
    if (c.drawn_count > 0) {
        expected.push_back(0x21);
    }
    if (c.frame_continues) {
        expected.push_back(0x22);
    }
    std::sort(colors.begin(), colors.end());
    EXPECT_EQ(colors, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, OutlineLimits,
                         ::testing::Values(OutlineCase{"clip_list_20", 20, false, 20, true},
                                           OutlineCase{"clip_list_21", 21, false, 0, false},
                                           OutlineCase{"zigzag_14_gives_28", 14, true, 28, true},
                                           OutlineCase{"zigzag_15_gives_28", 15, true, 28, true},
                                           OutlineCase{"zigzag_16_gives_32", 16, true, 0, true}),
                         [](const ::testing::TestParamInfo<OutlineCase>& i) {
                             return i.param.name;
                         });

struct MirrorCase {
    uint16_t orientation;
    bool reversed;
};

class MirrorOrder : public RenderTest, public ::testing::WithParamInterface<MirrorCase> {};

TEST_P(MirrorOrder, CornerOrderReachingTheDisplay) {
    VIEW v = exact_camera(0, 0, 0);
    v.orientation = GetParam().orientation;
    OBJECT* tri = keep(make_object({{0, 0, 1000}, {300, 0, 1000}, {0, 200, 1000}}, {{0, 1, 2}}));
    scene::Recorder r = draw(&v, {tri});
    ASSERT_EQ(r.calls.size(), 1u);
    ASSERT_EQ(r.calls[0].count, 3);
    VISPOLY* vp = listed(0);
    for (int k = 0; k < 3; ++k) {
        const int src = GetParam().reversed ? 2 - k : k;
        EXPECT_EQ(r.calls[0].points[2 * k], (vp->corners[src]->sx + 2) >> 2);
        EXPECT_EQ(r.calls[0].points[2 * k + 1], (vp->corners[src]->sy + 2) >> 2);
    }
    // Corner 1 lies right of the centre unless the picture is mirrored left to right.
    const bool mirror_x = GetParam().orientation & MIRROR_X;
    EXPECT_EQ(vp->corners[1]->sx > 4 * 159, !mirror_x);
}

INSTANTIATE_TEST_SUITE_P(Cases, MirrorOrder,
                         ::testing::Values(MirrorCase{0, false}, MirrorCase{1, true},
                                           MirrorCase{2, true}, MirrorCase{3, false},
                                           MirrorCase{4, true}, MirrorCase{7, true}));

// Many polygons, some cut by the window edges, under every orientation: each call hands
// over the record listed at its place, its corners in whole pixels in the stored order or
// reversed, its display colour and its key.
TEST_F(RenderTest, EveryListedRecordIsHandedOverInListOrder) {
    std::vector<Point> verts;
    std::vector<std::vector<int16_t>> polys;
    for (int i = 0; i < 23; ++i) {
        const int32_t x = -900 + 83 * i, y = -500 + 41 * (i % 7), z = 1500 + 97 * ((i * 5) % 11);
        const int16_t at = static_cast<int16_t>(verts.size());
        verts.push_back({x, y, z});
        verts.push_back({x + 150, y, z});
        verts.push_back({x + 150, y + 120, z});
        verts.push_back({x, y + 120, z});
        if (i % 3 == 0) {
            polys.push_back({at, static_cast<int16_t>(at + 1), static_cast<int16_t>(at + 2)});
        } else {
            polys.push_back({at, static_cast<int16_t>(at + 1), static_cast<int16_t>(at + 2),
                             static_cast<int16_t>(at + 3)});
        }
    }
    OBJECT* obj = keep(make_object(verts, polys, 0x21));
    for (uint16_t orientation = 0; orientation < 4; ++orientation) {
        VIEW v = exact_camera(0, 0, 0);
        v.orientation = orientation;
        scene::Recorder r = draw(&v, {obj});
        ASSERT_GT(npols, 12) << "orientation " << orientation;
        ASSERT_EQ(r.calls.size(), static_cast<size_t>(npols));
        const bool reversed = orientation == 1 || orientation == 2;
        for (int i = 0; i < npols; ++i) {
            const VISPOLY* vp = listed(i);
            const scene::Call& c = r.calls[static_cast<size_t>(i)];
            ASSERT_EQ(c.count, vp->count) << "orientation " << orientation << " call " << i;
            EXPECT_EQ(c.color, vp->display_color);
            EXPECT_EQ(c.key, vispolys[i].key);
            for (int k = 0; k < vp->count; ++k) {
                const PROJ_VERTEX* q = vp->corners[reversed ? vp->count - 1 - k : k];
                EXPECT_EQ(c.points[2 * static_cast<size_t>(k)], (q->sx + 2) >> 2)
                    << "orientation " << orientation << " call " << i << " corner " << k;
                EXPECT_EQ(c.points[2 * static_cast<size_t>(k) + 1], (q->sy + 2) >> 2);
            }
        }
    }
}

TEST_F(RenderTest, SubmitRoundsQuarterPixels) {
    VIEW v = exact_camera(0, 0, 0);
    draw(&v, {});  // orientation 0 for submit_poly
    struct {
        int32_t sx, sy;
        int16_t x, y;
    } table[] = {{1275, 1, 319, 0}, {1, 797, 0, 199}, {1273, 794, 318, 199}, {6, 5, 2, 1}};
    PROJ_VERTEX pts[4];
    PROJ_VERTEX* corners[4];
    for (int k = 0; k < 4; ++k) {
        pts[k].sx = table[k].sx;
        pts[k].sy = table[k].sy;
        corners[k] = &pts[k];
    }
    VISPOLY vp;
    vp.count = 4;
    vp.display_color = 0x1234;
    vp.corners = corners;
    scene::RecordingHooks hooks;
    submit_poly(&vp, 77);
    ASSERT_EQ(hooks.rec.calls.size(), 1u);
    const scene::Call& c = hooks.rec.calls[0];
    EXPECT_EQ(c.count, 4);
    EXPECT_EQ(c.color, 0x1234);
    EXPECT_EQ(c.key, 77);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(c.points[2 * k], table[k].x);
        EXPECT_EQ(c.points[2 * k + 1], table[k].y);
    }
}

// ---- setup_render without memory ----------------------------------------------------

void setup_with(int succeeding) {
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);  // the message goes to standard output
    scene::allocations_left = succeeding;
    scene::print_releases = true;
    render_allocator = RENDER_ALLOCATOR{scene::failing_allocate, scene::counting_release};
    setup_render();
    std::fprintf(stderr, "setup returned\n");
}

TEST(RenderSetupDeathTest, OutOfMemoryEndsWithStatus3) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(setup_with(0), ::testing::ExitedWithCode(3),
                "^\nCannot allocate memory for renderer!\n$");
    EXPECT_EXIT(setup_with(1), ::testing::ExitedWithCode(3),
                "^released 1\n\nCannot allocate memory for renderer!\n$");
    EXPECT_EXIT(setup_with(2), ::testing::ExitedWithCode(3),
                "^released 1\nreleased 2\n\nCannot allocate memory for renderer!\n$");
}

}  // namespace

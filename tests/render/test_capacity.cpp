// The renderer's capacity: the default arena and lists, a larger set-up asked for with
// setup_render_capacity, and the count of polygons a frame leaves out for want of room.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/internal/arena.h"
#include "scene_util.h"

using namespace hvr;

namespace {

using scene::exact_camera;
using scene::listed;
using scene::make_object;
using scene::Point;

constexpr int ground_side = 64;      // quads along each side of the ground
constexpr int rows_per_object = 16;  // 17 x 65 shared corners an object

class CapacityTest : public scene::RecordedRender {
  protected:
    void TearDown() override {
        ASSERT_EQ(setup_render_capacity(render_arena_bytes, render_list_capacity), 0);
        scene::RecordedRender::TearDown();
    }

    // A ground of 64 x 64 small quads (20 x 16 units, about 3 x 2.5 pixels) seen from
    // straight above, every quad facing the eye and inside the window; neighbours share
    // their corners, as in any mesh. Four objects of 16 rows, listed row by row.
    std::vector<OBJECT*> ground() {
        std::vector<OBJECT*> objs;
        for (int first_row = 0; first_row < ground_side; first_row += rows_per_object) {
            std::vector<Point> verts;
            for (int r = 0; r <= rows_per_object; ++r) {
                for (int c = 0; c <= ground_side; ++c) {
                    verts.push_back({-640 + 20 * c, -512 + 16 * (first_row + r), 1000});
                }
            }
            std::vector<std::vector<int16_t>> polys;
            for (int r = 0; r < rows_per_object; ++r) {
                for (int c = 0; c < ground_side; ++c) {
                    const auto at = [](int row, int column) {
                        return static_cast<int16_t>(row * (ground_side + 1) + column);
                    };
                    polys.push_back({at(r, c), at(r, c + 1), at(r + 1, c + 1), at(r + 1, c)});
                }
            }
            objs.push_back(keep(make_object(verts, polys)));
        }
        return objs;
    }

    // count regular 20-gons of radius 12 with corners of their own, in objects of 50.
    std::vector<OBJECT*> twenty_gons(int count) {
        static const int32_t ring[20][2] = {{12, 0},  {11, 4},   {10, 7},   {7, 10},   {4, 11},
                                            {0, 12},  {-4, 11},  {-7, 10},  {-10, 7},  {-11, 4},
                                            {-12, 0}, {-11, -4}, {-10, -7}, {-7, -10}, {-4, -11},
                                            {0, -12}, {4, -11},  {7, -10},  {10, -7},  {11, -4}};
        std::vector<OBJECT*> objs;
        for (int first = 0; first < count; first += 50) {
            std::vector<Point> verts;
            std::vector<std::vector<int16_t>> polys;
            for (int i = first; i < count && i < first + 50; ++i) {
                const int32_t x = -600 + (i % 40) * 30, y = -300 + (i / 40) * 30;
                std::vector<int16_t> corners;
                for (const auto& p : ring) {
                    corners.push_back(static_cast<int16_t>(verts.size()));
                    verts.push_back({x + p[0], y + p[1], 1000});
                }
                polys.push_back(corners);
            }
            objs.push_back(keep(make_object(verts, polys)));
        }
        return objs;
    }
};

TEST_F(CapacityTest, DefaultArenaDrawsPartOfTheGroundALargerOneAllOfIt) {
    VIEW v = exact_camera(0, 0, 0);
    const std::vector<OBJECT*> objs = ground();
    scene::Recorder r = draw(&v, objs);
    EXPECT_EQ(npols, 1140);
    EXPECT_EQ(r.calls.size(), 1140u);
    EXPECT_EQ(unlisted_polygons(), 4096 - 1140);

    ASSERT_EQ(setup_render_capacity(1 << 20, 8192), 0);
    r = draw(&v, objs);
    EXPECT_EQ(npols, 4096);
    EXPECT_EQ(r.calls.size(), 4096u);
    EXPECT_EQ(unlisted_polygons(), 0);
}

TEST_F(CapacityTest, LongerListsTakeMoreThan1500Polygons) {
    VIEW v = exact_camera(0, 0, 0);
    // 1600 triangles on the same three vertices: little arena per polygon.
    std::vector<std::vector<int16_t>> polys(1600, std::vector<int16_t>{0, 1, 2});
    OBJECT* many = keep(make_object({{0, 0, 1000}, {40, 0, 1000}, {0, 40, 1000}}, polys));
    ASSERT_EQ(setup_render_capacity(render_arena_bytes, 2000), 0);
    scene::Recorder r = draw(&v, {many});
    EXPECT_EQ(npols, 1600);
    EXPECT_EQ(unlisted_polygons(), 0);
}

// What a frame lists and leaves out is the frame's whole set of visible polygons, however
// the room runs out; with room enough nothing is left out.
TEST_F(CapacityTest, UnlistedCountsWhatTheRoomLeftOut) {
    struct Case {
        const char* name;
        int listed;    // with the default capacity
        int unlisted;  // with the default capacity
    };
    const Case cases[] = {
        // A full list: polygon 1501 is refused its entry; 99 of its object and the one
        // triangle of the object after it are never reached.
        {"full_list", 1500, 101},
        // Three triangles, then 20-gons of 536 bytes each: the 121st finds 398 bytes and
        // is refused its 19th point; 79 more are never reached.
        {"refused_point", 123, 80},
        // Units of 600 and 200 triangles with corners of their own, then a lone triangle
        // nearer than both: the arena runs out after 690 triangles (the lone one first)
        // while the second unit is expanded; 111 of it are never reached, nor is the
        // lone triangle's entry, which comes after the unit in drawing order.
        {"unit_cut_short", 689, 112},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VIEW v = exact_camera(0, 0, 0);
        std::vector<OBJECT*> objs;
        const std::string name = c.name;
        if (name == "full_list") {
            std::vector<std::vector<int16_t>> polys(1600, std::vector<int16_t>{0, 1, 2});
            objs.push_back(keep(make_object({{0, 0, 1000}, {40, 0, 1000}, {0, 40, 1000}}, polys)));
            objs.push_back(
                keep(make_object({{-200, 0, 900}, {-160, 0, 900}, {-200, 40, 900}}, {{0, 1, 2}})));
        } else if (name == "refused_point") {
            objs.push_back(keep(make_object({{-700, -450, 1000},
                                             {-680, -450, 1000},
                                             {-700, -430, 1000},
                                             {-650, -450, 1000},
                                             {-630, -450, 1000},
                                             {-650, -430, 1000},
                                             {-600, -450, 1000},
                                             {-580, -450, 1000},
                                             {-600, -430, 1000}},
                                            {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}})));
            for (OBJECT* o : twenty_gons(200)) {
                objs.push_back(o);
            }
        } else {
            objs.push_back(keep(scene::triangle_unit(600, 5000, 0x30)));
            objs.push_back(keep(scene::triangle_unit(200, 1000, 0x30)));
            objs.push_back(
                keep(make_object({{-200, 0, 900}, {-160, 0, 900}, {-200, 40, 900}}, {{0, 1, 2}})));
        }
        ASSERT_EQ(setup_render_capacity(render_arena_bytes, render_list_capacity), 0);
        draw(&v, objs);
        EXPECT_EQ(npols, c.listed);
        EXPECT_EQ(unlisted_polygons(), c.unlisted);

        ASSERT_EQ(setup_render_capacity(1 << 20, 4096), 0);
        draw(&v, objs);
        EXPECT_EQ(npols, c.listed + c.unlisted);
        EXPECT_EQ(unlisted_polygons(), 0);
    }
}

// Without its memory (after reset_render) the renderer lists nothing, whatever it is
// given, and says so: an object sorted as a unit is refused its entry, a polygon its
// first point.
TEST_F(CapacityTest, WithoutMemoryNothingIsListed) {
    VIEW v = exact_camera(0, 0, 0);
    OBJECT* unit = keep(make_object({{0, 0, 1000}, {40, 0, 1000}, {0, 40, 1000}}, {{0, 1, 2}}, 0x05,
                                    SORT_BY_OBJECT));
    OBJECT* plain = keep(make_object({{0, 0, 900}, {40, 0, 900}, {0, 40, 900}}, {{0, 1, 2}}));
    reset_render();
    for (const std::vector<OBJECT*>& objs :
         {std::vector<OBJECT*>{unit, plain}, std::vector<OBJECT*>{plain, unit}}) {
        scene::Recorder r = draw(&v, objs);
        EXPECT_EQ(r.log, (std::vector<std::string>{"setup", "reset"}));
        EXPECT_EQ(npols, 0);
        EXPECT_EQ(unlisted_polygons(), 2);
    }
}

// Right after reset_render, before any frame, the arena refuses every request as a frame
// without memory does: its marks no longer hold the room of the memory that was given back.
TEST_F(CapacityTest, WithoutMemoryTheArenaRefusesEveryRequest) {
    using detail::arena;
    VIEW v = exact_camera(0, 0, 0);
    draw(&v, {keep(make_object({{0, 0, 1000}, {40, 0, 1000}, {0, 40, 1000}}, {{0, 1, 2}}))});
    ASSERT_EQ(npols, 1);
    reset_render();
    const struct {
        const char* what;
        bool (*request)();
    } requests[] = {
        {"point record", [] { return detail::arena_take_proj() != nullptr; }},
        {"cleared point record", [] { return detail::arena_new_proj() != nullptr; }},
        {"polygon record", [] { return detail::arena_new_vispoly() != nullptr; }},
        {"record and written corners",
         [] { return detail::arena_list_written_corners(nullptr, 3) != nullptr; }},
    };
    for (const auto& r : requests) {
        arena.room = 1;
        arena.refused = 0;
        EXPECT_FALSE(r.request()) << r.what;
        EXPECT_EQ(arena.room, 0) << r.what;
        EXPECT_EQ(arena.refused, 1) << r.what;
    }
    arena.refused = 0;
}

// A size out of range, or memory that cannot be had, leaves the set-up as it was: here a
// large one, which still draws the whole ground.
TEST_F(CapacityTest, RefusedSetUpLeavesTheRendererAsItWas) {
    VIEW v = exact_camera(0, 0, 0);
    const std::vector<OBJECT*> objs = ground();
    ASSERT_EQ(setup_render_capacity(1 << 20, 8192), 0);
    const struct {
        int32_t arena_bytes, list_entries;
    } out_of_range[] = {{render_arena_bytes - 1, 8192},
                        {1 << 20, render_list_capacity - 1},
                        {render_max_arena_bytes + 1, 8192},
                        {1 << 20, render_max_list_entries + 1},
                        {-1, -1}};
    for (const auto& c : out_of_range) {
        EXPECT_EQ(setup_render_capacity(c.arena_bytes, c.list_entries), -1)
            << c.arena_bytes << ", " << c.list_entries;
        draw(&v, objs);
        EXPECT_EQ(npols, 4096);
    }
    // The arena block, vispolys and visobjs are asked for in that order; those had before
    // the failure are given back.
    for (int succeeding = 0; succeeding < 3; ++succeeding) {
        scene::allocations_left = succeeding;
        scene::releases = 0;
        render_allocator = RENDER_ALLOCATOR{scene::failing_allocate, scene::counting_release};
        EXPECT_EQ(setup_render_capacity(1 << 21, 8192), -2) << succeeding;
        render_allocator = default_render_allocator;
        EXPECT_EQ(scene::releases, succeeding);
        draw(&v, objs);
        EXPECT_EQ(npols, 4096) << succeeding;
    }
}

}  // namespace

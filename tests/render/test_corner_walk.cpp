// The steps of a facing polygon's common path against the steps they stand in for: the one
// walk over its corners (walk_making_points, with all_beyond_far, and_of_outcodes and
// drop_made_points) against the two walks (walk_corners, complete_corners), on random
// polygons whose corners lie near, in front of and beyond the clipping planes, inside and
// outside the window, some with points made or projected already, in arenas with room for
// all, some or none of their points; and the listing of its written corner list
// (arena_list_written_corners) against a record, its corners pushed one by one, accepted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "render/internal/arena.h"
#include "render/internal/frame_constants.h"
#include "render/internal/polygon_steps.h"
#include "scene_util.h"

using namespace hvr;
using namespace hvr::detail;

namespace {

// What a walk leaves behind: the outcome, the arena, the vertices and the points made.
struct WalkState {
    int outcome = 0;  // 0 rejected by depth, 1 some corner near, 2 refused, 3 walked
    uint8_t or_code = 0, and_code = 0;
    int32_t deepest = 0;
    std::vector<PROJ_VERTEX*> corners;
    std::vector<int16_t> pixels;
    int32_t low = 0, high = 0, ncorner = 0, corners_open = 0;
    uint8_t room = 0, refused = 0;
    PROJ_VERTEX* proj_next = nullptr;
    std::vector<VERTEX> vertices;
    std::vector<PROJ_VERTEX> points;
};

WalkState state_after(int outcome, const OBJECT* obj, int n) {
    WalkState s;
    s.outcome = outcome;
    s.corners.assign(arena_corner_space(), arena_corner_space() + n);
    s.pixels.assign(arena_pixel_space(), arena_pixel_space() + 2 * n);
    s.low = arena.low;
    s.high = arena.high;
    s.ncorner = arena.ncorner;
    s.corners_open = arena.corners_open;
    s.room = arena.room;
    s.refused = arena.refused;
    s.proj_next = arena.proj_next;
    s.vertices.assign(obj->vertices, obj->vertices + obj->nvertices);
    s.points.assign(arena.proj_pool, arena.proj_next);
    return s;
}

bool same_point(const PROJ_VERTEX& a, const PROJ_VERTEX& b) {
    return a.vx == b.vx && a.vy == b.vy && a.vz == b.vz && a.sx == b.sx && a.sy == b.sy &&
           a.px == b.px && a.py == b.py && a.outcode == b.outcode && a.projected == b.projected;
}

void expect_same(const WalkState& a, const WalkState& b, int trial) {
    ASSERT_EQ(a.outcome, b.outcome) << "trial " << trial;
    if (a.outcome == 3) {
        EXPECT_EQ(a.or_code, b.or_code) << "trial " << trial;
        EXPECT_EQ(a.and_code, b.and_code) << "trial " << trial;
        EXPECT_EQ(a.deepest, b.deepest) << "trial " << trial;
        EXPECT_EQ(a.corners, b.corners) << "trial " << trial;
        EXPECT_EQ(a.pixels, b.pixels) << "trial " << trial;
    }
    EXPECT_EQ(a.low, b.low) << "trial " << trial;
    EXPECT_EQ(a.high, b.high) << "trial " << trial;
    EXPECT_EQ(a.ncorner, b.ncorner) << "trial " << trial;
    EXPECT_EQ(a.corners_open, b.corners_open) << "trial " << trial;
    EXPECT_EQ(a.room, b.room) << "trial " << trial;
    EXPECT_EQ(a.refused, b.refused) << "trial " << trial;
    EXPECT_EQ(a.proj_next, b.proj_next) << "trial " << trial;
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    for (size_t i = 0; i < a.vertices.size(); ++i) {
        const VERTEX& u = a.vertices[i];
        const VERTEX& w = b.vertices[i];
        EXPECT_EQ(u.proj, w.proj) << "trial " << trial << " vertex " << i;
        EXPECT_EQ(u.depth_valid, w.depth_valid) << "trial " << trial << " vertex " << i;
        if (u.depth_valid && w.depth_valid) {
            EXPECT_EQ(u.depth, w.depth) << "trial " << trial << " vertex " << i;
            EXPECT_EQ(u.z_outcode, w.z_outcode) << "trial " << trial << " vertex " << i;
        }
    }
    ASSERT_EQ(a.points.size(), b.points.size()) << "trial " << trial;
    for (size_t i = 0; i < a.points.size(); ++i) {
        EXPECT_TRUE(same_point(a.points[i], b.points[i])) << "trial " << trial << " point " << i;
    }
}

// The two walks, as the polygon loop made them before the one walk.
WalkState two_walks(POLY* p, const OBJECT* obj) {
    PROJ_VERTEX** corners = arena_corner_space();
    int16_t* pixels = arena_pixel_space();
    CORNER_WALK w = walk_corners(p, corners, pixels);
    if (!depth_passes(w.all_z)) {
        return state_after(0, obj, p->npoints);
    }
    if ((w.any_z & Z_NEAR) != 0) {
        return state_after(1, obj, p->npoints);
    }
    if (w.missing != 0 && !complete_corners(p, corners, pixels, &w)) {
        return state_after(2, obj, p->npoints);
    }
    WalkState s = state_after(3, obj, p->npoints);
    s.or_code = w.or_code;
    s.and_code = w.and_code;
    s.deepest = w.deepest;
    return s;
}

// The one walk, falling back on the two walks as the polygon loop does.
WalkState one_walk(POLY* p, const OBJECT* obj, uint8_t room) {
    PROJ_VERTEX** corners = arena_corner_space();
    const POINT_WALK m = walk_making_points(p, corners, arena_pixel_space());
    if (walk_takes(m, p)) {
        WalkState s = state_after(3, obj, p->npoints);
        s.or_code = static_cast<uint8_t>(m.codes);
        s.and_code = s.or_code != 0 ? and_of_outcodes(corners, p->npoints) : 0;
        s.deepest = m.deepest;
        return s;
    }
    drop_made_points(p, static_cast<int>(m.codes >> walk_made_shift), room);
    return two_walks(p, obj);
}

TEST(CornerWalk, OneWalkLeavesWhatTheTwoWalksLeave) {
    scene::ensure_renderer();
    VIEW view = scene::exact_camera(0, 0, 0);
    view.hither = 100;
    view.yon = 4000;
    load_frame_constants(&view);

    std::mt19937 rng(20270102);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int walked = 0, stopped = 0;
    for (int trial = 0; trial < 6000; ++trial) {
        // Eight vertices: near, in front or far, inside or outside the window.
        std::vector<scene::Point> verts;
        for (int i = 0; i < 8; ++i) {
            const int band = pick(0, 9);
            const int32_t z = band == 0   ? pick(-50, 99)
                              : band == 1 ? pick(4001, 6000)
                                          : pick(100, 4000);
            const int32_t spread = (z > 0 ? z : 100) * pick(1, 3) / 2;
            verts.push_back({pick(-spread, spread), pick(-spread, spread), z});
        }
        // One polygon of 1 to clip_list_capacity corners, a vertex now and then listed twice.
        const int n = pick(0, 3) == 0 ? pick(1, clip_list_capacity) : pick(3, 5);
        std::vector<int16_t> corners;
        for (int k = 0; k < n; ++k) {
            corners.push_back(static_cast<int16_t>(pick(0, 7)));
        }
        OBJECT* obj = scene::make_object(verts, {corners});
        POLY* p = &obj->polygons[0];

        arena_reset();
        arena.room = pick(0, 4) == 0 ? 0 : 1;
        // Points of other polygons made already: a depth, a point in view or a projected one.
        for (int i = 0; i < obj->nvertices; ++i) {
            VERTEX* v = &obj->vertices[i];
            v->proj = nullptr;
            v->depth_valid = 0;
            const int made = pick(0, 5);
            if (made >= 1) {
                vertex_depth(v);
            }
            if (made >= 3) {
                PROJ_VERTEX* q = transform(v);
                if (made >= 4 && (v->z_outcode & Z_NEAR) == 0) {
                    project(q);
                }
            }
        }
        arena.room = pick(0, 4) == 0 ? 0 : 1;
        // Room for all the points, for some of them, or at the margin already.
        const int32_t room_left =
            pick(0, 2) == 0 ? pick(0, 12) * proj_vertex_bytes + pick(-3, 3) : pick(0, 1000);
        arena.high = arena.low + arena_margin + room_left;
        if (pick(0, 3) == 0) {
            arena.high = arena.low + pick(0, 3 * proj_vertex_bytes);
        }
        const uint8_t room = arena.room;

        // Both from the same start.
        const ARENA arena_before = arena;
        const std::vector<VERTEX> vertices_before(obj->vertices, obj->vertices + obj->nvertices);
        const std::vector<PROJ_VERTEX> points_before(arena.proj_pool, arena.proj_next);
        const WalkState two = two_walks(p, obj);
        arena = arena_before;
        std::copy(vertices_before.begin(), vertices_before.end(), obj->vertices);
        std::copy(points_before.begin(), points_before.end(), arena.proj_pool);
        const WalkState one = one_walk(p, obj, room);
        expect_same(two, one, trial);
        (two.outcome == 3 ? walked : stopped) += 1;
        delete_obj(obj);
        if (HasFatalFailure()) {
            return;
        }
    }
    // Both ways of the one walk were taken often.
    EXPECT_GT(walked, 1000);
    EXPECT_GT(stopped, 1000);
}

// Every room left from none to past the margin, for lists of 1 to corner_pool_slack
// corners: the same marks, flags, record and corner list either way.
TEST(CornerWalk, ListingWrittenCornersIsARecordItsCornersPushedAndAccepted) {
    scene::ensure_renderer();
    std::vector<PROJ_VERTEX> points(corner_pool_slack);
    for (int count = 1; count <= corner_pool_slack; ++count) {
        for (int32_t left = -2; left <= arena_margin + vispoly_bytes + corner_bytes * count + 2;
             ++left) {
            for (const uint8_t room : {uint8_t{0}, uint8_t{1}}) {
                // A frame some way in: records, corners and points taken already.
                const auto start = [&] {
                    arena_reset();
                    arena.low = 400;
                    arena.ncorner = 50;
                    arena.vispoly_next = arena.vispoly_pool + 7;
                    arena.high = arena.low + left;
                    arena.room = room;
                };
                start();
                VISPOLY* one = arena_new_vispoly();
                bool pushed = one != nullptr;
                for (int k = 0; pushed && k < count; ++k) {
                    pushed = arena_push_corner(&points[k]);
                }
                if (pushed) {
                    arena_accept_corners();
                } else {
                    arena_drop_corners();
                }
                const ARENA by_pushes = arena;
                PROJ_VERTEX** const list = one != nullptr ? one->corners : nullptr;

                start();
                PROJ_VERTEX** corners = arena_corner_space();
                for (int k = 0; k < count; ++k) {
                    corners[k] = &points[k];
                }
                VISPOLY* two = arena_list_written_corners(corners, count);
                const auto where = [&] {
                    return testing::Message()
                           << count << " corners, " << left << " left, room " << int{room};
                };
                EXPECT_EQ(two != nullptr, pushed) << where();
                EXPECT_EQ(arena.low, by_pushes.low) << where();
                EXPECT_EQ(arena.high, by_pushes.high) << where();
                EXPECT_EQ(arena.ncorner, by_pushes.ncorner) << where();
                EXPECT_EQ(arena.room, by_pushes.room) << where();
                EXPECT_EQ(arena.refused, by_pushes.refused) << where();
                EXPECT_EQ(arena.vispoly_next, by_pushes.vispoly_next) << where();
                if (pushed) {
                    EXPECT_EQ(two, one) << where();
                    EXPECT_EQ(two->corners, list) << where();
                }
            }
        }
    }
    arena_reset();
}

}  // namespace

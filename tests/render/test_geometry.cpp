// Object culling, depth pass, back faces, near-plane and window-edge clipping.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/internal/arena.h"
#include "render/internal/frame_constants.h"
#include "render/internal/object_test.h"
#include "scene_util.h"

using namespace hvr;

namespace {

using detail::arena;
using scene::exact_camera;
using scene::listed;
using scene::make_object;
using scene::Point;

class GeometryTest : public scene::RecordedRender {};

// Every point handed to the display lies in the 320 x 200 window.
void expect_inside_the_window(const scene::Call& call) {
    for (int k = 0; k < call.count; ++k) {
        EXPECT_GE(call.points[2 * k], 0) << "point " << k;
        EXPECT_LE(call.points[2 * k], 319) << "point " << k;
        EXPECT_GE(call.points[2 * k + 1], 0) << "point " << k;
        EXPECT_LE(call.points[2 * k + 1], 199) << "point " << k;
    }
}

struct CullCase {
    const char* name;
    int32_t cx, cy, cz, radius;
    uint8_t obj_flags;
    uint16_t view_flags;
    int code;
};

class ObjectTestCodes : public GeometryTest, public ::testing::WithParamInterface<CullCase> {};

TEST_P(ObjectTestCodes, ReasonCode) {
    const CullCase& c = GetParam();
    VIEW v = exact_camera(0, 0, 0);
    v.flags = c.view_flags;
    OBJECT* obj = keep(make_object({{0, 0, 100}, {10, 0, 100}, {0, 10, 100}}, {{0, 1, 2}}));
    obj->world_centre[0] = c.cx;
    obj->world_centre[1] = c.cy;
    obj->world_centre[2] = c.cz;
    obj->radius = c.radius;
    obj->flags = c.obj_flags;
    detail::load_frame_constants(&v);
    EXPECT_EQ(detail::object_test(obj), c.code);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectTestCodes,
    ::testing::Values(
        CullCase{"visible", 0, 0, 1000, 10, 0, 0, 0},
        CullCase{"touches_near_plane", 0, 0, 5, 5, 0, 0, 0},        // z + r = hither
        CullCase{"misses_near_plane_by_one", 0, 0, 4, 5, 0, 0, 1},  // z + r = hither - 1
        CullCase{"invisible_behind_eye", 0, 0, -1000, 10, OBJ_INVISIBLE, 0, 7},
        CullCase{"beyond_yon", 0, 0, 1000100, 50, 0, 0, 2},
        CullCase{"touches_yon", 0, 0, 1000050, 50, 0, 0, 0},
        CullCase{"left", -2000, 0, 1000, 10, 0, 0, 3},
        CullCase{"right", 2000, 0, 1000, 10, 0, 0, 4},
        CullCase{"below", 0, -2000, 1000, 10, 0, 0, 5},
        CullCase{"above", 0, 2000, 1000, 10, 0, 0, 6},
        CullCase{"straddles_left_plane", -1000, 0, 1000, 10, 0, 0, 0},
        CullCase{"highlighted_hidden", 0, 0, 1000, 10, OBJ_HIGHLIGHTED, VIEW_HIDE_HIGHLIGHTED, 8},
        CullCase{"plain_when_highlighted_only", 0, 0, 1000, 10, 0, VIEW_HIGHLIGHTED_ONLY, 9},
        CullCase{"highlighted_when_highlighted_only", 0, 0, 1000, 10, OBJ_HIGHLIGHTED,
                 VIEW_HIGHLIGHTED_ONLY, 0}),
    [](const ::testing::TestParamInfo<CullCase>& i) { return i.param.name; });

TEST_F(GeometryTest, NearPlaneTouchIsDrawnAndMissByOneIsNot) {
    VIEW v = exact_camera(0, 0, 0);
    // A flat triangle whose bounding sphere reaches exactly to the near plane (10).
    OBJECT* obj = keep(make_object({{-30, -30, 40}, {30, -30, 40}, {0, 30, 40}}, {{0, 1, 2}}));
    obj->world_centre[0] = 0;
    obj->world_centre[1] = 0;
    obj->world_centre[2] = 40;
    obj->radius = 30;
    EXPECT_EQ(draw(&v, {obj}).calls.size(), 1u);
    obj->radius = 29;
    obj->world_centre[2] = 38;  // 38 + 29 = hither - 1 + 58: still in front
    EXPECT_EQ(draw(&v, {obj}).calls.size(), 1u);
    obj->world_centre[2] = -20;  // -20 + 29 = 9 = hither - 1: dropped whole
    EXPECT_EQ(draw(&v, {obj}).calls.size(), 0u);
}

struct FacingCase {
    const char* name;
    int32_t nx, ny, nz;
    int corners;
    bool drawn;
};

class FacingTest : public GeometryTest, public ::testing::WithParamInterface<FacingCase> {};

TEST_P(FacingTest, BackFaceTest) {
    const FacingCase& c = GetParam();
    VIEW v = exact_camera(0, 0, 0);
    std::vector<std::vector<int16_t>> polys = {c.corners == 3 ? std::vector<int16_t>{0, 1, 2}
                                                              : std::vector<int16_t>{0, 1}};
    OBJECT* obj = keep(make_object({{0, 0, 1000}, {100, 0, 1000}, {0, 100, 1000}}, polys));
    obj->polygons[0].world_normal[0] = c.nx;
    obj->polygons[0].world_normal[1] = c.ny;
    obj->polygons[0].world_normal[2] = c.nz;
    EXPECT_EQ(draw(&v, {obj}).calls.size(), c.drawn ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FacingTest,
    ::testing::Values(FacingCase{"triangle_facing", 0, 0, -0x20000000, 3, true},
                      FacingCase{"triangle_away", 0, 0, 0x20000000, 3, false},
                      FacingCase{"triangle_edge_on", 0, 0x20000000, 0, 3, false},  // dot product 0
                      FacingCase{"line_away", 0, 0, 0x20000000, 2, true},
                      FacingCase{"line_facing", 0, 0, -0x20000000, 2, true}),
    [](const ::testing::TestParamInfo<FacingCase>& i) { return i.param.name; });

TEST_F(GeometryTest, PolygonsBeyondYon) {
    VIEW v = exact_camera(0, 0, 0);
    v.yon = 2000;
    OBJECT* far_all =
        keep(make_object({{0, 0, 3000}, {300, 0, 3000}, {0, 300, 3000}}, {{0, 1, 2}}));
    OBJECT* far_one =
        keep(make_object({{0, 0, 1000}, {100, 0, 1000}, {0, 100, 3000}}, {{0, 1, 2}}));
    // Keep the spheres inside the far distance so that only the polygon test decides.
    far_all->world_centre[2] = 1500;
    far_all->radius = 1000;
    EXPECT_EQ(draw(&v, {far_all}).calls.size(), 0u);
    scene::Recorder r = draw(&v, {far_one});
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(r.calls[0].count, 3);
}

// A polygon whose corners get points before its depth pass is decided (the first two)
// and then is rejected wholly beyond yon, or taken to the near-plane pass, leaves the
// arena with the points of the polygons drawn only; the quad after it shares its first
// two corners and is still drawn.
TEST_F(GeometryTest, PolygonsLeftForTheNearPassOrBeyondYonKeepNoPointsOfTheirOwn) {
    struct Case {
        const char* name;
        int32_t z_far_side;  // depth of the first polygon's last two corners
        int points;          // points the frame makes
        size_t drawn;
    };
    const Case cases[] = {
        {"beyond_yon", 3000, 4, 1},  // the second quad's four corners
        // and the first's two corners in front, its two near ones (transformed for the
        // crossings) and the two crossings
        {"near", 5, 8, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VIEW v = exact_camera(0, 0, 0);
        v.yon = 2000;
        const int32_t z0 = c.z_far_side == 3000 ? 3000 : 100;
        OBJECT* obj = keep(make_object({{0, 0, z0},
                                        {2, 0, z0},
                                        {2, 2, c.z_far_side},
                                        {0, 2, c.z_far_side},
                                        {2, -2, 100},
                                        {0, -2, 100}},
                                       {{0, 1, 2, 3}, {1, 0, 5, 4}}));
        obj->world_centre[0] = 0;
        obj->world_centre[1] = 0;
        obj->world_centre[2] = 1000;
        obj->radius = 1500;
        EXPECT_EQ(draw(&v, {obj}).calls.size(), c.drawn);
        EXPECT_EQ(detail::arena_proj_count(), c.points);
        EXPECT_EQ(unlisted_polygons(), 0);
    }
}

TEST_F(GeometryTest, SquareCutByHitherGetsTwoCornersAtTheNearPlane) {
    VIEW v = exact_camera(0, 0, 0);
    // Narrow enough that the near-plane points project inside the window.
    OBJECT* sq =
        keep(make_object({{-5, -5, 5}, {5, -5, 5}, {5, 5, 600}, {-5, 5, 600}}, {{0, 1, 2, 3}}));
    draw(&v, {sq});
    ASSERT_EQ(npols, 1);
    VISPOLY* vp = listed(0);
    ASSERT_EQ(vp->count, 4);
    int at_near = 0;
    for (int k = 0; k < vp->count; ++k) {
        if (vp->corners[k]->vz == 4 * v.hither) {
            ++at_near;
        }
    }
    EXPECT_EQ(at_near, 2);
    EXPECT_EQ(vp->sort_depth, 4 * 600);  // the farthest remaining corner
}

TEST_F(GeometryTest, SharedEdgeClipsToTheSamePointFromEitherDirection) {
    VIEW v = exact_camera(0, 0, 0);
    // Edge 0-1 runs from behind the near plane to far in front, at an odd slant; every
    // near-plane point lands inside the window.
    OBJECT* obj = keep(make_object(
        {{-3, 1, 3}, {291, -173, 977}, {-301, 240, 800}, {350, 260, 700}}, {{0, 1, 2}, {1, 0, 3}}));
    draw(&v, {obj});
    ASSERT_EQ(npols, 2);
    std::vector<const PROJ_VERTEX*> near_points;
    for (int i = 0; i < npols; ++i) {
        VISPOLY* vp = listed(i);
        for (int k = 0; k < vp->count; ++k) {
            if (vp->corners[k]->vz == 4 * v.hither) {
                near_points.push_back(vp->corners[k]);
            }
        }
    }
    // Each triangle has two near-plane points; the ones on edge 0-1 coincide.
    ASSERT_EQ(near_points.size(), 4u);
    int matches = 0;
    for (size_t a = 0; a < near_points.size(); ++a) {
        for (size_t b = a + 1; b < near_points.size(); ++b) {
            if (near_points[a] != near_points[b] && near_points[a]->vx == near_points[b]->vx &&
                near_points[a]->vy == near_points[b]->vy) {
                ++matches;
                EXPECT_EQ(near_points[a]->sx, near_points[b]->sx);
                EXPECT_EQ(near_points[a]->sy, near_points[b]->sy);
            }
        }
    }
    EXPECT_EQ(matches, 1);
}

struct EdgeCase {
    const char* name;
    int32_t x;  // world x of the corner at depth 2048
    bool clipped;
    int32_t expected_sx;  // of that corner (quarter pixels)
};

class RightEdgeTest : public GeometryTest, public ::testing::WithParamInterface<EdgeCase> {};

// With zoom 1 the corner (x, 0, 2048) projects to sx = 636 + ((2.484375 x) << 10) / 8192,
// low bits cleared: x = 2061 lands exactly on R4 = 1276, x = 2074 four quarters beyond.
TEST_P(RightEdgeTest, CornerOnTheRightEdgeIsInside) {
    const EdgeCase& c = GetParam();
    VIEW v = exact_camera(0, 0, 0);
    OBJECT* obj = keep(make_object({{c.x, 0, 2048}, {0, 0, 2048}, {0, 500, 2048}}, {{0, 1, 2}}));
    scene::Recorder r = draw(&v, {obj});
    ASSERT_EQ(npols, 1);
    const PROJ_VERTEX* corner = obj->vertices[0].proj;
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->sx, c.expected_sx);
    VISPOLY* vp = listed(0);
    bool corner_kept = false;
    for (int k = 0; k < vp->count; ++k) {
        corner_kept |= vp->corners[k] == corner;
        EXPECT_LE(vp->corners[k]->sx, 4 * 319);
    }
    EXPECT_EQ(corner_kept, !c.clipped);
    EXPECT_EQ(vp->count, c.clipped ? 4 : 3);
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(r.calls[0].points[0], 319);
}

INSTANTIATE_TEST_SUITE_P(Cases, RightEdgeTest,
                         ::testing::Values(EdgeCase{"on_edge", 2061, false, 1276},
                                           EdgeCase{"one_pixel_beyond", 2074, true, 1280}),
                         [](const ::testing::TestParamInfo<EdgeCase>& i) { return i.param.name; });

struct WindowCrossing {
    const char* name;
    int32_t x0, y0, x1, y1;                    // world corners of a facing quad at depth 2048
    int corners;                               // of the clipped outline; 0: not checked
    int on_left, on_right, on_top, on_bottom;  // corners lying on each window edge
};

class WindowEdgeClip : public GeometryTest, public ::testing::WithParamInterface<WindowCrossing> {};

// Quads crossing one window edge, two, or all four: the outline keeps to the window and
// meets exactly the edges crossed, whichever of the clipper's stages have work to do.
TEST_P(WindowEdgeClip, OutlineKeepsToTheWindow) {
    const WindowCrossing& c = GetParam();
    VIEW v = exact_camera(0, 0, 0);
    OBJECT* obj = keep(make_object(
        {{c.x0, c.y0, 2048}, {c.x1, c.y0, 2048}, {c.x1, c.y1, 2048}, {c.x0, c.y1, 2048}},
        {{0, 1, 2, 3}}));
    scene::Recorder r = draw(&v, {obj});
    ASSERT_EQ(npols, 1);
    const VISPOLY* vp = listed(0);
    if (c.corners != 0) {
        EXPECT_EQ(vp->count, c.corners);
    }
    int left = 0, right = 0, top = 0, bottom = 0;
    for (int k = 0; k < vp->count; ++k) {
        const PROJ_VERTEX* q = vp->corners[k];
        EXPECT_GE(q->sx, 0) << "corner " << k;
        EXPECT_LE(q->sx, 4 * 319) << "corner " << k;
        EXPECT_GE(q->sy, 0) << "corner " << k;
        EXPECT_LE(q->sy, 4 * 199) << "corner " << k;
        left += q->sx == 0;
        right += q->sx == 4 * 319;
        top += q->sy == 0;
        bottom += q->sy == 4 * 199;
    }
    EXPECT_EQ(left, c.on_left);
    EXPECT_EQ(right, c.on_right);
    EXPECT_EQ(top, c.on_top);
    EXPECT_EQ(bottom, c.on_bottom);
    ASSERT_EQ(r.calls.size(), 1u);
    expect_inside_the_window(r.calls[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowEdgeClip,
    ::testing::Values(WindowCrossing{"right", -1000, -500, 3000, 500, 4, 0, 2, 0, 0},
                      WindowCrossing{"left", -3000, -500, 1000, 500, 4, 2, 0, 0, 0},
                      WindowCrossing{"top", -1000, -500, 1000, 2000, 4, 0, 0, 2, 0},
                      WindowCrossing{"bottom", -1000, -2000, 1000, 500, 4, 0, 0, 0, 2},
                      WindowCrossing{"top_right", -1000, -500, 3000, 2000, 0, 0, 2, 2, 0},
                      WindowCrossing{"bottom_left", -3000, -2000, 1000, 500, 0, 2, 0, 0, 2},
                      WindowCrossing{"all_four", -3000, -2000, 3000, 2000, 4, 2, 2, 2, 2}),
    [](const ::testing::TestParamInfo<WindowCrossing>& i) { return i.param.name; });

TEST_F(GeometryTest, TriangleAboveTheWindowIsDroppedWithoutClipping) {
    VIEW v = exact_camera(0, 0, 0);
    OBJECT* obj =
        keep(make_object({{0, 5000, 1000}, {100, 5000, 1000}, {0, 6000, 1000}}, {{0, 1, 2}}));
    obj->world_centre[1] = 400;  // let the sphere pass so that the polygon test decides
    obj->radius = 1000;
    draw(&v, {obj});
    EXPECT_EQ(npols, 0);
    EXPECT_EQ(detail::arena_proj_count(), 3);     // the three corners, no clipped points
    EXPECT_EQ(detail::arena_vispoly_count(), 0);  // rejected before a record was taken
}

TEST_F(GeometryTest, PolygonOutsideAlthoughCornersStraddleIsDroppedByTheClipper) {
    VIEW v = exact_camera(0, 0, 0);
    // Pixels (-10, 5), (5, -10) and (-20, -20) at depth 1000: outside left, outside top,
    // outside both, and the triangle misses the window's corner.
    OBJECT* obj =
        keep(make_object({{-1063, 591, 1000}, {-969, 686, 1000}, {-1126, 748, 1000}}, {{0, 1, 2}}));
    obj->world_centre[0] = -500;
    obj->world_centre[1] = 300;
    obj->radius = 1000;
    draw(&v, {obj});
    EXPECT_EQ(npols, 0);
    EXPECT_EQ(detail::arena_vispoly_count(), 1);  // it reached the clipper
    EXPECT_GT(detail::arena_proj_count(), 3);     // which made intersection points
}

TEST_F(GeometryTest, ExtremeCornerJustBeyondTheNearPlaneIsClampedAndClipped) {
    VIEW v = exact_camera(0, 0, 0);
    v.hither = 1;
    // The projection quotient of the first corner does not fit in 32 bits.
    OBJECT* obj = keep(make_object({{1 << 29, 0, 2}, {0, 0, 1000}, {0, 300, 1000}}, {{0, 1, 2}}));
    obj->world_centre[0] = 0;
    obj->world_centre[2] = 1000;
    obj->radius = 500;
    scene::Recorder r = draw(&v, {obj});
    ASSERT_EQ(r.calls.size(), 1u);
    expect_inside_the_window(r.calls[0]);
    EXPECT_EQ(obj->vertices[0].proj->sx, 2147418112 + 636);  // held at 2^31 - 2^16
}

// Projection quotients near and past the 32-bit limit. With hither 1 a corner at depth 1
// has vz 4, and with zoom 1 its quotient is (floor(159 v / 64) << 10) / 4 for a world
// coordinate v; sx = quotient + 636 and sy = 396 - quotient, low two bits cleared. Every
// quotient that fits in 32 bits is kept exactly; only those beyond 2^31 - 2^16 are held.
struct QuotientCase {
    const char* name;
    int32_t x, y;
    int32_t sx, sy;
};

class QuotientTest : public GeometryTest, public ::testing::WithParamInterface<QuotientCase> {};

TEST_P(QuotientTest, ProjectedCornerOfACornerJustBeyondTheNearPlane) {
    const QuotientCase& c = GetParam();
    VIEW v = exact_camera(0, 0, 0);
    v.hither = 1;
    OBJECT* obj = keep(make_object({{c.x, c.y, 1}, {0, 0, 1000}, {0, 300, 1000}}, {{0, 1, 2}}));
    obj->world_centre[0] = 0;
    obj->world_centre[1] = 0;
    obj->world_centre[2] = 1000;
    obj->radius = 500;
    draw(&v, {obj});
    const PROJ_VERTEX* corner = obj->vertices[0].proj;
    ASSERT_NE(corner, nullptr);
    ASSERT_EQ(corner->projected, 1);
    EXPECT_EQ(corner->sx, c.sx);
    EXPECT_EQ(corner->sy, c.sy);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuotientTest,
    ::testing::Values(
        // quotient 2^30 - 256
        QuotientCase{"just_inside_2_30", 1688273, 0, 1073742204, 396},
        // quotients +-1,536,000,256 and -1,536,000,512
        QuotientCase{"x_between_2_30_and_bound", 2415095, 0, 1536000892, 396},
        QuotientCase{"negative_x_between_2_30_and_bound", -2415095, 0, -1535999876, 396},
        QuotientCase{"y_between_2_30_and_bound", 0, 2415095, 636, -1535999860},
        // quotients 2,147,481,856 and -2,147,482,112: in 32 bits, past 2^31 - 2^16
        QuotientCase{"x_beyond_bound", 3376544, 0, 2147418748, 396},
        QuotientCase{"negative_x_beyond_bound", -3376544, 0, -2147417476, 396},
        // quotients far past 32 bits
        QuotientCase{"x_beyond_32_bits", 1 << 29, 0, 2147418748, 396},
        QuotientCase{"y_beyond_32_bits", 0, 1 << 29, 636, -2147417716},
        QuotientCase{"negative_y_beyond_32_bits", 0, -(1 << 29), 636, 2147418508},
        // both axes at once: one held and the other kept, or both held in opposite senses
        QuotientCase{"x_beyond_bound_y_between_2_30_and_bound", 3376544, 2415095, 2147418748,
                     -1535999860},
        QuotientCase{"x_between_2_30_and_bound_y_beyond_32_bits", 2415095, 1 << 29, 1536000892,
                     -2147417716},
        QuotientCase{"negative_x_and_negative_y_beyond_32_bits", -(1 << 29), -(1 << 29),
                     -2147417476, 2147418508}),
    [](const ::testing::TestParamInfo<QuotientCase>& i) { return i.param.name; });

// A triangle crossing the near plane far to the left: its two near-plane corners have x
// quotients of about -1.38e9 and -1.39e9, so their exact values decide where the window
// edges cut it.
TEST_F(GeometryTest, NearPlaneCornersFarToTheSideClipAtTheirExactQuotients) {
    VIEW v = exact_camera(0, 0, 0);
    v.hither = 1;
    OBJECT* obj =
        keep(make_object({{170, 60, 80}, {-100, -170, 300}, {-2200000, -200000, 0}}, {{0, 1, 2}}));
    obj->world_centre[0] = 0;
    obj->world_centre[1] = 0;
    obj->world_centre[2] = 100;
    obj->radius = 400;
    scene::Recorder r = draw(&v, {obj});
    ASSERT_EQ(r.calls.size(), 1u);
    const std::vector<int16_t> expected = {319, 75, 106, 189, 0, 199, 0, 25, 276, 0, 319, 0};
    EXPECT_EQ(r.calls[0].points, expected);
}

// Here the window misses the clipped outline altogether, although no edge has every
// corner outside it (two are right of and below the window, the near-plane corners left
// of and above it): the clipper leaves fewer than 3 points and nothing is drawn.
TEST_F(GeometryTest, NearPlaneCornersFarToTheSideCanLeaveNothingToDraw) {
    VIEW v = exact_camera(0, 0, 0);
    v.hither = 1;
    OBJECT* obj =
        keep(make_object({{180, -230, 70}, {310, -210, 220}, {-2090000, 260000, 0}}, {{0, 1, 2}}));
    obj->world_centre[0] = 0;
    obj->world_centre[1] = 0;
    obj->world_centre[2] = 100;
    obj->radius = 400;
    EXPECT_EQ(draw(&v, {obj}).calls.size(), 0u);
    EXPECT_EQ(npols, 0);
}

}  // namespace

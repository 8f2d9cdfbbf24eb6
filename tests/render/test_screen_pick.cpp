// Screen picking in the last frame drawn.
#include <gtest/gtest.h>

#include <vector>

#include "render/pick.h"
#include "scene_util.h"

using namespace hvr;

namespace {

using scene::exact_camera;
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

// ---- Screen picking ----------------------------------------------------------------

// Runs first in this program: before setup_render, and before any frame after it.
TEST(ScreenPickBeforeAnyFrame, GivesNone) {
    ASSERT_EQ(vispolys, nullptr);
    int16_t polynum = 7;
    EXPECT_EQ(where_screen_pt(&polynum, nullptr, 10, 10), nullptr);
    scene::ensure_renderer();
    EXPECT_EQ(where_screen_pt(&polynum, nullptr, 10, 10), nullptr);
    EXPECT_EQ(polynum, 7);
}

class ScreenPick : public ::testing::Test {
  protected:
    void SetUp() override { scene::ensure_renderer(); }
    // Makes the last frame a single drawn polygon with the given outline (pixels x 4).
    void fake_frame(std::vector<std::pair<int32_t, int32_t>> outline) {
        pts_.assign(outline.size(), PROJ_VERTEX{});
        corners_.clear();
        for (size_t k = 0; k < outline.size(); ++k) {
            pts_[k].sx = outline[k].first;
            pts_[k].sy = outline[k].second;
            corners_.push_back(&pts_[k]);
        }
        obj_ = cube_at(0, 0, 1000);
        vp_.poly = &obj_->polygons[1];
        vp_.count = static_cast<int16_t>(outline.size());
        vp_.corners = corners_.data();
        vispolys[0].ref = &vp_;
        npols = 1;
    }
    void TearDown() override {
        npols = 0;
        delete_obj(obj_);
    }
    std::vector<PROJ_VERTEX> pts_;
    std::vector<PROJ_VERTEX*> corners_;
    VISPOLY vp_;
    OBJECT* obj_ = nullptr;
};

struct InsideCase {
    const char* name;
    int16_t x, y;
    bool inside;
};

class ScreenPickInside : public ScreenPick, public ::testing::WithParamInterface<InsideCase> {};

// The square of pixels 10..20 by 10..20.
TEST_P(ScreenPickInside, OutlineEdges) {
    fake_frame({{40, 40}, {80, 40}, {80, 80}, {40, 80}});
    int16_t polynum = -1;
    OBJECT* hit = where_screen_pt(&polynum, nullptr, GetParam().x, GetParam().y);
    EXPECT_EQ(hit != nullptr, GetParam().inside);
    if (hit != nullptr) {
        EXPECT_EQ(hit, obj_);
        EXPECT_EQ(polynum, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ScreenPickInside,
                         ::testing::Values(InsideCase{"centre", 15, 15, true},
                                           InsideCase{"top_edge", 15, 10, true},
                                           InsideCase{"left_edge", 10, 15, true},
                                           InsideCase{"top_left_corner", 10, 10, true},
                                           InsideCase{"bottom_row", 15, 20, false},
                                           InsideCase{"right_column", 20, 15, false},
                                           InsideCase{"outside_left", 9, 15, false},
                                           InsideCase{"outside_above", 15, 9, false}),
                         [](const ::testing::TestParamInfo<InsideCase>& i) {
                             return i.param.name;
                         });

TEST_F(ScreenPick, SlantedEdgesUseTheCrossing) {
    // Triangle (10,10) (30,10) (10,30) in pixels: the hypotenuse x + y = 40.
    fake_frame({{40, 40}, {120, 40}, {40, 120}});
    EXPECT_NE(where_screen_pt(nullptr, nullptr, 19, 20), nullptr);
    EXPECT_NE(where_screen_pt(nullptr, nullptr, 20, 20), nullptr);  // on the edge
    EXPECT_EQ(where_screen_pt(nullptr, nullptr, 21, 20), nullptr);
}

TEST_F(ScreenPick, NothingDrawnGivesNone) {
    fake_frame({{40, 40}, {80, 40}, {80, 80}, {40, 80}});
    npols = 0;
    int16_t polynum = 7, vertnum = 7;
    EXPECT_EQ(where_screen_pt(&polynum, &vertnum, 15, 15), nullptr);
    EXPECT_EQ(polynum, 7);
    EXPECT_EQ(vertnum, 7);
}

TEST_F(ScreenPick, FrontmostOfTwoRenderedPolygonsAndNearestCorner) {
    VIEW v = exact_camera(0, 0, 0);
    // Two overlapping squares around the view axis; the near one is drawn later.
    OBJECT* back =
        make_object({{-600, -600, 2000}, {600, -600, 2000}, {600, 600, 2000}, {-600, 600, 2000}},
                    {{0, 1, 2, 3}});
    OBJECT* front =
        make_object({{-100, -100, 1000}, {100, -100, 1000}, {100, 100, 1000}, {-100, 100, 1000}},
                    {{0, 1, 2, 3}});
    OBJLIST list;
    add_to_objlist(&list, front);
    add_to_objlist(&list, back);
    {
        scene::RecordingHooks hooks;
        render(&list, &v);
    }
    ASSERT_EQ(npols, 2);
    int16_t polynum = -1, vertnum = -1;
    // Pixel (165, 95): right of and above the centre (159, 99), nearest the corner (100, 100).
    EXPECT_EQ(where_screen_pt(&polynum, &vertnum, 165, 95), front);
    EXPECT_EQ(polynum, 0);
    EXPECT_EQ(vertnum, 2);
    // Outside the front square but inside the back one: below-left, nearest (-600, -600).
    EXPECT_EQ(where_screen_pt(&polynum, &vertnum, 159 - 25, 99 + 25), back);
    EXPECT_EQ(vertnum, 0);
    remove_from_objlist(&list, front);
    remove_from_objlist(&list, back);
    delete_obj(front);
    delete_obj(back);
    npols = 0;
}

}  // namespace

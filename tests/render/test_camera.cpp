// Camera factor block and world-to-view matrix.
#include <gtest/gtest.h>

#include <cstdint>

#include "math/tables.h"
#include "render/render.h"
#include "render/view.h"

using namespace hvr;

namespace {

// The lookup tables are global and the side planes are read from them, so they are filled once per
// suite, before its first test. The parameterised fixtures below inherit this step.
class CameraTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        fill_sqrt();
        fill_sine();
        fill_sclip();
    }
};

// Offsets, orientation and angles are left to VIEW's own defaults. The expected centre of 159
// holds only while x_offset starts at zero, so a test that needs another value sets it after this
// call.
VIEW viewer_camera() {
    VIEW v;
    v.left = 0;
    v.right = 319;
    v.top = 0;
    v.bottom = 199;
    v.zoom = 0x90000;
    v.aspect = 0xCCCC;
    v.hither = 10;
    v.yon = 1000000;
    v.ez = -10000;
    return v;
}

TEST_F(CameraTest, ViewerCameraFactorBlock) {
    VIEW v = viewer_camera();
    initialize_screen_factors(&v);
    const VIEW_FACTORS& f = v.spare.factors;
    EXPECT_EQ(f.half_width, 159);
    EXPECT_EQ(f.half_height, 99);
    EXPECT_EQ(f.x_center, 159);
    EXPECT_EQ(f.y_center, 99);
    // Zoom is 16.16, so 0x90000 is 9 and the horizontal scale is 159 * 9 = 1431 pixels. It is
    // stored doubled until another doubling would pass 16 bits: 1431 * 32 = 45792. The shift drops
    // by one per doubling, here 18 - 5 = 13.
    EXPECT_EQ(f.x_scale, 45792);
    EXPECT_EQ(f.x_shift, 13);
    // The horizontal scale times the aspect: 45792 * 0xCCCC / 0x10000 = 36633, fraction dropped.
    EXPECT_EQ(f.y_scale, 36633);
    EXPECT_EQ(f.y_shift, 13);
    EXPECT_EQ(f.left_C, 59287476);
    EXPECT_EQ(f.right_C, 59287476);
    EXPECT_EQ(f.left_M, 533587284);
    EXPECT_EQ(f.right_M, 533587284);
    // The index is the plane's slope in sixteenths: 9 * 16 = 144, and M is 9 times C. The literals
    // above pin the table's contents, while this pins which entry is chosen.
    EXPECT_EQ(f.left_C, sclip_C[144]);
    EXPECT_EQ(f.left_M, sclip_M[144]);
    EXPECT_EQ(f.top_C, 46259392);
    EXPECT_EQ(f.bottom_C, 46259392);
    EXPECT_EQ(f.top_M, 534874220);
    EXPECT_EQ(f.bottom_M, 534874220);
    // The vertical scale is about 1144.8 pixels over a half height of 99, so 1144.8 * 16 / 99
    // gives 185.
    EXPECT_EQ(f.top_C, sclip_C[185]);
}

TEST_F(CameraTest, UnitZoomAndAspect) {
    VIEW v = viewer_camera();
    v.zoom = 0x10000;
    v.aspect = 0x10000;
    initialize_screen_factors(&v);
    const VIEW_FACTORS& f = v.spare.factors;
    EXPECT_EQ(f.left_C, 379625056);
    EXPECT_EQ(f.left_M, 379625056);
    EXPECT_EQ(f.right_C, 379625056);
    EXPECT_EQ(f.right_M, 379625056);
    // With both factors at one the vertical slope is still 159 / 99, as the scale comes from the
    // half width: 159 * 16 / 99 = 25.7, cut to 25.
    EXPECT_EQ(f.top_C, sclip_C[25]);
    EXPECT_EQ(f.top_M, sclip_M[25]);
    EXPECT_EQ(f.bottom_C, sclip_C[25]);
    EXPECT_EQ(f.bottom_M, sclip_M[25]);
    EXPECT_EQ(f.x_scale, 40704);
    EXPECT_EQ(f.y_scale, 40704);
    EXPECT_EQ(f.x_shift, 10);
    EXPECT_EQ(f.y_shift, 10);
}

// One index per side is enough, because C and M of a plane come from the same table entry.
struct PlaneCase {
    const char* name;
    int32_t zoom;
    int32_t x_offset;
    int32_t x_center;
    int left_index, right_index, top_index, bottom_index;
};

class PlaneIndexTest : public CameraTest, public ::testing::WithParamInterface<PlaneCase> {};

TEST_P(PlaneIndexTest, SidePlanesComeFromTheTableIndices) {
    const PlaneCase& c = GetParam();
    VIEW v = viewer_camera();
    v.zoom = c.zoom;
    v.x_offset = c.x_offset;
    initialize_screen_factors(&v);
    const VIEW_FACTORS& f = v.spare.factors;
    EXPECT_EQ(f.x_center, c.x_center);
    EXPECT_EQ(f.left_C, sclip_C[c.left_index]);
    EXPECT_EQ(f.left_M, sclip_M[c.left_index]);
    EXPECT_EQ(f.right_C, sclip_C[c.right_index]);
    EXPECT_EQ(f.right_M, sclip_M[c.right_index]);
    EXPECT_EQ(f.top_C, sclip_C[c.top_index]);
    EXPECT_EQ(f.top_M, sclip_M[c.top_index]);
    EXPECT_EQ(f.bottom_C, sclip_C[c.bottom_index]);
    EXPECT_EQ(f.bottom_M, sclip_M[c.bottom_index]);
    EXPECT_EQ(v.zoom, c.zoom);  // the clamp does not change the field
}

// An offset of 10 puts the centre 169 pixels from the left edge and 149 from the right: 1431 * 16
// / 169 gives 135, and 1431 * 16 / 149 gives 153. The last two cases hit the zoom limits: 32
// counts as 16 (index 256) and 1/16 as one half (index 8).
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaneIndexTest,
    ::testing::Values(PlaneCase{"viewer", 0x90000, 0, 159, 144, 144, 185, 185},
                      PlaneCase{"offset10", 0x90000, 10, 169, 135, 153, 185, 185},
                      PlaneCase{"zoom_above_16", 0x200000, 0, 159, 256, 256, 328, 328},
                      PlaneCase{"zoom_below_half", 0x1000, 0, 159, 8, 8, 10, 10}),
    [](const ::testing::TestParamInfo<PlaneCase>& i) { return i.param.name; });

TEST_F(CameraTest, ComputeViewFactorsClearsOrientationAndOffsets) {
    VIEW v = viewer_camera();
    v.orientation = 3;
    v.x_offset = 12;
    v.y_offset = -7;
    compute_view_factors(&v);
    EXPECT_EQ(v.orientation, 0);
    EXPECT_EQ(v.x_offset, 0);
    EXPECT_EQ(v.y_offset, 0);
    EXPECT_EQ(v.spare.factors.x_center, 159);
    EXPECT_EQ(v.spare.factors.y_center, 99);
}

// The centre still moves to 169, but the planes are those of an offset of -10, so indices 135 and
// 153 change sides.
TEST_F(CameraTest, MirroringNegatesTheOffsetForThePlanesOnly) {
    VIEW v = viewer_camera();
    v.x_offset = 10;
    v.orientation = MIRROR_X;
    initialize_screen_factors(&v);
    EXPECT_EQ(v.spare.factors.x_center, 169);
    EXPECT_EQ(v.spare.factors.left_C, sclip_C[153]);
    EXPECT_EQ(v.spare.factors.right_C, sclip_C[135]);
}

struct CentreCase {
    const char* name;
    int32_t left, right, top, bottom;
    int32_t x_offset, y_offset;
    int32_t x_center, y_center;
};

class CentreTest : public CameraTest, public ::testing::WithParamInterface<CentreCase> {};

// The column centre halves the sum logically, the row centre arithmetically; the offset
// goes into the low 16 bits only.
TEST_P(CentreTest, ProjectionCentre) {
    const CentreCase& c = GetParam();
    VIEW v = viewer_camera();
    v.left = c.left;
    v.right = c.right;
    v.top = c.top;
    v.bottom = c.bottom;
    v.x_offset = c.x_offset;
    v.y_offset = c.y_offset;
    initialize_screen_factors(&v);
    EXPECT_EQ(v.spare.factors.x_center, c.x_center);
    EXPECT_EQ(v.spare.factors.y_center, c.y_center);
}

// For negative_sums, -20 + 9 = -11: a logical halving gives 0x7FFFFFFA, an arithmetic one -6, and
// adding 3 makes -3. An offset of -100 on 99 leaves 0xFFFF, not -1, since the high half stays
// zero. An offset of 2 on -1 wraps the low half to 1 under a high half of 0xFFFF, which is -65535.
INSTANTIATE_TEST_SUITE_P(
    Cases, CentreTest,
    ::testing::Values(CentreCase{"viewer", 0, 319, 0, 199, 0, 0, 159, 99},
                      CentreCase{"negative_sums", -20, 9, -20, 9, 0, 3, 0x7FFFFFFA, -3},
                      CentreCase{"offset_without_borrow", 0, 319, 0, 199, 0, -100, 159, 0xFFFF},
                      CentreCase{"offset_without_carry", 0, 319, -2, 1, 0, 2, 159, -65535}),
    [](const ::testing::TestParamInfo<CentreCase>& i) { return i.param.name; });

TEST_F(CameraTest, EyeMatrixFromAnglesAndPosition) {
    VIEW v = viewer_camera();
    v.pan = 0x5A0000;  // 90 degrees: world +X straight ahead
    v.ex = 100;
    v.ey = 200;
    v.ez = 300;
    fast_view_factors(&v);
    EXPECT_EQ(v.eye_xform[3][0], 100);
    EXPECT_EQ(v.eye_xform[3][1], 200);
    EXPECT_EQ(v.eye_xform[3][2], 300);
    // A point 1000 units along +X from the eye: view z is about 1000, x and y about 0.
    const int64_t d[3] = {1000, 0, 0};
    int64_t view[3];
    for (int i = 0; i < 3; ++i) {
        view[i] =
            (v.eye_xform[i][0] * d[0] + v.eye_xform[i][1] * d[1] + v.eye_xform[i][2] * d[2]) >> 29;
    }
    EXPECT_NEAR(view[2], 1000, 1);
    EXPECT_NEAR(view[0], 0, 1);
    EXPECT_NEAR(view[1], 0, 1);
}

TEST_F(CameraTest, MatrixViewFactorsAndBack) {
    MATRIX m = {{0x20000000, 0, 0}, {0, 0x20000000, 0}, {0, 0, 0x20000000}, {0, 0, 500}};
    VIEW v = viewer_camera();
    v.ex = 1;
    v.ey = 2;
    v.ez = 3;
    matrix_view_factors(&v, m);
    EXPECT_EQ(v.eye_xform[3][0], 0);
    EXPECT_EQ(v.eye_xform[3][1], 0);
    // Row 3 of the matrix is a translation, but row 3 of eye_xform is the eye's position, so the
    // sign turns: moving the world by +500 puts the eye at -500.
    EXPECT_EQ(v.eye_xform[3][2], -500);
    EXPECT_EQ(v.ez, 3);  // the angle and position fields are not updated
    MATRIX back = {};
    view_to_matrix(&v, back);
    EXPECT_EQ(back[3][0], 0);
    EXPECT_EQ(back[3][1], 0);
    // The eye comes back from eye_xform, not from ex, ey and ez, which still hold 1, 2 and 3.
    EXPECT_EQ(back[3][2], 500);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(back[i][j], m[i][j]);
        }
    }
}

TEST_F(CameraTest, ViewToMatrixRoundTripsARotatedCamera) {
    VIEW v = viewer_camera();
    v.pan = 0x1E0000;
    v.tilt = -0x0A0000;
    v.roll = 0x050000;
    v.ex = 1234;
    v.ey = -567;
    v.ez = -8900;
    compute_view_factors(&v);
    MATRIX m = {};
    view_to_matrix(&v, m);
    // This camera starts at another position and with no angles set, so agreement in row 3 can
    // only come through the matrix.
    VIEW w = viewer_camera();
    matrix_view_factors(&w, m);
    for (int j = 0; j < 3; ++j) {
        // The position is rotated into the translation and back in fixed point, so each coordinate
        // may be off by a unit or two.
        EXPECT_NEAR(w.eye_xform[3][j], v.eye_xform[3][j], 2);
    }
}

}  // namespace

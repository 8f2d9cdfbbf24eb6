// poly_cosine: 128 x the cosine between a polygon's world normal and the direction from its
// first corner to the light of the frame.
#include <gtest/gtest.h>

#include <cstdint>

#include "colour/lighting.h"
#include "colour_fixture.h"
#include "math/tables.h"

using namespace hvr;

namespace {

// The normals' 1.0, or 2^29. The result scales with the normal's length, which is not divided out,
// so a normal of half this length would give 64 instead of 128 for a light straight along it.
constexpr int32_t one = 0x20000000;

struct CosineCase {
    const char* what;
    int32_t normal[3];
    int32_t light[3];  // relative to the first corner
    // Truncated toward zero, not rounded: the light at (-300, 0, 400) has cosine -0.6, and 128 x
    // -0.6 = -76.8 gives -76.
    int16_t expected;
};

const CosineCase cosine_cases[] = {
    {"light at the corner", {0, 0, one}, {0, 0, 0}, 127},
    {"1000 out along the normal", {0, 0, one}, {0, 0, 1000}, 128},
    {"1000 behind", {0, 0, one}, {0, 0, -1000}, -128},
    {"1000 out at 90 degrees", {0, 0, one}, {1000, 0, 0}, 0},
    {"at 90 degrees, other axis", {0, 0, one}, {0, -1000, 0}, 0},
    {"normal along x, light along x", {one, 0, 0}, {250, 0, 0}, 128},
    {"short light vector scaled up", {0, 0, one}, {0, 0, 1}, 128},
    {"short light vector behind", {0, 0, one}, {0, 0, -5}, -128},
    {"far light", {0, one, 0}, {0, 2000000000, 0}, 128},
    {"slightly off the normal", {0, 0, one}, {150, 0, 1000}, 126},
    {"45 degrees", {0, 0, one}, {1000, 0, 1000}, 90},
    // The scale to a largest component of 128..255, at each of its edges.
    {"largest component 127: one bit up", {0, 0, one}, {0, 0, 127}, 128},
    {"largest component -127: one bit up", {0, 0, one}, {0, 0, -127}, -128},
    {"largest component 128: as it is", {0, 0, one}, {0, 0, 128}, 128},
    {"127 and 127 at 45 degrees", {one, 0, 0}, {127, 0, 127}, 90},
    {"128 and -128 at 45 degrees", {one, 0, 0}, {128, 0, -128}, 90},
    {"255 and -255 at 45 degrees", {one, 0, 0}, {255, -255, 0}, 90},
    {"256 and 256: one bit down", {one, 0, 0}, {256, 0, 256}, 90},
    {"3-4-5, a zero component", {0, one, 0}, {3, -4, 0}, -102},
    {"mixed signs, a zero component", {one, 0, 0}, {-300, 0, 400}, -76},
    {"one unit at 45 degrees", {0, 0, one}, {0, -1, 1}, 90},
    // A component of -2^31: its magnitude, 2^31, is the largest that can occur.
    {"-2^31 along the normal", {0, 0, one}, {0, 0, INT32_MIN}, -128},
    {"-2^31 with a small component", {0, 0, one}, {5, 0, INT32_MIN}, -128},
    {"-2^31 twice at 45 degrees", {one, 0, 0}, {INT32_MIN, 0, INT32_MIN}, -90},
};

class PolyCosine : public ::testing::TestWithParam<CosineCase> {};

TEST_P(PolyCosine, GivesScaledCosine) {
    const CosineCase& c = GetParam();
    // The corner is off the origin so that the subtraction of its position counts. Rows with
    // INT32_MIN use it on x and z only, where the corner is positive; added to y = -2000 in
    // light_at it would overflow.
    LitPolygon p(1000, -2000, 300, c.normal[0], c.normal[1], c.normal[2]);
    p.light_at(c.light[0], c.light[1], c.light[2]);
    // The suite names its cases by index, so the row's text is what identifies a failure.
    EXPECT_EQ(poly_cosine(&p.poly), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, PolyCosine, ::testing::ValuesIn(cosine_cases));

// Three different values, one of them negative, so that swapped axes or a lost sign would show.
TEST(PolyCosineState, SetterStoresTheLightOfTheFrame) {
    set_light_position(11, -22, 33);
    EXPECT_EQ(light_x, 11);
    EXPECT_EQ(light_y, -22);
    EXPECT_EQ(light_z, 33);
}

// The second corner would give another result: seen from (5000, 0, 0) the light lies at (-5000, 0,
// 1000), a cosine of about 25 instead of 128.
TEST(PolyCosineState, UsesOnlyTheFirstCorner) {
    LitPolygon p(0, 0, 0, 0, 0, one);
    VERTEX other{};
    other.x = 5000;
    // The polygon keeps only a pointer to this array, so it must live until poly_cosine has run.
    VERTEX* corners[2] = {&p.corner, &other};
    p.poly.points = corners;
    p.poly.npoints = 2;
    p.light_at(0, 0, 1000);
    EXPECT_EQ(poly_cosine(&p.poly), 128);
}

}  // namespace

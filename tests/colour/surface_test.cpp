// user_poly_color: from a colour word and the polygon's lighting to the display colour.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "colour/colour.h"
#include "colour_fixture.h"

using namespace hvr;

namespace {

constexpr int32_t one = 0x20000000;

// Light offsets from the corner that give lighting values for a normal of (0, 0, 1.0).
struct Light {
    int16_t cosine;
    int32_t dx, dy, dz;
};
constexpr Light lit_127{127, 0, 0, 0};  // at the corner
constexpr Light lit_0{0, 1000, 0, 0};
constexpr Light lit_126{126, 150, 0, 1000};
constexpr Light lit_128{128, 0, 0, 1000};
constexpr Light lit_minus_128{-128, 0, 0, -1000};

struct ColourCase {
    uint16_t word;
    Light light;
    uint16_t expected;
};

const ColourCase colour_cases[] = {
    // Surface type 0: no lighting.
    {0x0000, lit_0, 0x0000},
    {0x00C8, lit_0, 200},     // hue 0: absolute entry
    {0x01F0, lit_0, 0x001F},  // ramp base 16, shade 15
    {0x81F0, lit_0, 0x801F},  // highlight carried through
    {0x4A37, lit_0, 0x40A3},  // bit 14 carried, hue 10 shade 3
    // Surface type 1: cosine rule.
    {0x11FF, lit_127, 0x101F},  // v = 16, clamped to 15
    {0x11FF, lit_0, 0x1019},    // v = 9
    {0x1105, lit_0, 0x1000},    // v = 0: entry 0, hue dropped
    {0x11FF, lit_128, 0x101F},
    {0x11FF, lit_minus_128, 0x1013},  // lit from behind: shade 3
    {0x91FF, lit_0, 0x9019},
    // Surface types 2 and 3: banded phase.
    {0x21FF, lit_0, 0x211F},    // t = 31
    {0x21FF, lit_126, 0x2118},  // t = 24
    {0x31FF, lit_126, 0x3118},
    {0x2100, lit_0, 0x2010},    // t = 0
    {0x2100, lit_127, 0x2118},  // (0 - 63) mod 65536 >> 3 = 8184: phase 24
};

class SurfaceColour : public ::testing::TestWithParam<ColourCase> {};

TEST_P(SurfaceColour, MapsWordToDisplayColour) {
    const ColourCase& c = GetParam();
    LitPolygon p(10, 20, 30, 0, 0, one);
    p.light_at(c.light.dx, c.light.dy, c.light.dz);
    ASSERT_EQ(poly_cosine(&p.poly), c.light.cosine);
    EXPECT_EQ(user_poly_color(&p.poly, c.word, 12345), c.expected)
        << std::hex << "word 0x" << c.word;
}

INSTANTIATE_TEST_SUITE_P(Cases, SurfaceColour, ::testing::ValuesIn(colour_cases));

TEST(SurfaceColourTypeZero, NeedsNoPolygon) {
    EXPECT_EQ(user_poly_color(nullptr, 0x0142, 0), 0x0014);
}

TEST(SurfaceColourCosine, HueZeroRampsThroughTheStandardColours) {
    LitPolygon p(0, 0, 0, 0, 0, one);
    std::set<int> entries;
    for (int bright = 0; bright < 256; bright += 5) {
        for (int dz = -1000; dz <= 1000; dz += 50) {
            p.light_at(1000 - (dz < 0 ? -dz : dz), 0, dz);
            const uint16_t word = static_cast<uint16_t>(0x1000 | bright);
            const uint16_t colour = user_poly_color(&p.poly, word, 0);
            EXPECT_EQ(colour & 0xFF00, 0x1000);
            EXPECT_LE(colour & 0xFF, 15);
            entries.insert(colour & 0xFF);
        }
    }
    EXPECT_EQ(entries.size(), 16u);
}

}  // namespace

namespace {

// Every colour word under a few lightings: the bits that each surface type carries through,
// drops or computes, as the display glue reads them.
TEST(SurfaceColourAllWords, CarriesAndComputesTheRightBits) {
    const Light lights[] = {lit_127, lit_0, lit_126, lit_minus_128};
    for (const Light& light : lights) {
        LitPolygon p(10, 20, 30, 0, 0, one);
        p.light_at(light.dx, light.dy, light.dz);
        ASSERT_EQ(poly_cosine(&p.poly), light.cosine);
        for (uint32_t w = 0; w < 0x10000; w++) {
            const uint16_t word = static_cast<uint16_t>(w);
            const uint16_t colour = user_poly_color(&p.poly, word, 0);
            const int type = (word >> 12) & 3;
            const int hue = (word >> 8) & 15;
            const int bright = word & 0xFF;
            SCOPED_TRACE(::testing::Message() << std::hex << "word 0x" << w << " colour 0x"
                                              << colour << std::dec << " cosine " << light.cosine);
            ASSERT_EQ(colour & 0xF000, word & 0xF000);
            ASSERT_EQ(colour & 0x0E00, 0);
            if (type == 0) {
                ASSERT_EQ(colour, user_poly_color(nullptr, word, 0));
                ASSERT_EQ(colour & 0xFF, hue == 0 ? bright : 16 * hue + bright / 16);
                ASSERT_EQ(colour & 0x100, 0);
            } else if (type == 1) {
                const int entry = colour & 0xFF;
                ASSERT_EQ(colour & 0x100, 0);
                if (entry != 0) {
                    ASSERT_EQ(entry >> 4, hue);
                    ASSERT_GE(entry & 15, 1);
                }
                if (bright > 0) {
                    // Brighter words never get a darker shade (the product stays below
                    // 65,536 for these lightings).
                    const uint16_t darker = user_poly_color(&p.poly, word - 1, 0);
                    ASSERT_LE(darker & 15, colour & 15);
                }
            } else {
                ASSERT_EQ((colour >> 4) & 15, hue);
                // Types 2 and 3 compute the same phase.
                ASSERT_EQ(
                    colour & 0x0FFF,
                    user_poly_color(&p.poly, static_cast<uint16_t>(word ^ 0x1000), 0) & 0x0FFF);
                // The phase steps by one for every 8 steps of brightness.
                const int phase = (colour & 15) | ((colour & 0x100) != 0 ? 16 : 0);
                const int expected =
                    (((bright - ((static_cast<uint16_t>(light.cosine)) >> 1)) & 0xFFFF) >> 3) & 31;
                ASSERT_EQ(phase, expected);
            }
        }
    }
}

}  // namespace

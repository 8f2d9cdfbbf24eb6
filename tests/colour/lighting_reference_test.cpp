// poly_cosine and user_poly_color against the straightforward forms they were rewritten
// from (the magnitudes by sign masks, the scale shift as two cases, the light at the corner
// tested first, the cosine rule's step by division and clamps): the same result for every
// input, drawn at random over the whole range and from the edges of each step.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "colour/colour.h"
#include "colour_fixture.h"

using namespace hvr;

namespace {

uint32_t reference_magnitude(int32_t v) {
    const uint32_t sign = static_cast<uint32_t>(v >> 31);
    return (static_cast<uint32_t>(v) ^ sign) - sign;
}

int16_t reference_cosine(const POLY* p) {
    const VERTEX* corner = p->points[0];
    const int32_t dx = wrap_sub32(light_x, corner->x);
    const int32_t dy = wrap_sub32(light_y, corner->y);
    const int32_t dz = wrap_sub32(light_z, corner->z);
    const int32_t* n = p->world_normal;
    const uint64_t sum = static_cast<uint64_t>(static_cast<int64_t>(n[0]) * dx) +
                         static_cast<uint64_t>(static_cast<int64_t>(n[1]) * dy) +
                         static_cast<uint64_t>(static_cast<int64_t>(n[2]) * dz);
    int64_t s = static_cast<int64_t>(sum) >> 16;
    uint32_t ax = reference_magnitude(dx);
    uint32_t ay = reference_magnitude(dy);
    uint32_t az = reference_magnitude(dz);
    const uint32_t largest_bits = ax | ay | az;
    if (largest_bits == 0) {
        return 127;
    }
    const int k = highest_bit(largest_bits) - 7;
    if (k > 0) {
        ax >>= k;
        ay >>= k;
        az >>= k;
        s >>= k;
    } else if (k < 0) {
        ax <<= -k;
        ay <<= -k;
        az <<= -k;
        s = static_cast<int64_t>(static_cast<uint64_t>(s) << -k);
    }
    const uint32_t q = ax * ax + ay * ay + az * az;
    const int32_t divisor = sqrtable[q >> 8];
    if (divisor == 0) {
        return 0;
    }
    return low16(low32(s / divisor));
}

uint16_t reference_colour(const POLY* p, uint16_t pcolor) {
    const uint16_t top = pcolor & 0xF000;
    const uint16_t bright = pcolor & 0x00FF;
    const uint16_t base = (pcolor & 0x0F00) >> 4;
    if ((pcolor & COLOUR_SURFACE) == SURFACE_FIXED) {
        return static_cast<uint16_t>(base == 0 ? top | bright : top | base | (bright >> 4));
    }
    const uint16_t c = static_cast<uint16_t>(reference_cosine(p));
    if ((pcolor & 0x2000) != 0) {
        const uint16_t t = static_cast<uint16_t>(bright - (c >> 1)) >> 3;
        return static_cast<uint16_t>(top | base | (t & 0x0F) | ((t & 0x10) != 0 ? 0x100 : 0));
    }
    const uint16_t product = static_cast<uint16_t>(static_cast<uint16_t>(c + 200) * (bright >> 1));
    const uint16_t v = product / 2592;
    if (v == 0) {
        return top;
    }
    return static_cast<uint16_t>(top | base | (v > 15 ? 15 : v));
}

// A polygon with its first corner at c and world normal n, the light at l: the cosine and
// the colour of a few words against the reference forms.
void expect_as_reference(const int32_t c[3], const int32_t n[3], const int32_t l[3],
                         uint16_t word) {
    LitPolygon p(c[0], c[1], c[2], n[0], n[1], n[2]);
    set_light_position(l[0], l[1], l[2]);
    const int16_t expected = reference_cosine(&p.poly);
    ASSERT_EQ(poly_cosine(&p.poly), expected)
        << "corner " << c[0] << " " << c[1] << " " << c[2] << " normal " << n[0] << " " << n[1]
        << " " << n[2] << " light " << l[0] << " " << l[1] << " " << l[2];
    for (const uint16_t w : {word, static_cast<uint16_t>(word ^ 0x3000),
                             static_cast<uint16_t>((word & 0xCFFF) | 0x1000)}) {
        ASSERT_EQ(user_poly_color(&p.poly, w, 0), reference_colour(&p.poly, w))
            << std::hex << "word 0x" << w << std::dec << " cosine " << expected;
    }
}

// Components at the edges of the scale steps, of the 32-bit range and of the magnitude.
const int32_t edge_values[] = {
    0,          1,    -1,  2,    -3,         127,         -127,      128,       -128,
    255,        -255, 256, -256, 0x40000000, -0x40000000, INT32_MAX, INT32_MIN, INT32_MIN + 1,
    0x1FFFFFFF, 1000};

const int32_t one = 0x20000000;

TEST(LightingAsReference, EdgeLightVectors) {
    const int32_t corner[3] = {0, 0, 0};
    const int32_t normals[][3] = {{0, 0, one},
                                  {one, -one, one},
                                  {INT32_MIN, INT32_MIN, INT32_MIN},
                                  {INT32_MAX, INT32_MIN, 12345}};
    for (const auto& n : normals) {
        for (const int32_t x : edge_values) {
            for (const int32_t y : edge_values) {
                for (const int32_t z : edge_values) {
                    const int32_t light[3] = {x, y, z};
                    expect_as_reference(corner, n, light, 0x15C0);
                }
            }
        }
    }
}

TEST(LightingAsReference, WrappingDifferencesAndLightsAtTheCorner) {
    struct Case {
        int32_t corner[3];
        int32_t light[3];
    };
    const Case cases[] = {
        {{INT32_MIN, 0, 0}, {INT32_MAX, 0, 0}},  // difference -1 after the wrap
        {{INT32_MAX, INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN, INT32_MIN}},
        {{-0x70000000, 0x70000000, 5}, {0x70000000, -0x70000000, -5}},
        {{1, 2, 3}, {1, 2, 3}},
        {{INT32_MIN, INT32_MAX, 0}, {INT32_MIN, INT32_MAX, 0}},
        {{1000, -2000, 300}, {1000, -2000, 301}},
    };
    const int32_t normal[3] = {one, 3 * one / 4, -one};
    for (const Case& c : cases) {
        expect_as_reference(c.corner, normal, c.light, 0x2AC0);
    }
}

TEST(LightingAsReference, RandomInputs) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
    std::uniform_int_distribution<int32_t> near(-3000, 3000);
    std::uniform_int_distribution<int32_t> unit(-one, one);
    for (int i = 0; i < 100000; ++i) {
        const int mode = i % 4;
        int32_t corner[3];
        int32_t normal[3];
        int32_t light[3];
        for (int a = 0; a < 3; ++a) {
            corner[a] = mode == 0 ? any(rng) : near(rng) * 16;
            normal[a] = mode <= 1 ? any(rng) : unit(rng);
            // Mode 3: short light vectors, scaled up.
            light[a] = mode == 0 ? any(rng) : corner[a] + (mode == 3 ? near(rng) / 30 : near(rng));
        }
        expect_as_reference(corner, normal, light, static_cast<uint16_t>(rng()));
    }
}

TEST(LightingAsReference, UnfilledSquareRootTable) {
    int16_t saved[SQRTABLE_SIZE];
    std::memcpy(saved, sqrtable, sizeof saved);
    std::memset(sqrtable, 0, sizeof sqrtable);
    VERTEX corner{};
    corner.x = 40;
    VERTEX* corners[1] = {&corner};
    POLY poly{};
    poly.points = corners;
    poly.npoints = 1;
    poly.world_normal[2] = one;
    const int32_t lights[][3] = {{40, 0, 0}, {40, 0, 1000}, {41, 0, 0}, {INT32_MIN, 0, 0}};
    std::vector<int16_t> got;
    for (const auto& l : lights) {
        set_light_position(l[0], l[1], l[2]);
        got.push_back(poly_cosine(&poly));
        for (const uint16_t w : {0x11FF, 0x21FF, 0x3A40}) {
            EXPECT_EQ(user_poly_color(&poly, w, 0), reference_colour(&poly, w));
        }
        EXPECT_EQ(got.back(), reference_cosine(&poly));
    }
    std::memcpy(sqrtable, saved, sizeof saved);
    // At the corner 127, elsewhere no lighting.
    EXPECT_EQ(got, (std::vector<int16_t>{127, 0, 0, 0}));
}

// Every cosine from -512 to 511 (normal c x 2^22 against a light 2^30 out along it) with
// every brightness, in every hue and top bits pattern of a few: the cosine rule's step
// and clamps, and the banded phase, over all the products they see.
TEST(LightingAsReference, ColourRuleOverCosinesAndBrightnesses) {
    for (int c = -512; c < 512; ++c) {
        LitPolygon p(0, 0, 0, 0, 0, c * (1 << 22));
        p.light_at(0, 0, 0x40000000);
        ASSERT_EQ(poly_cosine(&p.poly), c);
        for (const uint16_t high : {0x1000, 0x1F00, 0x9500, 0x2300, 0xEA00}) {
            for (int bright = 0; bright < 256; ++bright) {
                const auto w = static_cast<uint16_t>(high | bright);
                ASSERT_EQ(user_poly_color(&p.poly, w, 0), reference_colour(&p.poly, w))
                    << std::hex << "word 0x" << w << std::dec << " cosine " << c;
            }
        }
    }
}

}  // namespace

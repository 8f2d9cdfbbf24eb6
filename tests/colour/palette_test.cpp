// The palette of fifteen shade ramps, loaded into the emulated DAC by set_colors.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "colour/colour.h"
#include "pc/pc.h"

using namespace hvr;

namespace {

using Rgb = std::array<uint8_t, 3>;

Rgb dac(int index) {
    Rgb c{};
    bios_get_dac(static_cast<uint8_t>(index), &c[0], &c[1], &c[2]);
    return c;
}

class Palette : public ::testing::Test {
  protected:
    void SetUp() override {
        pc_reset();
        bios_set_mode(0x13);
        reset_shade_factors();
    }
};

struct RampCase {
    int calls;
    int index;
    Rgb expected;
};

const RampCase ramp_cases[] = {
    // Hue 1 (red) after one and after two normalizations.
    {1, 16 + 0, {16, 0, 0}},
    {1, 16 + 7, {30, 0, 0}},
    {1, 16 + 15, {62, 0, 0}},
    {2, 16 + 0, {25, 0, 0}},
    {2, 16 + 7, {36, 0, 0}},
    {2, 16 + 15, {61, 0, 0}},
    // Hue 3 (63, 31, 31), hue 14 (32, 32, 32) and hue 15 at full shade after one call.
    {1, 48 + 15, {62, 30, 30}},
    {1, 224 + 15, {31, 31, 31}},
    {1, 240 + 15, {62, 62, 62}},
    // Hue 4 (63, 47, 31) at shade 0 after two calls.
    {2, 64 + 0, {25, 18, 12}},
};

class PaletteRamp : public Palette, public ::testing::WithParamInterface<RampCase> {};

TEST_P(PaletteRamp, LoadsTheRampValues) {
    const RampCase& c = GetParam();
    for (int i = 0; i < c.calls; i++) {
        EXPECT_EQ(set_colors(), 0);
    }
    EXPECT_EQ(dac(c.index), c.expected) << "entry " << c.index;
}

INSTANTIATE_TEST_SUITE_P(Cases, PaletteRamp, ::testing::ValuesIn(ramp_cases));

// Every entry of every ramp, after one and after two normalizations, against the ramp
// colours and shade factors written out here: entry 16 h + s holds basis[h - 1] x m[s],
// each component truncated, where m is normalized once per call as (m + 0.25) / 1.27.
TEST_F(Palette, EveryRampEntryAfterOneAndTwoCalls) {
    const int basis[15][3] = {{63, 0, 0},  {63, 31, 0}, {63, 31, 31}, {63, 47, 31}, {63, 63, 31},
                              {63, 63, 0}, {0, 63, 31}, {0, 63, 0},   {0, 63, 47},  {0, 47, 63},
                              {0, 0, 63},  {63, 0, 63}, {63, 0, 47},  {32, 32, 32}, {63, 63, 63}};
    float m[16] = {0.08f, 0.13f, 0.16f, 0.20f, 0.24f, 0.28f, 0.33f, 0.37f,
                   0.42f, 0.48f, 0.54f, 0.61f, 0.69f, 0.79f, 0.89f, 1.0f};
    for (int call = 1; call <= 2; call++) {
        for (float& f : m) {
            f = static_cast<float>((static_cast<double>(f) + 0.25) / 1.27);
        }
        ASSERT_EQ(set_colors(), 0);
        for (int h = 1; h <= 15; h++) {
            for (int s = 0; s < 16; s++) {
                Rgb expected{};
                for (int k = 0; k < 3; k++) {
                    expected[static_cast<size_t>(k)] = static_cast<uint8_t>(
                        static_cast<double>(basis[h - 1][k]) * static_cast<double>(m[s]));
                }
                EXPECT_EQ(dac(16 * h + s), expected)
                    << "call " << call << " hue " << h << " shade " << s;
            }
        }
    }
}

TEST_F(Palette, LeavesTheStandardColoursAlone) {
    std::array<Rgb, 16> before{};
    for (int i = 0; i < 16; i++) {
        before[static_cast<size_t>(i)] = dac(i);
    }
    set_colors();
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(dac(i), before[static_cast<size_t>(i)]) << "entry " << i;
    }
}

TEST_F(Palette, RampsGrowBrighterWithTheShade) {
    set_colors();
    for (int h = 1; h <= 15; h++) {
        for (int s = 1; s < 16; s++) {
            const Rgb dark = dac(16 * h + s - 1);
            const Rgb bright = dac(16 * h + s);
            for (int k = 0; k < 3; k++) {
                EXPECT_LE(dark[static_cast<size_t>(k)], bright[static_cast<size_t>(k)]);
            }
        }
        // Hue 8 is pure green: red and blue stay 0 on its whole ramp.
    }
    for (int s = 0; s < 16; s++) {
        EXPECT_EQ(dac(128 + s)[0], 0);
        EXPECT_EQ(dac(128 + s)[2], 0);
        EXPECT_GT(dac(128 + s)[1], 0);
    }
}

TEST_F(Palette, SecondCallChangesEveryRamp) {
    set_colors();
    std::array<Rgb, 256> first{};
    for (int i = 16; i < 256; i++) {
        first[static_cast<size_t>(i)] = dac(i);
    }
    set_colors();
    for (int h = 1; h <= 15; h++) {
        EXPECT_NE(dac(16 * h), first[static_cast<size_t>(16 * h)]) << "hue " << h;
    }
}

TEST_F(Palette, ResetFactorsRestartsTheNormalization) {
    set_colors();
    set_colors();
    reset_shade_factors();
    set_colors();
    EXPECT_EQ(dac(16), (Rgb{16, 0, 0}));
}

TEST(PaletteHooks, ResetColorsAndStartValues) {
    EXPECT_EQ(reset_colors(), 0);
    EXPECT_EQ(screen_clear_color, 3);
    EXPECT_EQ(wireframe_color, 13);
    EXPECT_EQ(highlight_color, 15);
}

}  // namespace

// DAC widening and the indexed-to-RGBA look-up.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "host/internal/fronts/picture.h"

using namespace hvr;

namespace {

// Checks how 6-bit DAC colours become RGBA pixels, from a single component up to a whole picture.
// dac_6_to_8 widens one component, build_rgba_table applies it to a palette, and indexed_to_rgba
// looks pixels up in that table. Those three are checked against worked values, and their result
// then serves as the reference for convert_to_rgba, which keeps a converter between calls and must
// give the same pixels. Only the low six bits of a component count, so 64 gives 0 and 0xFF gives
// 255; 32 gives 129.52, rounded to 130.
TEST(HostPicture, DacSixToEightBits) {
    const struct {
        uint8_t in, out;
    } cases[] = {{0, 0},    {1, 4},    {2, 8},  {31, 125},   {32, 130},
                 {62, 251}, {63, 255}, {64, 0}, {0xFF, 255}, {0x80 | 21, 85}};
    for (const auto& c : cases) {
        EXPECT_EQ(dac_6_to_8(c.in), c.out) << int(c.in);
    }
    // Every value against the rounded quotient.
    for (int v = 0; v < 64; ++v) {
        const double exact = v * 255.0 / 63.0;
        EXPECT_LE(std::abs(dac_6_to_8(static_cast<uint8_t>(v)) - exact), 0.5) << v;
    }
}

// Compares pixels as bytes in memory, so the expected order red, green, blue, alpha holds whatever
// the byte order of the machine.
std::vector<uint8_t> bytes_of(uint32_t word) {
    std::vector<uint8_t> b(4);
    std::memcpy(b.data(), &word, 4);
    return b;
}

// Only 16 colours are passed, yet all 256 entries must be filled: from 16 on they are opaque
// black, so a pixel past the palette still has a defined colour. The table starts uninitialised,
// which means that an entry left out would hold garbage.
TEST(HostPicture, TableHoldsRgbaBytesAndBlackPastThePalette) {
    uint8_t palette[16][3] = {};
    palette[0][0] = 63;
    palette[1][1] = 32;
    palette[15][0] = 1;
    palette[15][1] = 2;
    palette[15][2] = 3;
    uint32_t table[256];
    build_rgba_table(palette, 16, table);
    EXPECT_EQ(bytes_of(table[0]), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(bytes_of(table[1]), (std::vector<uint8_t>{0, 130, 0, 255}));
    EXPECT_EQ(bytes_of(table[15]), (std::vector<uint8_t>{4, 8, 12, 255}));
    EXPECT_EQ(bytes_of(table[16]), (std::vector<uint8_t>{0, 0, 0, 255}));
    EXPECT_EQ(bytes_of(table[255]), (std::vector<uint8_t>{0, 0, 0, 255}));
}

TEST(HostPicture, EveryPixelLooksUpItsIndexAtAnyLength) {
    uint8_t palette[256][3];
    for (int i = 0; i < 256; ++i) {
        palette[i][0] = static_cast<uint8_t>(i & 63);
        palette[i][1] = static_cast<uint8_t>((i >> 2) & 63);
        palette[i][2] = static_cast<uint8_t>((255 - i) & 63);
    }
    uint32_t table[256];
    build_rgba_table(palette, 256, table);
    for (size_t count : {size_t{0}, size_t{1}, size_t{3}, size_t{4}, size_t{7}, size_t{64000}}) {
        std::vector<uint8_t> pixels(count);
        for (size_t i = 0; i < count; ++i) {
            // Steps of 7 visit all 256 indexes before repeating, because 7 and 256 share no
            // factor; the longest picture therefore tests the whole table.
            pixels[i] = static_cast<uint8_t>(i * 7 + 3);
        }
        // One extra element holds a marker that must survive. It catches a write past the end,
        // also for a count of 0, where nothing may be written.
        std::vector<uint32_t> out(count + 1, 0xDEADBEEF);
        indexed_to_rgba(pixels.data(), count, table, out.data());
        for (size_t i = 0; i < count; ++i) {
            const std::vector<uint8_t> b = bytes_of(out[i]);
            const uint8_t p = pixels[i];
            ASSERT_EQ(b, (std::vector<uint8_t>{dac_6_to_8(palette[p][0]), dac_6_to_8(palette[p][1]),
                                               dac_6_to_8(palette[p][2]), 255}))
                << "pixel " << i << " of " << count;
        }
        EXPECT_EQ(out[count], 0xDEADBEEFu) << "wrote past " << count;
    }
}

TEST(HostPicture, PairConverterMatchesTheTableAndFollowsPaletteChanges) {
    uint8_t palette[256][3];
    for (int i = 0; i < 256; ++i) {
        palette[i][0] = static_cast<uint8_t>((i * 3) & 63);
        palette[i][1] = static_cast<uint8_t>((i * 11) & 63);
        palette[i][2] = static_cast<uint8_t>(i >> 2);
    }
    // One converter lives through all rounds, since the point is whether it notices a change. A
    // new one in each round could never be out of date.
    rgba_converter converter;
    for (int round = 0; round < 4; ++round) {
        // Round 1 changes one colour, round 2 only the palette size, round 3 nothing.
        if (round == 1) {
            // Colour 200 had green 2200 & 63 = 24, so 1 is a real change. The first pixel of every
            // non-empty picture below is index 200, so an old colour shows up at once.
            palette[200][1] = 1;
        }
        // With 16 colours index 200 lies past the palette and turns black, although the palette
        // bytes are the same as in round 1. The size has to count as part of what changed.
        const int size = round >= 2 ? 16 : 256;
        uint32_t table[256];
        build_rgba_table(palette, size, table);
        for (size_t count :
             {size_t{0}, size_t{1}, size_t{7}, size_t{8}, size_t{9}, size_t{64000}}) {
            std::vector<uint8_t> pixels(count);
            for (size_t i = 0; i < count; ++i) {
                pixels[i] = static_cast<uint8_t>(i * 13 + i / 5 + 200);
            }
            std::vector<uint32_t> want(count + 1, 0xDEADBEEF);
            std::vector<uint32_t> got(count + 1, 0xDEADBEEF);
            indexed_to_rgba(pixels.data(), count, table, want.data());
            convert_to_rgba(&converter, pixels.data(), count, palette, size, got.data());
            ASSERT_EQ(got, want) << "round " << round << ", " << count << " pixels";
        }
    }
}

// Drawn pictures: runs of one colour of every length from 1 to 40, starting anywhere, so
// that groups of eight pixels are all one colour, split between two, or mixed.
TEST(HostPicture, PairConverterMatchesTheTableOnRunsOfOneColour) {
    uint8_t palette[256][3];
    for (int i = 0; i < 256; ++i) {
        palette[i][0] = static_cast<uint8_t>(i & 63);
        palette[i][1] = static_cast<uint8_t>((i * 5) & 63);
        palette[i][2] = static_cast<uint8_t>((i * 7) & 63);
    }
    uint32_t table[256];
    build_rgba_table(palette, 256, table);
    std::vector<uint8_t> pixels;
    uint8_t colour = 0;
    // Run lengths go 1 to 40 and start again, 820 pixels a cycle. As that is no multiple of 8, the
    // runs fall differently against the groups of eight each time round.
    for (int run = 1; pixels.size() < 64000; run = run % 40 + 1) {
        // Never gives the same colour twice running: 28 * colour + 17 is odd, so it cannot be a
        // multiple of 256. Two neighbouring runs thus never merge into a longer one.
        colour = static_cast<uint8_t>(colour * 29 + 17);
        pixels.insert(pixels.end(), static_cast<size_t>(run), colour);
    }
    rgba_converter converter;
    // Shifting the start moves every run against the groups. The largest reach is 8 + 63000, which
    // stays inside the 64000 or more pixels made above.
    for (size_t start : {size_t{0}, size_t{1}, size_t{3}, size_t{8}}) {
        for (size_t count : {size_t{8}, size_t{15}, size_t{16}, size_t{333}, size_t{63000}}) {
            std::vector<uint32_t> want(count + 1, 0xDEADBEEF);
            std::vector<uint32_t> got(count + 1, 0xDEADBEEF);
            indexed_to_rgba(pixels.data() + start, count, table, want.data());
            convert_to_rgba(&converter, pixels.data() + start, count, palette, 256, got.data());
            ASSERT_EQ(got, want) << "from " << start << ", " << count << " pixels";
        }
    }
}

}  // namespace

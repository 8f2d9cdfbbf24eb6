// The display glue: polygons as lines, outlines and fills by surface type, boxes, text,
// page clears and entering graphics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "colour/colour.h"
#include "test_fill_fixture.h"

using namespace hvr;

namespace fill_test {
namespace {

using Points = std::vector<int16_t>;

// A quadrilateral, counter-clockwise on the screen, with a large interior.
const Points quad = {40, 20, 20, 120, 150, 140, 130, 30};

// What a list of lines paints, drawn with vgaline on page 3 and read back.
PixelSet lines_on_page3(const std::vector<std::vector<int>>& lines) {
    // The page is cleared first so that painted(3) finds only these lines, and setup_hdwe follows
    // clr_page as it does in FillTest::clear. Lines are drawn in colour 1 on background 0, so the
    // result holds positions and says nothing about colours.
    clr_page(3, 0);
    set_drawpage(3);
    setup_hdwe();
    for (const auto& l : lines) {
        vgaline(l[0], l[1], l[2], l[3], 1);
    }
    set_drawpage(0);
    return painted(3);
}

// Joins the last vertex back to the first. Each edge runs from its later vertex to its earlier
// one: for quad, i = 0 gives (20,120) to (40,20) and i = 3 gives (40,20) to (130,30). Callers
// compare exact pixels, so an edge may be turned round only if vgaline picks the same pixels both
// ways.
PixelSet outline_of(const Points& p) {
    std::vector<std::vector<int>> lines;
    const size_t n = p.size() / 2;
    for (size_t i = 0; i < n; i++) {
        const size_t j = (i + 1) % n;
        lines.push_back({p[2 * j], p[2 * j + 1], p[2 * i], p[2 * i + 1]});
    }
    return lines_on_page3(lines);
}

class Glue : public FillTest {};

struct LineCase {
    int16_t wire;
    uint16_t colour;
};

class GlueTwoPoints : public Glue, public ::testing::WithParamInterface<LineCase> {};

TEST_P(GlueTwoPoints, DrawOneLineInTheLowByte) {
    const LineCase& c = GetParam();
    wireframe = c.wire;
    const Points line = {10, 10, 60, 35};
    user_setup_blitter();
    user_render_poly(2, line.data(), c.colour, 0);
    user_reset_blitter();
    const PixelSet drawn = painted(0);
    // Page 3 holds the line in colour 1, so this compares positions only; the loop below checks
    // the colour.
    EXPECT_EQ(drawn, lines_on_page3({{10, 10, 60, 35}}));
    for (const Pixel& p : drawn) {
        ASSERT_EQ(pixel(0, p.first, p.second), c.colour & 0xFF);
    }
}

// With two points, neither wireframe, bit 0x8000 nor the type digit 3 changes the result: all five
// cases expect 0x25, as in 0x8025 & 0xFF.
INSTANTIATE_TEST_SUITE_P(Cases, GlueTwoPoints,
                         ::testing::Values(LineCase{0, 0x0025}, LineCase{1, 0x0025},
                                           LineCase{0, 0x8025}, LineCase{1, 0x8025},
                                           LineCase{1, 0x3025}));

// The colour word asks for a highlighted fill in 0x42, yet wireframe takes precedence. The pixel
// (40,21) lies on the left edge, which moves one column in five rows and so is still at column 40
// one row below its vertex.
TEST_F(Glue, WireframeOutlinesInWireframeColourWithoutFilling) {
    wireframe = 1;
    user_setup_blitter();
    user_render_poly(4, quad.data(), 0x8042, 0);
    user_reset_blitter();
    EXPECT_EQ(painted(0), outline_of(quad));
    EXPECT_EQ(pixel(0, 40, 21), wireframe_color);
    EXPECT_EQ(pixel(0, 80, 80), 0);  // interior
}

TEST_F(Glue, HighlightedFillGetsItsOutlineOnTop) {
    user_setup_blitter();
    user_render_poly(4, quad.data(), 0x8042, 0);
    user_reset_blitter();
    const PixelSet outline = outline_of(quad);
    EXPECT_EQ(pixel(0, 80, 80), 0x42);
    // The outline shares pixels with the border of the fill, so finding highlight_color on all of
    // it shows that the lines are drawn after the fill.
    for (const Pixel& p : outline) {
        ASSERT_EQ(pixel(0, p.first, p.second), highlight_color) << p.first << "," << p.second;
    }
    // Everything painted is either fill or outline.
    for (const Pixel& p : painted(0)) {
        const uint8_t v = pixel(0, p.first, p.second);
        ASSERT_TRUE(v == 0x42 || v == highlight_color);
    }
}

TEST_F(Glue, UnhighlightedFillHasNoOutline) {
    user_setup_blitter();
    user_render_poly(4, quad.data(), 0x0042, 0);
    user_reset_blitter();
    for (const Pixel& p : painted(0)) {
        ASSERT_EQ(pixel(0, p.first, p.second), 0x42);
    }
    load_color(0x42);
    clear(3);
    set_drawpage(3);
    // The colour is loaded after clear, which runs clr_page and setup_hdwe; GlueSurfaceTypes keeps
    // the same order.
    load_color(0x42);
    fastpoly(4, quad.data());
    set_drawpage(0);
    EXPECT_EQ(painted(0), painted(3));
}

// One colour word and the direct engine call that must paint the same picture. With engine 0, mask
// and toggle are not used.
struct TypeCase {
    std::string name;
    uint16_t colour;  // through user_render_poly
    int engine;       // 0: fastpoly in `value`, 1: m_fastpoly
    int value;
    uint8_t mask, toggle;
};

class GlueSurfaceTypes : public Glue, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(GlueSurfaceTypes, FillWithTheEngineOfTheType) {
    const TypeCase& c = GetParam();
    user_setup_blitter();
    user_render_poly(4, quad.data(), c.colour, 0);
    user_reset_blitter();
    // Brings back the latched state after user_reset_blitter, before the engine is called
    // directly.
    clear(3);
    set_drawpage(3);
    if (c.engine == 0) {
        load_color(c.value);
        fastpoly(4, quad.data());
    } else {
        m_fastpoly(4, quad.data(), c.value, c.mask, c.toggle);
    }
    set_drawpage(0);
    // Compares colours over the whole page, background included, so a stray pixel outside the
    // polygon fails too.
    for (int y = 0; y < 200; y++) {
        for (int x = 0; x < 320; x++) {
            ASSERT_EQ(pixel(0, x, y), pixel(3, x, y)) << x << "," << y;
        }
    }
}

// The banded and mesh types pass nine bits on: 0x2157 & 0x1FF = 0x157. By band_entry in the
// reference tests, row 20 of the banded fill has 7 + 16 + 20 = 43, shade 11, entry 0x5B; without
// bit 0x100 it would be 0x54.
INSTANTIATE_TEST_SUITE_P(Cases, GlueSurfaceTypes,
                         ::testing::Values(TypeCase{"fixed", 0x0042, 0, 0x42, 0, 0},
                                           TypeCase{"cosine_like_fixed", 0x1042, 0, 0x42, 0, 0},
                                           TypeCase{"ignored_bits", 0x4E42, 0, 0x42, 0, 0},
                                           TypeCase{"banded", 0x2157, 1, 0x157, 0xFF, 0x00},
                                           TypeCase{"mesh", 0x3157, 1, 0x157, 0xAA, 0xFF}),
                         [](const ::testing::TestParamInfo<TypeCase>& info) {
                             return info.param.name;
                         });

// The same word 0x8042 makes user_render_poly add an outline; here bit 0x8000 must have no effect.
TEST_F(Glue, PtpolyFillsWithoutAnOutline) {
    user_setup_blitter();
    ptpoly(4, quad.data(), 0x8042);
    user_reset_blitter();
    for (const Pixel& p : painted(0)) {
        ASSERT_EQ(pixel(0, p.first, p.second), 0x42);
    }
}

struct BoxCase {
    std::string name;
    int x1, y1, x2, y2;
    PixelSet expected;
};

class GlueBox : public Glue, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(GlueBox, FillsTheExpectedPixels) {
    const BoxCase& c = GetParam();
    // SetUp ends in the latched state, so the box tests switch to the normal one before drawing.
    reset_hdwe();
    user_box(c.x1, c.y1, c.x2, c.y2, 21);
    EXPECT_EQ(painted(0), c.expected);
    for (const Pixel& p : c.expected) {
        ASSERT_EQ(pixel(0, p.first, p.second), 21);
    }
    // Left in the normal state: bit mask 0xFF, sequencer index on the map mask.
    EXPECT_EQ(inp(0x3C4), 0x02);
    // The bit mask is register 8 of the graphics controller: its index must be written to 0x3CE
    // before 0x3CF shows its value.
    outp(0x3CE, 0x08);
    EXPECT_EQ(inp(0x3CF), 0xFF);
}

// The right column is painted but the bottom row is not: y 20 to 40 fills rows 20 to 39. Corners
// are clamped first, so 300 becomes 199 and the last row filled is 198. Equal x still paints
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, GlueBox,
    ::testing::Values(BoxCase{"normal", 10, 20, 30, 40, rect(10, 20, 30, 39)},
                      BoxCase{"one_pixel_wide", 7, 3, 8, 9, rect(7, 3, 8, 8)},
                      BoxCase{"equal_x", 10, 10, 10, 50, {}},
                      BoxCase{"equal_y", 10, 10, 50, 10, {}},
                      BoxCase{"reversed_x", 50, 10, 10, 50, {{10, 10}}},
                      BoxCase{"reversed_y", 10, 50, 50, 10, {{10, 10}}},
                      // Both corners swapped is the same box turned half round: the
                      // triangles keep their winding and fill as usual.
                      BoxCase{"reversed_both", 50, 50, 10, 10, rect(10, 10, 50, 49)},
                      BoxCase{"clamped_page", -10, -10, 400, 300, rect(0, 0, 319, 198)},
                      BoxCase{"clamped_corner", -5, -5, 3, 2, rect(0, 0, 3, 1)}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return info.param.name; });

// Each case reverses exactly one axis. The allowed pixel is the smaller coordinate on each axis,
// then clamped: {-20, 250, 400, -9} gives (0,0).
TEST_F(Glue, ReversedBoxesPaintAtMostTheTopLeftCorner) {
    const int corners[][4] = {{50, 10, 10, 50}, {10, 50, 50, 10},    {5, 190, 300, 3},
                              {300, 3, 5, 190}, {-20, 250, 400, -9}, {400, -9, -20, 250}};
    for (const auto& c : corners) {
        clear(0);
        // Needed on each pass, because clear ends in the latched state.
        reset_hdwe();
        user_box(c[0], c[1], c[2], c[3], 21);
        const PixelSet s = painted(0);
        EXPECT_LE(s.size(), 1u);
        for (const Pixel& p : s) {
            const int x = std::clamp(std::min(c[0], c[2]), 0, 319);
            const int y = std::clamp(std::min(c[1], c[3]), 0, 199);
            EXPECT_EQ(p, Pixel(x, y));
        }
    }
}

TEST_F(Glue, VgaboxDrawsFourLines) {
    reset_hdwe();
    vgabox(5, 6, 40, 30, 9);
    EXPECT_EQ(painted(0),
              lines_on_page3({{5, 6, 40, 6}, {40, 6, 40, 30}, {40, 30, 5, 30}, {5, 30, 5, 6}}));
    EXPECT_EQ(pixel(0, 40, 30), 9);
    EXPECT_EQ(inp(0x3C4), 0x02);
}

TEST_F(Glue, UserTextMatchesPrintxyc) {
    reset_hdwe();
    user_text(20, 30, 14, "Hi!");
    set_drawpage(3);
    clr_page(3, 0);
    printxyc(20, 30, 14, "Hi!");
    set_drawpage(0);
    const PixelSet text = painted(0);
    // Without this, two empty pages would pass as equal.
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text, painted(3));
}

TEST_F(Glue, ClearDisplayFillsOnePage) {
    screen_clear_color = 3;
    EXPECT_EQ(clear_display(1), 0);
    // No pixel differs from 3, so the whole page was filled.
    EXPECT_TRUE(painted(1, 3).empty());
    EXPECT_TRUE(painted(0).empty());
    EXPECT_TRUE(painted(2).empty());
    screen_clear_color = 0x55;
    EXPECT_EQ(clear_display(2), 0);
    EXPECT_TRUE(painted(2, 0x55).empty());
    // TearDown does not restore this global. The checks above are EXPECTs, so this line runs even
    // when one fails.
    screen_clear_color = 3;
}

TEST_F(Glue, ClearDisplayRejectsPagesOutsideTheFour) {
    for (int p = 0; p < 4; p++) {
        clr_page(p, static_cast<uint8_t>(p + 1));
    }
    // Takes in the words from 64000 up, past the fourth page, where a page 4 would begin.
    const auto before = all_memory();
    EXPECT_EQ(clear_display(4), -1);
    EXPECT_EQ(clear_display(-1), -1);
    EXPECT_EQ(all_memory(), before);
}

// Without the fixture, the test resets the machine itself. Drawing on page 2 and filling page 0
// with 9 give enter_graphics something to undo.
TEST(GlueGraphics, EnterGraphicsPreparesPageZeroAndThePalette) {
    pc_reset();
    reset_shade_factors();
    set_gmode();
    set_drawpage(2);
    clr_page(0, 9);
    EXPECT_EQ(enter_graphics(), 0);
    EXPECT_EQ(dpaddr, 0);
    EXPECT_EQ(vga_start_address(), 0);
    EXPECT_TRUE(painted(0).empty());
    uint8_t r = 0, g = 0, b = 0;
    bios_get_dac(16, &r, &g, &b);
    EXPECT_EQ(r, 16);  // hue 1, shade 0, after one normalization
    // Word 65403 lies past the four pages, which end at 63999, so clearing a page leaves it alone.
    // It holds the colour 0x7B in all four planes.
    EXPECT_EQ(vga_plane_word(0xFF00 + 0x7B), 0x7B7B7B7Bu);  // colour table built
    EXPECT_EQ(exit_graphics(), 0);
    EXPECT_EQ(bios_get_mode(), 3);
}

TEST(GlueScreeninfo, DescribesTheDisplay) {
    EXPECT_EQ(screeninfo.xmin, 0);
    EXPECT_EQ(screeninfo.ymin, 0);
    EXPECT_EQ(screeninfo.xmax, 319);
    EXPECT_EQ(screeninfo.ymax, 199);
    EXPECT_EQ(screeninfo.xcent, 160);
    EXPECT_EQ(screeninfo.ycent, 100);
    EXPECT_EQ(screeninfo.colors, 256);
    EXPECT_EQ(screeninfo.pages, 4);
    // Eight two-byte values without padding take 16 bytes.
    EXPECT_EQ(sizeof(Screeninfo), 16u);
}

}  // namespace
}  // namespace fill_test

// Text in the 8 x 8 font: glyph placement, mirrored glyphs, wrap, tabs and line feeds.
#include <string>

#include "video_fixture.h"

using namespace hvr;

namespace {

// Glyph bit for row r, column j (0 = leftmost) of character ch.
bool glyph_bit(int ch, int r, int j) {
    return (bios_font_8x8()[8 * ch + r] >> (7 - j)) & 1;
}

// Expected page 0 after drawing `ch` with its column j at x = left + j (mirrored: at
// x = left - j), top row `top`, over a background of 0.
void expect_glyph(int ch, int left, int top, bool mirrored, uint8_t colour) {
    for (int y = 0; y < 200; y++) {
        for (int x = 0; x < 320; x++) {
            int r = y - top;
            int j = mirrored ? left - x : x - left;
            bool lit = r >= 0 && r < 8 && j >= 0 && j < 8 && glyph_bit(ch, r, j);
            ASSERT_EQ(pixel(0, x, y), lit ? colour : 0)
                << "char " << ch << " at " << left << "," << top << " pixel " << x << "," << y;
        }
    }
}

int lit_pixels(int ch) {
    int n = 0;
    for (int r = 0; r < 8; r++) {
        for (int j = 0; j < 8; j++) {
            n += glyph_bit(ch, r, j) ? 1 : 0;
        }
    }
    return n;
}

}  // namespace

TEST_F(VideoTest, FontHasGlyphsForPrintableCharacters) {
    ASSERT_NE(bios_font_8x8(), nullptr);
    EXPECT_GT(lit_pixels('A'), 0);
    EXPECT_EQ(lit_pixels(' '), 0);
}

// printxyc puts the glyph one column right of the position; printxyr mirrors it to the
// left of the position. Every start column modulo 4 takes a different mask path.
TEST_F(VideoTest, GlyphColumnsNormalAndMirrored) {
    struct Case {
        int x, y;
        bool mirrored;
        int left;  // screen column of glyph column 0
    };
    const Case cases[] = {
        {0, 0, false, 1},       {1, 9, false, 2},      {2, 50, false, 3},   {3, 100, false, 4},
        {157, 192, false, 158}, {319, 0, true, 319},   {318, 7, true, 318}, {317, 60, true, 317},
        {316, 100, true, 316},  {100, 192, true, 100},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.mirrored) {
            printxyr(c.x, c.y, 44, "A", 1);
        } else {
            printxyc(c.x, c.y, 44, "A");
        }
        EXPECT_TRUE(normal_state());
        expect_glyph('A', c.left, c.y, c.mirrored, 44);
        // The text position moves by one cell.
        EXPECT_EQ(xcpcol, c.mirrored ? c.x - 8 : c.x + 8);
        EXPECT_EQ(xcpline, c.y);
    }
}

TEST_F(VideoTest, PrintWithoutMirrorFlagIsNormal) {
    printxyr(0, 0, 7, "A", 0);
    expect_glyph('A', 1, 0, false, 7);
}

TEST_F(VideoTest, TextIsTransparent) {
    clr_page(0, 3);
    printxyc(40, 40, 9, "A");
    for (int r = 0; r < 8; r++) {
        for (int j = 0; j < 8; j++) {
            EXPECT_EQ(pixel(0, 41 + j, 40 + r), glyph_bit('A', r, j) ? 9 : 3);
        }
    }
}

TEST_F(VideoTest, TextGoesToTheDrawPage) {
    set_drawpage(2);
    printxyc(0, 0, 5, "A");
    auto blank = std::vector<uint8_t>(64000, 0);
    EXPECT_EQ(page_image(0), blank);
    EXPECT_EQ(page_image(1), blank);
    EXPECT_NE(page_image(2), blank);
    EXPECT_EQ(pixel(2, 1 + 2, 1), glyph_bit('A', 1, 2) ? 5 : 0);
}

// The wrap follows the 40th character: the 41st goes to column 0, 8 rows down.
TEST_F(VideoTest, FortyFirstCharacterWraps) {
    std::string text(40, ' ');
    text += 'A';
    printxyc(0, 0, 12, text.c_str());
    expect_glyph('A', 1, 8, false, 12);
    EXPECT_EQ(xcpcol, 8);
    EXPECT_EQ(xcpline, 8);

    SetUp();
    printxyc(0, 0, 12, std::string(40, ' ').c_str());
    EXPECT_EQ(xcpcol, 0);  // the 40th character already moved to the next line
    EXPECT_EQ(xcpline, 8);

    SetUp();
    printxyc(0, 0, 12, std::string(39, ' ').c_str());
    EXPECT_EQ(xcpcol, 312);
    EXPECT_EQ(xcpline, 0);
}

TEST_F(VideoTest, MirroredTextWraps) {
    printxyr(319, 0, 12, std::string(39, ' ').c_str(), 1);
    EXPECT_EQ(xcpcol, 7);
    EXPECT_EQ(xcpline, 0);
    printxyr(xcpcol, xcpline, 12, " A", 1);
    expect_glyph('A', 319, 8, true, 12);
    EXPECT_EQ(xcpcol, 311);
    EXPECT_EQ(xcpline, 8);
}

namespace {

// Expects exactly the glyph's pixels that fall on columns 0 to 319 of its own rows.
void expect_cut_glyph(int ch, int left, int top, bool mirrored, uint8_t colour, int* dropped) {
    for (int r = 0; r < 8; r++) {
        for (int j = 0; j < 8; j++) {
            int x = mirrored ? left - j : left + j;
            if (glyph_bit(ch, r, j) && (x < 0 || x > 319)) {
                ++*dropped;
            }
        }
    }
    for (int y = 0; y < 200; y++) {
        for (int x = 0; x < 320; x++) {
            int r = y - top;
            int j = mirrored ? left - x : x - left;
            bool lit = r >= 0 && r < 8 && j >= 0 && j < 8 && glyph_bit(ch, r, j);
            ASSERT_EQ(pixel(0, x, y), lit ? colour : 0)
                << "char " << ch << " at " << left << (mirrored ? " mirrored" : "") << " pixel "
                << x << "," << y;
        }
    }
}

}  // namespace

// A glyph at column 312 has its eighth column at 320, which would be the first byte of
// the next row: the part of a glyph beyond the row's end is dropped (likewise a mirrored
// glyph reaching left of column 0), for every character code and every byte phase.
TEST_F(VideoTest, GlyphsAtTheRowEndsStayInTheirRow) {
    int dropped = 0;
    for (int ch = 1; ch < 256; ch++) {
        if (ch == 9 || ch == 10 || ch == 13) {
            continue;
        }
        char text[2] = {static_cast<char>(ch), 0};
        for (int x : {312, 313, 314, 315, 316, 319}) {
            SetUp();
            printxyc(x, 20, 14, text);
            expect_cut_glyph(ch, x + 1, 20, false, 14, &dropped);
        }
        for (int x : {0, 3, 4, 6}) {
            SetUp();
            printxyr(x, 20, 14, text, 1);
            expect_cut_glyph(ch, x, 20, true, 14, &dropped);
        }
    }
    EXPECT_GT(dropped, 0) << "no glyph reached past a row end";
}

TEST_F(VideoTest, TabsLineFeedsAndReturnsMoveTheTextPosition) {
    struct Case {
        int x, y;
        bool mirrored;
        const char* text;
        int col, line;
    };
    const Case cases[] = {
        {8, 0, false, "\t", 64, 0},
        {64, 0, false, "\t", 128, 0},
        {0, 0, false, "\t", 64, 0},
        {100, 0, false, "\t", 132, 0},  // from 100 (not a multiple of 8): 132
        {312, 0, false, "\t", 0, 8},    // the first space wraps
        {8, 0, false, "\t\t", 128, 0},
        {50, 190, false, "\n", 0, 192},
        {50, 192, false, "\n", 0, 192},
        {50, 190, false, "\n\n\n", 0, 192},
        {50, 195, false, "\n", 0, 195},  // a row already below 192 is left where it is
        {50, 100, false, "\n", 0, 108},
        {50, 100, false, "\r", 0, 100},
        {50, 100, false, "ab\rc", 8, 100},
        {319, 0, true, "\t", 263, 0},
        {263, 0, true, "\t", 199, 0},
        {100, 190, true, "\n", 319, 192},
        {100, 196, true, "\n", 319, 196},
        {100, 100, true, "\r", 319, 100},
        {316, 0, false, "", 0, 8},  // the terminating zero gets the wrap check too
        {4, 0, true, "", 319, 8},
    };
    for (const Case& c : cases) {
        SetUp();
        printxyr(c.x, c.y, 1, c.text, c.mirrored ? 1 : 0);
        EXPECT_EQ(xcpcol, c.col) << "text at " << c.x << "," << c.y
                                 << (c.mirrored ? " mirrored" : "");
        EXPECT_EQ(xcpline, c.line) << "text at " << c.x << "," << c.y;
    }
}

TEST_F(VideoTest, SpacesAndControlCodesDrawNothing) {
    printxyc(0, 0, 8, " \t\r\n \t ");
    EXPECT_EQ(page_image(0), std::vector<uint8_t>(64000, 0));
}

TEST_F(VideoTest, TextAfterTabAndLineFeedLandsThere) {
    printxyc(8, 0, 21, "\tA\nA");
    for (int r = 0; r < 8; r++) {
        for (int j = 0; j < 8; j++) {
            bool lit = glyph_bit('A', r, j);
            EXPECT_EQ(pixel(0, 65 + j, r), lit ? 21 : 0);
            EXPECT_EQ(pixel(0, 1 + j, 8 + r), lit ? 21 : 0);
        }
    }
}

TEST_F(VideoTest, SingleGlyphsDoNotMoveTheTextPosition) {
    setup_hdwe();
    load_color(30);
    xcpcol = 40;
    xcpline = 16;
    xprintc('A');
    EXPECT_EQ(xcpcol, 40);
    xrprintc('A');
    EXPECT_EQ(xcpcol, 40);
    EXPECT_EQ(xcpline, 16);
    reset_hdwe();
    for (int r = 0; r < 8; r++) {
        for (int j = 0; j < 8; j++) {
            EXPECT_EQ(pixel(0, 41 + j, 16 + r) == 30, glyph_bit('A', r, j)) << r << "," << j;
            bool mirrored_lit = glyph_bit('A', r, j);
            if (mirrored_lit) {
                EXPECT_EQ(pixel(0, 40 - j, 16 + r), 30) << r << "," << j;
            }
        }
    }
}

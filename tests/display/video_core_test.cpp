// The unchained mode, pages, the latched colour, clears, copies and small-block saves.
#include <set>
#include <utility>

#include "video_fixture.h"

using namespace hvr;

TEST_F(VideoTest, ModeBuildsColourTableInEveryPlaneAndClearsPages) {
    for (int c = 0; c < 256; c++) {
        EXPECT_EQ(plane_word(0xFF00u + static_cast<uint32_t>(c)),
                  static_cast<uint32_t>(c) * 0x01010101u)
            << "colour " << c;
    }
    for (uint32_t o = 0; o < 0xFF00; o++) {
        ASSERT_EQ(plane_word(o), 0u) << "offset " << o;
    }
    EXPECT_FALSE(vga_chained());
    EXPECT_TRUE(normal_state());
    EXPECT_EQ(dpaddr, 0);
}

TEST_F(VideoTest, LoadColourThenLatchedWritePaintsThatColour) {
    for (int c : {0, 1, 0x7F, 0xC0, 0xFF}) {
        setup_hdwe();
        load_color(c);
        vmem_write(100, 0x5A);  // the data byte is ignored in the latched state
        reset_hdwe();
        EXPECT_EQ(plane_word(100), static_cast<uint32_t>(c) * 0x01010101u) << "colour " << c;
    }
    // Only the low byte of the colour counts.
    setup_hdwe();
    load_color(0x1234);
    vmem_write(101, 0);
    reset_hdwe();
    EXPECT_EQ(plane_word(101), 0x34343434u);
}

TEST_F(VideoTest, LatchedWriteHonoursMapMask) {
    setup_hdwe();
    load_color(9);
    outp(0x3C5, 0x05);  // planes 0 and 2: the sequencer index stays on the map mask
    vmem_write(200, 0);
    reset_hdwe();
    EXPECT_EQ(plane_word(200), 0x00090009u);
}

TEST_F(VideoTest, RestoreModeWritesNoColourTableOfItsOwn) {
    // Mark the colour table and a page byte with a value that is not its own colour.
    outpw(0x3C4, 0x0F02);
    for (int c = 0; c < 256; c++) {
        vmem_write(static_cast<uint16_t>(0xFF00 + c), 0xA5);
    }
    restore_gmode();
    EXPECT_FALSE(vga_chained());
    EXPECT_TRUE(normal_state());
    for (int c = 0; c < 256; c++) {
        uint32_t w = plane_word(0xFF00u + static_cast<uint32_t>(c));
        // Whatever the BIOS mode set left there, the core has not rebuilt the table.
        EXPECT_TRUE(w == 0xA5A5A5A5u || w == 0u) << "colour " << c << ": " << std::hex << w;
    }
}

TEST_F(VideoTest, TextModeLeavesUnchainedMode) {
    exit_gmode();
    EXPECT_EQ(bios_get_mode(), 3);
    set_gmode();
    EXPECT_EQ(bios_get_mode(), 0x13);
    EXPECT_FALSE(vga_chained());
}

TEST_F(VideoTest, DrawPageAcceptsOnlyPagesZeroToThree) {
    struct Case {
        int page;
        int result;
        uint16_t dpaddr_after;
    };
    const Case cases[] = {{2, 0, 32000},   {3, 0, 48000}, {4, -1, 48000},
                          {-1, -1, 48000}, {0, 0, 0},     {1, 0, 16000}};
    for (const Case& c : cases) {
        EXPECT_EQ(set_drawpage(c.page), c.result) << "page " << c.page;
        EXPECT_EQ(dpaddr, c.dpaddr_after) << "page " << c.page;
    }
}

TEST_F(VideoTest, VisiblePageSetsStartAddressAndIgnoresBadPages) {
    set_vpage(2);
    EXPECT_EQ(vga_start_address(), 32000);
    set_vpage(7);
    EXPECT_EQ(vga_start_address(), 32000);
    set_vpage(-1);
    EXPECT_EQ(vga_start_address(), 32000);
    EXPECT_EQ(set_vidpage(4, 0), -1);
    EXPECT_EQ(vga_start_address(), 32000);
    EXPECT_EQ(set_vidpage(3, 0), 0);
    EXPECT_EQ(vga_start_address(), 48000);
    EXPECT_EQ(set_vidpage(1, 1), 0);  // waits for the retrace, then returns
    EXPECT_EQ(vga_start_address(), 16000);
}

TEST_F(VideoTest, ClearPageFillsExactlyThatPage) {
    for (int p = 0; p < 4; p++) {
        EXPECT_EQ(clr_page(p, 10 + p), 0);
        EXPECT_TRUE(normal_state());
    }
    for (int p = 0; p < 4; p++) {
        for (uint32_t o = 0; o < 16000; o++) {
            ASSERT_EQ(plane_word(static_cast<uint32_t>(p) * 16000 + o),
                      static_cast<uint32_t>(10 + p) * 0x01010101u);
        }
    }
    EXPECT_EQ(plane_word(0xFF00 + 7), 0x07070707u);  // colour table intact
}

TEST_F(VideoTest, ClearAndCopyPageRejectBadPages) {
    auto before = all_memory();
    EXPECT_EQ(clr_page(4, 1), -1);
    EXPECT_EQ(clr_page(-1, 1), -1);
    EXPECT_EQ(copy_page(0, 4), -1);
    EXPECT_EQ(copy_page(-2, 1), -1);
    EXPECT_EQ(all_memory(), before);
}

TEST_F(VideoTest, CopyPageMovesAllFourPlanes) {
    fill_pattern(1, 3);
    auto source = page_image(1);
    EXPECT_EQ(copy_page(1, 3), 0);
    EXPECT_TRUE(normal_state());
    EXPECT_EQ(page_image(3), source);
    EXPECT_EQ(page_image(1), source);
}

// clr_block fills whole 4-pixel groups from the one holding x1 to the one holding x2.
TEST_F(VideoTest, ClearBlockFillsWholeGroups) {
    struct Case {
        int x1, y1, x2, y2;
        int left, right;  // filled columns
    };
    const Case cases[] = {
        {5, 10, 6, 10, 4, 7},    // the groups of columns 5 and 6: columns 4 to 7
        {0, 0, 319, 0, 0, 319},  // a whole row
        {3, 20, 4, 22, 0, 7},    // two groups, three rows
        {8, 5, 8, 5, 8, 11},     // one pixel still fills its group
        {6, 3, 4, 3, 4, 7},      // x2 left of x1 but inside x1's group
    };
    for (const Case& c : cases) {
        SetUp();
        EXPECT_EQ(clr_block(c.x1, c.y1, c.x2, c.y2, 2, 33), 0);
        EXPECT_TRUE(normal_state());
        for (int y = 0; y < 200; y++) {
            for (int x = 0; x < 320; x++) {
                bool inside = y >= c.y1 && y <= c.y2 && x >= c.left && x <= c.right;
                ASSERT_EQ(pixel(2, x, y), inside ? 33 : 0)
                    << "block " << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2 << " pixel "
                    << x << "," << y;
            }
        }
    }
}

TEST_F(VideoTest, ClearBlockRejectsEmptyRectangles) {
    auto before = all_memory();
    EXPECT_EQ(clr_block(10, 20, 30, 19, 0, 5), -1);  // y2 < y1
    EXPECT_TRUE(normal_state());
    EXPECT_EQ(clr_block(9, 20, 7, 20, 0, 5), -1);  // x2 left of x1's group (8)
    EXPECT_TRUE(normal_state());
    EXPECT_EQ(all_memory(), before);
}

TEST_F(VideoTest, CopyBlockCopiesWholeGroupsAndAtLeastOneRow) {
    struct Case {
        int sx, sy, dx, dy, w, h;
        int groups, rows;
    };
    const Case cases[] = {
        {8, 10, 40, 50, 8, 3, 3, 3},    // ((8 + 3) >> 2) + 1 = 3 groups
        {9, 10, 41, 50, 5, 2, 3, 2},    // pixel offsets within a group are not kept apart
        {0, 0, 100, 100, 0, 0, 1, 1},   // height 0 still copies one row
        {0, 0, 100, 100, 1, -4, 2, 1},  // negative height: one row
    };
    for (const Case& c : cases) {
        SetUp();
        fill_pattern(0, 11);
        auto source = page_image(0);
        auto before = page_image(3);
        EXPECT_EQ(copy_block(0, c.sx, c.sy, 3, c.dx, c.dy, c.w, c.h), 0);
        EXPECT_TRUE(normal_state());
        auto after = page_image(3);
        int sgx = (c.sx >> 2) * 4;
        int dgx = (c.dx >> 2) * 4;
        for (int y = 0; y < 200; y++) {
            for (int x = 0; x < 320; x++) {
                int rx = x - dgx;
                int ry = y - c.dy;
                bool inside = rx >= 0 && rx < 4 * c.groups && ry >= 0 && ry < c.rows;
                uint8_t expected = inside
                                       ? source[static_cast<size_t>((c.sy + ry) * 320 + sgx + rx)]
                                       : before[static_cast<size_t>(y * 320 + x)];
                ASSERT_EQ(after[static_cast<size_t>(y * 320 + x)], expected)
                    << "case w " << c.w << " h " << c.h << " pixel " << x << "," << y;
            }
        }
    }
}

TEST_F(VideoTest, SmallBlockSaveAndRestore) {
    fill_pattern(1, 5);
    set_drawpage(1);
    setup_hdwe();
    uint16_t at = save_8x8(22, 30, 6);
    EXPECT_EQ(at, 16000 + 30 * 80 + 5);
    // The slot holds 3 bytes per row for 8 rows, all four planes.
    for (int r = 0; r < 8; r++) {
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(plane_word(0xFE00u + 32 * 6 + static_cast<uint32_t>(3 * r + i)),
                      plane_word(at + static_cast<uint32_t>(80 * r + i)));
        }
    }
    // Restoring puts the saved block wherever it is told to.
    rest_8x8(6, 3 * 16000 + 100 * 80 + 40);
    reset_hdwe();
    for (int r = 0; r < 8; r++) {
        for (int x = 0; x < 12; x++) {
            EXPECT_EQ(pixel(3, 160 + x, 100 + r), pixel(1, 20 + x, 30 + r));
        }
    }
    EXPECT_EQ(pixel(3, 159, 100), 0);
    EXPECT_EQ(pixel(3, 172, 100), 0);
    EXPECT_EQ(pixel(3, 160, 108), 0);
}

TEST_F(VideoTest, GraphicsRegisterWriteCarriesIndexAndValue) {
    put_pixel(0, 2, 0, 0x6C);
    vga_reg(0x0204);  // read map select: plane 2
    EXPECT_EQ(vmem_read(0), 0x6C);
    vga_reg(0x0104);
    EXPECT_EQ(vmem_read(0), 0);
    outp(0x3CE, 0x04);
    EXPECT_EQ(inp(0x3CF), 0x01);
}

TEST_F(VideoTest, WaitingPageSwitchKeepsTheCallersInterruptFlag) {
    for (bool enabled : {true, false}) {
        if (!enabled) {
            disable_interrupts();
        }
        EXPECT_EQ(set_vidpage(2, 1), 0);
        EXPECT_EQ(interrupts_enabled(), enabled);
        enable_interrupts();
    }
}

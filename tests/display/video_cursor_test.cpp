// The cross cursor: its arms, the saved background, restore across pages, and the edges.
#include <algorithm>
#include <set>
#include <utility>

#include "video_fixture.h"

using namespace hvr;

TEST_F(VideoTest, CursorNearTopLeftStartsArmsAtTheEdge) {
    fill_pattern(0, 1);
    auto before = page_image(0);
    draw_cursor(1, 1, 250, 3);
    EXPECT_TRUE(normal_state());
    EXPECT_EQ(savadr[3], 0);  // the block at column 0, row 0
    std::set<std::pair<int, int>> arms;
    for (int i = 0; i <= 4; i++) {
        arms.insert({i, 1});
        arms.insert({1, i});
    }
    auto after = page_image(0);
    for (int y = 0; y < 200; y++) {
        for (int x = 0; x < 320; x++) {
            uint8_t want = arms.count({x, y}) != 0 ? 250 : before[static_cast<size_t>(y * 320 + x)];
            ASSERT_EQ(after[static_cast<size_t>(y * 320 + x)], want) << x << "," << y;
        }
    }
    erase_cursor(3);
    EXPECT_TRUE(normal_state());
    EXPECT_EQ(page_image(0), before);
}

TEST_F(VideoTest, CursorArmsAreThreePixelsEachWay) {
    draw_cursor(100, 50, 9, 0);
    EXPECT_EQ(savadr[0], 47 * 80 + 97 / 4);
    std::set<std::pair<int, int>> expected;
    for (int i = -3; i <= 3; i++) {
        expected.insert({100 + i, 50});
        expected.insert({100, 50 + i});
    }
    for (int y = 40; y < 60; y++) {
        for (int x = 90; x < 110; x++) {
            EXPECT_EQ(pixel(0, x, y), expected.count({x, y}) != 0 ? 9 : 0) << x << "," << y;
        }
    }
}

// The saved offset carries its page: the background goes back where it came from even
// when the draw page has changed in between, and the other pages are not touched.
TEST_F(VideoTest, CursorRestoresAcrossPages) {
    for (int p = 0; p < 4; p++) {
        fill_pattern(p, 10u + static_cast<uint32_t>(p));
    }
    std::vector<std::vector<uint8_t>> before;
    for (int p = 0; p < 4; p++) {
        before.push_back(page_image(p));
    }
    set_drawpage(1);
    draw_cursor(200, 120, 1, 5);
    set_drawpage(2);
    draw_cursor(60, 30, 2, 6);
    EXPECT_EQ(savadr[5], 16000 + 117 * 80 + 197 / 4);
    EXPECT_EQ(savadr[6], 32000 + 27 * 80 + 57 / 4);
    EXPECT_NE(page_image(1), before[1]);
    EXPECT_NE(page_image(2), before[2]);
    set_drawpage(3);
    erase_cursor(5);
    EXPECT_EQ(page_image(1), before[1]);
    EXPECT_NE(page_image(2), before[2]);
    set_drawpage(0);
    erase_cursor(6);
    for (int p = 0; p < 4; p++) {
        EXPECT_EQ(page_image(p), before[p]) << "page " << p;
    }
}

// Near the right and bottom edges the arms end at column 319 and row 199 and the saved
// block stays on the page, so drawing and erasing touch nothing outside the page (apart
// from the slot) and erasing restores the page exactly.
TEST_F(VideoTest, CursorNearRightAndBottomStaysOnThePage) {
    struct Case {
        int x, y;
    };
    const Case cases[] = {{319, 199}, {318, 100}, {317, 10}, {316, 50}, {315, 60},  {100, 199},
                          {100, 198}, {100, 196}, {2, 199},  {319, 0},  {400, 300}, {-20, -20}};
    for (const Case& c : cases) {
        for (int page : {0, 3}) {
            SetUp();
            for (int p = 0; p < 4; p++) {
                fill_pattern(p, 40u + static_cast<uint32_t>(p));
            }
            set_drawpage(page);
            auto memory = all_memory();
            auto before = page_image(page);
            draw_cursor(c.x, c.y, 255, 7);
            auto drawn = all_memory();
            uint32_t first = static_cast<uint32_t>(page) * 16000;
            for (uint32_t o = 0; o < 65536; o++) {
                bool in_page = o >= first && o < first + 16000;
                bool in_slot = o >= 0xFE00 + 7 * 32 && o < 0xFE00 + 8 * 32;
                if (!in_page && !in_slot) {
                    ASSERT_EQ(drawn[o], memory[o])
                        << "cursor " << c.x << "," << c.y << " page " << page << " offset " << o;
                }
            }
            int cx = std::clamp(c.x, 0, 319);
            int cy = std::clamp(c.y, 0, 199);
            EXPECT_EQ(pixel(page, cx, cy), 255);
            EXPECT_EQ(pixel(page, std::min(cx + 3, 319), cy), 255);
            EXPECT_EQ(pixel(page, cx, std::min(cy + 3, 199)), 255);
            EXPECT_EQ(pixel(page, std::max(cx - 3, 0), cy), 255);
            EXPECT_EQ(pixel(page, cx, std::max(cy - 3, 0)), 255);
            EXPECT_LE(savadr[7] + 2 + 7 * 80, first + 15999);
            erase_cursor(7);
            EXPECT_EQ(page_image(page), before) << "cursor " << c.x << "," << c.y;
        }
    }
}

TEST_F(VideoTest, CursorLeavesNormalStateInsideLatchedBracket) {
    setup_hdwe();
    draw_cursor(50, 50, 3, 1);
    EXPECT_TRUE(normal_state());
    setup_hdwe();
    erase_cursor(1);
    EXPECT_TRUE(normal_state());
}

// BIOS font, keyboard buffer, key translation, console keys and the mouse driver.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "pc/backend.h"
#include "pc/keymap.h"
#include "pc/pc.h"
#include "pc/vga_adapter.h"
#include "tests/support/recording.h"

using namespace hvr;

namespace {

TEST(Font, PrintableCodesHaveDistinctGlyphsAndTheRestAreBlank) {
    const uint8_t* font = bios_font_8x8();
    // A glyph's eight rows packed into one word, top row in the low byte.
    std::set<uint64_t> seen;
    for (int code = 0; code < 256; ++code) {
        uint64_t glyph = 0;
        for (int row = 0; row < 8; ++row) {
            const uint8_t bits = font[8 * code + row];
            glyph |= static_cast<uint64_t>(bits) << (8 * row);
            // Column 0 and column 7 stay clear so that neighbouring glyphs do not touch.
            EXPECT_EQ(bits & 0x81, 0) << "code " << code;
        }
        const bool blank = glyph == 0;
        if (code > 32 && code < 127) {
            EXPECT_FALSE(blank) << "code " << code;
            EXPECT_TRUE(seen.insert(glyph).second) << "code " << code << " repeats a glyph";
        } else {
            EXPECT_TRUE(blank) << "code " << code;
        }
    }
}

TEST(Font, GlyphsAreTopRowFirstWithBitSevenLeftmost) {
    const uint8_t* font = bios_font_8x8();
    // 'T': a full bar on the top row, then the stem in the middle column.
    EXPECT_EQ(font[8 * 'T' + 0], 0x7C);
    EXPECT_EQ(font[8 * 'T' + 3], 0x10);
    EXPECT_EQ(font[8 * 'T' + 7], 0x00);
    // 'L': the stem on the left, the bar on row 6.
    EXPECT_EQ(font[8 * 'L' + 0], 0x40);
    EXPECT_EQ(font[8 * 'L' + 6], 0x7C);
    // '_' sits on the bottom row only.
    EXPECT_EQ(font[8 * '_' + 6], 0x00);
    EXPECT_EQ(font[8 * '_' + 7], 0x7C);
}

TEST(Font, ALoadedFontReplacesTheBuiltInOneUntilRestored) {
    const uint8_t* built_in = bios_font_8x8();
    const uint8_t a_row0 = built_in[8 * 'A'];
    std::vector<uint8_t> custom(256 * 8, 0x5A);
    pc_set_font_8x8(custom.data());
    custom[0] = 0;  // the PC keeps its own copy
    EXPECT_EQ(bios_font_8x8()[0], 0x5A);
    EXPECT_EQ(bios_font_8x8()[8 * 'A'], 0x5A);
    pc_set_font_8x8(nullptr);
    EXPECT_EQ(bios_font_8x8()[8 * 'A'], a_row0);
    EXPECT_EQ(bios_font_8x8()[0], 0);
}

class KeyboardTest : public ::testing::Test {
  protected:
    void SetUp() override { pc_reset(); }
    void TearDown() override { pc_set_input(nullptr); }
};

TEST_F(KeyboardTest, KeysComeOutInOrderAndTheSeventeenthIsDropped) {
    EXPECT_FALSE(bios_key_ready());
    for (uint16_t i = 0; i < 17; ++i) {
        pc_push_key(static_cast<uint16_t>(0x1E61 + i));
    }
    for (uint16_t i = 0; i < 16; ++i) {
        ASSERT_TRUE(bios_key_ready());
        EXPECT_TRUE(bios_key_ready());  // asking does not take the key
        EXPECT_EQ(bios_read_key(), 0x1E61 + i);
    }
    EXPECT_FALSE(bios_key_ready());
}

TEST_F(KeyboardTest, ResetEmptiesTheBufferAndShiftState) {
    pc_push_key(0x1C0D);
    pc_set_shift_state(3);
    EXPECT_EQ(bios_shift_state(), 3);
    pc_reset();
    EXPECT_FALSE(bios_key_ready());
    EXPECT_EQ(bios_shift_state(), 0);
}

TEST_F(KeyboardTest, ReadingWaitsAndPumpsTheInputBackend) {
    scripted_input input;
    input.keys = {0x1071};
    pc_set_input(&input);
    EXPECT_EQ(bios_read_key(), 0x1071);
    EXPECT_GE(input.pumps[static_cast<int>(pump_reason::key_wait)], 1);
    EXPECT_FALSE(bios_key_ready());
    EXPECT_GE(input.pumps[static_cast<int>(pump_reason::key_poll)], 1);
}

TEST_F(KeyboardTest, AKeyPushedFromAnotherThreadEndsTheWait) {
    std::thread host([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        pc_push_key(0x011B);
    });
    EXPECT_EQ(bios_read_key(), 0x011B);
    host.join();
}

TEST_F(KeyboardTest, ConsoleHandsOutExtendedKeysAsZeroThenScanCode) {
    pc_push_key(0x1E61);
    pc_push_key(0x4800);
    pc_push_key(0x1C0D);
    EXPECT_TRUE(console_key_ready());
    EXPECT_EQ(console_read_key(), 'a');
    EXPECT_EQ(console_read_key(), 0);
    EXPECT_TRUE(console_key_ready());
    EXPECT_EQ(console_read_key(), 0x48);
    EXPECT_EQ(console_read_key(), '\r');
    EXPECT_FALSE(console_key_ready());
}

struct key_case {
    int usage;
    bool shift;
    uint16_t code;
};

class KeymapTest : public ::testing::TestWithParam<key_case> {};

TEST_P(KeymapTest, TranslatesToThePcCode) {
    const key_case& k = GetParam();
    EXPECT_EQ(pc_key_from_hid(k.usage, k.shift), k.code)
        << "usage " << k.usage << " shift " << k.shift;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeymapTest,
    ::testing::Values(key_case{hid_a, false, 0x1E61}, key_case{hid_a, true, 0x1E41},
                      key_case{hid_z, false, 0x2C7A}, key_case{17, false, 0x316E},  // n
                      key_case{20, true, 0x1051},                                   // Q
                      key_case{27, false, 0x2D78},                                  // x
                      key_case{hid_1, false, 0x0231}, key_case{hid_1, true, 0x0221},
                      key_case{hid_0, false, 0x0B30}, key_case{hid_0, true, 0x0B29},
                      key_case{hid_enter, false, 0x1C0D}, key_case{hid_escape, false, 0x011B},
                      key_case{hid_backspace, false, 0x0E08}, key_case{hid_tab, false, 0x0F09},
                      key_case{hid_tab, true, 0x0F00}, key_case{hid_space, false, 0x3920},
                      key_case{45, false, 0x0C2D}, key_case{45, true, 0x0C5F},
                      key_case{46, true, 0x0D2B}, key_case{51, false, 0x273B},
                      key_case{52, true, 0x2822}, key_case{54, false, 0x332C},
                      key_case{55, true, 0x343E}, key_case{56, true, 0x353F},
                      key_case{hid_up, false, 0x4800}, key_case{hid_up, true, 0x4800},
                      key_case{hid_down, false, 0x5000}, key_case{hid_left, false, 0x4B00},
                      key_case{hid_right, false, 0x4D00}, key_case{hid_home, false, 0x4700},
                      key_case{hid_end, false, 0x4F00}, key_case{hid_page_up, false, 0x4900},
                      key_case{hid_page_down, false, 0x5100}, key_case{hid_insert, false, 0x5200},
                      key_case{hid_delete, false, 0x5300}, key_case{hid_f1, false, 0x3B00},
                      key_case{hid_f1, true, 0x5400}, key_case{hid_f1 + 9, false, 0x4400},
                      key_case{hid_f1 + 10, false, 0x8500}, key_case{hid_f12, false, 0x8600},
                      key_case{hid_f12, true, 0x8800}, key_case{hid_left_shift, false, 0},
                      key_case{hid_right_shift, true, 0}, key_case{-1, false, 0},
                      key_case{1000, false, 0}, key_case{0, false, 0}));

TEST(Keymap, EveryLetterAndDigitHasItsCharacterAndADistinctScanCode) {
    std::set<int> scans;
    for (int i = 0; i < 26; ++i) {
        uint16_t plain = pc_key_from_hid(hid_a + i, false);
        uint16_t shifted = pc_key_from_hid(hid_a + i, true);
        EXPECT_EQ(plain & 0xFF, 'a' + i);
        EXPECT_EQ(shifted & 0xFF, 'A' + i);
        EXPECT_EQ(plain >> 8, shifted >> 8);
        EXPECT_TRUE(scans.insert(plain >> 8).second) << char('a' + i);
    }
    for (int i = 0; i < 10; ++i) {
        uint16_t code = pc_key_from_hid(hid_1 + i, false);
        EXPECT_EQ(code & 0xFF, i == 9 ? '0' : '1' + i);
        EXPECT_EQ(code >> 8, 2 + i);
        EXPECT_TRUE(scans.insert(code >> 8).second);
    }
    for (int f = 0; f < 12; ++f) {
        EXPECT_EQ(pc_key_from_hid(hid_f1 + f, false) & 0xFF, 0) << "F" << f + 1;
        EXPECT_NE(pc_key_from_hid(hid_f1 + f, false), pc_key_from_hid(hid_f1 + f, true));
    }
}

TEST(Mouse, ResetReportsWhetherAPointingSourceIsAttached) {
    pc_reset();
    pc_mouse_update(false, 0, 0, 0);
    int buttons = -1;
    EXPECT_EQ(mouse_reset(&buttons), 0);
    EXPECT_EQ(buttons, 0);
    pc_mouse_update(true, 100, 50, 0);
    EXPECT_EQ(mouse_reset(&buttons), 0xFFFF);
    EXPECT_EQ(buttons, 2);
}

TEST(Mouse, StatusGivesPositionInDriverUnitsAndButtons) {
    pc_reset();
    struct mouse_case {
        int x, y, buttons;
        int want_x, want_y, want_buttons;
    };
    const mouse_case cases[] = {
        {0, 0, 0, 0, 0, 0},      {639, 199, 1, 639, 199, 1}, {320, 100, 3, 320, 100, 3},
        {-5, 400, 2, 0, 199, 2}, {9999, -1, 0, 639, 0, 0},
    };
    for (const mouse_case& m : cases) {
        pc_mouse_update(true, m.x, m.y, m.buttons);
        int x = -1, y = -1, b = -1;
        mouse_status(&x, &y, &b);
        EXPECT_EQ(x, m.want_x);
        EXPECT_EQ(y, m.want_y);
        EXPECT_EQ(b, m.want_buttons);
    }
}

}  // namespace

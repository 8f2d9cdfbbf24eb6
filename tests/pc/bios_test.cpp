// BIOS font, keyboard buffer, console keys and the mouse driver.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "pc/backend.h"
#include "pc/pc.h"
#include "pc/vga_adapter.h"
#include "tests/support/recording.h"

using namespace hvr;

namespace {

// Checks the 8x8 font, the keyboard buffer, the translation of HID usages to PC key codes, and the
// mouse calls. A glyph is eight bytes at 8 * code, one per row. A key code is a 16-bit word with
// the scan code in the high byte and the character in the low byte; pc_push_key or an input
// backend supplies it, and bios_read_key or the console calls take it out. Font, keys and mouse
// are state shared by the whole process, so tests reset or restore what they use.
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
        // Codes 33 to 126 must show something; the space, the control codes and everything from
        // 127 up must be blank.
        if (code > 32 && code < 127) {
            EXPECT_FALSE(blank) << "code " << code;
            // insert reports false in second when the set already holds the same packed glyph,
            // which exposes two codes that look alike.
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
    // 0x7C is 0111 1100, columns 1 to 5 counted from the left, and 0x10 is 0001 0000, column 3,
    // the middle of that bar.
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
    // Kept as a value, so the later comparison does not depend on what built_in points at once the
    // font has been swapped.
    const uint8_t a_row0 = built_in[8 * 'A'];
    std::vector<uint8_t> custom(256 * 8, 0x5A);
    pc_set_font_8x8(custom.data());
    custom[0] = 0;  // the PC keeps its own copy
    EXPECT_EQ(bios_font_8x8()[0], 0x5A);
    EXPECT_EQ(bios_font_8x8()[8 * 'A'], 0x5A);
    // Null selects the built-in font again. Without this call the custom font would stay in force
    // for later tests.
    pc_set_font_8x8(nullptr);
    EXPECT_EQ(bios_font_8x8()[8 * 'A'], a_row0);
    EXPECT_EQ(bios_font_8x8()[0], 0);
}

class KeyboardTest : public ::testing::Test {
  protected:
    void SetUp() override { pc_reset(); }
    // A test may attach an input that is a local variable; detaching it keeps the PC from holding
    // a pointer to an object that has gone.
    void TearDown() override { pc_set_input(nullptr); }
};

TEST_F(KeyboardTest, KeysComeOutInOrderAndTheSeventeenthIsDropped) {
    EXPECT_FALSE(bios_key_ready());
    for (uint16_t i = 0; i < 17; ++i) {
        // The codes run from 0x1E61 to 0x1E71. The buffer holds sixteen, so the last one is lost,
        // the reads end at 0x1E70 and the buffer is then empty.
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
    // The key is in the script, not yet in the buffer, so bios_read_key has to pump the backend to
    // obtain it.
    input.keys = {0x1071};
    pc_set_input(&input);
    EXPECT_EQ(bios_read_key(), 0x1071);
    // At least one rather than exactly one, because the number of pumps during a wait is not
    // fixed. Waiting and polling are counted under separate reasons.
    EXPECT_GE(input.pumps[static_cast<int>(pump_reason::key_wait)], 1);
    EXPECT_FALSE(bios_key_ready());
    EXPECT_GE(input.pumps[static_cast<int>(pump_reason::key_poll)], 1);
}

TEST_F(KeyboardTest, AKeyPushedFromAnotherThreadEndsTheWait) {
    std::thread host([] {
        // The pause normally lets the main thread enter its wait first, so that the push has to
        // end a wait already under way.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        pc_push_key(0x011B);
    });
    EXPECT_EQ(bios_read_key(), 0x011B);
    // A std::thread must be joined before it is destroyed, otherwise the program terminates.
    host.join();
}

TEST_F(KeyboardTest, ConsoleHandsOutExtendedKeysAsZeroThenScanCode) {
    // Three keys give four reads. 0x1E61 yields its character 0x61; 0x4800 has a zero low byte, so
    // it yields 0 and then its scan code 0x48; 0x1C0D yields 0x0D.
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

TEST(Mouse, ResetReportsWhetherAPointingSourceIsAttached) {
    pc_reset();
    pc_mouse_update(false, 0, 0, 0);
    int buttons = -1;
    // The return value is 0 without a pointing source and 0xFFFF with one; the button count comes
    // back through the pointer and replaces the -1.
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
    // Positions are clamped to 0..639 and 0..199, each axis on its own: (-5, 400) becomes (0, 199)
    // and (9999, -1) becomes (639, 0). Buttons pass through unchanged.
    const mouse_case cases[] = {
        {0, 0, 0, 0, 0, 0},      {639, 199, 1, 639, 199, 1}, {320, 100, 3, 320, 100, 3},
        {-5, 400, 2, 0, 199, 2}, {9999, -1, 0, 639, 0, 0},
    };
    for (const mouse_case& m : cases) {
        pc_mouse_update(true, m.x, m.y, m.buttons);
        // -1 is no valid result here, so an output that was left unwritten fails the comparison.
        int x = -1, y = -1, b = -1;
        mouse_status(&x, &y, &b);
        EXPECT_EQ(x, m.want_x);
        EXPECT_EQ(y, m.want_y);
        EXPECT_EQ(b, m.want_buttons);
    }
}

}  // namespace

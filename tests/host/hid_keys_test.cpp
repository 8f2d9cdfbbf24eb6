// Host keys to PC key words: the HID usages of the window (and of the browser's key names)
// through the PC's one key table, against the words the window gave when it looked keys up
// in a HID table of its own first and in the PC table only for Ctrl and Alt.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "host/internal/input/hid_keys.h"
#include "host/internal/input/terminal.h"
#include "pc/key_table.h"

using namespace hvr;

namespace {

// One expectation of the parameterised test: a key's HID usage, whether Shift is held, and the PC
// word that must come out. The word has the scan code in its high byte and the character in its
// low byte, and 0 means the key gives no word.
struct key_case {
    int usage;
    bool shift;
    uint16_t code;
};

// An empty fixture, there to carry the key_case parameter: gtest makes one test of each value
// listed in the instantiation below, so a failing key doesn't hide the others.
class KeymapTest : public ::testing::TestWithParam<key_case> {};

TEST_P(KeymapTest, TranslatesToThePcCode) {
    const key_case& k = GetParam();
    // Only the left Shift bit is ever set here. Right Shift, Ctrl and Alt are left to the
    // comparison with old_words further down.
    EXPECT_EQ(pc_key_from_hid(k.usage, k.shift ? shift_left : 0), k.code)
        << "usage " << k.usage << " shift " << k.shift;
}

// Words read as scan code then character: 0x1E61 is scan code 0x1E with 0x61, 'a', and with Shift
// only the low byte moves, to 0x41. Keys without a character have a low byte of 0, as has
// Shift+Tab (0x0F00), while Shift+F1 changes the scan byte instead, from 0x3B to 0x54. The last
// rows expect 0: the Shift keys alone, and usages that are negative, zero or far too large, which
// must be turned away rather than used as an index.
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
    // Shared by the letter and digit loops, so a digit that took a letter's scan code would fail
    // just as two equal letters would.
    std::set<int> scans;
    for (int i = 0; i < 26; ++i) {
        uint16_t plain = pc_key_from_hid(hid_a + i, 0);
        uint16_t shifted = pc_key_from_hid(hid_a + i, shift_left);
        EXPECT_EQ(plain & 0xFF, 'a' + i);
        EXPECT_EQ(shifted & 0xFF, 'A' + i);
        // Shift picks another character of the same physical key, so the high byte has to stay as
        // it was.
        EXPECT_EQ(plain >> 8, shifted >> 8);
        // insert().second is false when the scan code is already in the set, which is how a
        // duplicate shows up. Only the unshifted word is inserted, since the shifted one has the
        // same scan code.
        EXPECT_TRUE(scans.insert(plain >> 8).second) << char('a' + i);
    }
    // HID usages run 1 to 9 and then 0, so i == 9 is the 0 key. Scan codes follow the same order
    // from 2: for i = 9 the word is 0x0B30, scan code 11 and character '0'.
    for (int i = 0; i < 10; ++i) {
        uint16_t code = pc_key_from_hid(hid_1 + i, 0);
        EXPECT_EQ(code & 0xFF, i == 9 ? '0' : '1' + i);
        EXPECT_EQ(code >> 8, 2 + i);
        EXPECT_TRUE(scans.insert(code >> 8).second);
    }
    // A low byte of 0 tells a program that the key has no character and the scan code must be
    // read. The shifted word has to differ, or a program could not tell F1 (0x3B00) from Shift+F1
    // (0x5400).
    for (int f = 0; f < 12; ++f) {
        EXPECT_EQ(pc_key_from_hid(hid_f1 + f, 0) & 0xFF, 0) << "F" << f + 1;
        EXPECT_NE(pc_key_from_hid(hid_f1 + f, 0), pc_key_from_hid(hid_f1 + f, shift_left));
    }
}

// The window's words before its two tables were one, for every usage that gave any key:
// plain, Shift, Ctrl, Shift+Ctrl, Alt, Shift+Alt (Ctrl+Alt is Alt, either Shift the same).
struct old_row {
    int usage;
    // Indexed by the result of modifier_class, so the order of the columns and the numbers that
    // function returns must change together.
    uint16_t word[6];
};
// A 0 in a column means that combination gave no key, as Ctrl+1 does in row 30. A usage without a
// row, such as 57 or 83, is expected to give 0 under any modifiers. Rows are found by their usage
// and not by position, so gaps do no harm, but a usage listed twice would be judged by its last
// row.
constexpr old_row old_words[] = {
    {4, {0x1E61, 0x1E41, 0x1E01, 0x1E01, 0x1E00, 0x1E00}},
    {5, {0x3062, 0x3042, 0x3002, 0x3002, 0x3000, 0x3000}},
    {6, {0x2E63, 0x2E43, 0x2E03, 0x2E03, 0x2E00, 0x2E00}},
    {7, {0x2064, 0x2044, 0x2004, 0x2004, 0x2000, 0x2000}},
    {8, {0x1265, 0x1245, 0x1205, 0x1205, 0x1200, 0x1200}},
    {9, {0x2166, 0x2146, 0x2106, 0x2106, 0x2100, 0x2100}},
    {10, {0x2267, 0x2247, 0x2207, 0x2207, 0x2200, 0x2200}},
    {11, {0x2368, 0x2348, 0x2308, 0x2308, 0x2300, 0x2300}},
    {12, {0x1769, 0x1749, 0x1709, 0x1709, 0x1700, 0x1700}},
    {13, {0x246A, 0x244A, 0x240A, 0x240A, 0x2400, 0x2400}},
    {14, {0x256B, 0x254B, 0x250B, 0x250B, 0x2500, 0x2500}},
    {15, {0x266C, 0x264C, 0x260C, 0x260C, 0x2600, 0x2600}},
    {16, {0x326D, 0x324D, 0x320D, 0x320D, 0x3200, 0x3200}},
    {17, {0x316E, 0x314E, 0x310E, 0x310E, 0x3100, 0x3100}},
    {18, {0x186F, 0x184F, 0x180F, 0x180F, 0x1800, 0x1800}},
    {19, {0x1970, 0x1950, 0x1910, 0x1910, 0x1900, 0x1900}},
    {20, {0x1071, 0x1051, 0x1011, 0x1011, 0x1000, 0x1000}},
    {21, {0x1372, 0x1352, 0x1312, 0x1312, 0x1300, 0x1300}},
    {22, {0x1F73, 0x1F53, 0x1F13, 0x1F13, 0x1F00, 0x1F00}},
    {23, {0x1474, 0x1454, 0x1414, 0x1414, 0x1400, 0x1400}},
    {24, {0x1675, 0x1655, 0x1615, 0x1615, 0x1600, 0x1600}},
    {25, {0x2F76, 0x2F56, 0x2F16, 0x2F16, 0x2F00, 0x2F00}},
    {26, {0x1177, 0x1157, 0x1117, 0x1117, 0x1100, 0x1100}},
    {27, {0x2D78, 0x2D58, 0x2D18, 0x2D18, 0x2D00, 0x2D00}},
    {28, {0x1579, 0x1559, 0x1519, 0x1519, 0x1500, 0x1500}},
    {29, {0x2C7A, 0x2C5A, 0x2C1A, 0x2C1A, 0x2C00, 0x2C00}},
    {30, {0x0231, 0x0221, 0x0000, 0x0000, 0x7800, 0x7800}},
    {31, {0x0332, 0x0340, 0x0300, 0x0300, 0x7900, 0x7900}},
    {32, {0x0433, 0x0423, 0x0000, 0x0000, 0x7A00, 0x7A00}},
    {33, {0x0534, 0x0524, 0x0000, 0x0000, 0x7B00, 0x7B00}},
    {34, {0x0635, 0x0625, 0x0000, 0x0000, 0x7C00, 0x7C00}},
    {35, {0x0736, 0x075E, 0x071E, 0x071E, 0x7D00, 0x7D00}},
    {36, {0x0837, 0x0826, 0x0000, 0x0000, 0x7E00, 0x7E00}},
    {37, {0x0938, 0x092A, 0x0000, 0x0000, 0x7F00, 0x7F00}},
    {38, {0x0A39, 0x0A28, 0x0000, 0x0000, 0x8000, 0x8000}},
    {39, {0x0B30, 0x0B29, 0x0000, 0x0000, 0x8100, 0x8100}},
    {40, {0x1C0D, 0x1C0D, 0x1C0A, 0x1C0A, 0x1C00, 0x1C00}},
    {41, {0x011B, 0x011B, 0x011B, 0x011B, 0x0100, 0x0100}},
    {42, {0x0E08, 0x0E08, 0x0E7F, 0x0E7F, 0x0E00, 0x0E00}},
    {43, {0x0F09, 0x0F00, 0x9400, 0x9400, 0xA500, 0xA500}},
    {44, {0x3920, 0x3920, 0x3920, 0x3920, 0x3920, 0x3920}},
    {45, {0x0C2D, 0x0C5F, 0x0C1F, 0x0C1F, 0x8200, 0x8200}},
    {46, {0x0D3D, 0x0D2B, 0x0000, 0x0000, 0x8300, 0x8300}},
    {47, {0x1A5B, 0x1A7B, 0x1A1B, 0x1A1B, 0x1A00, 0x1A00}},
    {48, {0x1B5D, 0x1B7D, 0x1B1D, 0x1B1D, 0x1B00, 0x1B00}},
    {49, {0x2B5C, 0x2B7C, 0x2B1C, 0x2B1C, 0x2B00, 0x2B00}},
    {50, {0x2B5C, 0x2B7C, 0x2B1C, 0x2B1C, 0x2B00, 0x2B00}},
    {51, {0x273B, 0x273A, 0x0000, 0x0000, 0x2700, 0x2700}},
    {52, {0x2827, 0x2822, 0x0000, 0x0000, 0x2800, 0x2800}},
    {53, {0x2960, 0x297E, 0x0000, 0x0000, 0x2900, 0x2900}},
    {54, {0x332C, 0x333C, 0x0000, 0x0000, 0x3300, 0x3300}},
    {55, {0x342E, 0x343E, 0x0000, 0x0000, 0x3400, 0x3400}},
    {56, {0x352F, 0x353F, 0x0000, 0x0000, 0x3500, 0x3500}},
    {58, {0x3B00, 0x5400, 0x5E00, 0x0000, 0x6800, 0x0000}},
    {59, {0x3C00, 0x5500, 0x5F00, 0x0000, 0x6900, 0x0000}},
    {60, {0x3D00, 0x5600, 0x6000, 0x0000, 0x6A00, 0x0000}},
    {61, {0x3E00, 0x5700, 0x6100, 0x8900, 0x6B00, 0x8B00}},
    {62, {0x3F00, 0x5800, 0x6200, 0x8A00, 0x6C00, 0x8C00}},
    {63, {0x4000, 0x5900, 0x6300, 0x0000, 0x6D00, 0x0000}},
    {64, {0x4100, 0x5A00, 0x6400, 0x0000, 0x6E00, 0x0000}},
    {65, {0x4200, 0x5B00, 0x6500, 0x0000, 0x6F00, 0x0000}},
    {66, {0x4300, 0x5C00, 0x6600, 0x0000, 0x7000, 0x0000}},
    {67, {0x4400, 0x5D00, 0x6700, 0x0000, 0x7100, 0x0000}},
    {68, {0x8500, 0x8700, 0x0000, 0x0000, 0x0000, 0x0000}},
    {69, {0x8600, 0x8800, 0x0000, 0x0000, 0x0000, 0x0000}},
    {73, {0x5200, 0x5200, 0x9200, 0x9200, 0xA200, 0xA200}},
    {74, {0x4700, 0x4700, 0x7700, 0x7700, 0x9700, 0x9700}},
    {75, {0x4900, 0x4900, 0x8400, 0x8400, 0x9900, 0x9900}},
    {76, {0x5300, 0x5300, 0x9300, 0x9300, 0xA300, 0xA300}},
    {77, {0x4F00, 0x4F00, 0x7500, 0x7500, 0x9F00, 0x9F00}},
    {78, {0x5100, 0x5100, 0x7600, 0x7600, 0xA100, 0xA100}},
    {79, {0x4D00, 0x4D00, 0x7400, 0x7400, 0x9D00, 0x9D00}},
    {80, {0x4B00, 0x4B00, 0x7300, 0x7300, 0x9B00, 0x9B00}},
    {81, {0x5000, 0x5000, 0x9100, 0x9100, 0xA000, 0xA000}},
    {82, {0x4800, 0x4800, 0x8D00, 0x8D00, 0x9800, 0x9800}},
    {84, {0x352F, 0x352F, 0x0000, 0x0000, 0x3500, 0x3500}},
    {85, {0x372A, 0x372A, 0x9600, 0x9600, 0x3700, 0x3700}},
    {86, {0x4A2D, 0x4A2D, 0x8E00, 0x8E00, 0x4A00, 0x4A00}},
    {87, {0x4E2B, 0x4E2B, 0x9000, 0x9000, 0x4E00, 0x4E00}},
    {88, {0x1C0D, 0x1C0D, 0x1C0A, 0x1C0A, 0x1C00, 0x1C00}},
};

// Turns shift state bits into a column of old_row::word, 0 to 5. Alt is tested before Ctrl, so a
// state with both lands in an Alt column: left Shift, Ctrl and Alt together give 5, the same as
// Shift+Alt.
int modifier_class(uint8_t state) {
    const bool shift = (state & (shift_left | shift_right)) != 0;
    if (state & shift_alt) {
        return shift ? 5 : 4;
    }
    if (state & shift_ctrl) {
        return shift ? 3 : 2;
    }
    return shift ? 1 : 0;
}

// The combinations the old pair got wrong: Ctrl or Alt with Shift on F1..F10 looked up
// the shifted F-key code (0x54..0x5D) as a scan code (no key, or for F4 and F5 the words of
// Ctrl/Alt+F11 and F12), and F11 and F12 with Ctrl or Alt looked up their BIOS codes 0x85
// and 0x86 (no key).
bool old_pair_was_wrong(int usage, int modifiers) {
    // `modifiers` is a column from modifier_class, not a shift state. Columns 0 and 1, plain and
    // Shift, stay under comparison for the function keys too.
    if (usage < hid_f1 || usage > hid_f12 || modifiers < 2) {
        return false;
    }
    // F11 and F12 are left out for each column from 2 up, F1 to F10 only for the two that add
    // Shift. So F4 with Ctrl (column 2) is still compared with 0x6100, but with Shift+Ctrl (column
    // 3) the row's 0x8900 is passed over.
    return usage > hid_f1 + 9 || modifiers == 3 || modifiers == 5;
}

TEST(hid_keys, every_key_the_old_tables_mapped_gives_the_same_word) {
    // The range starts below zero and runs well past the last row, 88, so unmapped usages on both
    // sides and in the gaps are checked as well as the mapped ones.
    for (int usage = -2; usage < 300; ++usage) {
        const old_row* row = nullptr;
        for (const old_row& r : old_words) {
            if (r.usage == usage) {
                row = &r;
            }
        }
        // Runs through the combinations of the four low state bits. Several states share a column,
        // which checks that the choice of Shift key, or Ctrl held along with Alt, makes no
        // difference to the word.
        for (int state = 0; state < 16; ++state) {
            const int m = modifier_class(static_cast<uint8_t>(state));
            // These combinations are meant to differ from the table; the function key test below
            // checks them against the terminal's decoder instead.
            if (old_pair_was_wrong(usage, m)) {
                continue;
            }
            const uint16_t expected = row != nullptr ? row->word[m] : 0;
            EXPECT_EQ(pc_key_from_hid(usage, static_cast<uint8_t>(state)), expected)
                << "usage " << usage << " shift state " << state;
        }
    }
    EXPECT_EQ(pc_key_from_hid(1000, 0), 0);
    EXPECT_EQ(pc_key_from_hid(-1000, shift_left), 0);
}

// The terminal's word for function key n (1..12) with xterm modifier parameter `m`.
uint16_t terminal_f_key(int n, int m) {
    // Numbers of the "ESC [ number ; modifier ~" sequences from F5 on. F5 to F10 use indexes 0 to
    // 5 (n - 5) and F11 and F12 use 7 and 8 (n - 4), so the 0 at index 6 is a filler that is never
    // read.
    static const int tilde[] = {15, 17, 18, 19, 20, 21, 0, 23, 24};
    std::string seq = "\x1b[";
    if (n <= 4) {
        // F1 to F4 end in the letters P to S instead of a number and a tilde: F2 with Ctrl (m = 5)
        // becomes ESC [1;5Q. The cast is needed because 'P' + n - 1 is an int, which cannot be
        // appended to a string as a character.
        seq += "1;" + std::to_string(m) + static_cast<char>('P' + n - 1);
    } else {
        // F11 with Ctrl takes tilde[7] and becomes ESC [23;5~.
        seq += std::to_string(tilde[n <= 10 ? n - 5 : n - 4]) + ";" + std::to_string(m) + "~";
    }
    std::vector<uint16_t> keys;
    decode_terminal_keys(reinterpret_cast<const uint8_t*>(seq.data()), seq.size(), true, &keys);
    // The sequence must decode to exactly one key. Otherwise 0xFFFF comes back, which is no word
    // in the tables here, so the caller's comparison fails instead of taking a partial result.
    return keys.size() == 1 ? keys[0] : 0xFFFF;
}

// Where the old pair went wrong the window now gives the PC table's word, as the terminal
// and the key scripts always did.
TEST(hid_keys, function_keys_with_ctrl_or_alt_give_the_words_the_terminal_gives) {
    // The same modifiers written twice, as the window's shift state and as xterm's parameter; the
    // two must agree or the comparison is between different keys. Shift+Ctrl is 1 + 1 + 4 = 6.
    struct mod_t {
        uint8_t state;
        int xterm;  // 1 + (1 Shift, 2 Alt, 4 Ctrl)
    };
    // Shift is the left key in one row and the right key in another, so both sides are tried.
    const mod_t mods[] = {{shift_ctrl, 5},
                          {shift_left | shift_ctrl, 6},
                          {shift_alt, 3},
                          {shift_right | shift_alt, 4}};
    for (int f = 1; f <= 12; ++f) {
        for (const mod_t& mod : mods) {
            const uint16_t word = pc_key_from_hid(hid_f1 + f - 1, mod.state);
            // Checked apart from the comparison, so that the two paths cannot pass by agreeing on
            // no key.
            EXPECT_NE(word, 0) << "F" << f << " state " << int{mod.state};
            EXPECT_EQ(word, terminal_f_key(f, mod.xterm))
                << "F" << f << " state " << int{mod.state};
        }
    }
    // The BIOS words themselves: Ctrl before Shift, F11 and F12 past 0x84.
    EXPECT_EQ(pc_key_from_hid(hid_f1 + 3, shift_left | shift_ctrl), 0x6100);
    // The old table has this word, 0x8900, in the Shift+Ctrl column of F4 (row 61), and 0x8C00 in
    // the Shift+Alt column of F5 (row 62). Here they have to come from F11 with Ctrl and F12 with
    // Alt.
    EXPECT_EQ(pc_key_from_hid(hid_f1 + 10, shift_ctrl), 0x8900);
    EXPECT_EQ(pc_key_from_hid(hid_f12, shift_alt), 0x8C00);
}

}  // namespace

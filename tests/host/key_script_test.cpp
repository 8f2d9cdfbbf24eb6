// Key scripts: characters, named keys, modifiers, counts, pauses, and refused scripts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/internal/input/key_script.h"
#include "pc/bios_keys.h"
#include "pc/key_table.h"

using namespace hvr;

namespace {

// Uses EXPECT_TRUE because gtest's ASSERT macros return nothing and so can't stand in a function
// that returns a value. A refused script is therefore reported but its steps still come back, and
// callers check the size before they index.
std::vector<key_step> parse_ok(const std::string& text) {
    std::vector<key_step> steps;
    std::string error;
    EXPECT_TRUE(parse_key_script(text, &steps, &error)) << text << ": " << error;
    return steps;
}

// Scripts that must make exactly one step. The low byte of the key word is the character and the
// high byte the scan code, so q is 0x1071. A shifted character brings its own shift state: Q gives
// 0x1051 with shift_left, though no modifier is written. Names match in either case and with
// spaces inside the braces, and {{ types the brace itself. Modifiers can change the word: Ctrl+c
// keeps scan 0x2E with character 3, Alt+x has character 0, and Ctrl+Left is 0x7300 where plain
// Left is 0x4B00. Shift+Left keeps 0x4B00 and differs only in its shift state.
TEST(HostKeyScript, SingleKeys) {
    const struct {
        const char* script;
        uint16_t key;
        uint8_t shift;
    } cases[] = {
        {"q", 0x1071, 0},
        {"Q", 0x1051, shift_left},
        {"x", 0x2D78, 0},
        {"X", 0x2D58, shift_left},
        {"y", 0x1579, 0},
        {"1", 0x0231, 0},
        {"!", 0x0221, shift_left},
        {" ", 0x3920, 0},
        {"?", 0x353F, shift_left},
        {"}", 0x1B7D, shift_left},
        {"{{", 0x1A7B, shift_left},
        {"{Enter}", 0x1C0D, 0},
        {"{enter}", 0x1C0D, 0},
        {"{Return}", 0x1C0D, 0},
        {"{Esc}", 0x011B, 0},
        {"{Escape}", 0x011B, 0},
        {"{Tab}", 0x0F09, 0},
        {"{Backspace}", 0x0E08, 0},
        {"{Space}", 0x3920, 0},
        {"{F1}", 0x3B00, 0},
        {"{F10}", 0x4400, 0},
        {"{F11}", 0x8500, 0},
        {"{F12}", 0x8600, 0},
        {"{Up}", 0x4800, 0},
        {"{Down}", 0x5000, 0},
        {"{Left}", 0x4B00, 0},
        {"{Right}", 0x4D00, 0},
        {"{Home}", 0x4700, 0},
        {"{End}", 0x4F00, 0},
        {"{PgUp}", 0x4900, 0},
        {"{PgDn}", 0x5100, 0},
        {"{Ins}", 0x5200, 0},
        {"{Del}", 0x5300, 0},
        {"{Shift+F1}", 0x5400, shift_left},
        {"{shift+left}", 0x4B00, shift_left},
        {"{Ctrl+c}", 0x2E03, shift_ctrl},
        {"{Alt+x}", 0x2D00, shift_alt},
        {"{Ctrl+Left}", 0x7300, shift_ctrl},
        {"{q}", 0x1071, 0},
        {"{Shift+q}", 0x1051, shift_left},
        {"{?}", 0x353F, shift_left},
        {"{+}", 0x4E2B, 0},
        {"{ Enter }", 0x1C0D, 0},
    };
    for (const auto& c : cases) {
        const std::vector<key_step> steps = parse_ok(c.script);
        // Must be an ASSERT: with no steps, steps[0] below would read past the end of the vector.
        ASSERT_EQ(steps.size(), 1u) << c.script;
        EXPECT_EQ(steps[0].key, c.key) << c.script;
        EXPECT_EQ(steps[0].shift_state, c.shift) << c.script;
        EXPECT_EQ(steps[0].wait_ms, 0u) << c.script;
    }
}

TEST(HostKeyScript, SequencesPausesAndCounts) {
    // Line breaks, \n or \r\n, make no step, and {Left 3} unrolls into three equal steps, so this
    // text comes to ten. {WAIT 0} still makes a step of its own, although it waits for nothing.
    const std::vector<key_step> steps = parse_ok("xX\n{wait 500}{Left 3}t\r\nq{WAIT 0}y");
    // Pairs of key word and pause in milliseconds. A pause has key 0, and a key has a pause of 0.
    const std::vector<std::pair<uint16_t, uint32_t>> expected = {
        {0x2D78, 0}, {0x2D58, 0}, {0, 500},    {0x4B00, 0}, {0x4B00, 0},
        {0x4B00, 0}, {0x1474, 0}, {0x1071, 0}, {0, 0},      {0x1579, 0}};
    ASSERT_EQ(steps.size(), expected.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].key, expected[i].first) << i;
        EXPECT_EQ(steps[i].wait_ms, expected[i].second) << i;
    }
    // An empty script, or one of line breaks alone, is accepted and gives no steps; it is not an
    // error.
    EXPECT_TRUE(parse_ok("").empty());
    EXPECT_TRUE(parse_ok("\n\r\n").empty());
}

// Positions are byte offsets from 0, and for a braced item they point at its opening brace: in
// "ab{Enter" that is 2. Messages quote the item as it was written. The limits are tried one past
// the end, with 600001 for a pause and 1001 for a count, and at 0 for a count. A byte above 0x7F
// is reported as 128 to 255, so it must be read as unsigned even where char is signed.
TEST(HostKeyScript, BadScriptsAreRefusedWithTheirPlace) {
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"ab{Enter", "unclosed { at position 2"},
        {"{Nope}", "unknown key {Nope} at position 0"},
        {"a{}", "unknown key {} at position 1"},
        {"{Hyper+x}",
         "unknown modifier Hyper in {Hyper+x}: expected Shift, Ctrl or Alt at position 0"},
        {"{wait}", "bad pause {wait}: expected {wait MS}, MS up to 600000 at position 0"},
        {"{wait -1}", "bad pause {wait -1}: expected {wait MS}, MS up to 600000 at position 0"},
        {"{wait 600001}",
         "bad pause {wait 600001}: expected {wait MS}, MS up to 600000 at position 0"},
        {"{wait 5ms}", "bad pause {wait 5ms}: expected {wait MS}, MS up to 600000 at position 0"},
        {"{Left 0}", "bad count in {Left 0}: expected 1 to 1000 at position 0"},
        {"{Left 1001}", "bad count in {Left 1001}: expected 1 to 1000 at position 0"},
        {"{Ctrl+1}", "unknown key {Ctrl+1} at position 0"},
        {"{LShift}", "unknown key {LShift} at position 0"},
        {"a\x80", "no key types character 128 at position 1"},
        {"\xE9", "no key types character 233 at position 0"},
    };
    for (const auto& c : cases) {
        // Starts with one step already in place, so that emptying the vector on a refusal shows up
        // in the size check below.
        std::vector<key_step> steps(1);
        std::string error;
        EXPECT_FALSE(parse_key_script(c.script, &steps, &error)) << c.script;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(steps.size(), 1u) << "steps changed by a refused script";
    }
}

TEST(HostKeyScript, PointerSteps) {
    // The literals join into one script: eight pointer steps and then the key q. Names and button
    // words match in either case, and a wheel count may carry a plus sign.
    const std::vector<key_step> steps = parse_ok(
        "{mouse 320 240}{ MOUSE 0 4095 }{wheel -3}{wheel +2}{button left down}"
        "{Button Middle UP}{Shift+button right down}{ctrl+button left up}q");
    using k = pointer_step;
    // One row for each pointer step, in script order. Fields that a kind does not use must stay 0
    // or false, so a move has no notches and a wheel step no position. Shift and Ctrl are held as
    // flags of the pointer step.
    const struct {
        k::kind_t kind;
        int x, y, notches, bit;
        bool down, shift, ctrl;
    } expected[] = {
        {k::move, 320, 240, 0, 0, false, false, false},
        {k::move, 0, 4095, 0, 0, false, false, false},
        {k::wheel, 0, 0, -3, 0, false, false, false},
        {k::wheel, 0, 0, 2, 0, false, false, false},
        {k::button, 0, 0, 0, pointer_left, true, false, false},
        {k::button, 0, 0, 0, pointer_middle, false, false, false},
        {k::button, 0, 0, 0, pointer_right, true, true, false},
        {k::button, 0, 0, 0, pointer_left, false, false, true},
    };
    // The extra one is the closing q, which is checked after the loop.
    ASSERT_EQ(steps.size(), std::size(expected) + 1);
    for (size_t i = 0; i < std::size(expected); ++i) {
        const pointer_step& p = steps[i].pointer;
        // Key 0 alone does not mark a pointer step, since a pause has it too; pointer.kind tells
        // what the step is.
        EXPECT_EQ(steps[i].key, 0) << i;
        EXPECT_EQ(p.kind, expected[i].kind) << i;
        EXPECT_EQ(p.x, expected[i].x) << i;
        EXPECT_EQ(p.y, expected[i].y) << i;
        EXPECT_EQ(p.notches, expected[i].notches) << i;
        EXPECT_EQ(p.bit, expected[i].bit) << i;
        EXPECT_EQ(p.down, expected[i].down) << i;
        EXPECT_EQ(p.shift, expected[i].shift) << i;
        EXPECT_EQ(p.ctrl, expected[i].ctrl) << i;
    }
    EXPECT_EQ(steps.back().key, 0x1071);
    // A key step has the pointer kind none, so the pointer steps before it leave nothing behind in
    // it.
    EXPECT_EQ(steps.back().pointer.kind, pointer_step::none);
}

// Covers missing, extra and non-numeric arguments, values just past a limit, and a modifier on
// something other than a button. 4095 is accepted in the test above and 4096 is refused here; --1
// fails because a number takes one sign at most.
TEST(HostKeyScript, BadPointerStepsAreRefused) {
    const char* const move = ": expected {mouse X Y}, X and Y 0 to 4095 at position ";
    const char* const wheel = ": expected {wheel N}, N -1000 to 1000 at position ";
    const char* const button = ": expected {button left|right|middle down|up} at position ";
    // The error is a std::string because most rows join it from pieces at run time; a const char*
    // into such a temporary would dangle once the table was built.
    const struct {
        const char* script;
        std::string error;
    } cases[] = {
        {"{mouse 10}", std::string("bad pointer step {mouse 10}") + move + "0"},
        {"a{mouse 1 2 3}", std::string("bad pointer step {mouse 1 2 3}") + move + "1"},
        {"{mouse -1 0}", std::string("bad pointer step {mouse -1 0}") + move + "0"},
        {"{mouse 4096 0}", std::string("bad pointer step {mouse 4096 0}") + move + "0"},
        {"{mouse x 0}", std::string("bad pointer step {mouse x 0}") + move + "0"},
        {"{wheel}", std::string("bad pointer step {wheel}") + wheel + "0"},
        {"{wheel 1001}", std::string("bad pointer step {wheel 1001}") + wheel + "0"},
        {"{wheel --1}", std::string("bad pointer step {wheel --1}") + wheel + "0"},
        {"{button left}", std::string("bad pointer step {button left}") + button + "0"},
        {"{button thumb down}", std::string("bad pointer step {button thumb down}") + button + "0"},
        {"{button left pressed}",
         std::string("bad pointer step {button left pressed}") + button + "0"},
        {"{Shift+mouse 1 1}",
         "bad pointer step {Shift+mouse 1 1}: Shift and Ctrl go with {button ...} only at "
         "position 0"},
    };
    for (const auto& c : cases) {
        std::vector<key_step> steps(1);
        std::string error;
        EXPECT_FALSE(parse_key_script(c.script, &steps, &error)) << c.script;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(steps.size(), 1u) << "steps changed by a refused script";
    }
}

std::string repeated(const std::string& part, size_t times) {
    std::string text;
    // Reserves the whole length first, as the largest script built here is 4 MiB and would
    // otherwise be copied again and again while it grows.
    text.reserve(part.size() * times);
    for (size_t i = 0; i < times; ++i) {
        text += part;
    }
    return text;
}

// However a script is written, its steps stay within key_script_max_steps (2^20), stored
// once at their size: counts, single keys, pauses and pointer steps all count, and the
// step past the bound is refused where it stands.
TEST(HostKeyScript, StepsAreBounded) {
    const size_t max = key_script_max_steps;
    // The counts 1048, 576 and 577 and the message text below are worked out for this value, so a
    // changed bound stops the test here.
    ASSERT_EQ(max, 1048576u);
    // 1048 x {a 1000} and {a 576} make the bound exactly.
    const std::string counted = repeated("{a 1000}", 1048) + "{a 576}";
    const std::string plain(max, 'a');
    // Line breaks do not count towards the bound, so the plain script still parses with them
    // around it. A counted item is refused whole, at its brace: 1048 items make 1,048,000 steps,
    // and {a 577} would reach 1,048,577, so the error stands at 1048 * 8 = 8384 although 576 of
    // its steps would fit. The 4 MiB script fails at the same place, on its 1049th item.
    const struct {
        std::string script;
        long over_at;  // where the step past the bound is, or -1 when it parses
    } cases[] = {
        {counted, -1},
        {plain, -1},
        {"\n" + plain + "\r\n", -1},
        {counted + "b", static_cast<long>(counted.size())},
        {counted + "{{", static_cast<long>(counted.size())},
        {counted + "{wait 10}", static_cast<long>(counted.size())},
        {counted + "{mouse 1 2}", static_cast<long>(counted.size())},
        {repeated("{a 1000}", 1048) + "{a 577}", 1048 * 8},
        {plain + "{Left 2}", static_cast<long>(max)},
        // What used to take 16.8 GB: a 4 MiB file of counts.
        {repeated("{a 1000}", (size_t{4} << 20) / 8), 1048 * 8},
    };
    for (const auto& c : cases) {
        // Names the case by its length, because the script itself can be megabytes long.
        SCOPED_TRACE(c.script.size());
        std::vector<key_step> steps(1);
        std::string error;
        const bool ok = parse_key_script(c.script, &steps, &error);
        if (c.over_at < 0) {
            ASSERT_TRUE(ok) << error;
            EXPECT_EQ(steps.size(), max);
            // A vector may hold room for more elements than it contains, so the size check alone
            // would not show spare storage.
            EXPECT_EQ(steps.capacity(), max) << "steps stored more than once";
            // 0x1E61 is the key a, the last step of each script that parses.
            EXPECT_EQ(steps.back().key, 0x1E61);
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(error,
                  "more than 1048576 steps (keys, pauses and pointer steps; {Name N} is "
                  "N) at position " +
                      std::to_string(c.over_at));
        EXPECT_EQ(steps.size(), 1u) << "steps changed by a refused script";
    }
}

TEST(HostKeyScript, EveryPrintableCharacterHasAKey) {
    // Runs from space to ~ (0x7E) and goes there and back: character to scan code and shift, then
    // to a key word whose low byte must be the character again. For Q that byte is 0x51.
    for (int c = 0x20; c < 0x7F; ++c) {
        uint8_t scan = 0;
        uint8_t shift = 0;
        ASSERT_TRUE(pc_key_for_char(static_cast<char>(c), &scan, &shift)) << c;
        EXPECT_EQ(pc_key_word(scan, shift) & 0xFF, c) << c;
    }
}

// The named key codes are what the PC's keyboard hands out for those keys.
TEST(HostKeyScript, NamedKeyCodesAreTheKeyboardsOwn) {
    const struct {
        const char* word;
        uint16_t code;
    } cases[] = {
        {"{Esc}", BIOS_KEY_ESC},
        {"{Enter}", BIOS_KEY_ENTER},
        {"{Backspace}", BIOS_KEY_BACKSPACE},
        {"{Tab}", BIOS_KEY_TAB},
        {"{Space}", BIOS_KEY_SPACE},
        {"{Up}", BIOS_KEY_UP},
        {"{Down}", BIOS_KEY_DOWN},
        {"{Left}", BIOS_KEY_LEFT},
        {"{Right}", BIOS_KEY_RIGHT},
        {"{Home}", BIOS_KEY_HOME},
        {"{End}", BIOS_KEY_END},
        {"{PgUp}", BIOS_KEY_PAGE_UP},
        {"{PgDn}", BIOS_KEY_PAGE_DOWN},
        {"{Ins}", BIOS_KEY_INSERT},
        {"{Del}", BIOS_KEY_DELETE},
        {"{F1}", BIOS_KEY_F1},
        {"{F2}", BIOS_KEY_F2},
        {"{F3}", BIOS_KEY_F3},
        {"{F4}", BIOS_KEY_F4},
        {"{F5}", BIOS_KEY_F5},
        {"{F6}", BIOS_KEY_F6},
        {"{F7}", BIOS_KEY_F7},
        {"{F8}", BIOS_KEY_F8},
        {"{F9}", BIOS_KEY_F9},
        {"{F10}", BIOS_KEY_F10},
    };
    for (const auto& c : cases) {
        std::vector<key_step> steps;
        std::string error;
        // Stops at the first refused name, since the steps checked below would not be there.
        ASSERT_TRUE(parse_key_script(c.word, &steps, &error)) << c.word << ": " << error;
        ASSERT_EQ(steps.size(), 1u) << c.word;
        EXPECT_EQ(steps[0].key, c.code) << c.word;
    }
    // Checks the two halves of a key word: Esc, 0x011B, has its character in the low byte, and F1,
    // 0x3B00, has its scan code in the high byte.
    EXPECT_EQ(bios_key_char(BIOS_KEY_ESC), 0x1B);
    EXPECT_EQ(bios_key_scan(BIOS_KEY_F1), 0x3B);
}

}  // namespace

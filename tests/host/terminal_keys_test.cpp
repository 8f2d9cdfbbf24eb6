// Terminal input as PC keys: characters and the escape sequences of cursor and function keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/internal/input/terminal.h"

using namespace hvr;

namespace {

// Runs the decoder over a whole string and returns the keys, with the number of bytes it consumed
// in *used when asked. With final set, no more input will follow, so a sequence that is cut off
// must be settled now instead of being left for a later call.
std::vector<uint16_t> decode(const std::string& bytes, bool final, size_t* used = nullptr) {
    std::vector<uint16_t> keys;
    const size_t n = decode_terminal_keys(reinterpret_cast<const uint8_t*>(bytes.data()),
                                          bytes.size(), final, &keys);
    if (used != nullptr) {
        *used = n;
    }
    return keys;
}

TEST(HostTerminalKeys, CharactersAndSequences) {
    // A key has its scan code in the high byte and its character in the low byte: 'q' is 0x10 and
    // 0x71. Cursor and function keys have 0 as the character.
    const struct {
        const char* bytes;
        std::vector<uint16_t> keys;
    } cases[] = {
        {"q", {0x1071}},
        {"Qy", {0x1051, 0x1579}},
        {"\n", {0x1C0D}},
        {"\r", {0x1C0D}},
        {"\x7f", {0x0E08}},
        {"\t", {0x0F09}},
        {"\x03", {0x2E03}},
        {"\x1b[A\x1b[B\x1b[C\x1b[D", {0x4800, 0x5000, 0x4D00, 0x4B00}},
        {"\x1bOA\x1bOH\x1bOF", {0x4800, 0x4700, 0x4F00}},
        {"\x1bOP\x1bOS", {0x3B00, 0x3E00}},
        {"\x1b[15~\x1b[21~\x1b[24~", {0x3F00, 0x4400, 0x8600}},
        {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[1~\x1b[4~",
         {0x5200, 0x5300, 0x4900, 0x5100, 0x4700, 0x4F00}},
        {"\x1b[1;2P", {0x5400}},
        {"\x1b[1;5D", {0x7300}},
        {"\x1b[[A\x1b[[E", {0x3B00, 0x3F00}},
        {"\x1bx", {0x2D00}},
        {"\x1b\x1b", {0x011B, 0x011B}},
        {"\x1b[99~a", {0x1E61}},  // unknown sequence dropped
        {"\xc3\xa9", {}},         // UTF-8 letters have no PC key
    };
    for (const auto& c : cases) {
        size_t used = 0;
        EXPECT_EQ(decode(c.bytes, true, &used), c.keys) << c.bytes + 1;
        // Final input is consumed to the end, including bytes that give no key.
        EXPECT_EQ(used, std::string(c.bytes).size());
    }
}

TEST(HostTerminalKeys, CutSequencesWaitForTheRest) {
    // Each input is 'a' followed by the start of a sequence, so a non-final call uses one byte. As
    // final input, a lone ESC becomes the Esc key and ESC O becomes Esc and 'O', but a sequence
    // cut after ESC [ gives nothing.
    const struct {
        const char* bytes;
        size_t used;
        std::vector<uint16_t> keys_final;
    } cases[] = {
        {"a\x1b", 1, {0x1E61, 0x011B}}, {"a\x1b[", 1, {0x1E61}},
        {"a\x1b[1;", 1, {0x1E61}},      {"a\x1bO", 1, {0x1E61, 0x011B, 0x184F}},
        {"a\x1b[[", 1, {0x1E61}},
    };
    for (const auto& c : cases) {
        size_t used = 0;
        const std::vector<uint16_t> partial = decode(c.bytes, false, &used);
        EXPECT_EQ(used, c.used) << c.bytes;
        EXPECT_EQ(partial, std::vector<uint16_t>{0x1E61});
        // The same bytes are decoded again from the start, and used is overwritten with the count
        // of this second call.
        EXPECT_EQ(decode(c.bytes, true, &used), c.keys_final) << c.bytes;
        EXPECT_EQ(used, std::string(c.bytes).size());
    }
}

}  // namespace

// Colour-map files: entries per line, number forms, short and long lines, the size limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/files.h"
#include "tests/files/stream_helpers.h"

using namespace hvr;

namespace {

// The result is as long as the count read_colormap returns, so comparing it with an expected list
// checks the count and the values together. max must stay within the COLORMAP_MAX + 10 entries of
// the buffer.
std::vector<uint16_t> read_map(FILE* f, int max = COLORMAP_MAX) {
    // The filler 0xEEEE makes an entry that was counted but not written show up in a comparison.
    std::vector<uint16_t> map(COLORMAP_MAX + 10, 0xEEEE);
    const int n = read_colormap(f, map.data(), max);
    map.resize(n);
    return map;
}

std::vector<uint16_t> read_text(const std::string& text, int max = COLORMAP_MAX) {
    FILE* f = stream_of(text);
    std::vector<uint16_t> map = read_map(f, max);
    std::fclose(f);
    return map;
}

TEST(ColourMap, FixtureFilesGiveTheirSizes) {
    struct Case {
        const char* file;
        std::vector<uint16_t> expect;
    };
    const Case cases[] = {
        {"three.map", {0x1101, 0x1202, 0x1303}},  // the last line has no line feed
        {"empty.map", {}},
    };
    for (const Case& c : cases) {
        FILE* f = std::fopen(c.file, "r");
        ASSERT_NE(f, nullptr) << c.file;
        EXPECT_EQ(read_map(f), c.expect) << c.file;
        std::fclose(f);
    }
}

TEST(ColourMap, EachLineGivesOneEntry) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<uint16_t> expect;
    };
    // A leading 0 means octal, so 010 gives 8. Larger numbers keep their low 16 bits: 0x123456
    // becomes 0x3456 and -1 becomes 0xFFFF. In the last case the 7 and its blanks fill a whole
    // piece, so the 9 behind them starts a new entry.
    const Case cases[] = {
        {"number forms", "0x14FF\n0X1a\n010\n4351\n", {0x14FF, 0x1A, 8, 4351}},
        {"not a number gives 0", "skin\n\n0x12\n", {0, 0, 0x12}},
        {"low 16 bits", "0x123456\n-1\n", {0x3456, 0xFFFF}},
        {"trailing text ignored", "0x1101 skin\n5;6\n", {0x1101, 5}},
        {"carriage returns", "0x10\r\n0x20\r\n", {0x10, 0x20}},
        {"99 characters and a line feed are one line",
         "7" + std::string(COLORMAP_LINE_MAX - 1, ' ') + "\n8\n",
         {7, 8}},
        {"a longer line is read in pieces",
         "7" + std::string(COLORMAP_LINE_MAX - 1, ' ') + "9\n8\n",
         {7, 9, 8}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_text(c.text), c.expect) << c.what;
    }
}

TEST(ColourMap, ReadingStopsAtTheLimit) {
    std::string text;
    // Entry i holds the number i, and there are five lines more than fit, so both the size and the
    // last entry show where reading stopped.
    for (int i = 0; i < COLORMAP_MAX + 5; i++) {
        text += std::to_string(i) + "\n";
    }
    std::vector<uint16_t> map = read_text(text);
    ASSERT_EQ(map.size(), static_cast<size_t>(COLORMAP_MAX));
    EXPECT_EQ(map[COLORMAP_MAX - 1], COLORMAP_MAX - 1);
    EXPECT_EQ(read_text(text, 3).size(), 3u);
}

}  // namespace

// PSF fonts: both versions, the Unicode table's ASCII glyphs, gzip files, broken files.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/internal/psf_font.h"

using namespace hvr;

namespace {

// A font whose glyph n is eight bytes of value n ^ 0x5A.
std::vector<uint8_t> glyph_block(size_t count) {
    std::vector<uint8_t> g(count * 8);
    for (size_t i = 0; i < g.size(); ++i) {
        // i / 8 is the glyph number, so all eight rows of a glyph are equal and one row identifies
        // it. The cast keeps the low byte: glyph 256 has the value 0x5A again, like glyph 0.
        g[i] = static_cast<uint8_t>((i / 8) ^ 0x5A);
    }
    return g;
}

// Builds a PSF1 file: two magic bytes, mode, height, then the glyphs. The glyph data is eight
// bytes each whatever the height says, so a height of 16 changes only the header.
std::vector<uint8_t> psf1(uint8_t mode, uint8_t height, size_t count) {
    std::vector<uint8_t> f = {0x36, 0x04, mode, height};
    const std::vector<uint8_t> g = glyph_block(count);
    f.insert(f.end(), g.begin(), g.end());
    return f;
}

// Appends the value low byte first, as PSF2 stores its fields: 32 becomes 20 00 00 00.
void put32(std::vector<uint8_t>* f, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        f->push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

// Builds a PSF2 file: four magic bytes and seven 32-bit fields, which make up the 32 bytes given
// as the header size. The header size starts at byte 8 and the glyph count at byte 16; the test of
// broken fonts patches these by offset, so the order of the put32 calls must stay.
std::vector<uint8_t> psf2(uint32_t count, uint32_t width, uint32_t height, uint32_t flags) {
    std::vector<uint8_t> f = {0x72, 0xB5, 0x4A, 0x86};
    put32(&f, 0);
    put32(&f, 32);
    put32(&f, flags);
    put32(&f, count);
    // Rows take whole bytes: a width of 9 needs (9 + 7) / 8 = 2 bytes a row, so 16 bytes a glyph
    // at height 8.
    put32(&f, height * ((width + 7) / 8));
    put32(&f, height);
    put32(&f, width);
    const std::vector<uint8_t> g = glyph_block(count);
    f.insert(f.end(), g.begin(), g.end());
    return f;
}

// The table a font is parsed into, filled with 0xEE beforehand so that glyphs the parser leaves
// alone can be told from those it writes. row() gives the first of a glyph's eight rows, which is
// enough because the test glyphs repeat one value.
struct font {
    uint8_t glyphs[font_8x8_bytes];
    font() { std::memset(glyphs, 0xEE, sizeof glyphs); }
    uint8_t row(int code) const { return glyphs[code * 8]; }
};

TEST(HostPsfFont, GlyphsByPosition) {
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        int glyphs_in_file;
    } cases[] = {
        {"psf1 256", psf1(0, 8, 256), 256},
        {"psf1 512", psf1(1, 8, 512), 256},
        {"psf2 256", psf2(256, 8, 8, 0), 256},
        {"psf2 100", psf2(100, 8, 8, 0), 100},
    };
    for (const auto& c : cases) {
        font f;
        std::string error;
        ASSERT_TRUE(parse_psf_font(c.file.data(), c.file.size(), f.glyphs, &error))
            << c.name << ": " << error;
        for (int code = 0; code < 256; ++code) {
            // Codes beyond the file's glyphs must keep the fill. With 100 glyphs, code 99 gives 99
            // ^ 0x5A = 0x39 while code 100 stays 0xEE.
            const uint8_t want = code < c.glyphs_in_file ? static_cast<uint8_t>(code ^ 0x5A) : 0xEE;
            ASSERT_EQ(f.row(code), want) << c.name << " code " << code;
        }
    }
}

TEST(HostPsfFont, UnicodeTablePlacesAsciiGlyphs) {
    // PSF1: glyph 0 is 'A' (and a sequence that also starts with 'B', to be ignored),
    // glyph 1 is 'B'; others list nothing.
    std::vector<uint8_t> f1 = psf1(0x02, 8, 256);
    // 0xFFFE starts a sequence and 0xFFFF ends a glyph's list. The 0x42 after 0xFFFE belongs to a
    // sequence, so 'B' must come from glyph 1, not glyph 0.
    const uint16_t table1[] = {0x41, 0xFFFE, 0x42, 0x301, 0xFFFF, 0x42, 0xFFFF};
    for (uint16_t v : table1) {
        f1.push_back(static_cast<uint8_t>(v));
        f1.push_back(static_cast<uint8_t>(v >> 8));
    }
    // The table has one list for each glyph, so the other 254 each need a terminator even though
    // they name no character.
    for (int g = 2; g < 256; ++g) {
        f1.push_back(0xFF);
        f1.push_back(0xFF);
    }
    // PSF2: glyph 3 is 'A' (after a two-byte UTF-8 character), glyph 4 is 'z'.
    std::vector<uint8_t> f2 = psf2(8, 8, 8, 1);
    // In PSF2 the lists are UTF-8 and end with 0xFF. The first three bytes close glyphs 0 to 2, C3
    // A9 41 belongs to glyph 3, 7A to glyph 4, and the last three bytes close glyphs 5 to 7.
    const uint8_t table2[] = {0xFF, 0xFF, 0xFF, 0xC3, 0xA9, 0x41,
                              0xFF, 0x7A, 0xFF, 0xFF, 0xFF, 0xFF};
    f2.insert(f2.end(), table2, table2 + sizeof table2);
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        int a_glyph, b_glyph, z_glyph;  // glyph each of 'A', 'B', 'z' takes (-1: position)
    } cases[] = {{"psf1", f1, 0, 1, -1}, {"psf2", f2, 3, -1, 4}};
    for (const auto& c : cases) {
        font f;
        std::string error;
        ASSERT_TRUE(parse_psf_font(c.file.data(), c.file.size(), f.glyphs, &error)) << error;
        // Works out the expected row: from the listed glyph, or from the code's own position when
        // glyph is -1. The fourth letter of the name tells the 256-glyph psf1 file from the psf2
        // file with 8. So 'z' in psf1 gives 122 ^ 0x5A = 0x20, while 'B' in psf2 has neither a
        // listing nor a glyph 66 and keeps 0xEE.
        auto want = [&](int code, int glyph) {
            const int from = glyph >= 0 ? glyph : code;
            return from < 256 && (c.name[3] == '1' || from < 8) ? static_cast<uint8_t>(from ^ 0x5A)
                                                                : uint8_t{0xEE};
        };
        EXPECT_EQ(f.row('A'), want('A', c.a_glyph)) << c.name;
        EXPECT_EQ(f.row('B'), want('B', c.b_glyph)) << c.name;
        EXPECT_EQ(f.row('z'), want('z', c.z_glyph)) << c.name;
    }
}

TEST(HostPsfFont, BrokenFontsAreRefusedAndLeaveTheFont) {
    std::vector<uint8_t> bad_header = psf2(256, 8, 8, 0);
    // Byte 9 is the second byte of the header size, so 32 becomes 0xFF20, far more than the 2080
    // bytes of the file.
    bad_header[9] = 0xFF;  // header size past the end
    std::vector<uint8_t> huge_count = psf2(256, 8, 8, 0);
    // Byte 19 is the top byte of the count: 256 becomes 0x7F000100 glyphs.
    huge_count[19] = 0x7F;
    std::vector<uint8_t> short_glyphs = psf1(0, 8, 256);
    short_glyphs.pop_back();
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        const char* error;
    } cases[] = {
        {"empty", {}, "not a PSF font"},
        {"text", {'h', 'e', 'l', 'l', 'o'}, "not a PSF font"},
        {"psf1 8x16", psf1(0, 16, 256), "not an 8 x 8 font (8 x 16)"},
        {"psf1 short", short_glyphs, "truncated font: 256 glyphs announced"},
        {"psf2 8x16", psf2(256, 8, 16, 0), "not an 8 x 8 font (8 x 16)"},
        {"psf2 9x8", psf2(256, 9, 8, 0), "not an 8 x 8 font (9 x 8)"},
        {"psf2 header", std::vector<uint8_t>{0x72, 0xB5, 0x4A, 0x86, 0, 0},
         "truncated font header"},
        {"psf2 header size", bad_header, "bad font header"},
        {"psf2 count", huge_count, "bad font header"},
        {"psf2 no glyphs", psf2(0, 8, 8, 0), "bad font header"},
    };
    for (const auto& c : cases) {
        font f;
        std::string error;
        EXPECT_FALSE(parse_psf_font(c.file.data(), c.file.size(), f.glyphs, &error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        // A refused font must not have written glyph 'A', which would read 0x1B if it had been
        // copied from these glyph blocks.
        EXPECT_EQ(f.row(0x41), 0xEE) << c.name;
    }
}

TEST(HostPsfFont, FilesPlainAndCompressed) {
    const std::vector<uint8_t> data = psf1(0, 8, 256);
    const std::string plain = testing::TempDir() + "host_font.psf";
    const std::string packed = testing::TempDir() + "host_font.psf.gz";
    {
        std::FILE* f = std::fopen(plain.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(data.data(), 1, data.size(), f);
        // Both files must be closed before they are loaded, since buffered bytes may reach the
        // disk only then.
        std::fclose(f);
        gzFile g = gzopen(packed.c_str(), "wb");
        ASSERT_NE(g, nullptr);
        gzwrite(g, data.data(), static_cast<unsigned>(data.size()));
        gzclose(g);
    }
    // The same call loads both files, and the packed one must give the same glyphs as the plain
    // one.
    for (const std::string& path : {plain, packed}) {
        font f;
        std::string error;
        ASSERT_TRUE(load_psf_font(path, f.glyphs, &error)) << error;
        EXPECT_EQ(f.row('A'), 'A' ^ 0x5A) << path;
    }
    font f;
    std::string error;
    EXPECT_FALSE(load_psf_font(testing::TempDir() + "host_no_font.psf", f.glyphs, &error));
    EXPECT_FALSE(error.empty());
    std::remove(plain.c_str());
    std::remove(packed.c_str());
}

}  // namespace

// PSF1 and PSF2 font files: header checks, glyph copy and the ASCII part of the Unicode
// table, with every read checked against the size of the file.
#include "host/internal/psf_font.h"

#include <zlib.h>

#include <cstring>
#include <vector>

namespace hvr {

namespace {

// Loads a console font into a 256-glyph table in two stages. load_psf_font reads the whole file
// into memory, up to this limit, and parse_psf_font validates it and merges it over the caller's
// font. Glyphs are first placed by number; then, if the file has a Unicode table, an ascii_map
// filled by the reader for that version moves printable ASCII to the glyphs listed for it. The
// result is built in a local copy, so the caller's table changes only on success.
constexpr size_t max_file_bytes = 4 << 20;

// Each byte is widened before shifting, since a top byte of 0x80 or more shifted by 24 would not
// fit a signed int.
uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Glyph numbers for ASCII 0x20..0x7E found in the table (-1: none).
struct ascii_map {
    int glyph[128];
    ascii_map() {
        for (int& g : glyph) {
            g = -1;
        }
    }
    // The first glyph that lists a character wins; later duplicates are ignored, as are codes
    // outside the printable range.
    void note(uint32_t code_point, size_t glyph_number) {
        if (code_point >= 0x20 && code_point < 0x7F && glyph[code_point] < 0) {
            glyph[code_point] = static_cast<int>(glyph_number);
        }
    }
};

// PSF1 table: per glyph, 16-bit values up to 0xFFFF; 0xFFFE starts sequences (skipped).
void read_psf1_table(const uint8_t* p, size_t size, size_t glyph_count, ascii_map* map) {
    size_t at = 0;
    // Needing two whole bytes at each step means a table that is cut short, or ends in an odd
    // byte, simply stops the scan. The bytes 41 00 FF FF note 'A' for the glyph and move on to the
    // next one.
    for (size_t g = 0; g < glyph_count && at + 2 <= size; ++g) {
        bool in_sequence = false;
        while (at + 2 <= size) {
            const uint32_t v = static_cast<uint32_t>(p[at]) | static_cast<uint32_t>(p[at + 1]) << 8;
            at += 2;
            if (v == 0xFFFF) {
                break;
            }
            if (v == 0xFFFE) {
                in_sequence = true;
            } else if (!in_sequence) {
                map->note(v, g);
            }
        }
    }
}

// PSF2 table: per glyph, UTF-8 characters up to 0xFF; 0xFE starts sequences (skipped).
// Only single-byte characters can be ASCII, so longer ones are stepped over.
void read_psf2_table(const uint8_t* p, size_t size, size_t glyph_count, ascii_map* map) {
    size_t at = 0;
    for (size_t g = 0; g < glyph_count && at < size; ++g) {
        bool in_sequence = false;
        while (at < size) {
            // UTF-8 never uses 0xFE or 0xFF, so the markers cannot be mistaken for text, and all
            // bytes of a longer character are 0x80 or above and fall through both tests.
            const uint8_t b = p[at++];
            if (b == 0xFF) {
                break;
            }
            if (b == 0xFE) {
                in_sequence = true;
            } else if (b < 0x80 && !in_sequence) {
                map->note(b, g);
            }
        }
    }
}

}  // namespace

bool parse_psf_font(const uint8_t* data, size_t size, uint8_t glyphs[font_8x8_bytes],
                    std::string* error) {
    size_t header = 0;
    size_t count = 0;
    size_t glyph_bytes = 0;
    bool has_table = false;
    int version = 0;
    if (size >= 4 && data[0] == 0x36 && data[1] == 0x04) {
        version = 1;
        header = 4;
        count = (data[2] & 0x01) ? 512 : 256;
        has_table = (data[2] & 0x06) != 0;
        glyph_bytes = data[3];
        // PSF1 glyphs are always 8 pixels wide, so the byte count of a glyph is also its height.
        if (glyph_bytes != 8) {
            *error = "not an 8 x 8 font (8 x " + std::to_string(glyph_bytes) + ")";
            return false;
        }
    } else if (size >= 4 && data[0] == 0x72 && data[1] == 0xB5 && data[2] == 0x4A &&
               data[3] == 0x86) {
        version = 2;
        if (size < 32) {
            *error = "truncated font header";
            return false;
        }
        header = le32(data + 8);
        has_table = (le32(data + 12) & 1) != 0;
        count = le32(data + 16);
        glyph_bytes = le32(data + 20);
        const uint32_t height = le32(data + 24);
        const uint32_t width = le32(data + 28);
        if (width != 8 || height != 8 || glyph_bytes != 8) {
            *error = "not an 8 x 8 font (" + std::to_string(width) + " x " +
                     std::to_string(height) + ")";
            return false;
        }
        // Keeping header within size stops the subtraction in the size check below from wrapping
        // around.
        if (header < 32 || header > size || count == 0 || count > 65536) {
            *error = "bad font header";
            return false;
        }
    } else {
        *error = "not a PSF font";
        return false;
    }
    // Dividing the space left, instead of multiplying the count, leaves no product to overflow;
    // glyph_bytes is 8 by now in both versions. A PSF1 file of 2052 bytes has 2048 after its
    // header, room for exactly 256 glyphs.
    if ((size - header) / glyph_bytes < count) {
        *error = "truncated font: " + std::to_string(count) + " glyphs announced";
        return false;
    }
    const uint8_t* glyph_data = data + header;
    uint8_t out[font_8x8_bytes];
    // Starting from the caller's glyphs keeps those the file does not reach: with 128 glyphs in
    // the file, codes 128 to 255 stay as they were.
    std::memcpy(out, glyphs, sizeof out);
    // Glyphs from 256 up have no code of their own and can be used only through the table.
    const size_t copied = count < 256 ? count : 256;
    std::memcpy(out, glyph_data, copied * 8);
    if (has_table) {
        ascii_map map;
        const size_t table_at = header + count * glyph_bytes;
        if (version == 1) {
            read_psf1_table(data + table_at, size - table_at, count, &map);
        } else {
            read_psf2_table(data + table_at, size - table_at, count, &map);
        }
        for (int c = 0x20; c < 0x7F; ++c) {
            const int g = map.glyph[c];
            if (g >= 0) {
                // The readers note only glyph numbers below count, so this read stays inside the
                // data checked above. If 'A' is listed for glyph 300, the 8 bytes at offset 2400
                // go to offset 520.
                std::memcpy(out + c * 8, glyph_data + static_cast<size_t>(g) * 8, 8);
            }
        }
    }
    std::memcpy(glyphs, out, sizeof out);
    return true;
}

bool load_psf_font(const std::string& path, uint8_t glyphs[font_8x8_bytes], std::string* error) {
    // zlib passes a file without a gzip header through unchanged, so plain fonts take the same
    // path.
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) {
        *error = "cannot open " + path;
        return false;
    }
    std::vector<uint8_t> data;
    uint8_t buffer[16384];
    int n = 0;
    while ((n = gzread(file, buffer, sizeof buffer)) > 0) {
        data.insert(data.end(), buffer, buffer + n);
        // The limit applies to the decompressed size, so a small file that expands enormously is
        // stopped within one buffer of it.
        if (data.size() > max_file_bytes) {
            gzclose(file);
            *error = path + ": too large for a font";
            return false;
        }
    }
    // gzread returns 0 at the end of the data and a negative number on failure, and both end the
    // loop.
    const bool read_error = n < 0;
    gzclose(file);
    if (read_error) {
        *error = "cannot read " + path;
        return false;
    }
    // An empty file arrives here with size 0 and is refused as not a PSF font before any byte is
    // read.
    if (!parse_psf_font(data.data(), data.size(), glyphs, error)) {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}

}  // namespace hvr

// 8 x 8 console fonts in PSF format (version 1 or 2, plain or gzip-compressed, as the
// Linux console fonts ship) for the --font option: 256 glyphs of 8 bytes, top row first,
// bit 7 leftmost, the layout of the BIOS font.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace hvr {

constexpr size_t font_8x8_bytes = 256 * 8;

// Takes the glyphs of a PSF font into `glyphs`, which holds the font to keep for codes
// the file has no glyph for. Glyph n is code n; when the file carries a Unicode table,
// the printable ASCII codes take the glyph listed for that character. False (glyphs
// untouched, *error set) for anything but a well-formed 8 x 8 font.
bool parse_psf_font(const uint8_t* data, size_t size, uint8_t glyphs[font_8x8_bytes],
                    std::string* error);

// Reads and parses a font file (gzip-compressed or not).
bool load_psf_font(const std::string& path, uint8_t glyphs[font_8x8_bytes], std::string* error);

}  // namespace hvr

// Turning the adapter's picture into screen colours: 6-bit DAC components to 8 bits,
// the 256-entry colour table, and an indexed page to 32-bit RGBA pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hvr {

// One DAC component (6 bits; higher bits ignored) as 8 bits: v x 255 / 63 rounded.
constexpr uint8_t dac_6_to_8(uint8_t v) {
    const unsigned c = v & 0x3Fu;
    return static_cast<uint8_t>((c * 255u + 31u) / 63u);
}

// The RGBA colour (bytes R, G, B, A = 255 in memory order) of every index; entries at
// and past `count` are opaque black.
void build_rgba_table(const uint8_t (*palette)[3], int count, uint32_t table[256]);

// Looks up `count` indexed pixels in the table into `out` (one 32-bit word each).
void indexed_to_rgba(const uint8_t* pixels, size_t count, const uint32_t table[256], uint32_t* out);

// The window's converter: two pixels at a time through a table of every pair of indexes
// (512 KiB), rebuilt only when the palette changes, which it seldom does.
struct rgba_converter {
    std::vector<uint64_t> pairs;  // RGBA of index i then index j at i + 256 j
    uint8_t palette[256][3] = {};
    int palette_size = -1;  // -1: no table yet
};

// Converts `count` pixels with the given palette (as build_rgba_table) into `out`.
void convert_to_rgba(rgba_converter* c, const uint8_t* pixels, size_t count,
                     const uint8_t (*palette)[3], int palette_size, uint32_t* out);

}  // namespace hvr

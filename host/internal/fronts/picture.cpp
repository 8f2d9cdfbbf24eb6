// Indexed pictures to RGBA: the colour table and the per-pixel look-up.
#include "host/internal/fronts/picture.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace hvr {

void build_rgba_table(const uint8_t (*palette)[3], int count, uint32_t table[256]) {
    for (int i = 0; i < 256; ++i) {
        uint8_t rgba[4] = {0, 0, 0, 255};
        if (palette != nullptr && i < count) {
            rgba[0] = dac_6_to_8(palette[i][0]);
            rgba[1] = dac_6_to_8(palette[i][1]);
            rgba[2] = dac_6_to_8(palette[i][2]);
        }
        std::memcpy(&table[i], rgba, 4);
    }
}

void indexed_to_rgba(const uint8_t* pixels, size_t count, const uint32_t table[256],
                     uint32_t* out) {
    size_t i = 0;
    // Four at a time: one 32-bit load gives four indexes.
    for (; i + 4 <= count; i += 4) {
        uint32_t four = 0;
        std::memcpy(&four, pixels + i, 4);
        uint8_t b[4];
        std::memcpy(b, &four, 4);
        out[i] = table[b[0]];
        out[i + 1] = table[b[1]];
        out[i + 2] = table[b[2]];
        out[i + 3] = table[b[3]];
    }
    for (; i < count; ++i) {
        out[i] = table[pixels[i]];
    }
}

namespace {

// The look-up proper, kept out of line so that its loop has the registers to itself
// (inlined, the compiler spills the pointers it walks).
[[gnu::noinline]] void convert_pixels(const uint64_t* pairs, const uint8_t* pixels, size_t count,
                                      uint32_t* out) {
    size_t i = 0;
    // Eight indexes in one load. Drawn pictures are mostly runs of one colour: eight equal
    // indexes are one colour stored eight times (a loop the compiler turns into wide
    // stores); any other eight go through the pair table, 16 bits of the load a pair.
    for (; i + 8 <= count; i += 8) {
        uint64_t e = 0;
        std::memcpy(&e, pixels + i, 8);
        if (e == (e & 0xFF) * 0x0101010101010101u) {
            uint32_t colour = 0;
            std::memcpy(&colour, &pairs[e & 0xFF], 4);
            for (size_t k = 0; k < 8; ++k) {
                out[i + k] = colour;
            }
            continue;
        }
        if constexpr (std::endian::native == std::endian::little) {
            const uint64_t a = pairs[e & 0xFFFF];
            const uint64_t b = pairs[(e >> 16) & 0xFFFF];
            const uint64_t d = pairs[(e >> 32) & 0xFFFF];
            const uint64_t f = pairs[e >> 48];
            std::memcpy(out + i, &a, 8);
            std::memcpy(out + i + 2, &b, 8);
            std::memcpy(out + i + 4, &d, 8);
            std::memcpy(out + i + 6, &f, 8);
        } else {
            for (size_t k = 0; k < 8; ++k) {
                std::memcpy(out + i + k, &pairs[pixels[i + k]], 4);
            }
        }
    }
    for (; i < count; ++i) {
        std::memcpy(out + i, &pairs[pixels[i]], 4);
    }
}

}  // namespace

void convert_to_rgba(rgba_converter* c, const uint8_t* pixels, size_t count,
                     const uint8_t (*palette)[3], int palette_size, uint32_t* out) {
    const int colours = palette != nullptr ? std::clamp(palette_size, 0, 256) : 0;
    const size_t bytes = static_cast<size_t>(colours) * 3;
    if (c->pairs.empty() || c->palette_size != colours ||
        (bytes != 0 && std::memcmp(c->palette, palette, bytes) != 0)) {
        uint32_t table[256];
        build_rgba_table(palette, colours, table);
        c->pairs.resize(65536);
        for (size_t j = 0; j < 256; ++j) {
            for (size_t i = 0; i < 256; ++i) {
                const uint32_t two[2] = {table[i], table[j]};
                std::memcpy(&c->pairs[i + 256 * j], two, 8);
            }
        }
        std::memset(c->palette, 0, sizeof c->palette);
        if (bytes != 0) {
            std::memcpy(c->palette, palette, bytes);
        }
        c->palette_size = colours;
    }
    convert_pixels(c->pairs.data(), pixels, count, out);
}

}  // namespace hvr

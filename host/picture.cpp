// Indexed pictures to RGBA: the colour table and the per-pixel look-up.
#include "host/picture.h"

#include <cstring>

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

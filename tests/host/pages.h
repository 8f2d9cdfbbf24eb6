// The four test pages of host_pageshow and their palette, shared by the program that
// shows them and the tests that check the frames.
#pragma once

#include <cstdint>

// Each page a different pattern, in its own range of colours.

using namespace hvr;

inline uint8_t page_pixel(int page, int x, int y) {
    switch (page) {
        case 0:
            return static_cast<uint8_t>(y / 4);  // bands down the page
        case 1:
            return static_cast<uint8_t>(64 + x / 8);  // bands across
        case 2:
            return static_cast<uint8_t>(128 + ((x / 8 + y / 8) & 1) * 20 + x / 40);  // checks
        default:
            return static_cast<uint8_t>(192 + ((x + 2 * y) / 16) % 60);  // diagonals
    }
}

// The 6-bit DAC colour of index i: red steps with every index.
inline void page_colour(int i, uint8_t rgb[3]) {
    rgb[0] = static_cast<uint8_t>(i & 63);
    rgb[1] = static_cast<uint8_t>((i * 7) & 63);
    rgb[2] = static_cast<uint8_t>(63 - (i >> 2));
}

// Page p starts at this offset of the unchained video memory.
inline uint16_t page_start(int page) {
    return static_cast<uint16_t>(page * 0x4000);
}

// The 640 x 480 16-colour test picture: one-pixel lines and small squares. (Named apart
// from the BGI library's own bgi_pixel, which a program linking pc/ also has.)
inline uint8_t bgi_test_pixel(int x, int y) {
    if (x % 7 == 0) {
        return 15;
    }
    return static_cast<uint8_t>(((x / 5) + (y / 3)) % 15);
}

inline void bgi_test_colour(int i, uint8_t rgb[3]) {
    rgb[0] = static_cast<uint8_t>((i * 4) & 63);
    rgb[1] = static_cast<uint8_t>((63 - i * 4) & 63);
    rgb[2] = static_cast<uint8_t>((i * 13) & 63);
}

// Shared fixture for the display core tests: a freshly reset PC in the unchained mode,
// and read-back of pixels and whole pages from the emulated adapter's planes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "display/lines.h"
#include "display/vga.h"
#include "pc/pc.h"
#include "pc/vga_adapter.h"

// The four planes of video memory at one byte offset, plane p in byte p.

using namespace hvr;

inline uint32_t plane_word(uint32_t offset) {
    return vga_plane_word(static_cast<uint16_t>(offset));
}

// Pixel (x, y) of a page, read straight from the planes (does not touch the latches).
inline uint8_t pixel(int page, int x, int y) {
    uint32_t word = plane_word(static_cast<uint32_t>(page * 16000 + y * 80 + x / 4));
    return static_cast<uint8_t>(word >> (8 * (x & 3)));
}

// A whole page as 320 x 200 bytes in row order.
inline std::vector<uint8_t> page_image(int page) {
    std::vector<uint8_t> image(64000);
    for (int y = 0; y < 200; y++) {
        for (int x = 0; x < 320; x++) {
            image[static_cast<size_t>(y * 320 + x)] = pixel(page, x, y);
        }
    }
    return image;
}

// All 65536 words of video memory.
inline std::vector<uint32_t> all_memory() {
    std::vector<uint32_t> words(65536);
    for (uint32_t o = 0; o < 65536; o++) {
        words[o] = plane_word(o);
    }
    return words;
}

// Writes one pixel in the normal state through the map mask, as a program would.
inline void put_pixel(int page, int x, int y, uint8_t value) {
    outpw(0x3C4, static_cast<uint16_t>(((1 << (x & 3)) << 8) | 0x02));
    vmem_write(static_cast<uint16_t>(page * 16000 + y * 80 + x / 4), value);
    outpw(0x3C4, 0x0F02);
}

// Fills a page with a pattern in which neighbouring pixels differ.
inline void fill_pattern(int page, uint32_t seed) {
    for (int y = 0; y < 200; y++) {
        for (int x = 0; x < 320; x++) {
            uint32_t v = (static_cast<uint32_t>(x) * 7u + static_cast<uint32_t>(y) * 13u + seed) *
                         2654435761u;
            put_pixel(page, x, y, static_cast<uint8_t>(v >> 24));
        }
    }
}

// True when the graphics controller bit mask is 0xFF and the sequencer index is on the
// map mask: the normal write state the routines leave behind.
inline bool normal_state() {
    uint8_t seq_index = inp(0x3C4);
    outp(0x3CE, 0x08);
    uint8_t bit_mask = inp(0x3CF);
    return seq_index == 0x02 && bit_mask == 0xFF;
}

class VideoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pc_reset();
        set_gmode();
        set_drawpage(0);
        set_vpage(0);
        xcpline = 0;
        xcpcol = 0;
        l_clip = 0;
        r_clip = 319;
        t_clip = 0;
        b_clip = 199;
    }
};

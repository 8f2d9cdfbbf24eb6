// Shared by the fill and glue tests: a freshly reset PC in the unchained mode, pixel
// read-back from the emulated planes, and pixel sets to compare what was painted.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "display/display.h"
#include "pc/pc.h"
#include "pc/vga_adapter.h"

using namespace hvr;

namespace fill_test {

using Pixel = std::pair<int, int>;  // (x, y)
using PixelSet = std::set<Pixel>;

// Pixel (x, y) of a page, straight from the planes (the latches are not touched).
inline uint8_t pixel(int page, int x, int y) {
    const uint32_t word = vga_plane_word(static_cast<uint16_t>(page * 16000 + y * 80 + (x >> 2)));
    return static_cast<uint8_t>(word >> (8 * (x & 3)));
}

// The pixels of a page that differ from `background`.
inline PixelSet painted(int page, uint8_t background = 0) {
    PixelSet s;
    for (int y = 0; y < 200; y++) {
        for (int x = 0; x < 320; x++) {
            if (pixel(page, x, y) != background) {
                s.insert({x, y});
            }
        }
    }
    return s;
}

// Every word of video memory.
inline std::vector<uint32_t> all_memory() {
    std::vector<uint32_t> words(65536);
    for (uint32_t o = 0; o < 65536; o++) {
        words[o] = vga_plane_word(static_cast<uint16_t>(o));
    }
    return words;
}

// Columns x0..x1 of rows y0..y1, inclusive.
inline PixelSet rect(int x0, int y0, int x1, int y1) {
    PixelSet s;
    for (int y = y0; y <= y1; y++) {
        for (int x = x0; x <= x1; x++) {
            s.insert({x, y});
        }
    }
    return s;
}

// Fresh machine, unchained mode, page 0 drawn and shown, default clip window, the
// latched-colour state that the engines expect.
class FillTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pc_reset();
        set_gmode();
        set_drawpage(0);
        set_vpage(0);
        l_clip = 0;
        r_clip = 319;
        t_clip = 0;
        b_clip = 199;
        wireframe = 0;
        setup_hdwe();
    }
    void TearDown() override {
        l_clip = 0;
        r_clip = 319;
        t_clip = 0;
        b_clip = 199;
        wireframe = 0;
    }
    // Clears a page to 0 and comes back to the latched state.
    static void clear(int page) {
        clr_page(page, 0);
        setup_hdwe();
    }
};

}  // namespace fill_test

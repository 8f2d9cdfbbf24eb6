// BIOS video services: mode set (13h and text mode 3), one DAC register set and read, and
// the default palette that a mode set loads.
#include "pc/internal/pc_internal.h"
#include "pc/pc.h"
#include "pc/vga_adapter.h"

namespace hvr {

namespace pc_internal {

namespace {

// The sixteen standard colours, as 6-bit red, green, blue.
constexpr uint8_t standard_colours[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

constexpr uint8_t grey_ramp[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// Five intensity steps (lowest to highest) for each brightness and saturation of the
// colour wheel: three brightnesses, three saturations each.
constexpr uint8_t wheel_steps[9][5] = {
    {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
};

void set_entry(int i, uint8_t r, uint8_t g, uint8_t b) {
    vga.dac[i][0] = r & 0x3F;
    vga.dac[i][1] = g & 0x3F;
    vga.dac[i][2] = b & 0x3F;
}

}  // namespace

// Entries 0-15 standard colours, 16-31 greys, 32-247 a 24-hue wheel at three
// brightnesses and three saturations, 248-255 black.
void load_default_palette() {
    for (int i = 0; i < 16; ++i) {
        set_entry(i, standard_colours[i][0], standard_colours[i][1], standard_colours[i][2]);
        set_entry(16 + i, grey_ramp[i], grey_ramp[i], grey_ramp[i]);
    }
    int entry = 32;
    for (const auto& v : wheel_steps) {
        // Around the wheel: blue, magenta, red, yellow, green, cyan, back towards blue.
        for (int h = 0; h < 24; ++h) {
            int seg = h / 4;
            int step = h % 4;
            uint8_t up = v[step];
            uint8_t down = v[4 - step];
            uint8_t lo = v[0];
            uint8_t hi = v[4];
            uint8_t r = 0, g = 0, b = 0;
            switch (seg) {
                case 0:
                    r = up, g = lo, b = hi;
                    break;
                case 1:
                    r = hi, g = lo, b = down;
                    break;
                case 2:
                    r = hi, g = up, b = lo;
                    break;
                case 3:
                    r = down, g = hi, b = lo;
                    break;
                case 4:
                    r = lo, g = hi, b = up;
                    break;
                default:
                    r = lo, g = down, b = hi;
                    break;
            }
            set_entry(entry++, r, g, b);
        }
    }
    for (; entry < 256; ++entry) {
        set_entry(entry, 0, 0, 0);
    }
    vga.dirty = true;
}

}  // namespace pc_internal

void bios_set_mode(int mode) {
    int base = mode & 0x7F;
    bool keep_memory = (mode & 0x80) != 0;  // as the BIOS does: bit 7 skips the clear
    if (base == 0x13) {
        pc_internal::vga_enter_mode13(!keep_memory);
        pc_internal::load_default_palette();
        pc_internal::present_mode_changed(vga_page_width, vga_page_height);
    } else if (base == 3) {
        pc_internal::vga_enter_text_mode();
        pc_internal::load_default_palette();
        pc_internal::present_mode_changed(0, 0);
    }
}

int bios_get_mode() {
    return pc_internal::vga.mode;
}

void bios_set_dac(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
    pc_internal::set_entry(index, r, g, b);
    pc_internal::vga.dirty = true;
}

void bios_get_dac(uint8_t index, uint8_t* r, uint8_t* g, uint8_t* b) {
    if (r != nullptr) {
        *r = pc_internal::vga.dac[index][0];
    }
    if (g != nullptr) {
        *g = pc_internal::vga.dac[index][1];
    }
    if (b != nullptr) {
        *b = pc_internal::vga.dac[index][2];
    }
}

}  // namespace hvr

// The VGA's DAC: the read and write index ports and the data port that steps through red,
// green and blue of one entry after another (a full entry written marks the picture
// changed).
#include <cstring>

#include "pc/internal/pc_internal.h"

namespace hvr {

namespace pc_internal {

namespace {

void dac_write_data(uint8_t value) {
    vga.dac_pending[vga.dac_write_component] = value & 0x3F;
    if (++vga.dac_write_component == 3) {
        vga.dac_write_component = 0;
        std::memcpy(vga.dac[vga.dac_write_index], vga.dac_pending, 3);
        ++vga.dac_write_index;
        vga.dirty = true;
    }
}

uint8_t dac_read_data() {
    uint8_t v = vga.dac[vga.dac_read_index][vga.dac_read_component];
    if (++vga.dac_read_component == 3) {
        vga.dac_read_component = 0;
        ++vga.dac_read_index;
    }
    return v;
}

}  // namespace

void vga_dac_write_port(uint16_t port, uint8_t value) {
    switch (port) {
        case 0x3C7:
            vga.dac_read_index = value;
            vga.dac_read_component = 0;
            vga.dac_state = 3;
            break;
        case 0x3C8:
            vga.dac_write_index = value;
            vga.dac_write_component = 0;
            vga.dac_state = 0;
            break;
        case 0x3C9:
            dac_write_data(value);
            break;
        default:
            break;
    }
}

uint8_t vga_dac_read_port(uint16_t port) {
    switch (port) {
        case 0x3C7:
            return vga.dac_state;
        case 0x3C8:
            return vga.dac_write_index;
        case 0x3C9:
            return dac_read_data();
        default:
            return 0xFF;
    }
}

}  // namespace pc_internal

}  // namespace hvr

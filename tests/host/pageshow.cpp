// Test program: sets the unchained 320 x 200 mode with port writes, fills four pages
// with different patterns and shows each in turn for a quarter of a second.
#include <cstdint>

#include "host/host.h"
#include "pc/pc.h"
#include "tests/host/pages.h"

using namespace hvr;

int main(int argc, char** argv) {
    host_init(argc, argv, "pageshow");
    bios_set_mode(0x13);
    outpw(0x3C4, 0x0604);  // sequencer memory mode: chain-4 off, odd/even off
    outpw(0x3D4, 0x0014);  // underline location: doubleword addressing off
    outpw(0x3D4, 0xE317);  // CRT mode control: byte addressing
    for (int i = 0; i < 256; ++i) {
        uint8_t rgb[3];
        page_colour(i, rgb);
        bios_set_dac(static_cast<uint8_t>(i), rgb[0], rgb[1], rgb[2]);
    }
    for (int page = 0; page < 4; ++page) {
        for (int plane = 0; plane < 4; ++plane) {
            outpw(0x3C4, static_cast<uint16_t>(((1 << plane) << 8) | 0x02));  // map mask
            for (int y = 0; y < 200; ++y) {
                for (int x = plane; x < 320; x += 4) {
                    vmem_write(static_cast<uint16_t>(page_start(page) + y * 80 + x / 4),
                               page_pixel(page, x, y));
                }
            }
        }
    }
    for (int page = 0; page < 4; ++page) {
        const uint16_t start = page_start(page);
        outpw(0x3D4, static_cast<uint16_t>((start & 0xFF) << 8 | 0x0D));
        outpw(0x3D4, static_cast<uint16_t>((start & 0xFF00) | 0x0C));
        delay_ms(250);
    }
    bios_set_mode(3);
    return 0;
}

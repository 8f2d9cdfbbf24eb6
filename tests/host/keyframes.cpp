// Test program in the manner of the viewer: polls for keys, and for each key draws the
// next of pages 0, 1, 2 in the key's character as colour and shows it; for p it draws a
// box onto the page on show instead, as a pop-up is drawn, and waits. Ends on Esc.
#include <cstdint>

#include "host/host.h"
#include "pc/pc.h"

using namespace hvr;

int main(int argc, char** argv) {
    host_init(argc, argv, "keyframes");
    bios_set_mode(0x13);
    outpw(0x3C4, 0x0604);
    outpw(0x3D4, 0x0014);
    outpw(0x3D4, 0xE317);
    outpw(0x3C4, 0x0F02);  // all four planes
    int page = 0;
    for (;;) {
        if (!bios_key_ready()) {
            continue;
        }
        const uint16_t key = bios_read_key();
        if (key == 0x011B) {
            break;
        }
        if (key == 0x1970) {
            // The top 20 rows of the visible page in colour 'p'.
            vmem_fill(static_cast<uint16_t>(page * 0x4000), 'p', 20 * 80);
            delay_ms(10);
            continue;
        }
        page = (page + 1) % 3;
        const uint16_t start = static_cast<uint16_t>(page * 0x4000);
        vmem_fill(start, static_cast<uint8_t>(key & 0xFF), 16000);
        outpw(0x3D4, static_cast<uint16_t>((start & 0xFF00) | 0x0C));
    }
    bios_set_mode(3);
    return 0;
}

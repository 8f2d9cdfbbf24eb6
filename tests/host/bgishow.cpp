// Test program: shows one 640 x 480 16-colour picture the way the BGI library's
// framebuffer reaches the display, for a quarter of a second.
#include <cstdint>
#include <vector>

#include "host/host.h"
#include "pc/pc.h"
#include "pc/vga_adapter.h"
#include "tests/host/pages.h"

using namespace hvr;

int main(int argc, char** argv) {
    host_init(argc, argv, "bgishow");
    std::vector<uint8_t> pixels(640 * 480);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            pixels[static_cast<size_t>(y * 640 + x)] = bgi_test_pixel(x, y);
        }
    }
    uint8_t palette[16][3];
    for (int i = 0; i < 16; ++i) {
        bgi_test_colour(i, palette[i]);
    }
    pc_frame frame;
    frame.pixels = pixels.data();
    frame.width = 640;
    frame.height = 480;
    frame.palette = palette;
    frame.palette_size = 16;
    pc_display().set_mode(640, 480);
    pc_display().present(frame, false);
    delay_ms(250);
    pc_display().set_mode(0, 0);
    return 0;
}

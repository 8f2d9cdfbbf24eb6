// Test program: enters the 320 x 200 graphics mode and prints every key it reads (key
// word and shift state) and the mouse after it, until Esc; its exit handler says so.
#include <cstdio>
#include <cstdlib>

#include "host/host.h"
#include "pc/pc.h"

using namespace hvr;

namespace {

void leave() {
    bios_set_mode(3);
    std::printf("exit handler\n");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    host_init(argc, argv, "keyshow");
    bios_set_mode(0x13);
    std::atexit(leave);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        const uint16_t key = bios_read_key();
        int x = 0;
        int y = 0;
        int buttons = 0;
        mouse_status(&x, &y, &buttons);
        std::printf("%04X %02X %d %d %d\n", key, bios_shift_state(), x, y, buttons);
        std::fflush(stdout);
        if (key == 0x011B) {
            return 0;
        }
    }
}

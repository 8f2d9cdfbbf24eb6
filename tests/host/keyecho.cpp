// Test program: prints every key it reads (key word, shift state, milliseconds since
// start) until Esc.
#include <chrono>
#include <cstdio>

#include "host/host.h"
#include "pc/pc.h"

using namespace hvr;

int main(int argc, char** argv) {
    host_init(argc, argv, "keyecho");
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const uint16_t key = bios_read_key();
        const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - start)
                                 .count();
        std::printf("%04X %02X %lld\n", key, bios_shift_state(), ms);
        std::fflush(stdout);
        if (key == 0x011B) {
            return 0;
        }
    }
}

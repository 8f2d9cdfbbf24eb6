// Test program: prints the first row of the BIOS font's glyph for 'A' (in hex).
#include <cstdio>

#include "host/host.h"
#include "pc/pc.h"

using namespace hvr;

int main(int argc, char** argv) {
    host_init(argc, argv, "fontdump");
    std::printf("%02X\n", bios_font_8x8()['A' * 8]);
    return 0;
}

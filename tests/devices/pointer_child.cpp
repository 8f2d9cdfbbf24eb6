// A program for the serial pointer test: a device on a pseudo-terminal answers the
// request letter with half a packet and then falls silent, so pointer_read must end the
// program with its read error.
#include <cstdio>

#include "devices/devices.h"
#include "host/internal/peripherals/serial_termios.h"
#include "pc/pc.h"
#include "tests/devices/pty_pair.h"

using namespace hvr;

int main() {
    pty_pair pty;
    if (!pty.ok()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 2;
    }
    std::string error;
    auto port = open_serial_termios(pty.slave_path, &error);
    if (!port) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    pc_set_time_scale(10.0);  // the BIOS's one-second time-out lasts 0.1 s
    pc_set_serial(port.get());
    POINTER p;
    pointer_init(1, &p);
    if (pty.read_byte() != 'C') {
        return 3;
    }
    pty.write_bytes({0x42, 0xA0, 0x01, 0x02, 0x03});
    pointer_read(&p);
    std::printf("pointer_read returned\n");
    return 0;
}

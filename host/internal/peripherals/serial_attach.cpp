// Attaches the termios serial backend named by --serial to the emulated PC.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "host/internal/peripherals/serial_termios.h"
#include "pc/pc.h"

namespace hvr {

namespace {

std::unique_ptr<serial_termios> attached;

void release_serial() {
    pc_set_serial(nullptr);
    // An interrupt handler that was using the port has finished once the lock is ours.
    disable_interrupts();
    enable_interrupts();
    attached.reset();
}

}  // namespace

void host_attach_serial(const std::string& path) {
    if (path.empty() || attached) {
        return;
    }
    std::string error;
    attached = open_serial_termios(path, &error);
    if (!attached) {
        std::fprintf(stderr, "%s: the serial port stays unconnected\n", error.c_str());
        return;
    }
    pc_set_serial(attached.get());
    std::atexit(release_serial);
}

}  // namespace hvr

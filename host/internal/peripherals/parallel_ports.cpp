// Direct parallel port access through ioperm and in/out instructions (x86 only).
#include "host/internal/peripherals/parallel_ports.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
// Reaches the three registers of a parallel port with x86 in and out instructions. open has the
// kernel grant the port range through ioperm, and only then creates the object, whose methods use
// base_, base_ + 1 and base_ + 2 until the destructor withdraws the grant. On other machines open
// fails with a message, and the remaining methods are stubs that keep the class compiling.
#define PARALLEL_PORTS_AVAILABLE 1
#else
#define PARALLEL_PORTS_AVAILABLE 0
#endif

namespace hvr {

std::unique_ptr<parallel_ports> parallel_ports::open(uint16_t base, std::string* error) {
    char where[16];
    std::snprintf(where, sizeof where, "0x%X", base);
#if PARALLEL_PORTS_AVAILABLE
    if (ioperm(base, 3, 1) != 0) {
        // Saved at once, since building the message may change errno.
        const int e = errno;
        if (e == EPERM) {
            *error = std::string("glove: direct access to port ") + where +
                     " needs root (ioperm: " + std::strerror(e) + "); try --glove ppdev";
        } else {
            *error = std::string("glove: direct access to port ") + where +
                     " failed (ioperm: " + std::strerror(e) + ")";
        }
        return nullptr;
    }
    return std::unique_ptr<parallel_ports>(new parallel_ports(base));
#else
    *error = std::string("glove: direct access to port ") + where +
             " exists only on x86 machines; try --glove ppdev";
    return nullptr;
#endif
}

parallel_ports::~parallel_ports() {
#if PARALLEL_PORTS_AVAILABLE
    // Covers the same three ports as the grant in open; the two ranges must change together.
    ioperm(base_, 3, 0);
#endif
}

void parallel_ports::write_data(uint8_t value) {
#if PARALLEL_PORTS_AVAILABLE
    outb(value, base_);  // value first: the Linux argument order
#else
    (void)value;
#endif
}

uint8_t parallel_ports::read_status() {
#if PARALLEL_PORTS_AVAILABLE
    // For base 0x378 this is port 0x379.
    return inb(static_cast<uint16_t>(base_ + 1));
#else
    return 0xFF;
#endif
}

void parallel_ports::write_control(uint8_t value) {
#if PARALLEL_PORTS_AVAILABLE
    outb(value, static_cast<uint16_t>(base_ + 2));
#else
    (void)value;
#endif
}

}  // namespace hvr

// The port bus: byte and word writes and byte reads dispatched by port number.
#include "pc/internal/pc_internal.h"
#include "pc/pc.h"

namespace hvr {

namespace {

using pc_internal::vga;

bool is_pit(uint16_t port) {
    return port >= 0x40 && port <= 0x43;
}

bool is_pic(uint16_t port) {
    return port == 0x20 || port == 0x21;
}

// Byte writes to every port but the sequencer and graphics controller pairs.
[[gnu::noinline]] void write_other_port(uint16_t port, uint8_t value) {
    if (pc_internal::vga_owns_port(port)) {
        pc_internal::vga_write_port(port, value);
    } else if (is_pit(port)) {
        pc_internal::ensure_timer_thread();
        pc_internal::pit_write(port, value);
    } else if (is_pic(port)) {
        pc_internal::pic_write(port, value);
    } else if (pc_internal::port_devices_own_port(port)) {
        pc_internal::port_devices_write_port(port, value);
    }
}

[[gnu::noinline]] void write_other_pair(uint16_t port, uint8_t low, uint8_t high) {
    if (pc_internal::vga_owns_port(port)) {
        pc_internal::vga_write_port_pair(port, low, high);
        return;
    }
    outp(port, low);
    outp(static_cast<uint16_t>(port + 1), high);
}

}  // namespace

// outp and outpw start on a cache line: their in-place paths are a few short blocks that the
// fill engines run for nearly every span, and where the link happens to put them would
// otherwise decide whether those blocks share one fetch window.
[[gnu::aligned(64)]] void outp(uint16_t port, uint8_t value) {
    // The fill engines' ports first, handled in place: sequencer and graphics controller
    // index and data (program's thread only, plain stores). Everything else goes through
    // the full dispatch, out of line so that this path needs no stack frame.
    if (port == 0x3C5) {  // the map mask, written for nearly every span
        pc_internal::vga_seq_write(vga.seq_index, value);
        return;
    }
    switch (port) {
        case 0x3C4:
            vga.seq_index = value;
            return;
        case 0x3CE:
            vga.gc_index = value;
            return;
        case 0x3CF:
            pc_internal::vga_gc_write(vga.gc_index, value);
            return;
        default:
            write_other_port(port, value);
            return;
    }
}

[[gnu::aligned(64)]] void outpw(uint16_t port, uint16_t value) {
    uint8_t low = static_cast<uint8_t>(value & 0xFF);
    uint8_t high = static_cast<uint8_t>(value >> 8);
    switch (port) {
        case 0x3C4:
            vga.seq_index = low;
            pc_internal::vga_seq_write(low, high);
            return;
        case 0x3CE:
            vga.gc_index = low;
            pc_internal::vga_gc_write(low, high);
            return;
        default:
            write_other_pair(port, low, high);
            return;
    }
}

uint8_t inp(uint16_t port) {
    if (pc_internal::vga_owns_port(port)) {
        return pc_internal::vga_read_port(port);
    }
    if (is_pit(port)) {
        return pc_internal::pit_read(port);
    }
    if (is_pic(port)) {
        return pc_internal::pic_read(port);
    }
    if (pc_internal::port_devices_own_port(port)) {
        return pc_internal::port_devices_read_port(port);
    }
    return 0xFF;  // nothing answers: the bus floats high
}

}  // namespace hvr

// The VGA adapter's port decode: the ports it answers, and each byte or index/data pair
// written or read handed to its register group. The sequencer, graphics controller,
// miscellaneous output and PEL mask are decoded here (their data writes are inline in the
// internal header); the CRT controller, input status and DAC have files of their own.
#include "pc/internal/pc_internal.h"

namespace hvr {

namespace pc_internal {

bool vga_owns_port(uint16_t port) {
    return (port >= 0x3C0 && port <= 0x3CF) || (port >= 0x3D4 && port <= 0x3DA);
}

void vga_write_port(uint16_t port, uint8_t value) {
    switch (port) {
        case 0x3C2:
            vga.misc_output = value;
            break;
        case 0x3C4:
            vga.seq_index = value;
            break;
        case 0x3C5:
            vga_seq_write(vga.seq_index, value);
            break;
        case 0x3C6:
            vga.pel_mask = value;
            break;
        case 0x3C7:
        case 0x3C8:
        case 0x3C9:
            vga_dac_write_port(port, value);
            break;
        case 0x3CE:
            vga.gc_index = value;
            break;
        case 0x3CF:
            vga_gc_write(vga.gc_index, value);
            break;
        case 0x3D4:
            vga.crtc_index.store(value, std::memory_order_relaxed);
            break;
        case 0x3D5:
            vga_crtc_write(vga.crtc_index.load(std::memory_order_relaxed), value);
            break;
        default:
            break;  // attribute controller and the rest: accepted, not modelled
    }
}

void vga_write_port_pair(uint16_t port, uint8_t index, uint8_t value) {
    switch (port) {
        case 0x3C4:
            vga.seq_index = index;
            vga_seq_write(index, value);
            break;
        case 0x3CE:
            vga.gc_index = index;
            vga_gc_write(index, value);
            break;
        case 0x3D4:
            vga.crtc_index.store(index, std::memory_order_relaxed);
            vga_crtc_write(index, value);
            break;
        default:
            vga_write_port(port, index);
            vga_write_port(static_cast<uint16_t>(port + 1), value);
            break;
    }
}

uint8_t vga_read_port(uint16_t port) {
    switch (port) {
        case 0x3C4:
            return vga.seq_index;
        case 0x3C5:
            return vga.seq[vga.seq_index & 7];
        case 0x3C6:
            return vga.pel_mask;
        case 0x3C7:
        case 0x3C8:
        case 0x3C9:
            return vga_dac_read_port(port);
        case 0x3CC:
            return vga.misc_output;
        case 0x3CE:
            return vga.gc_index;
        case 0x3CF:
            return vga.gc[vga.gc_index & 15];
        case 0x3D4:
            return vga.crtc_index.load(std::memory_order_relaxed);
        case 0x3D5:
            return vga.crtc[vga.crtc_index.load(std::memory_order_relaxed) & 31].load(
                std::memory_order_relaxed);
        case 0x3DA: {
            uint8_t status = vga_input_status();
            present_point(pump_reason::retrace);
            return status;
        }
        default:
            return 0xFF;
    }
}

}  // namespace pc_internal

}  // namespace hvr

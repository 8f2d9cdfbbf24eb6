// The VGA's CRT controller and input status register: the data writes (the start address
// registers make a page flip for the present points), the start address they hold, and the
// retrace and blanking bits of input status 1 from the PC's clock.
#include "pc/internal/pc_internal.h"

namespace hvr {

namespace pc_internal {

void vga_crtc_write(uint8_t index, uint8_t value) {
    vga.crtc[index & 31].store(value, std::memory_order_relaxed);
    if ((index & 31) == crtc_start_low) {
        start_address_written(false);
    } else if ((index & 31) == crtc_start_high) {
        start_address_written(true);
    }
}

uint16_t vga_start() {
    return static_cast<uint16_t>((vga.crtc[crtc_start_high].load(std::memory_order_relaxed) << 8) |
                                 vga.crtc[crtc_start_low].load(std::memory_order_relaxed));
}

// Input status 1: bit 3 vertical retrace, bit 0 display disabled (either blanking).
uint8_t vga_input_status() {
    int64_t t = now_ns();
    // 70 Hz frames of 449 lines. Bit 3 covers the whole vertical blanking interval (45
    // lines, 1.4 ms) rather than the 2-line sync pulse alone, so that a program polling
    // it does not miss a retrace when its thread is briefly descheduled.
    constexpr int64_t frame_ns = 1000000000 / 70;
    constexpr int64_t line_ns = frame_ns / 449;
    int64_t in_frame = t % frame_ns;
    int64_t line = in_frame / line_ns;
    uint8_t status = 0;
    if (line < 45) {
        status |= 0x08;
    }
    bool blank = line < 45 || (in_frame % line_ns) > line_ns * 4 / 5;
    if (blank) {
        status |= 0x01;
    }
    return status;
}

}  // namespace pc_internal

}  // namespace hvr

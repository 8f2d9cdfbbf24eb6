// The VGA adapter's one instance: its state at power-on and the register sets of the two
// modes the BIOS sets (mode 13h and 80 x 25 text).
#include <cstring>

#include "pc/internal/pc_internal.h"

namespace hvr {

namespace pc_internal {

// Mode changes and power-on all work on this one shared object. Power-on clears memory and
// registers, loads the palette and ends by entering text mode. Both mode functions program the
// sequencer, graphics controller and CRTC, then record the mode number and set dirty.
vga_adapter vga;

void vga_power_on() {
    std::memset(vga.mem, 0, sizeof vga.mem);
    vga.latch = 0;
    vga.seq_index = 0;
    std::memset(vga.seq, 0, sizeof vga.seq);
    vga.gc_index = 0;
    std::memset(vga.gc, 0, sizeof vga.gc);
    vga.crtc_index.store(0, std::memory_order_relaxed);
    // The CRTC registers are atomics, so they are cleared one by one rather than with memset.
    for (auto& r : vga.crtc) {
        r.store(0, std::memory_order_relaxed);
    }
    load_default_palette();
    vga.dac_read_index = vga.dac_write_index = 0;
    vga.dac_read_component = vga.dac_write_component = 0;
    std::memset(vga.dac_pending, 0, sizeof vga.dac_pending);
    vga.dac_state = 0;
    // The mask is and-ed with each pixel's palette index, so zero here would show every pixel as
    // colour 0.
    vga.pel_mask = 0xFF;
    vga.misc_output = 0x63;
    // Comes after the clearing above, which would wipe the CRTC values stored by this call.
    vga_enter_text_mode();
    vga.dirty = true;
}

void vga_enter_mode13(bool clear) {
    // Without clear, video memory keeps its bytes across the mode change.
    if (clear) {
        std::memset(vga.mem, 0, sizeof vga.mem);
    }
    vga_seq_write(seq_map_mask, 0x0F);
    vga_seq_write(seq_memory_mode, 0x0E);
    vga_gc_write(gc_read_map, 0);
    vga_gc_write(gc_mode, 0x40);
    vga_gc_write(6, 0x05);
    vga_gc_write(gc_bit_mask, 0xFF);
    vga.crtc[0x13].store(40, std::memory_order_relaxed);
    vga.crtc[0x14].store(0x40, std::memory_order_relaxed);
    vga.crtc[0x17].store(0xA3, std::memory_order_relaxed);
    // Both halves are reset, so a start address left by earlier scrolling or page flipping does
    // not carry over.
    vga.crtc[crtc_start_high].store(0, std::memory_order_relaxed);
    vga.crtc[crtc_start_low].store(0, std::memory_order_relaxed);
    vga.mode = 0x13;
    vga.dirty = true;
}

// Leaves video memory as it is; power-on clears it beforehand.
void vga_enter_text_mode() {
    vga_seq_write(seq_map_mask, 0x0F);
    vga_seq_write(seq_memory_mode, 0x02);
    vga_gc_write(gc_read_map, 0);
    vga_gc_write(gc_mode, 0x10);
    vga_gc_write(6, 0x0E);
    vga_gc_write(gc_bit_mask, 0xFF);
    vga.crtc[0x13].store(40, std::memory_order_relaxed);
    vga.crtc[0x14].store(0x1F, std::memory_order_relaxed);
    vga.crtc[0x17].store(0xA3, std::memory_order_relaxed);
    vga.crtc[crtc_start_high].store(0, std::memory_order_relaxed);
    vga.crtc[crtc_start_low].store(0, std::memory_order_relaxed);
    vga.mode = 3;
    vga.dirty = true;
}

}  // namespace pc_internal

}  // namespace hvr

// The VGA adapter inside the emulated PC: its state, the register numbers the model
// decodes, the sequencer and graphics controller writes, and the seams between its files:
// vga_state.cpp (power-on and mode register sets), vga_ports.cpp (the port decode),
// vga_crtc.cpp (CRT controller and input status), vga_dac.cpp (the DAC), vga_memory.cpp
// (CPU reads, writes, fills and copies), vga_spans.cpp (the span batch) and vga_pages.cpp
// (pages and views for the host). Only pc/*.cpp include this file.
#pragma once

#include <atomic>
#include <cstdint>

namespace hvr {

namespace pc_internal {

struct vga_adapter {
    // One word per byte offset, plane p in byte p; and three spare words, always 0, so that
    // four words read and written back from any offset stay in the array.
    uint32_t mem[65536 + 3] = {};
    uint32_t latch = 0;
    uint32_t map_mask32 = 0xFFFFFFFFu;  // map mask expanded: 0xFF in byte p if plane p enabled
    // The bit mask repeated in all four bytes; 0 in write mode 1 (latch copy). Write modes
    // 2 and 3, set/reset, rotation, the logical functions and read mode 1 are not
    // modelled: the system's code uses none of them.
    uint32_t bit_mask32 = 0xFFFFFFFFu;
    uint8_t read_plane = 0;  // graphics controller read map select & 3
    bool chained = false;    // sequencer memory mode chain-4 bit
    uint8_t seq_index = 0;
    uint8_t seq[8] = {};
    uint8_t gc_index = 0;
    uint8_t gc[16] = {};
    // The CRT controller may be written from an interrupt handler (stereo page switch).
    std::atomic<uint8_t> crtc_index{0};
    std::atomic<uint8_t> crtc[32] = {};
    // DAC: 256 entries of 6-bit red, green, blue and the port 0x3C7/0x3C8/0x3C9 state.
    uint8_t dac[256][3] = {};
    uint8_t dac_read_index = 0;
    uint8_t dac_write_index = 0;
    uint8_t dac_read_component = 0;
    uint8_t dac_write_component = 0;
    uint8_t dac_pending[3] = {};
    uint8_t dac_state = 0;  // value read back from 0x3C7: 0 write mode, 3 read mode
    uint8_t pel_mask = 0xFF;
    uint8_t misc_output = 0x63;
    int mode = 3;
    // Set by every store into video memory or the DAC; cleared when a picture is taken.
    bool dirty = true;
};

extern vga_adapter vga;

constexpr uint8_t seq_map_mask = 2;
constexpr uint8_t seq_memory_mode = 4;
constexpr uint8_t gc_read_map = 4;
constexpr uint8_t gc_mode = 5;
constexpr uint8_t gc_bit_mask = 8;
constexpr uint8_t crtc_start_high = 0x0C;
constexpr uint8_t crtc_start_low = 0x0D;

// Map mask value (4 bits) -> 32-bit store mask with 0xFF in byte p for each enabled plane p.
inline constexpr uint32_t plane_store_mask[16] = {
    0x00000000u, 0x000000FFu, 0x0000FF00u, 0x0000FFFFu, 0x00FF0000u, 0x00FF00FFu,
    0x00FFFF00u, 0x00FFFFFFu, 0xFF000000u, 0xFF0000FFu, 0xFF00FF00u, 0xFF00FFFFu,
    0xFFFF0000u, 0xFFFF00FFu, 0xFFFFFF00u, 0xFFFFFFFFu,
};

// Sequencer and graphics controller data writes. These registers belong to the program's
// thread, so they are plain stores; they are inline because the fill engines write the
// map mask for nearly every span and the port bus dispatches them first.
inline void vga_seq_write(uint8_t index, uint8_t value) {
    const uint8_t i = index & 7;
    vga.seq[i] = value;
    if (i == seq_map_mask) {
        vga.map_mask32 = plane_store_mask[value & 0x0F];
    } else if (i == seq_memory_mode) {
        vga.chained = (value & 0x08) != 0;
    }
}

inline void vga_gc_write(uint8_t index, uint8_t value) {
    const uint8_t i = index & 15;
    vga.gc[i] = value;
    if (i == gc_bit_mask || i == gc_mode) {
        // Write mode 1 stores the latches whatever the bit mask: the same as bit mask 0.
        const bool latch_copy = (vga.gc[gc_mode] & 3) == 1;
        vga.bit_mask32 = latch_copy ? 0 : vga.gc[gc_bit_mask] * 0x01010101u;
    } else if (i == gc_read_map) {
        vga.read_plane = value & 3;
    }
}

// ---- Power-on and modes (vga_state.cpp; the palette in bios_video.cpp) ------------------

void vga_power_on();
void load_default_palette();
void vga_enter_mode13(bool clear);
void vga_enter_text_mode();

// ---- The port decode (vga_ports.cpp) --------------------------------------------------

bool vga_owns_port(uint16_t port);
void vga_write_port(uint16_t port, uint8_t value);
// One 16-bit write to an index/data pair: index and value land together.
void vga_write_port_pair(uint16_t port, uint8_t index, uint8_t value);
uint8_t vga_read_port(uint16_t port);

// ---- CRT controller and input status (vga_crtc.cpp) -----------------------------------

// A CRT controller data write; the start address registers make a present point's flip.
void vga_crtc_write(uint8_t index, uint8_t value);
uint16_t vga_start();
// Input status 1 at the PC's time now.
uint8_t vga_input_status();

// ---- DAC (vga_dac.cpp) ----------------------------------------------------------------

// Ports 0x3C7 (read index), 0x3C8 (write index) and 0x3C9 (data).
void vga_dac_write_port(uint16_t port, uint8_t value);
uint8_t vga_dac_read_port(uint16_t port);

// ---- Video memory (vga_memory.cpp), shared with the span batch --------------------------

// Runs up to this many words (a polygon span) are stored in a plain loop: cheaper than
// the call into memset.
constexpr uint32_t short_fill_words = 32;

// Stores `value` into `count` words as fast as memset.
void fill_words(uint32_t* w, uint32_t count, uint32_t value);

// The word that a CPU store of `value` writes under the map mask: the bit mask's bits from
// the value, the others from the latches.
inline uint32_t merged_word(uint8_t value) {
    return (value * 0x01010101u & vga.bit_mask32) | (vga.latch & ~vga.bit_mask32);
}

inline uint8_t plane_byte(uint32_t word, unsigned plane) {
    return static_cast<uint8_t>(word >> (8 * plane));
}

// ---- Pages (vga_pages.cpp) ------------------------------------------------------------

// The visible page as 64000 bytes into `out`.
void vga_copy_visible(uint8_t* out);
// The page that a start address of `start` would show, as 64000 bytes into `out`.
void vga_copy_page(uint16_t start, uint8_t* out);

}  // namespace pc_internal

}  // namespace hvr

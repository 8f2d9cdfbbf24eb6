// The VGA's pictures for the present points, the host and tests: a page of 320 x 200 bytes
// from any start address, the visible one, and the adapter's state as the host reads it
// (start address, latches, the planes at an offset, chain-4 addressing).
#include <algorithm>
#include <bit>
#include <cstring>

#include "pc/internal/pc_internal.h"
#include "pc/vga_adapter.h"

namespace hvr {

namespace pc_internal {

void vga_copy_visible(uint8_t* out) {
    vga_copy_page(vga_start(), out);
}

void vga_copy_page(uint16_t start, uint8_t* out) {
    // Pixel (x, y) of the page at start s is plane x & 3 of word s + y * 80 + x / 4, which
    // is byte 4 * s + 320 * y + x of the memory seen as bytes: one linear run.
    constexpr uint32_t total = 65536u * 4u;
    constexpr uint32_t page = 64000;
    uint32_t first = 4u * start;
    if constexpr (std::endian::native == std::endian::little) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(vga.mem);
        uint32_t run = std::min(page, total - first);
        std::memcpy(out, bytes + first, run);
        std::memcpy(out + run, bytes, page - run);
    } else {
        for (uint32_t i = 0; i < page; ++i) {
            uint32_t b = (first + i) % total;
            out[i] = plane_byte(vga.mem[b >> 2], b & 3);
        }
    }
}

}  // namespace pc_internal

using pc_internal::vga;

void vga_visible_page(uint8_t* out) {
    pc_internal::vga_copy_visible(out);
}

void vga_page_at(uint16_t start, uint8_t* out) {
    pc_internal::vga_copy_page(start, out);
}

uint16_t vga_start_address() {
    return pc_internal::vga_start();
}

uint32_t vga_latches() {
    return vga.latch;
}

uint32_t vga_plane_word(uint16_t offset) {
    return vga.mem[offset];
}

bool vga_chained() {
    return vga.chained;
}

}  // namespace hvr

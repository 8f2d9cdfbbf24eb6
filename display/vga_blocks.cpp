// Page and block clears and copies through the latches, and the small-block saves that
// the cross cursor uses. Every byte moved carries four pixels, one per plane.
#include "display/vga.h"
#include "pc/pc.h"

namespace hvr {

namespace {

bool valid_page(int page) {
    return page >= 0 && page < page_count;
}

}  // namespace

int clr_page(int page, int colour) {
    if (!valid_page(page)) {
        return -1;
    }
    setup_hdwe();
    load_color(colour);
    vmem_fill(page_address(page), 0, page_bytes);
    reset_hdwe();
    return 0;
}

int copy_page(int src, int dst) {
    if (!valid_page(src) || !valid_page(dst)) {
        return -1;
    }
    setup_hdwe();
    vmem_copy(page_address(dst), page_address(src), page_bytes);
    reset_hdwe();
    return 0;
}

// Coordinates are 16-bit values, as everywhere on this screen.
int clr_block(int x1, int y1, int x2, int y2, int page, int colour) {
    setup_hdwe();
    load_color(colour);
    int left = static_cast<int16_t>(x1) & ~3;
    int top = static_cast<int16_t>(y1);
    int right = static_cast<int16_t>(x2);
    int bottom = static_cast<int16_t>(y2);
    if (bottom < top || right < left) {
        reset_hdwe();
        return -1;
    }
    uint32_t n = static_cast<uint32_t>(((right - left) >> 2) + 1);
    uint16_t offset = vga_offset(left, top, page_address(page));
    for (int y = top; y <= bottom; y++) {
        vmem_fill(offset, 0, n);
        offset = static_cast<uint16_t>(offset + row_bytes);
    }
    reset_hdwe();
    return 0;
}

int copy_block(int sp, int sx, int sy, int dp, int dx, int dy, int w, int h) {
    setup_hdwe();
    uint16_t src = vga_offset(static_cast<int16_t>(sx), static_cast<int16_t>(sy), page_address(sp));
    uint16_t dst = vga_offset(static_cast<int16_t>(dx), static_cast<int16_t>(dy), page_address(dp));
    // Whole 4-pixel groups, one more than w / 4 rounded up, so that a block that does not
    // start on a group boundary is still covered. A negative width copies nothing.
    int n = ((static_cast<int16_t>(w) + 3) >> 2) + 1;
    if (n < 0) {
        n = 0;
    }
    int rows = static_cast<int16_t>(h);
    if (rows < 1) {
        rows = 1;
    }
    for (int r = 0; r < rows; r++) {
        vmem_copy(dst, src, static_cast<uint32_t>(n));
        src = static_cast<uint16_t>(src + row_bytes);
        dst = static_cast<uint16_t>(dst + row_bytes);
    }
    reset_hdwe();
    return 0;
}

uint16_t save_8x8(int x, int y, int slot) {
    uint16_t start = vga_offset(static_cast<int16_t>(x), static_cast<int16_t>(y), dpaddr);
    uint16_t from = start;
    uint16_t to = static_cast<uint16_t>(cursor_save_area + 32 * (slot & 7));
    for (int r = 0; r < 8; r++) {
        vmem_copy(to, from, 3);
        to = static_cast<uint16_t>(to + 3);
        from = static_cast<uint16_t>(from + row_bytes);
    }
    return start;
}

void rest_8x8(int slot, uint16_t offset) {
    uint16_t from = static_cast<uint16_t>(cursor_save_area + 32 * (slot & 7));
    for (int r = 0; r < 8; r++) {
        vmem_copy(offset, from, 3);
        from = static_cast<uint16_t>(from + 3);
        offset = static_cast<uint16_t>(offset + row_bytes);
    }
}

}  // namespace hvr

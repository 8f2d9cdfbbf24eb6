// The cross-shaped pointer cursor: a 7 x 7 cross drawn over a saved 12 x 8 background
// block, and the restore of that block onto the page it came from.
#include <algorithm>

#include "display/lines.h"
#include "display/vga.h"

namespace hvr {

namespace {

constexpr int arm = 3;
constexpr int last_block_byte = row_bytes - 3;     // a saved block is 3 bytes wide
constexpr int last_block_row = screen_height - 8;  // and 8 rows high

}  // namespace

// The arms reach 3 pixels each way from (x, y); near the left and top edges they start
// at column or row 0, near the right and bottom edges they end at column 319 or row 199,
// and the saved block is moved inward so that it stays on the page while still covering
// both arms. A centre off the screen is first brought onto its nearest edge.
void draw_cursor(int x, int y, int colour, int slot) {
    x = std::clamp(static_cast<int>(static_cast<int16_t>(x)), 0, screen_width - 1);
    y = std::clamp(static_cast<int>(static_cast<int16_t>(y)), 0, screen_height - 1);
    int x0 = std::max(x - arm, 0);
    int y0 = std::max(y - arm, 0);
    int x1 = std::min(x + arm, screen_width - 1);
    int y1 = std::min(y + arm, screen_height - 1);
    int block_x = std::min(x0 >> 2, last_block_byte) << 2;
    int block_y = std::min(y0, last_block_row);
    setup_hdwe();
    savadr[slot & 7] = save_8x8(block_x, block_y, slot);
    vgaline(x0, y, x1, y, colour);
    vgaline(x, y0, x, y1, colour);
    reset_hdwe();
}

void erase_cursor(int slot) {
    setup_hdwe();
    rest_8x8(slot, savadr[slot & 7]);
    reset_hdwe();
}

}  // namespace hvr

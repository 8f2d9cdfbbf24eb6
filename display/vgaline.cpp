// The line drawer: vertical and horizontal fast paths and a Bresenham line that gathers
// the pixels of one byte into a single map-mask write. Draws in the latched colour.
#include <cstdlib>

#include "display/lines.h"
#include "display/vga.h"
#include "pc/pc.h"

namespace hvr {

namespace {

void put_mask(uint16_t offset, uint8_t mask) {
    outp(seq_data_port, mask);
    vmem_write(offset, 0);
}

void vertical_line(int x, int top, int count) {
    uint16_t offset = vga_offset(x, top, dpaddr);
    outp(seq_data_port, static_cast<uint8_t>(1 << (x & 3)));
    for (int i = 0; i < count; i++) {
        vmem_write(offset, 0);
        offset = static_cast<uint16_t>(offset + row_bytes);
    }
}

// x1 <= x2.
void horizontal_line(int x1, int x2, int y) {
    uint8_t left_mask = static_cast<uint8_t>((0xFF << (x1 & 3)) & 0x0F);
    uint8_t right_mask = static_cast<uint8_t>(~(0xFE << (x2 & 3)) & 0x0F);
    uint16_t offset = vga_offset(x1, y, dpaddr);
    int first = x1 >> 2;
    int last = x2 >> 2;
    if (first == last) {
        put_mask(offset, left_mask & right_mask);
        return;
    }
    put_mask(offset, left_mask);
    if (last - first > 1) {
        outp(seq_data_port, 0xFF);
        vmem_fill(static_cast<uint16_t>(offset + 1), 0, static_cast<uint32_t>(last - first - 1));
    }
    put_mask(static_cast<uint16_t>(offset + (last - first)), right_mask);
}

// Bresenham, x1 < x2, dy <= dx. The plane bit is kept doubled in both nibbles and rotated
// left per x step; a carry out of the low nibble is the step into the next byte. Pixels
// of one byte and one row are gathered into one mask and written together.
void x_major_line(int x1, int y1, int dx, int dy, int row_step) {
    uint16_t offset = vga_offset(x1, y1, dpaddr);
    int plane = 0x11 << (x1 & 3);
    int d = 2 * dy - dx;
    uint8_t mask = 0;
    for (int i = 0;; i++) {
        mask = static_cast<uint8_t>(mask | (plane & 0x0F));
        if (i == dx) {
            put_mask(offset, mask);
            return;
        }
        bool row_change = d >= 0;
        d += row_change ? 2 * (dy - dx) : 2 * dy;
        plane <<= 1;
        bool next_byte = (plane & 0x100) != 0;
        plane = (plane | (plane >> 8)) & 0xFF;
        if (next_byte || row_change) {
            put_mask(offset, mask);
            mask = 0;
        }
        if (next_byte) {
            offset = static_cast<uint16_t>(offset + 1);
        }
        if (row_change) {
            offset = static_cast<uint16_t>(offset + row_step);
        }
    }
}

// Bresenham, x1 < x2, dy > dx: one byte write per pixel under the map mask of its plane.
// The plane changes only when x steps, so the map mask is written only then.
void y_major_line(int x1, int y1, int dx, int dy, int row_step) {
    uint16_t offset = vga_offset(x1, y1, dpaddr);
    int x = x1;
    int d = 2 * dx - dy;
    outp(seq_data_port, static_cast<uint8_t>(1 << (x & 3)));
    for (int i = 0;; i++) {
        vmem_write(offset, 0);
        if (i == dy) {
            return;
        }
        offset = static_cast<uint16_t>(offset + row_step);
        if (d < 0) {
            d += 2 * dx;
        } else {
            d += 2 * (dx - dy);
            x++;
            if ((x & 3) == 0) {
                offset = static_cast<uint16_t>(offset + 1);
            }
            outp(seq_data_port, static_cast<uint8_t>(1 << (x & 3)));
        }
    }
}

}  // namespace

// Coordinates are 16-bit screen values; differences and doubled differences of such
// values fit in int, so the arithmetic below cannot overflow.
void vgaline(int x1, int y1, int x2, int y2, int colour) {
    int ax = static_cast<int16_t>(x1);
    int ay = static_cast<int16_t>(y1);
    int bx = static_cast<int16_t>(x2);
    int by = static_cast<int16_t>(y2);
    load_color(colour);
    outp(seq_index_port, 0x02);
    if (ax == bx) {
        vertical_line(ax, ay < by ? ay : by, std::abs(by - ay) + 1);
        return;
    }
    if (bx < ax) {
        int t = ax;
        ax = bx;
        bx = t;
        t = ay;
        ay = by;
        by = t;
    }
    if (ay == by) {
        horizontal_line(ax, bx, ay);
        return;
    }
    int dx = bx - ax;
    int dy = std::abs(by - ay);
    int row_step = by > ay ? row_bytes : -row_bytes;
    if (dy <= dx) {
        x_major_line(ax, ay, dx, dy, row_step);
    } else {
        y_major_line(ax, ay, dx, dy, row_step);
    }
}

void vgalines(const int16_t* line, int colour) {
    vgaline(line[0], line[1], line[2], line[3], colour);
}

int clipline(int16_t* line, int colour) {
    int r = clipper(line);
    if (r == -1) {
        return -1;
    }
    vgaline(line[0], line[1], line[2], line[3], colour);
    return r;
}

}  // namespace hvr

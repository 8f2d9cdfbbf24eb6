// Mode set, draw and visible pages, vertical retrace and the two write states of the
// unchained VGA core.
#include "display/internal/fill_solid.h"
#include "display/vga.h"
#include "pc/pc.h"

namespace hvr {

uint16_t dpaddr = 0;
int16_t xcpline = 0;
int16_t xcpcol = 0;
uint16_t savadr[8] = {};
int16_t left_page = 0;
int16_t right_page = 1;

void set_vmode(uint16_t mode) {
    if ((mode & 0x7F) != 0x14) {
        bios_set_mode(mode & 0xFF);
        return;
    }
    bios_set_mode(0x13);
    outpw(seq_index_port, 0x0604);   // memory mode: chain-4 off, odd/even off
    outpw(crtc_index_port, 0x0014);  // underline location: doubleword addressing off
    outpw(crtc_index_port, 0xE317);  // mode control: byte addressing
    reset_hdwe();
    if ((mode & 0x80) == 0) {
        outpw(seq_index_port, 0x0F02);  // all planes
        vmem_fill(0x0000, 0, 0xFFFF);
        for (uint32_t c = 0; c < 256; c++) {
            vmem_write(static_cast<uint16_t>(colour_table + c), static_cast<uint8_t>(c));
        }
    }
}

void set_gmode() {
    set_vmode(0x14);
}
void restore_gmode() {
    set_vmode(0x94);
}
void exit_gmode() {
    set_vmode(3);
}

int set_drawpage(int page) {
    if (page < 0 || page >= page_count) {
        return -1;
    }
    dpaddr = page_address(page);
    return 0;
}

// Index and value travel in one 16-bit write each, so a page switch from an interrupt
// handler cannot leave a wrong CRT index selected; the sequencer is not touched.
void set_vpage(int page) {
    if (static_cast<unsigned>(page) >= static_cast<unsigned>(page_count)) {
        return;
    }
    uint16_t start = page_address(page);
    outpw(crtc_index_port, static_cast<uint16_t>(((start & 0xFF) << 8) | 0x0D));
    outpw(crtc_index_port, static_cast<uint16_t>((start & 0xFF00) | 0x0C));
}

int set_vidpage(int page, int wait) {
    if (page < 0 || page >= page_count) {
        return -1;
    }
    set_vpage(page);
    if (wait != 0) {
        vsync();
    }
    return 0;
}

namespace {

// One status read with interrupts off for its duration only.
bool in_retrace() {
    disable_interrupts();
    bool set = (inp(input_status_port) & 0x08) != 0;
    enable_interrupts();
    return set;
}

}  // namespace

void vsync() {
    const bool enabled = interrupts_enabled();
    while (in_retrace()) {
    }
    while (!in_retrace()) {
    }
    if (!enabled) {
        disable_interrupts();  // the caller's flag, as it was
    }
}

void setup_hdwe() {
    outpw(gc_index_port, 0x0008);   // bit mask 0: writes store the latches
    outpw(seq_index_port, 0x0F02);  // map mask: all planes
}

void reset_hdwe() {
    outpw(gc_index_port, 0xFF08);  // bit mask 0xFF: writes store the CPU data
    outp(seq_index_port, 0x02);    // leave the index on the map mask
}

void load_color(int colour) {
    read_colour_table(colour);
}

void vga_reg(uint16_t value) {
    outpw(gc_index_port, value);
}

}  // namespace hvr

// PCX screen images of one unchained page: a 128-byte header, the run-length encoded
// 64000 pixels in row order with no run across a row's end, 0x0C, and 768 bytes of
// palette (6-bit x 4).
#include "display/pcx.h"

#include "display/vga.h"
#include "pc/pc.h"

namespace hvr {

PCX_HEADER pccHeader;

namespace {

constexpr int longest_run = 63;

void put_u16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// The header template in its on-disk form.
void encode_header(const PCX_HEADER& h, uint8_t* out) {
    for (int i = 0; i < pcx_header_bytes; i++) {
        out[i] = 0;
    }
    out[0] = h.manu;
    out[1] = h.hard;
    out[2] = h.encod;
    out[3] = h.bitpx;
    put_u16(out + 4, h.x1);
    put_u16(out + 6, h.y1);
    put_u16(out + 8, h.x2);
    put_u16(out + 10, h.y2);
    put_u16(out + 12, h.hres);
    put_u16(out + 14, h.vres);
    for (int i = 0; i < 48; i++) {
        out[16 + i] = h.palette[i];
    }
    out[64] = h.vmode;
    out[65] = h.nplanes;
    put_u16(out + 66, h.bytesPerLine);
    for (int i = 0; i < 60; i++) {
        out[68 + i] = h.unused[i];
    }
}

// Positions the stream at the first pixel byte. A stream that cannot seek there (too
// short for the memory stream, or a pipe) is read forward instead.
void skip_header(FILE* in) {
    if (std::fseek(in, pcx_header_bytes, SEEK_SET) == 0) {
        return;
    }
    for (int i = 0; i < pcx_header_bytes; i++) {
        if (std::fgetc(in) == EOF) {
            return;
        }
    }
}

}  // namespace

uint8_t get_pixel(uint16_t adr, int page) {
    outpw(gc_index_port, static_cast<uint16_t>(((adr & 3) << 8) | 0x04));  // read map select
    return vmem_read(static_cast<uint16_t>(page_address(page) + (adr >> 2)));
}

void putbyte(uint8_t c, int count, FILE* out) {
    if (count == 0) {
        return;
    }
    if (count > 1 || (c & 0xC0) == 0xC0) {
        std::fputc(0xC0 | (count & 0x3F), out);
    }
    std::fputc(c, out);
}

int getbyte(uint8_t* c, int* count, FILE* in) {
    int b = std::fgetc(in);
    if (b == EOF) {
        return -1;
    }
    if ((b & 0xC0) == 0xC0) {
        *count = b & 0x3F;
        int v = std::fgetc(in);
        if (v == EOF) {
            return -1;
        }
        *c = static_cast<uint8_t>(v);
    } else {
        *count = 1;
        *c = static_cast<uint8_t>(b);
    }
    return 0;
}

void write_line(const uint8_t* buffer, uint16_t scr) {
    for (int p = 0; p < 4; p++) {
        outpw(seq_index_port, static_cast<uint16_t>(((1 << p) << 8) | 0x02));
        for (int i = 0; i < row_bytes; i++) {
            vmem_write(static_cast<uint16_t>(scr + i), buffer[p + 4 * i]);
        }
    }
}

int save_pcx(FILE* out, int page) {
    reset_hdwe();
    uint8_t header[pcx_header_bytes];
    encode_header(pccHeader, header);
    std::fwrite(header, 1, sizeof header, out);

    // Each row is encoded on its own: the format breaks the decoding at the end of every
    // scan line, and readers that rely on the break refuse a run that crosses it.
    for (int row = 0; row < screen_height; row++) {
        const int first = row * screen_width;
        uint8_t oldc = get_pixel(static_cast<uint16_t>(first), page);
        int count = 1;
        for (int adr = first + 1; adr < first + screen_width; adr++) {
            uint8_t c = get_pixel(static_cast<uint16_t>(adr), page);
            if (c == oldc) {
                count++;
                if (count == longest_run) {
                    putbyte(oldc, longest_run, out);
                    count = 0;
                }
            } else {
                putbyte(oldc, count, out);
                oldc = c;
                count = 1;
            }
        }
        putbyte(oldc, count, out);
    }

    std::fputc(0x0C, out);
    for (int i = 0; i < 256; i++) {
        uint8_t r = 0;
        uint8_t g = 0;
        uint8_t b = 0;
        bios_get_dac(static_cast<uint8_t>(i), &r, &g, &b);
        std::fputc((r * 4) & 0xFF, out);
        std::fputc((g * 4) & 0xFF, out);
        std::fputc((b * 4) & 0xFF, out);
    }
    return 0;
}

// The decoder fills one row of 320 pixels at a time and writes it out when it is full.
// A run that reaches past the end of a row goes on in the next one, so files whose runs
// cross row ends (the page as one stream, as save_pcx once wrote them) load as well.
// The row check is made per pixel, so no run, however long, can reach past the row
// buffer, and decoding stops after row 199, so nothing is ever written outside the page.
int load_pcx(FILE* in, int page) {
    uint16_t scr = page_address(page);
    reset_hdwe();
    skip_header(in);
    uint8_t buff[screen_width] = {};
    int filled = 0;
    int rows = 0;
    uint8_t c = 0;
    int count = 0;
    while (rows < screen_height && getbyte(&c, &count, in) == 0) {
        for (int i = 0; i < count && rows < screen_height; i++) {
            buff[filled++] = c;
            if (filled == screen_width) {
                write_line(buff, scr);
                scr = static_cast<uint16_t>(scr + row_bytes);
                filled = 0;
                rows++;
            }
        }
    }
    return 0;
}

}  // namespace hvr

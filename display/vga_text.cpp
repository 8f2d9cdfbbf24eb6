// Text in the BIOS 8 x 8 font on the draw page, normal and mirrored, with the text
// position (xcpcol, xcpline), tabs, line feeds, carriage returns and the wrap at 312.
#include <array>
#include <cstddef>

#include "display/vga.h"
#include "pc/pc.h"

namespace hvr {

namespace {

constexpr std::array<uint8_t, 256> make_bit_reversal() {
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; i++) {
        int r = 0;
        for (int b = 0; b < 8; b++) {
            if ((i & (1 << b)) != 0) {
                r |= 0x80 >> b;
            }
        }
        table[static_cast<std::size_t>(i)] = static_cast<uint8_t>(r);
    }
    return table;
}

constexpr std::array<uint8_t, 256> bit_reversal = make_bit_reversal();

constexpr int wrap_column = 312;       // fxprints wraps once xcpcol exceeds this
constexpr int mirror_wrap_column = 7;  // rxprints wraps once xcpcol falls below this
constexpr int last_text_row = 192;

// One glyph: each row is three byte writes at A, A + 1, A + 2 of the row (written in the
// order A + 2, A + 1, A), each preceded by a map mask that selects the planes to paint.
// The 16-bit value v holds the glyph row's pixels; shifting it right by (3 - xcpcol) & 3
// lines them up with the planes of the three bytes. A byte that would fall outside the
// glyph's own row (the ninth pixel column of a glyph at column 312 lands at 320, which is
// the first byte of the next row) is not written: that part of the glyph is dropped.
void draw_glyph(int ch, bool mirrored) {
    const uint8_t* glyph = bios_font_8x8() + 8 * (ch & 0xFF);
    int column = (xcpcol >> 2) - (mirrored ? 2 : 0);  // byte column of A within the row
    uint16_t a = vga_offset(xcpcol, xcpline, dpaddr);
    a = static_cast<uint16_t>(a - (mirrored ? 2 : 0));
    int shift = (3 - xcpcol) & 3;
    bool on_row[3] = {};
    for (int i = 0; i < 3; i++) {
        on_row[i] = column + i >= 0 && column + i < row_bytes;
    }
    outp(seq_index_port, 0x02);
    for (int r = 0; r < 8; r++) {
        uint8_t bits = mirrored ? glyph[r] : bit_reversal[glyph[r]];
        unsigned v = (static_cast<unsigned>(bits) << 8) >> shift;
        for (int i = 2; i >= 0; i--) {
            if (on_row[i]) {
                outp(seq_data_port, static_cast<uint8_t>((v >> (4 + 4 * i)) & 0x0F));
                vmem_write(static_cast<uint16_t>(a + i), 0);
            }
        }
        a = static_cast<uint16_t>(a + row_bytes);
    }
}

void line_feed(int16_t column_after) {
    if (xcpline < last_text_row) {
        int next = xcpline + 8;
        xcpline = static_cast<int16_t>(next > last_text_row ? last_text_row : next);
    }
    xcpcol = column_after;
}

}  // namespace

void xprintc(int ch) {
    draw_glyph(ch, false);
}
void xrprintc(int ch) {
    draw_glyph(ch, true);
}

void fxprints(const char* s) {
    for (;; s++) {
        uint8_t ch = static_cast<uint8_t>(*s);
        if (ch == 0) {
            // The terminating zero gets the wrap check too.
            if (xcpcol > wrap_column) {
                fxprints("\n");
            }
            break;
        }
        if (ch == 9) {
            if ((xcpcol & 0x38) == 0) {
                fxprints("        ");
            }
            while ((xcpcol & 0x38) != 0) {
                fxprints(" ");
            }
        } else if (ch == 10) {
            line_feed(0);
        } else if (ch == 13) {
            xcpcol = 0;
        } else {
            xprintc(ch);
            xcpcol = static_cast<int16_t>(xcpcol + 8);
            if (xcpcol > wrap_column) {
                fxprints("\n");
            }
        }
        if (xcpcol > wrap_column) {
            fxprints("\n");
        }
    }
}

void rxprints(const char* s) {
    for (;; s++) {
        uint8_t ch = static_cast<uint8_t>(*s);
        if (ch == 0) {
            // The terminating zero gets the wrap check too.
            if (xcpcol < mirror_wrap_column) {
                rxprints("\n");
            }
            break;
        }
        if (ch == 9) {
            if ((xcpcol & 0x38) == 0) {
                rxprints("        ");
            }
            while ((xcpcol & 0x38) != 0) {
                rxprints(" ");
            }
        } else if (ch == 10) {
            line_feed(static_cast<int16_t>(screen_width - 1));
        } else if (ch == 13) {
            xcpcol = static_cast<int16_t>(screen_width - 1);
        } else {
            xrprintc(ch);
            xcpcol = static_cast<int16_t>(xcpcol - 8);
            if (xcpcol < mirror_wrap_column) {
                rxprints("\n");
            }
        }
        if (xcpcol < mirror_wrap_column) {
            rxprints("\n");
        }
    }
}

void printxyc(int x, int y, int colour, const char* s) {
    setup_hdwe();
    xcpline = static_cast<int16_t>(y);
    xcpcol = static_cast<int16_t>(x);
    load_color(colour);
    fxprints(s);
    reset_hdwe();
}

void printxyr(int x, int y, int colour, const char* s, int mirror) {
    setup_hdwe();
    xcpline = static_cast<int16_t>(y);
    xcpcol = static_cast<int16_t>(x);
    load_color(colour);
    if (mirror != 0) {
        rxprints(s);
    } else {
        fxprints(s);
    }
    reset_hdwe();
}

}  // namespace hvr

/// \file
/// PCX screen images: one page of the unchained display saved as a 320 x 200, 256-colour
/// PCX file with the adapter's palette, and such a file loaded back into a page.
#pragma once

#include <cstdint>
#include <cstdio>

namespace hvr {

/// The 128-byte file header (little-endian on disk), written from the template pccHeader.
struct PCX_HEADER {
    uint8_t manu = 10;            ///< 0x0A
    uint8_t hard = 5;             ///< format version
    uint8_t encod = 1;            ///< run-length encoding
    uint8_t bitpx = 8;            ///< bits per pixel
    uint16_t x1 = 0;              ///< first column of the picture
    uint16_t y1 = 0;              ///< first row
    uint16_t x2 = 319;            ///< last column
    uint16_t y2 = 199;            ///< last row
    uint16_t hres = 75;           ///< horizontal resolution, dots per inch
    uint16_t vres = 75;           ///< vertical resolution, dots per inch
    uint8_t palette[48] = {};     ///< 16-colour palette, not used
    uint8_t vmode = 0x13;         ///< BIOS video mode
    uint8_t nplanes = 1;          ///< colour planes
    uint16_t bytesPerLine = 320;  ///< bytes of one decoded row
    uint8_t unused[60] = {};      ///< filler up to 128 bytes, zero
};
/// The header save_pcx writes; a program may change it before saving.
extern PCX_HEADER pccHeader;
/// Size of the header on disk; the image data start at this offset.
constexpr int pcx_header_bytes = 128;

/// Both take a stream opened in binary mode by the caller, who closes it. Both return 0
/// and leave the adapter in the normal write state; I/O errors are not reported. page is
/// 0..3.
/// Each of the 200 rows is encoded on its own, so that no run crosses a row's end.
int save_pcx(FILE* out, int page);
/// Decodes from offset 128 into the page until the file ends or 200 rows are written, runs
/// across row ends included; the header is not checked and the palette is not loaded. Rows not
/// reached stay as they were.
int load_pcx(FILE* in, int page);

/// Value of pixel `adr` (y * 320 + x) of the page, read through the read map select.
uint8_t get_pixel(uint16_t adr, int page);
/// Writes a run: nothing for count 0; a count byte 0xC0 | count when count > 1 or the value
/// is 0xC0 or more; then the value.
void putbyte(uint8_t c, int count, FILE* out);
/// Reads one run: 0, or -1 at the end of the file (also right after a count byte).
int getbyte(uint8_t* c, int* count, FILE* in);
/// Writes 320 pixels to the row starting at video offset `scr`, plane by plane.
void write_line(const uint8_t* buffer, uint16_t scr);

}  // namespace hvr

/// \file
/// The unchained 320 x 200 x 256 VGA core: mode set, four pages, the latched-colour write
/// state, page and block clears and copies, small-block saves and text in the 8 x 8 font.
///
/// Memory layout, the same offsets in each of the four planes (segment 0xA000):
///   pixel (x, y) of page p is byte p * 16000 + y * 80 + (x >> 2) of plane x & 3;
///   0x0000..0xF9FF pages 0..3, 0xFE00..0xFEFF cursor save slots (8 x 32 bytes),
///   0xFF00..0xFFFF colour table: byte 0xFF00 + c holds c in every plane.
/// Latched state: bit mask 0, map mask 0x0F. Reading colour-table byte 0xFF00 + c loads the
/// latches with c in all planes, so every later write paints c into the planes enabled in
/// the map mask. In both write states the sequencer index stays on the map mask (index 2),
/// so drawing code changes the map mask with a single byte write to port 0x3C5.
#pragma once

#include <cstdint>

// ---- Adapter constants ----------------------------------------------------------------

namespace hvr {

constexpr uint16_t seq_index_port = 0x3C4;     ///< sequencer index (2 = map mask, 4 = memory mode)
constexpr uint16_t seq_data_port = 0x3C5;      ///< sequencer data: the map mask while index is 2
constexpr uint16_t gc_index_port = 0x3CE;      ///< graphics controller (4 = read map, 8 = bit mask)
constexpr uint16_t crtc_index_port = 0x3D4;    ///< CRT controller (0x0C/0x0D start address)
constexpr uint16_t input_status_port = 0x3DA;  ///< bit 3: vertical retrace

constexpr int screen_width = 320;              ///< pixels per row
constexpr int screen_height = 200;             ///< rows per page
constexpr uint16_t row_bytes = 80;             ///< bytes per row in each plane
constexpr uint16_t page_bytes = 16000;         ///< bytes per page in each plane (0x3E80)
constexpr int page_count = 4;                  ///< display pages 0..3
constexpr uint16_t cursor_save_area = 0xFE00;  ///< slot k at 0xFE00 + 32 k
constexpr uint16_t colour_table = 0xFF00;      ///< byte 0xFF00 + c holds c in every plane

/// Byte offset of the first byte of a page (wrapping like the adapter's 16-bit addresses).
inline uint16_t page_address(int page) {
    return static_cast<uint16_t>(static_cast<uint32_t>(page) * page_bytes);
}

/// Byte offset of pixel (x, y) on the page starting at `page_offset`. Coordinates are
/// 16-bit screen values; the result wraps inside the 64 KiB window as on the adapter.
inline uint16_t vga_offset(int x, int y, uint16_t page_offset) {
    return static_cast<uint16_t>(static_cast<uint32_t>(y) * row_bytes +
                                 static_cast<uint32_t>(x >> 2) + page_offset);
}

// ---- Page and text state (all 16-bit) -------------------------------------------------

extern uint16_t dpaddr;     ///< byte offset of the draw page: page * 16000
extern int16_t xcpline;     ///< text position: pixel row of the top of the next glyph
extern int16_t xcpcol;      ///< text position: pixel column
extern uint16_t savadr[8];  ///< per cursor slot: screen offset its saved block came from
extern int16_t left_page;   ///< stereo pair: page shown to the left eye (start 0)
extern int16_t right_page;  ///< stereo pair: page shown to the right eye (start 1)

// ---- Mode and pages -------------------------------------------------------------------

/// Low byte of `mode`: 0x14 (bit 7 ignored) sets the unchained mode on top of BIOS mode
/// 0x13; with bit 7 clear it also clears all of video memory and builds the colour table.
/// Any other mode is handed to the BIOS.
void set_vmode(uint16_t mode);
void set_gmode();      ///< set_vmode(0x14)
void restore_gmode();  ///< set_vmode(0x94): no clear, no colour table
void exit_gmode();     ///< set_vmode(3): 80 x 25 text

int set_drawpage(int page);           ///< 0, or -1 (nothing changed) for a page outside 0..3
void set_vpage(int page);             ///< show a page (pages 4 and up, unsigned, are ignored)
int set_vidpage(int page, int wait);  ///< -1 for a page outside 0..3, else 0; waits if wait != 0
void vsync();                         ///< returns at the start of the next vertical retrace

// ---- Adapter state and colour ---------------------------------------------------------

void setup_hdwe();             ///< enter the latched-colour state
void reset_hdwe();             ///< enter the normal state
void load_color(int colour);   ///< load the latches with the colour (low byte)
void vga_reg(uint16_t value);  ///< 16-bit write to 0x3CE: index low byte, value high byte

// ---- Clears and copies (each leaves the normal state behind) ---------------------------

int clr_page(int page, int colour);  ///< 0, or -1 for a page outside 0..3
int copy_page(int src, int dst);     ///< 0, or -1 if either page is outside 0..3
/// Fills the 4-pixel groups from the one holding x1 to the one holding x2, rows y1..y2.
/// 0, or -1 for an empty rectangle.
int clr_block(int x1, int y1, int x2, int y2, int page, int colour);
/// Copies ((w + 3) >> 2) + 1 whole 4-pixel groups per row for h rows (at least one). 0.
int copy_block(int sp, int sx, int sy, int dp, int dx, int dy, int w, int h);

// ---- Small blocks (need the latched state) --------------------------------------------

/// Copies 3 bytes x 8 rows (12 x 8 pixels from x & ~3) of the draw page into cursor slot
/// `slot` (0..7; the low 3 bits count) and returns the block's screen offset.
uint16_t save_8x8(int x, int y, int slot);
void rest_8x8(int slot, uint16_t offset);  ///< copies the slot back to that offset

// ---- Text on the draw page, transparent background -----------------------------------

/// \name Text in the latched state
/// These four expect the latched state with the text colour loaded.
///@{
void xprintc(int ch);          ///< glyph in columns xcpcol + 1 .. xcpcol + 8, rows xcpline ..+7
void xrprintc(int ch);         ///< mirrored glyph in columns xcpcol - 7 .. xcpcol
void fxprints(const char* s);  ///< left to right, with tab, line feed, return, wrap
void rxprints(const char* s);  ///< mirrored, right to left
///@}

/// Text s at column x, row y (the top of the glyphs) in palette entry colour (low byte):
/// sets position and colour, prints left to right (fxprints), back to the normal state.
void printxyc(int x, int y, int colour, const char* s);
/// As printxyc, but mirrored right to left (rxprints) when mirror is not 0.
void printxyr(int x, int y, int colour, const char* s, int mirror);

}  // namespace hvr

/// \file
/// Extra views of the emulated PC for the host, the BGI library and tests: the visible page
/// of the VGA adapter, its latches, and how present points reach the display backend.
///
/// Threads: video memory, the sequencer, the graphics controller and the DAC belong to the
/// program's thread (drawing is plain stores). An interrupt handler may write the CRT
/// controller (a page flip, as the stereo-glasses switch does), the interval timer, the
/// interrupt controller and the device ports; those are safe from any thread.
#pragma once

#include <cstdint>

#include "pc/backend.h"

namespace hvr {

constexpr int vga_page_width = 320;   ///< pixels per row of a page picture
constexpr int vga_page_height = 200;  ///< rows of a page picture
/// Bytes of a page picture (vga_visible_page, vga_page_at), one per pixel.
constexpr int vga_page_bytes = vga_page_width * vga_page_height;

/// The visible page: 320 x 200 bytes from the CRT start address (wrapping at 64 Ki words).
void vga_visible_page(uint8_t* out);
/// The CRT controller's start address (registers 0x0C and 0x0D), in words of video memory.
uint16_t vga_start_address();
/// The page that start address `start` shows (the stereo glasses keep each eye's page).
void vga_page_at(uint16_t start, uint8_t* out);
/// The four latches, plane p in byte p.
uint32_t vga_latches();
/// The four planes at one offset, plane p in byte p.
uint32_t vga_plane_word(uint16_t offset);
/// Chain-4 addressing (mode 13h as the BIOS sets it) is on.
bool vga_chained();

// ---- Present points -------------------------------------------------------------------
//
// The picture reaches the display backend only on the program's thread, at present
// points: a write of the start address high byte (a page flip), delay_ms, a key poll or
// read, a read of the input status register 0x3DA, a mouse status call, and while waiting
// for a key. A start address written from an interrupt handler is delivered at the next
// present point of the program's thread. At a present point the PC presents when the
// page was flipped or when the visible picture or the palette changed since the last
// present; with a limit set it presents at most that many times per second (changes
// skipped in between are delivered at a later present point).

/// 0 (the default) presents at every present point where something changed: headless
/// snapshots then do not depend on the machine's speed. A window sets 70.
void pc_set_present_limit(int per_second);

/// The attached display backend, or the do-nothing default.
display_backend& pc_display();

/// Graphics that are not the VGA page (the BGI library's 640 x 480 framebuffer): while a
/// hook is set, present points call it instead of presenting the VGA page. `page_flip` is
/// false; the hook presents through pc_display() when its picture changed. nullptr removes.
void pc_set_present_hook(void (*hook)(bool page_flip));

/// Replaces the BIOS 8 x 8 font (256 glyphs of 8 bytes, top row first, bit 7 leftmost) with
/// a copy of `glyphs`, for a host option; nullptr restores the built-in font. Call it
/// before the program draws text.
void pc_set_font_8x8(const uint8_t* glyphs);

}  // namespace hvr

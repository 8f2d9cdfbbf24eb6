// The VGA's video memory as the CPU sees it: byte reads that load the latches, stores under
// the map mask and bit mask in unchained and chained (mode 13h) addressing, the stores of
// one value at many offsets, fills of runs (the polygon spans stored in place) and copies
// through the latches.
#include <algorithm>
#include <cstring>

#include "pc/internal/pc_internal.h"
#include "pc/pc.h"

namespace hvr {

namespace pc_internal {

namespace {

// One CPU store into word `o` in unchained addressing.
inline void store_unchained(uint32_t o, uint8_t value) {
    uint32_t data = value * 0x01010101u;
    uint32_t merged = (data & vga.bit_mask32) | (vga.latch & ~vga.bit_mask32);
    uint32_t& w = vga.mem[o];
    w = (w & ~vga.map_mask32) | (merged & vga.map_mask32);
}

// One CPU store in chained (mode 13h) addressing: byte offset o is plane o & 3 of word
// o >> 2, so the image is linear in byte offsets.
inline void store_chained(uint16_t offset, uint8_t value) {
    uint32_t plane_mask = (0xFFu << (8 * (offset & 3))) & vga.map_mask32;
    uint32_t data = value * 0x01010101u;
    uint32_t merged = (data & vga.bit_mask32) | (vga.latch & ~vga.bit_mask32);
    uint32_t& w = vga.mem[offset >> 2];
    w = (w & ~plane_mask) | (merged & plane_mask);
}

}  // namespace

// Stores `value` into `count` words as fast as memset: one colour in all four planes (the
// latched colour of the colour table) is a byte fill; any other pattern is written once
// and then doubled with block copies.
void fill_words(uint32_t* w, uint32_t count, uint32_t value) {
    if (value == (value & 0xFF) * 0x01010101u) {
        std::memset(w, static_cast<int>(value & 0xFF), count * sizeof(uint32_t));
        return;
    }
    uint32_t done = std::min<uint32_t>(count, 64);
    for (uint32_t i = 0; i < done; ++i) {
        w[i] = value;
    }
    while (done < count) {
        uint32_t n = std::min(done, count - done);
        std::memcpy(w + done, w, n * sizeof(uint32_t));
        done += n;
    }
}

namespace {

// vmem_fill in general: chained addressing, any map mask, wrapping at 64 Ki words.
[[gnu::noinline]] void fill_any(uint16_t offset, uint8_t value, uint32_t count) {
    if (count == 0) {
        return;
    }
    vga.dirty = true;
    if (vga.chained) {
        uint16_t o = offset;
        for (uint32_t i = 0; i < count; ++i, ++o) {
            store_chained(o, value);
        }
        return;
    }
    // Every store writes the same merged word under the same mask: a word fill.
    uint32_t data = value * 0x01010101u;
    uint32_t merged = (data & vga.bit_mask32) | (vga.latch & ~vga.bit_mask32);
    uint32_t mask = vga.map_mask32;
    uint32_t keep = ~mask;
    uint32_t put = merged & mask;
    uint32_t o = offset;
    while (count > 0) {
        uint32_t run = std::min<uint32_t>(count, 65536u - o);
        uint32_t* w = vga.mem + o;
        if (mask == 0xFFFFFFFFu) {
            fill_words(w, run, merged);
        } else if (mask != 0) {
            for (uint32_t i = 0; i < run; ++i) {
                w[i] = (w[i] & keep) | put;
            }
        }
        count -= run;
        o = (o + run) & 0xFFFFu;
    }
}

}  // namespace

}  // namespace pc_internal

using pc_internal::merged_word;
using pc_internal::vga;

uint8_t vmem_read(uint16_t offset) {
    if (vga.chained) {
        vga.latch = vga.mem[offset >> 2];
        return pc_internal::plane_byte(vga.latch, offset & 3);
    }
    vga.latch = vga.mem[offset];
    return pc_internal::plane_byte(vga.latch, vga.read_plane);
}

void vmem_write(uint16_t offset, uint8_t value) {
    vga.dirty = true;
    if (vga.chained) [[unlikely]] {
        pc_internal::store_chained(offset, value);
    } else {
        pc_internal::store_unchained(offset, value);
    }
}

void vmem_write_each(const uint16_t* offsets, uint32_t count, uint8_t value) {
    if (count == 0) {
        return;
    }
    vga.dirty = true;
    if (vga.chained) [[unlikely]] {
        for (uint32_t i = 0; i < count; ++i) {
            pc_internal::store_chained(offsets[i], value);
        }
        return;
    }
    // Every store writes the same merged word under the same mask.
    const uint32_t data = value * 0x01010101u;
    const uint32_t merged = (data & vga.bit_mask32) | (vga.latch & ~vga.bit_mask32);
    const uint32_t mask = vga.map_mask32;
    const uint32_t keep = ~mask;
    const uint32_t put = merged & mask;
    uint32_t* mem = vga.mem;
    uint32_t i = 0;
    for (; i + 2 <= count; i += 2) {
        uint32_t& a = mem[offsets[i]];
        a = (a & keep) | put;
        uint32_t& b = mem[offsets[i + 1]];
        b = (b & keep) | put;
    }
    if (i < count) {
        uint32_t& w = mem[offsets[i]];
        w = (w & keep) | put;
    }
}

namespace {

// `count` (1 to short_fill_words) copies of `merged` from w: four words per step.
inline void store_words(uint32_t* w, uint32_t merged, uint32_t count) {
    const uint64_t pair = merged * 0x0000000100000001ull;
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        std::memcpy(w + i, &pair, sizeof pair);
        std::memcpy(w + i + 2, &pair, sizeof pair);
    }
    if (i + 2 <= count) {
        std::memcpy(w + i, &pair, sizeof pair);
        i += 2;
    }
    if (i < count) {
        w[i] = merged;
    }
}

// A polygon span: 1 to short_fill_words stores that do not wrap, in unchained addressing
// with all planes enabled.
inline bool is_short_span(uint16_t offset, uint32_t count) {
    return count - 1 < pc_internal::short_fill_words && offset + count <= 65536u;
}

}  // namespace

void vmem_fill(uint16_t offset, uint8_t value, uint32_t count) {
    // Polygon spans are stored in place; everything else takes the general path.
    if (is_short_span(offset, count) && !vga.chained && vga.map_mask32 == 0xFFFFFFFFu) {
        vga.dirty = true;
        store_words(vga.mem + offset, merged_word(value), count);
        return;
    }
    pc_internal::fill_any(offset, value, count);
}

void vmem_fill_each(const uint16_t* starts, const uint32_t* counts, uint32_t n, uint8_t value) {
    if (n == 0) {
        return;
    }
    if (vga.chained || vga.map_mask32 != 0xFFFFFFFFu) {
        for (uint32_t i = 0; i < n; ++i) {
            pc_internal::fill_any(starts[i], value, counts[i]);
        }
        return;
    }
    // Every run writes the same merged word into all planes.
    const uint32_t merged = merged_word(value);
    uint32_t* mem = vga.mem;
    vga.dirty = true;
    for (uint32_t i = 0; i < n; ++i) {
        const uint16_t offset = starts[i];
        const uint32_t count = counts[i];
        if (is_short_span(offset, count)) {
            store_words(mem + offset, merged, count);
        } else {
            pc_internal::fill_any(offset, value, count);
        }
    }
}

void vmem_copy(uint16_t dst, uint16_t src, uint32_t count) {
    if (count == 0) {
        return;
    }
    vga.dirty = true;
    bool latched = vga.bit_mask32 == 0 && !vga.chained;
    bool no_wrap = count <= 65536u && dst + count <= 65536u && src + count <= 65536u;
    // A forward byte-by-byte copy equals a block move unless the destination starts inside
    // the source run (then the bytes already written are read again).
    bool no_hazard = dst <= src || dst >= src + count;
    if (latched && no_wrap && no_hazard) {
        uint32_t mask = vga.map_mask32;
        uint32_t* d = vga.mem + dst;
        const uint32_t* s = vga.mem + src;
        if (mask == 0xFFFFFFFFu) {
            std::memmove(d, s, count * sizeof(uint32_t));
        } else if (mask != 0) {
            uint32_t keep = ~mask;
            for (uint32_t i = 0; i < count; ++i) {
                d[i] = (d[i] & keep) | (s[i] & mask);
            }
        }
        vga.latch = vga.mem[src + count - 1];
        return;
    }
    uint16_t d = dst;
    uint16_t s = src;
    for (uint32_t i = 0; i < count; ++i, ++d, ++s) {
        vmem_write(d, vmem_read(s));
    }
}

}  // namespace hvr

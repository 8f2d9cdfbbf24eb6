// Inside the fill engines: the edge slope rule, the two edge-mask tables and the span
// writer that every engine paints its rows with. Not part of the display's public API.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "display/vga.h"
#include "math/fixed.h"
#include "pc/pc.h"

namespace hvr {

namespace fill_detail {

// Left edge masks: the planes from x & 3 to 3. Right edge masks: the planes from 0 to
// x & 3. Both repeat every 4 columns, so entry x & 3 equals entry x for every column.
extern const std::array<uint8_t, 320> left_edge_mask;
extern const std::array<uint8_t, 320> right_edge_mask;

// Both edge masks of a span in one entry: entry ((xl & 3) << 2) | (xr & 3) holds the left
// mask of column xl in its low byte and the right mask of column xr in its high byte.
inline constexpr std::array<uint16_t, 16> edge_mask_pairs = [] {
    std::array<uint16_t, 16> t{};
    for (int l = 0; l < 4; ++l) {
        for (int r = 0; r < 4; ++r) {
            const int left = (0x0F << l) & 0x0F;
            const int right = 0x0F >> (3 - r);
            t[static_cast<size_t>(l << 2 | r)] = static_cast<uint16_t>(left | right << 8);
        }
    }
    return t;
}();

// floor(2^48 / d) + 1 for d from 2 to slope_multiplier_count - 1 (entries 0 and 1 are 0).
// Entry d exceeds 2^48 / d by more than 0 and at most 1, so for |dx| below 32768, dx x
// entry d over 2^32 is the quotient q = dx x 65536 / d moved away from zero by more than 0
// and less than 2^15 / 2^32, below 1 / d. The fraction of q is a multiple of 1 / d, so for
// dx other than 0 the moved value lies strictly between two whole numbers: its floor is
// floor(q) for dx > 0 and ceil(q) - 1 for dx < 0, and the product, no multiple of 2^32,
// has the same floor over 2^32 after taking one off. For dx = 0 taking one off gives -1.
// One more than that floor is the slope rule for every sign (floor(q) + 1 above zero, q
// rounded toward zero below, 0 for 0): a multiplication, a shift and two additions where
// every edge of every polygon would otherwise wait for a division and take the sign apart.
inline constexpr int slope_multiplier_count = 256;
inline constexpr std::array<int64_t, slope_multiplier_count> slope_multipliers = [] {
    std::array<int64_t, slope_multiplier_count> r{};
    for (int64_t d = 2; d < slope_multiplier_count; ++d) {
        r[static_cast<size_t>(d)] = (int64_t{1} << 48) / d + 1;
    }
    return r;
}();

// edge_slope (below) of a screen edge less one, as 64 bits, from the multiplier entry of
// its height: |dx| below 32768, the entry of dy from 0 to slope_multiplier_count - 1 (-1 for
// dy of 0 or 1). The one goes back on with a constant that the caller adds anyway, and
// edges of one height share the table read.
inline int64_t slope_less_one(int64_t dx, int64_t multiplier) {
    return (dx * multiplier - 1) >> 32;
}

// edge_slope (below) of a screen edge: |dx| below 32768, dy from 2 to
// slope_multiplier_count - 1.
inline int32_t screen_edge_slope(int32_t dx, int32_t dy) {
    return static_cast<int32_t>(slope_less_one(dx, slope_multipliers[static_cast<size_t>(dy)]) + 1);
}

// (dx x 65536) / dy rounded toward zero, plus 1 when positive; 0 for dy = 0. Wraps to
// 32 bits only for slopes that no screen edge has (|dx| x 65536 / dy beyond 2^31).
inline int32_t edge_slope(int32_t dx, int32_t dy) {
    if (dy == 0) {
        return 0;
    }
    if (dx > -32768 && dx < 32768) {
        if (dy > 1 && dy < slope_multiplier_count) {
            return screen_edge_slope(dx, dy);
        }
        // dx x 65536 fits 32 bits: the same quotient from the quicker 32-bit division.
        const int32_t q = (dx * 65536) / dy;
        return q > 0 ? q + 1 : q;
    }
    int64_t q = (static_cast<int64_t>(dx) * 65536) / dy;
    if (q > 0) {
        q += 1;
    }
    return low32(q);
}

// Start positions of a left edge (half a pixel to the right) and of a right edge.
inline int32_t left_start(int32_t x) {
    return wrap_add32(wrap_mul32(x, 65536), 32768);
}
inline int32_t right_start(int32_t x) {
    return wrap_mul32(x, 65536);
}

// floor of a 16.16 position.
inline int32_t whole(int32_t pos) {
    return pos >> 16;
}

// The span writer. Each span is the left byte with its edge mask, the bytes between with
// the middle map mask, and the right byte with its edge mask; one byte with the AND of both
// edge masks when they coincide, nothing when the right byte lies left of the left one.
// Writes that continue the previous one with the same map mask are gathered into one
// block write (a whole-row span joins the next row's), and a map mask equal to the one
// last written is not written again; the bytes painted and the map mask left behind are
// those of writing every span on its own. Call flush() before anything else touches the
// adapter (the latches, the map mask); the writer flushes itself when it goes out of scope.
class span_writer {
  public:
    span_writer() = default;
    span_writer(const span_writer&) = delete;
    span_writer& operator=(const span_writer&) = delete;
    ~span_writer() { flush(); }

    // Columns xl to xr of the row starting at byte offset `row`, in the latched colour;
    // `pattern` is ANDed into both edge masks, `middle` is the map mask of the bytes
    // between them.
    void span(uint16_t row, int32_t xl, int32_t xr, uint8_t pattern, uint8_t middle) {
        const int32_t bl = xl >> 2;
        const int32_t br = xr >> 2;
        if (br < bl) {
            return;
        }
        const uint8_t lmask = left_edge_mask[static_cast<size_t>(xl & 3)];
        const uint8_t rmask = right_edge_mask[static_cast<size_t>(xr & 3)];
        const uint16_t left = static_cast<uint16_t>(row + bl);
        if (br == bl) {
            put(left, 1, static_cast<uint8_t>(lmask & rmask & pattern));
            return;
        }
        const uint8_t lpart = static_cast<uint8_t>(lmask & pattern);
        const uint8_t rpart = static_cast<uint8_t>(rmask & pattern);
        if (lpart == middle && rpart == middle) {
            // Both edge bytes are whole: the span is one run under one map mask.
            put(left, static_cast<uint32_t>(br - bl + 1), middle);
            return;
        }
        put(left, 1, lpart);
        if (br - bl > 1) {
            put(static_cast<uint16_t>(left + 1), static_cast<uint32_t>(br - bl - 1), middle);
        }
        put(static_cast<uint16_t>(row + br), 1, rpart);
    }

    // Solid span: full edge masks, map mask 0x0F in the middle.
    void solid(uint16_t row, int32_t xl, int32_t xr) { span(row, xl, xr, 0x0F, 0x0F); }

    void flush() {
        if (count_ == 0) {
            return;
        }
        if (mask_ != written_mask_) {
            outp(seq_data_port, mask_);
            written_mask_ = mask_;
        }
        if (count_ == 1) {
            vmem_write(start_, 0);
        } else {
            vmem_fill(start_, 0, count_);
        }
        count_ = 0;
    }

  private:
    void put(uint16_t offset, uint32_t n, uint8_t mask) {
        if (count_ != 0 && mask == mask_ && offset == static_cast<uint16_t>(start_ + count_)) {
            count_ += n;
            return;
        }
        flush();
        start_ = offset;
        count_ = n;
        mask_ = mask;
    }

    uint16_t start_{0};     // pending block write: first byte offset,
    uint32_t count_{0};     // number of bytes (0: none pending)
    uint8_t mask_{0};       // and its map mask
    int written_mask_{-1};  // map mask last written by this writer, -1 before the first
};

// An edge in row form: row offset and 16.16 edge position in one number, (row << 18) +
// position, for edges whose positions stay far from the ends of 32 bits. Shifted down by 18
// it is the row offset plus the byte of the column (its low 16 bits the byte offset, as
// row + byte is); the bits below 18 are those of the position. One step down a row adds
// row_step plus the slope, and the row offsets of two edges on the same row compare as
// their columns do.
inline constexpr int row_shift = 18;
inline constexpr int64_t row_step = int64_t{row_bytes} << row_shift;

// What a solid writer holds back until its next flush: one span per row, in the order
// painted. One solid writer is in use at a time (the display runs on one thread); every
// flush empties it.
inline constexpr int held_rows = 256;
extern std::array<vmem_span, held_rows> held_spans;

// The span writer of solid fills: the bytes and the map mask left behind are those of
// span_writer::solid for every span in turn. The rows are held back and written at the
// flush as one batch of spans, each with its two edge masks, so that the map mask is
// written by the adapter and not once per span through the port. Call flush() before
// anything else touches the adapter; the writer flushes itself when it goes out of scope.
class solid_writer {
  public:
    solid_writer() = default;
    solid_writer(const solid_writer&) = delete;
    solid_writer& operator=(const solid_writer&) = delete;
    ~solid_writer() { flush(); }

    // Columns xl to xr of the row starting at byte offset `row`, in the latched colour.
    [[gnu::always_inline]] void solid(uint16_t row, int32_t xl, int32_t xr) {
        const int32_t bl = xl >> 2;
        const int32_t br = xr >> 2;
        if (br < bl) {
            return;
        }
        if (next_ == held_end()) {
            flush();
        }
        const uint16_t masks = edge_mask_pairs[static_cast<size_t>((xl & 3) << 2 | (xr & 3))];
        *next_++ = vmem_span{static_cast<uint16_t>(row + bl), static_cast<uint16_t>(row + br),
                             static_cast<uint8_t>(masks), static_cast<uint8_t>(masks >> 8)};
    }

    // Rows that span the whole width (columns 0 to 319), n of them from the row starting
    // at byte offset `row`: what n calls of solid() would paint, as spans of up to a page
    // (a span is shorter than video memory); rows that continue a held whole-width span
    // join it.
    void whole_rows(uint16_t row, uint32_t n) {
        constexpr uint32_t page_rows = 200;
        while (n > 0) {
            const uint32_t k = n < page_rows ? n : page_rows;
            whole_rows_within_page(row, k);
            row = static_cast<uint16_t>(row + k * row_bytes);
            n -= k;
        }
    }

    void flush() {
        if (next_ != held_spans.data()) {
            vmem_write_spans(held_spans.data(), static_cast<uint32_t>(next_ - held_spans.data()),
                             0);
            next_ = held_spans.data();
        }
    }

  private:
    static vmem_span* held_end() { return held_spans.data() + held_rows; }

    void whole_rows_within_page(uint16_t row, uint32_t n) {
        const uint32_t bytes = n * row_bytes;
        const auto last = static_cast<uint16_t>(row + bytes - 1);
        if (next_ != held_spans.data()) {
            vmem_span& p = next_[-1];
            const uint32_t held = static_cast<uint16_t>(p.last - p.first) + 1u;
            if (p.first_mask == 0x0F && p.last_mask == 0x0F &&
                static_cast<uint16_t>(p.last + 1) == row && held + bytes < 65536u) {
                p.last = last;
                return;
            }
        }
        if (next_ == held_end()) {
            flush();
        }
        *next_++ = vmem_span{row, last, 0x0F, 0x0F};
    }

    vmem_span* next_{held_spans.data()};  // where the next span is held
};

// Byte offset of the start of row y on the draw page.
inline uint16_t row_offset(int32_t y) {
    return static_cast<uint16_t>(static_cast<uint32_t>(y) * row_bytes + dpaddr);
}

}  // namespace fill_detail

}  // namespace hvr

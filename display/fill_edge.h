// Inside the fill engines: the edge slope rule, the two edge-mask tables and the span
// writer that every engine paints its rows with. Not part of the display's public API.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "display/vga.h"
#include "math/fixed.h"
#include "pc/pc.h"

namespace fill_detail {

// Left edge masks: the planes from x & 3 to 3. Right edge masks: the planes from 0 to
// x & 3. Both repeat every 4 columns, so entry x & 3 equals entry x for every column.
extern const std::array<uint8_t, 320> left_edge_mask;
extern const std::array<uint8_t, 320> right_edge_mask;

// (dx x 65536) / dy rounded toward zero, plus 1 when positive; 0 for dy = 0. Wraps to
// 32 bits only for slopes that no screen edge has (|dx| x 65536 / dy beyond 2^31).
inline int32_t edge_slope(int32_t dx, int32_t dy) {
    if (dy == 0) {
        return 0;
    }
    int64_t q = 0;
    if (dx > -32768 && dx < 32768) {
        // dx x 65536 fits 32 bits: the same quotient from the quicker 32-bit division.
        q = (dx * 65536) / dy;
    } else {
        q = (static_cast<int64_t>(dx) * 65536) / dy;
    }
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
class SpanWriter {
  public:
    SpanWriter() = default;
    SpanWriter(const SpanWriter&) = delete;
    SpanWriter& operator=(const SpanWriter&) = delete;
    ~SpanWriter() { flush(); }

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

// Edge bytes a solid writer holds back until its next flush, by map mask. One solid writer
// is in use at a time (the display runs on one thread); every flush leaves it empty.
inline constexpr int held_per_mask = 256;
inline constexpr int held_runs = 256;
struct HeldEdges {
    std::array<std::array<uint16_t, held_per_mask>, 16> offset{};  // byte offsets, by mask
    std::array<int, 16> count{};                                   // offsets held, by mask
    uint16_t used{0};  // bit m set: mask m holds offsets
    // Runs of whole bytes (map mask 0x0F): first byte offsets and lengths.
    std::array<uint16_t, held_runs> run_start{};
    std::array<uint32_t, held_runs> run_count{};
    int runs{0};
};
extern HeldEdges held_edges;

// The span writer of solid fills: the bytes and the map mask left behind are those of
// SpanWriter::solid for every span in turn. Every byte of a solid fill is painted in the
// same latched colour, so the order of the writes does not matter: all are held back and
// written at the flush, the runs of whole bytes (map mask 0x0F, a run continuing the
// previous one joining it) as one batch of block writes, the edge bytes with part of the
// planes grouped by their map mask, which is so written once per flush instead of once
// per byte. The map mask of the last span's last byte is written last. Call flush() before anything
// else touches the adapter; the writer flushes itself when it goes out of scope.
class SolidWriter {
  public:
    SolidWriter() = default;
    SolidWriter(const SolidWriter&) = delete;
    SolidWriter& operator=(const SolidWriter&) = delete;
    ~SolidWriter() { flush(); }

    // Columns xl to xr of the row starting at byte offset `row`, in the latched colour.
    void solid(uint16_t row, int32_t xl, int32_t xr) {
        const int32_t bl = xl >> 2;
        const int32_t br = xr >> 2;
        if (br < bl) {
            return;
        }
        const uint8_t lmask = left_edge_mask[static_cast<size_t>(xl & 3)];
        const uint8_t rmask = right_edge_mask[static_cast<size_t>(xr & 3)];
        const uint16_t left = static_cast<uint16_t>(row + bl);
        if (br == bl) {
            edge(left, static_cast<uint8_t>(lmask & rmask));
            return;
        }
        // The whole bytes: from the left byte when its mask is full, to the right byte when
        // its mask is full.
        const uint16_t first = lmask == 0x0F ? left : static_cast<uint16_t>(left + 1);
        const uint16_t end = static_cast<uint16_t>(row + br + (rmask == 0x0F ? 1 : 0));
        if (lmask != 0x0F) {
            edge(left, lmask);
        }
        if (end != first) {
            whole_bytes(first, static_cast<uint16_t>(end - first));
        }
        if (rmask != 0x0F) {
            edge(static_cast<uint16_t>(row + br), rmask);
        }
    }

    void flush();

  private:
    void edge(uint16_t offset, uint8_t mask) {
        if (mask == 0x0F) {
            whole_bytes(offset, 1);
            return;
        }
        HeldEdges& h = held_edges;
        int& n = h.count[mask];
        if (n == held_per_mask) {
            flush();
        }
        h.offset[mask][static_cast<size_t>(n)] = offset;
        n++;
        h.used = static_cast<uint16_t>(h.used | (1u << mask));
        last_mask_ = mask;
    }

    void whole_bytes(uint16_t offset, uint32_t n) {
        last_mask_ = 0x0F;
        HeldEdges& h = held_edges;
        if (h.runs != 0) {
            const size_t last = static_cast<size_t>(h.runs - 1);
            if (offset == static_cast<uint16_t>(h.run_start[last] + h.run_count[last])) {
                h.run_count[last] += n;
                return;
            }
            if (h.runs == held_runs) {
                flush();
            }
        }
        h.run_start[static_cast<size_t>(h.runs)] = offset;
        h.run_count[static_cast<size_t>(h.runs)] = n;
        h.runs++;
    }

    // Writes the held runs of whole bytes.
    void write_runs();
    void set_mask(uint8_t mask) {
        if (mask != written_mask_) {
            outp(seq_data_port, mask);
            written_mask_ = mask;
        }
    }

    int last_mask_{-1};     // map mask of the last byte painted, -1 before the first
    int written_mask_{-1};  // map mask last written by this writer, -1 before the first
};

// Byte offset of the start of row y on the draw page.
inline uint16_t row_offset(int32_t y) {
    return static_cast<uint16_t>(static_cast<uint32_t>(y) * row_bytes + dpaddr);
}

}  // namespace fill_detail

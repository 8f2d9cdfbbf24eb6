// The span batch (vmem_write_spans): the solid spans of a polygon, each a map mask for its
// first word, one for its last and the words between, stored as whole words four at a time
// under per-word plane masks instead of the port and memory writes one at a time. The hot
// loop over the short spans stays free of calls; the long, wrapping and unmodelled cases
// are out of line.
#include <algorithm>
#include <array>
#include <cstring>

#include "pc/internal/pc_internal.h"
#include "pc/pc.h"

namespace hvr {

using pc_internal::merged_word;
using pc_internal::vga;

namespace {

// `count` words of `merged` in all planes from word o, wrapping at 64 Ki words.
void fill_merged(uint32_t o, uint32_t count, uint32_t merged) {
    while (count > 0) {
        const uint32_t run = std::min<uint32_t>(count, 65536u - o);
        pc_internal::fill_words(vga.mem + o, run, merged);
        count -= run;
        o = (o + run) & 0xFFFFu;
    }
}

// The store mask of every map mask value, the bits above the four planes ignored: for the
// ends of the wrapping spans and the map mask that a batch leaves.
constexpr std::array<uint32_t, 256> planes_of_mask = [] {
    std::array<uint32_t, 256> t{};
    for (size_t v = 0; v < t.size(); ++v) {
        t[v] = pc_internal::plane_store_mask[v & 0x0F];
    }
    return t;
}();

// Four words as one value: a GNU vector, which g++ and clang++ turn into one register
// operation where the target has them and into word operations elsewhere.
using four_words = uint32_t __attribute__((vector_size(16)));

// The planes that four words of a span take, for the spans of one to four words (four words
// from the first) and the two ends of the longer ones (their first four, their last four).
// first_word_planes[m]: the first word takes the planes of first mask m, the next three
// all. last_word_planes[m * 4 + after]: words 0 to `after` (0 to 3) take all planes but the
// last, word `after`, takes those of last mask m; the words past the last take none (they
// are written back as they were). A short span's four words take first & last (one word:
// both masks); a longer span's last four take last_word_planes[m * 4 + 3].
struct alignas(16) word_planes {
    uint32_t word[4];
};
constexpr std::array<word_planes, 256> first_word_planes = [] {
    std::array<word_planes, 256> t{};
    for (size_t m = 0; m < t.size(); ++m) {
        t[m] = {pc_internal::plane_store_mask[m & 0x0F], 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    }
    return t;
}();
constexpr std::array<word_planes, 1024> last_word_planes = [] {
    std::array<word_planes, 1024> t{};
    for (size_t i = 0; i < t.size(); ++i) {
        const size_t after = i & 3;
        for (size_t w = 0; w < 4; ++w) {
            t[i].word[w] = w < after    ? 0xFFFFFFFFu
                           : w == after ? pc_internal::plane_store_mask[i >> 2 & 0x0F]
                                        : 0;
        }
    }
    return t;
}();

inline four_words planes_of(const word_planes& p) {
    four_words v;
    std::memcpy(&v, &p, sizeof v);
    return v;
}

inline four_words load_four(const uint32_t* w) {
    four_words v;
    std::memcpy(&v, w, sizeof v);
    return v;
}

// Four words that held `old`, each under its planes: those planes take `merged`, the others
// keep what they held.
inline void store_four(uint32_t* w, four_words old, four_words merged, four_words planes) {
    // As a bitwise select, which WebAssembly has as one instruction.
    const four_words v = (merged & planes) | (old & ~planes);
    std::memcpy(w, &v, sizeof v);
}

// A span that wraps at 64 Ki words: its two ends (never the same word) under their masks,
// the words between whole.
[[gnu::noinline]] void write_wrapping_span(const vmem_span& s, uint32_t merged) {
    const uint32_t a = vga.mem[s.first];
    const uint32_t b = vga.mem[s.last];
    fill_merged(static_cast<uint16_t>(s.first + 1), static_cast<uint16_t>(s.last - s.first) - 1u,
                merged);
    vga.mem[s.first] = ((a ^ merged) & planes_of_mask[s.first_mask]) ^ a;
    vga.mem[s.last] = ((b ^ merged) & planes_of_mask[s.last_mask]) ^ b;
}

// vmem_write_spans as its port and memory writes, one at a time: for the adapter states
// that the batch does not model (chained addressing, a sequencer index other than the
// map mask).
[[gnu::noinline]] void write_spans_in_steps(const vmem_span* spans, uint32_t n, uint8_t value) {
    for (uint32_t i = 0; i < n; ++i) {
        const vmem_span& s = spans[i];
        if (s.last == s.first) {
            pc_internal::vga_seq_write(vga.seq_index, s.first_mask & s.last_mask);
            vmem_write(s.first, value);
            continue;
        }
        pc_internal::vga_seq_write(vga.seq_index, s.first_mask);
        vmem_write(s.first, value);
        const uint32_t between = static_cast<uint16_t>(s.last - s.first) - 1u;
        if (between != 0) {
            pc_internal::vga_seq_write(vga.seq_index, 0x0F);
            vmem_fill(static_cast<uint16_t>(s.first + 1), value, between);
        }
        pc_internal::vga_seq_write(vga.seq_index, s.last_mask);
        vmem_write(s.last, value);
    }
}

// One span of the batch as the stores of its words, when it has at most 15 words after
// the first and does not wrap; false (nothing stored) otherwise.
[[gnu::always_inline]] inline bool store_short_span(uint32_t* mem, const vmem_span& s,
                                                    four_words quad) {
    const size_t first = s.first;
    const size_t last = s.last;
    // Words after the first; a span that wraps gives a number past any short span.
    const size_t after = last - first;
    const four_words first_planes = planes_of(first_word_planes[s.first_mask]);
    if (after <= 3) [[likely]] {
        // The words past the last may be the spare ones after the memory.
        store_four(mem + first, load_four(mem + first), quad,
                   first_planes & planes_of(last_word_planes[after + 4 * size_t{s.last_mask}]));
        return true;
    }
    if (after > 15) {
        return false;
    }
    // The first four words and the last four, and for 8 to 15 words after the first the
    // words between them in two stores of four that may overlap. Both ends are read before
    // either is written: a read that overlaps a store just made waits for it.
    const four_words head = load_four(mem + first);
    const four_words tail = load_four(mem + last - 3);
    store_four(mem + first, head, quad, first_planes);
    store_four(mem + last - 3, tail, quad,
               planes_of(last_word_planes[3 + 4 * size_t{s.last_mask}]));
    if (after > 7) {
        std::memcpy(mem + first + 4, &quad, sizeof quad);
        std::memcpy(mem + last - 7, &quad, sizeof quad);
    }
    return true;
}

// The map mask that a batch leaves: the last span's (one byte: its two masks).
inline void leave_map_mask(const vmem_span& end) {
    const uint8_t mask = end.first == end.last ? end.first_mask & end.last_mask : end.last_mask;
    vga.seq[pc_internal::seq_map_mask] = mask;
    vga.map_mask32 = planes_of_mask[mask];
}

// The words between the ends of a long row or span that are stored four at a time, more in
// memset. In the browser memset is a call out of the WebAssembly code, dearer than the
// stores of a whole row (80 words); natively it is the quicker from 32 words on.
#if defined(__wasm__)
constexpr uint32_t row_loop_words = 80;
#else
constexpr uint32_t row_loop_words = pc_internal::short_fill_words;
#endif

// The count (at least 1) words between a long row's first four and last four, from
// `between`: whole, in fours from the start, the last four ending on the last word (it may
// overlap the four before it, or the row's first four), or in memset for many.
inline void fill_between(uint32_t* between, uint32_t count, four_words quad, uint32_t merged) {
    if (count > row_loop_words) {
        pc_internal::fill_words(between, count, merged);
        return;
    }
    for (uint32_t i = 0; i + 4 < count; i += 4) {
        std::memcpy(between + i, &quad, sizeof quad);
    }
    std::memcpy(between + count - 4, &quad, sizeof quad);
}

// A span of more than 15 words after the first that does not wrap: its first four and
// last four words as the short spans' ends, and the words between them (9 or more) whole.
inline void store_long_span(uint32_t* mem, const vmem_span& s, four_words quad, uint32_t merged) {
    uint32_t* const first = mem + s.first;
    uint32_t* const last = mem + s.last;
    const four_words head = load_four(first);
    const four_words tail = load_four(last - 3);
    store_four(first, head, quad, planes_of(first_word_planes[s.first_mask]));
    store_four(last - 3, tail, quad, planes_of(last_word_planes[3 + 4 * size_t{s.last_mask}]));
    uint32_t* const between = first + 4;
    fill_between(between, static_cast<uint32_t>(last - 3 - between), quad, merged);
}

// The batch from span p on, the long and wrapping spans included. Apart from the short
// spans' loop so that that loop makes no call and keeps its values in the registers that
// need no saving.
[[gnu::noinline]] void write_spans_from(const vmem_span* p, const vmem_span* stop,
                                        uint32_t merged) {
    const four_words quad = {merged, merged, merged, merged};
    uint32_t* const mem = vga.mem;
    for (; p != stop; ++p) {
        if (store_short_span(mem, *p, quad)) {
            continue;
        }
        if (p->first < p->last) {
            store_long_span(mem, *p, quad, merged);
        } else {
            write_wrapping_span(*p, merged);
        }
    }
    leave_map_mask(stop[-1]);
}

// The left mask of a column's plane (the planes from it to 3) and the right mask (the
// planes from 0 to it).
constexpr uint8_t left_mask_of(unsigned plane) {
    return static_cast<uint8_t>((0x0F << plane) & 0x0F);
}
constexpr uint8_t right_mask_of(unsigned plane) {
    return static_cast<uint8_t>(0x0F >> (3 - plane));
}

// A short row seen as the bytes of memory (plane p of word w is byte 4 w + p, so that a
// row's pixels are one run of bytes): for the run from byte lo (0 to 3) to byte hi (0 to
// 15) of the four words from the row's first, entry lo + 4 hi holds the planes each word
// takes (none where hi < lo).
constexpr std::array<word_planes, 64> row_planes = [] {
    std::array<word_planes, 64> t{};
    for (size_t i = 0; i < t.size(); ++i) {
        const size_t lo = i & 3;
        const size_t hi = i >> 2;
        for (size_t byte = 0; byte < 16; ++byte) {
            if (byte >= lo && byte <= hi) {
                t[i].word[byte / 4] |= uint32_t{0xFF} << (8 * (byte % 4));
            }
        }
    }
    return t;
}();

// Row k of a band as a span.
inline vmem_span row_span(int64_t left, int64_t right) {
    return vmem_span{static_cast<uint16_t>(left >> 18), static_cast<uint16_t>(right >> 18),
                     left_mask_of(static_cast<unsigned>(left >> 16) & 3),
                     right_mask_of(static_cast<unsigned>(right >> 16) & 3)};
}

// vmem_write_bands one span at a time, for the adapter states that the batch does not
// model.
[[gnu::noinline]] void write_bands_in_steps(const vmem_band* bands, uint32_t n, uint8_t value) {
    for (const vmem_band* b = bands; b != bands + n; ++b) {
        int64_t left = b->left;
        int64_t right = b->right;
        for (int32_t k = b->rows; k > 0; --k, left += b->left_step, right += b->right_step) {
            if ((left >> 18) <= (right >> 18)) {
                const vmem_span s = row_span(left, right);
                write_spans_in_steps(&s, 1, value);
            }
        }
    }
}

// The map mask that a row leaves, by its row_planes index: both edge masks for a row of
// one word, the right one's for a longer row.
constexpr std::array<uint8_t, 64> row_end_mask = [] {
    std::array<uint8_t, 64> t{};
    for (size_t i = 0; i < t.size(); ++i) {
        const uint8_t right = right_mask_of(static_cast<unsigned>(i >> 2 & 3));
        t[i] = i < 16 ? static_cast<uint8_t>(left_mask_of(static_cast<unsigned>(i & 3)) & right)
                      : right;
    }
    return t;
}();

// The row_end_mask index of a row that is not short, or wraps: of one word when its two
// ends are the same word of memory, which only a row of 64 Ki words after its first has.
inline size_t long_row_end_index(int64_t left, int64_t right) {
    const auto words = static_cast<uint16_t>((right >> 18) - (left >> 18));
    return static_cast<size_t>(((left >> 16) & 3) | ((right >> 14) & 0x0C) | (words == 0 ? 0 : 16));
}

// The first four words of a longer row, by the left column's plane, and its last four, by
// the right column's.
constexpr std::array<word_planes, 4> head_planes = [] {
    std::array<word_planes, 4> t{};
    for (unsigned p = 0; p < 4; ++p) {
        t[p] = first_word_planes[left_mask_of(p)];
    }
    return t;
}();
constexpr std::array<word_planes, 4> tail_planes = [] {
    std::array<word_planes, 4> t{};
    for (unsigned p = 0; p < 4; ++p) {
        t[p] = last_word_planes[3 + 4 * size_t{right_mask_of(p)}];
    }
    return t;
}();

// A row of the band batch that the loop does not write itself: one whose right word is
// left of its left word (nothing to write), one of more than eight words, or one that
// wraps at the end of memory. The row_end_mask index of the last row written: this row's,
// or `last` for none.
[[gnu::noinline]] size_t write_other_row(int64_t left, int64_t right, uint32_t merged,
                                         size_t last) {
    const int64_t first = left >> 18;
    const int64_t end = right >> 18;
    if (end < first) {
        return last;
    }
    const auto left_plane = static_cast<size_t>(left >> 16) & 3;
    const auto right_plane = static_cast<size_t>(right >> 16) & 3;
    const auto at = static_cast<uint16_t>(first);
    const auto to = static_cast<uint16_t>(end);
    if (at < to) {
        // Within memory, so more than eight words: their first four and last four as the
        // short rows' ends, and the words between (at least one) whole.
        const four_words quad = {merged, merged, merged, merged};
        uint32_t* const head = vga.mem + at;
        uint32_t* const tail = vga.mem + to - 3;
        const four_words old_head = load_four(head);
        const four_words old_tail = load_four(tail);
        store_four(head, old_head, quad, planes_of(head_planes[left_plane]));
        store_four(tail, old_tail, quad, planes_of(tail_planes[right_plane]));
        uint32_t* const between = head + 4;
        fill_between(between, static_cast<uint32_t>(tail - between), quad, merged);
        return left_plane | right_plane << 2 | 16;
    }
    write_wrapping_span(row_span(left, right), merged);
    return long_row_end_index(left, right);
}

// One row of a band if it is short: four words at most (one read, merge and write of the
// four words from its first; those past the end of memory are the spare ones) or five to
// eight (the first four from the left byte on, the next four up to the right byte), none
// past the end of memory. True when it was, with `last` set to its row_end_mask index;
// false (nothing written) otherwise.
[[gnu::always_inline]] inline bool write_short_row(uint32_t* mem, int64_t left, int64_t right,
                                                   four_words quad, size_t& last) {
    // The row as a run of bytes: from the left edge's byte to the right edge's, counted
    // from the first byte of the left edge's word.
    const int64_t left_byte = left >> 16;
    const int64_t base = left_byte & ~int64_t{3};
    const int64_t hi = (right >> 16) - base;
    const auto offset = static_cast<size_t>(base & 0x3FFFF);  // 4 x the word offset
    if (static_cast<uint64_t>(hi) <= 15 && offset + static_cast<size_t>(hi) <= 0x3FFFF) [[likely]] {
        const auto planes = static_cast<size_t>((left_byte & 3) + 4 * hi);
        uint32_t* const w = mem + offset / 4;
        store_four(w, load_four(w), quad, planes_of(row_planes[planes]));
        last = planes;
        return true;
    }
    if (static_cast<uint64_t>(hi) <= 31 && offset + static_cast<size_t>(hi) <= 0x3FFFF) {
        uint32_t* const w = mem + offset / 4;
        const auto end = static_cast<size_t>(4 * (hi - 16));  // serves for the map mask too
        store_four(w, load_four(w), quad,
                   planes_of(row_planes[static_cast<size_t>((left_byte & 3) + 4 * 15)]));
        store_four(w + 4, load_four(w + 4), quad, planes_of(row_planes[end]));
        last = end;
        return true;
    }
    return false;
}

// The rows of one band, written as vmem_write_bands writes them; returns the row_end_mask
// index of the last row written, or `last` when it writes none.
[[gnu::always_inline]] inline size_t write_band_rows(int64_t left, int64_t right,
                                                     const int64_t left_step,
                                                     const int64_t right_step, int32_t rows,
                                                     uint32_t merged, size_t last) {
    const four_words quad = {merged, merged, merged, merged};
    uint32_t* const mem = vga.mem;
    for (int32_t k = rows; k > 0; --k, left += left_step, right += right_step) {
        if (!write_short_row(mem, left, right, quad, last)) {
            // Out of line, so that this loop keeps its values in registers.
            last = write_other_row(left, right, merged, last);
        }
    }
    return last;
}

// The map mask that a batch leaves, from the row_end_mask index of its last row written,
// and the memory marked as written; nothing when no row was written.
inline void leave_band_mask(size_t last) {
    if (last < row_end_mask.size()) {
        vga.dirty = true;
        const uint8_t mask = row_end_mask[last];
        vga.seq[pc_internal::seq_map_mask] = mask;
        vga.map_mask32 = planes_of_mask[mask];
    }
}

// The adapter states that the batch models: unchained, the sequencer index on the map mask.
inline bool batch_modelled() {
    return !vga.chained && (vga.seq_index & 7) == pc_internal::seq_map_mask;
}

}  // namespace

void vmem_write_bands(const vmem_band* bands, uint32_t n, uint8_t value) {
    if (n == 0) {
        return;
    }
    if (!batch_modelled()) [[unlikely]] {
        write_bands_in_steps(bands, n, value);
        return;
    }
    const uint32_t merged = merged_word(value);
    // The index of the last row written, which sets the map mask left behind; none yet
    // while past the table.
    size_t last = row_end_mask.size();
    for (const vmem_band* b = bands; b != bands + n; ++b) {
        last =
            write_band_rows(b->left, b->right, b->left_step, b->right_step, b->rows, merged, last);
    }
    leave_band_mask(last);
}

namespace {

// The rest of vmem_write_band from its first row that is not short, and the map mask.
[[gnu::noinline]] void write_rest_of_band(int64_t left, int64_t right, int64_t left_step,
                                          int64_t right_step, int32_t rows, uint32_t merged,
                                          size_t last) {
    leave_band_mask(write_band_rows(left, right, left_step, right_step, rows, merged, last));
}

}  // namespace

void vmem_write_band(int64_t left, int64_t right, int64_t left_step, int64_t right_step,
                     int32_t rows, uint8_t value) {
    if (!batch_modelled()) [[unlikely]] {
        const vmem_band band{left, right, left_step, right_step, rows};
        write_bands_in_steps(&band, 1, value);
        return;
    }
    const uint32_t merged = merged_word(value);
    const four_words quad = {merged, merged, merged, merged};
    uint32_t* const mem = vga.mem;
    size_t last = row_end_mask.size();
    // The short rows here, with no call in the loop, so that it needs no registers saved;
    // from the first other row on, the rest out of line.
    for (int32_t k = rows; k > 0; --k, left += left_step, right += right_step) {
        if (!write_short_row(mem, left, right, quad, last)) [[unlikely]] {
            write_rest_of_band(left, right, left_step, right_step, k, merged, last);
            return;
        }
    }
    leave_band_mask(last);
}

void vmem_write_spans(const vmem_span* spans, uint32_t n, uint8_t value) {
    if (n == 0) {
        return;
    }
    if (vga.chained || (vga.seq_index & 7) != pc_internal::seq_map_mask) [[unlikely]] {
        write_spans_in_steps(spans, n, value);
        return;
    }
    // Unchained, each map mask write selects the planes of the stores after it, and every
    // store writes the same merged word: the spans need only their masks, and the map mask
    // register is left as the last one written. A span of up to four words is one read,
    // merge and write of the four words from its first, each word under its planes; a
    // longer one is that for its first four and its last four words, with the words
    // between stored whole.
    const uint32_t merged = merged_word(value);
    const four_words quad = {merged, merged, merged, merged};
    uint32_t* const mem = vga.mem;
    vga.dirty = true;
    const vmem_span* const stop = spans + n;
    for (const vmem_span* p = spans; p != stop; ++p) {
        if (!store_short_span(mem, *p, quad)) [[unlikely]] {
            write_spans_from(p, stop, merged);
            return;
        }
    }
    leave_map_mask(stop[-1]);
}

}  // namespace hvr

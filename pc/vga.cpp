// The VGA adapter model: four planes in 65536 words, latches, sequencer, graphics
// controller, CRT controller, input status and DAC, and the video memory accessors.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "pc/internal/pc_internal.h"
#include "pc/pc.h"
#include "pc/vga.h"

namespace hvr {

namespace pc_internal {

vga_adapter vga;

namespace {

constexpr uint8_t crtc_start_high = 0x0C;
constexpr uint8_t crtc_start_low = 0x0D;

void crtc_write(uint8_t index, uint8_t value) {
    vga.crtc[index & 31].store(value, std::memory_order_relaxed);
    if ((index & 31) == crtc_start_low) {
        start_address_written(false);
    } else if ((index & 31) == crtc_start_high) {
        start_address_written(true);
    }
}

void dac_write_data(uint8_t value) {
    vga.dac_pending[vga.dac_write_component] = value & 0x3F;
    if (++vga.dac_write_component == 3) {
        vga.dac_write_component = 0;
        std::memcpy(vga.dac[vga.dac_write_index], vga.dac_pending, 3);
        ++vga.dac_write_index;
        vga.dirty = true;
    }
}

uint8_t dac_read_data() {
    uint8_t v = vga.dac[vga.dac_read_index][vga.dac_read_component];
    if (++vga.dac_read_component == 3) {
        vga.dac_read_component = 0;
        ++vga.dac_read_index;
    }
    return v;
}

// Input status 1: bit 3 vertical retrace, bit 0 display disabled (either blanking).
uint8_t input_status() {
    int64_t t = now_ns();
    // 70 Hz frames of 449 lines. Bit 3 covers the whole vertical blanking interval (45
    // lines, 1.4 ms) rather than the 2-line sync pulse alone, so that a program polling
    // it does not miss a retrace when its thread is briefly descheduled.
    constexpr int64_t frame_ns = 1000000000 / 70;
    constexpr int64_t line_ns = frame_ns / 449;
    int64_t in_frame = t % frame_ns;
    int64_t line = in_frame / line_ns;
    uint8_t status = 0;
    if (line < 45) {
        status |= 0x08;
    }
    bool blank = line < 45 || (in_frame % line_ns) > line_ns * 4 / 5;
    if (blank) {
        status |= 0x01;
    }
    return status;
}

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

// Runs up to this many words (a polygon span) are stored in a plain loop: cheaper than
// the call into memset.
constexpr uint32_t short_fill_words = 32;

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

inline uint8_t plane_byte(uint32_t word, unsigned plane) {
    return static_cast<uint8_t>(word >> (8 * plane));
}

}  // namespace

void vga_power_on() {
    std::memset(vga.mem, 0, sizeof vga.mem);
    vga.latch = 0;
    vga.seq_index = 0;
    std::memset(vga.seq, 0, sizeof vga.seq);
    vga.gc_index = 0;
    std::memset(vga.gc, 0, sizeof vga.gc);
    vga.crtc_index.store(0, std::memory_order_relaxed);
    for (auto& r : vga.crtc) {
        r.store(0, std::memory_order_relaxed);
    }
    load_default_palette();
    vga.dac_read_index = vga.dac_write_index = 0;
    vga.dac_read_component = vga.dac_write_component = 0;
    std::memset(vga.dac_pending, 0, sizeof vga.dac_pending);
    vga.dac_state = 0;
    vga.pel_mask = 0xFF;
    vga.misc_output = 0x63;
    vga_enter_text_mode();
    vga.dirty = true;
}

void vga_enter_mode13(bool clear) {
    if (clear) {
        std::memset(vga.mem, 0, sizeof vga.mem);
    }
    vga_seq_write(seq_map_mask, 0x0F);
    vga_seq_write(seq_memory_mode, 0x0E);
    vga_gc_write(gc_read_map, 0);
    vga_gc_write(gc_mode, 0x40);
    vga_gc_write(6, 0x05);
    vga_gc_write(gc_bit_mask, 0xFF);
    vga.crtc[0x13].store(40, std::memory_order_relaxed);
    vga.crtc[0x14].store(0x40, std::memory_order_relaxed);
    vga.crtc[0x17].store(0xA3, std::memory_order_relaxed);
    vga.crtc[crtc_start_high].store(0, std::memory_order_relaxed);
    vga.crtc[crtc_start_low].store(0, std::memory_order_relaxed);
    vga.mode = 0x13;
    vga.dirty = true;
}

void vga_enter_text_mode() {
    vga_seq_write(seq_map_mask, 0x0F);
    vga_seq_write(seq_memory_mode, 0x02);
    vga_gc_write(gc_read_map, 0);
    vga_gc_write(gc_mode, 0x10);
    vga_gc_write(6, 0x0E);
    vga_gc_write(gc_bit_mask, 0xFF);
    vga.crtc[0x13].store(40, std::memory_order_relaxed);
    vga.crtc[0x14].store(0x1F, std::memory_order_relaxed);
    vga.crtc[0x17].store(0xA3, std::memory_order_relaxed);
    vga.crtc[crtc_start_high].store(0, std::memory_order_relaxed);
    vga.crtc[crtc_start_low].store(0, std::memory_order_relaxed);
    vga.mode = 3;
    vga.dirty = true;
}

bool vga_owns_port(uint16_t port) {
    return (port >= 0x3C0 && port <= 0x3CF) || (port >= 0x3D4 && port <= 0x3DA);
}

void vga_write_port(uint16_t port, uint8_t value) {
    switch (port) {
        case 0x3C2:
            vga.misc_output = value;
            break;
        case 0x3C4:
            vga.seq_index = value;
            break;
        case 0x3C5:
            vga_seq_write(vga.seq_index, value);
            break;
        case 0x3C6:
            vga.pel_mask = value;
            break;
        case 0x3C7:
            vga.dac_read_index = value;
            vga.dac_read_component = 0;
            vga.dac_state = 3;
            break;
        case 0x3C8:
            vga.dac_write_index = value;
            vga.dac_write_component = 0;
            vga.dac_state = 0;
            break;
        case 0x3C9:
            dac_write_data(value);
            break;
        case 0x3CE:
            vga.gc_index = value;
            break;
        case 0x3CF:
            vga_gc_write(vga.gc_index, value);
            break;
        case 0x3D4:
            vga.crtc_index.store(value, std::memory_order_relaxed);
            break;
        case 0x3D5:
            crtc_write(vga.crtc_index.load(std::memory_order_relaxed), value);
            break;
        default:
            break;  // attribute controller and the rest: accepted, not modelled
    }
}

void vga_write_port_pair(uint16_t port, uint8_t index, uint8_t value) {
    switch (port) {
        case 0x3C4:
            vga.seq_index = index;
            vga_seq_write(index, value);
            break;
        case 0x3CE:
            vga.gc_index = index;
            vga_gc_write(index, value);
            break;
        case 0x3D4:
            vga.crtc_index.store(index, std::memory_order_relaxed);
            crtc_write(index, value);
            break;
        default:
            vga_write_port(port, index);
            vga_write_port(static_cast<uint16_t>(port + 1), value);
            break;
    }
}

uint8_t vga_read_port(uint16_t port) {
    switch (port) {
        case 0x3C4:
            return vga.seq_index;
        case 0x3C5:
            return vga.seq[vga.seq_index & 7];
        case 0x3C6:
            return vga.pel_mask;
        case 0x3C7:
            return vga.dac_state;
        case 0x3C8:
            return vga.dac_write_index;
        case 0x3C9:
            return dac_read_data();
        case 0x3CC:
            return vga.misc_output;
        case 0x3CE:
            return vga.gc_index;
        case 0x3CF:
            return vga.gc[vga.gc_index & 15];
        case 0x3D4:
            return vga.crtc_index.load(std::memory_order_relaxed);
        case 0x3D5:
            return vga.crtc[vga.crtc_index.load(std::memory_order_relaxed) & 31].load(
                std::memory_order_relaxed);
        case 0x3DA: {
            uint8_t status = input_status();
            present_point(pump_reason::retrace);
            return status;
        }
        default:
            return 0xFF;
    }
}

uint16_t vga_start() {
    return static_cast<uint16_t>((vga.crtc[crtc_start_high].load(std::memory_order_relaxed) << 8) |
                                 vga.crtc[crtc_start_low].load(std::memory_order_relaxed));
}

void vga_copy_visible(uint8_t* out) {
    vga_copy_page(vga_start(), out);
}

void vga_copy_page(uint16_t start, uint8_t* out) {
    // Pixel (x, y) of the page at start s is plane x & 3 of word s + y * 80 + x / 4, which
    // is byte 4 * s + 320 * y + x of the memory seen as bytes: one linear run.
    constexpr uint32_t total = 65536u * 4u;
    constexpr uint32_t page = 64000;
    uint32_t first = 4u * start;
    if constexpr (std::endian::native == std::endian::little) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(vga.mem);
        uint32_t run = std::min(page, total - first);
        std::memcpy(out, bytes + first, run);
        std::memcpy(out + run, bytes, page - run);
    } else {
        for (uint32_t i = 0; i < page; ++i) {
            uint32_t b = (first + i) % total;
            out[i] = plane_byte(vga.mem[b >> 2], b & 3);
        }
    }
}

}  // namespace pc_internal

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

inline uint32_t merged_word(uint8_t value) {
    return (value * 0x01010101u & vga.bit_mask32) | (vga.latch & ~vga.bit_mask32);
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
    const four_words v = old ^ ((old ^ merged) & planes);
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
    const auto count = static_cast<uint32_t>(last - 3 - between);
    if (count > pc_internal::short_fill_words) {
        pc_internal::fill_words(between, count, merged);
        return;
    }
    // Fours from the start, the last four ending on the last word between (it may overlap
    // the four before it).
    for (uint32_t i = 0; i + 4 < count; i += 4) {
        std::memcpy(between + i, &quad, sizeof quad);
    }
    std::memcpy(between + count - 4, &quad, sizeof quad);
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

}  // namespace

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

// ---- Views for the host and tests -----------------------------------------------------

void vga_visible_page(uint8_t* out) {
    pc_internal::vga_copy_visible(out);
}

void vga_page_at(uint16_t start, uint8_t* out) {
    pc_internal::vga_copy_page(start, out);
}

uint16_t vga_start_address() {
    return pc_internal::vga_start();
}

uint32_t vga_latches() {
    return vga.latch;
}

uint32_t vga_plane_word(uint16_t offset) {
    return vga.mem[offset];
}

bool vga_chained() {
    return vga.chained;
}

}  // namespace hvr

// The VGA adapter model: unchained set-up by port writes, latched and masked writes,
// read map select, fills and copies, visible pages, chained mode 13h and the DAC.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "pc/pc.h"
#include "pc/vga_adapter.h"

using namespace hvr;

namespace {

// The unchained 320 x 200 set-up as the display core makes it, by hand.
void unchained_setup() {
    bios_set_mode(0x13);
    outpw(0x3C4, 0x0604);  // memory mode: chain-4 off
    outpw(0x3D4, 0x0014);  // underline location: doubleword addressing off
    outpw(0x3D4, 0xE317);  // mode control: byte addressing
    outpw(0x3CE, 0xFF08);  // bit mask 0xFF
    outp(0x3C4, 0x02);     // sequencer index left on the map mask
    outpw(0x3C4, 0x0F02);  // all planes
    for (uint32_t o = 0; o < 0xFFFF; ++o) {
        vmem_write(static_cast<uint16_t>(o), 0);
    }
    for (uint32_t c = 0; c < 256; ++c) {
        vmem_write(static_cast<uint16_t>(0xFF00 + c), static_cast<uint8_t>(c));
    }
}

void set_map_mask(uint8_t mask) {
    outp(0x3C5, mask);  // the index stays on the map mask
}

void set_bit_mask(uint8_t mask) {
    outpw(0x3CE, static_cast<uint16_t>(mask << 8 | 0x08));
}

void set_start(uint16_t s) {
    outpw(0x3D4, static_cast<uint16_t>((s & 0xFF) << 8 | 0x0D));
    outpw(0x3D4, static_cast<uint16_t>((s & 0xFF00) | 0x0C));
}

uint32_t planes_of(uint8_t mask) {
    uint32_t m = 0;
    for (int p = 0; p < 4; ++p) {
        if (mask & (1 << p)) {
            m |= 0xFFu << (8 * p);
        }
    }
    return m;
}

class VgaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pc_reset();
        unchained_setup();
    }
};

TEST_F(VgaTest, UnchainedSetUpBuildsTheColourTableInEveryPlane) {
    EXPECT_FALSE(vga_chained());
    for (uint32_t c = 0; c < 256; ++c) {
        EXPECT_EQ(vga_plane_word(static_cast<uint16_t>(0xFF00 + c)), c * 0x01010101u) << c;
    }
    EXPECT_EQ(vga_plane_word(0x1234), 0u);
}

TEST_F(VgaTest, LatchedWritePaintsTheColourIntoExactlyTheMapMaskPlanes) {
    const uint8_t colours[] = {0, 1, 0x5A, 0x80, 0xFF};
    for (uint8_t c : colours) {
        for (uint8_t mask = 0; mask < 16; ++mask) {
            uint16_t target = static_cast<uint16_t>(0x2000 + mask);
            // Known contents first: 0x11, 0x22, 0x33, 0x44 in planes 0 to 3.
            set_bit_mask(0xFF);
            for (int p = 0; p < 4; ++p) {
                set_map_mask(static_cast<uint8_t>(1 << p));
                vmem_write(target, static_cast<uint8_t>(0x11 * (p + 1)));
            }
            set_map_mask(0x0F);
            set_bit_mask(0x00);
            vmem_read(static_cast<uint16_t>(0xFF00 + c));
            EXPECT_EQ(vga_latches(), c * 0x01010101u);
            set_map_mask(mask);
            vmem_write(target, 0xA7);  // the data byte does not matter
            uint32_t m = planes_of(mask);
            uint32_t expected = (0x44332211u & ~m) | (c * 0x01010101u & m);
            EXPECT_EQ(vga_plane_word(target), expected)
                << "colour " << int(c) << " mask " << int(mask);
        }
    }
}

TEST_F(VgaTest, BitMaskSelectsDataLatchOrAMerge) {
    struct write_case {
        uint8_t bit_mask;
        uint8_t map_mask;
        uint8_t data;
    };
    const write_case cases[] = {
        {0xFF, 0x0F, 0x3C}, {0xFF, 0x05, 0x3C}, {0xF0, 0x0F, 0x0F},
        {0x0F, 0x0A, 0xAA}, {0x81, 0x0F, 0x7E}, {0x55, 0x03, 0xFF},
    };
    const uint16_t source = 0x3000;
    const uint16_t target = 0x3001;
    for (const write_case& wc : cases) {
        // The source word gives the latches four different bytes.
        set_bit_mask(0xFF);
        const uint8_t latch_bytes[4] = {0x12, 0xC3, 0x5E, 0xF0};
        for (int p = 0; p < 4; ++p) {
            set_map_mask(static_cast<uint8_t>(1 << p));
            vmem_write(source, latch_bytes[p]);
            vmem_write(target, static_cast<uint8_t>(0x90 + p));
        }
        vmem_read(source);
        set_bit_mask(wc.bit_mask);
        set_map_mask(wc.map_mask);
        vmem_write(target, wc.data);
        for (int p = 0; p < 4; ++p) {
            uint8_t got = static_cast<uint8_t>(vga_plane_word(target) >> (8 * p));
            uint8_t want = (wc.map_mask & (1 << p))
                               ? static_cast<uint8_t>((wc.data & wc.bit_mask) |
                                                      (latch_bytes[p] & ~wc.bit_mask))
                               : static_cast<uint8_t>(0x90 + p);
            EXPECT_EQ(got, want) << "bit mask " << int(wc.bit_mask) << " map mask "
                                 << int(wc.map_mask) << " plane " << p;
        }
    }
}

TEST_F(VgaTest, WriteModeOneStoresTheLatchesWhateverTheBitMask) {
    set_bit_mask(0xFF);
    vmem_read(0xFF00 + 0x33);
    outpw(0x3CE, 0x4105);  // graphics mode: write mode 1
    vmem_write(0x1000, 0xEE);
    EXPECT_EQ(vga_plane_word(0x1000), 0x33333333u);
    outpw(0x3CE, 0x4005);  // back to write mode 0: the bit mask applies again
    vmem_write(0x1000, 0xEE);
    EXPECT_EQ(vga_plane_word(0x1000), 0xEEEEEEEEu);
}

TEST_F(VgaTest, ReadMapSelectChoosesThePlaneAndEveryReadLoadsAllLatches) {
    const uint16_t o = 0x4321;
    for (int p = 0; p < 4; ++p) {
        set_map_mask(static_cast<uint8_t>(1 << p));
        vmem_write(o, static_cast<uint8_t>(0xA0 + p));
    }
    for (int p = 0; p < 4; ++p) {
        outpw(0x3CE, static_cast<uint16_t>(p << 8 | 0x04));
        EXPECT_EQ(vmem_read(o), 0xA0 + p);
        EXPECT_EQ(vga_latches(), 0xA3A2A1A0u);
    }
}

TEST_F(VgaTest, PageAtStartAddressReadsBackAsItsImage) {
    auto colour = [](int p, int x, int y) { return static_cast<uint8_t>(x * 7 + y * 3 + p * 61); };
    set_bit_mask(0xFF);
    for (int p = 0; p < 4; ++p) {
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                set_map_mask(static_cast<uint8_t>(1 << (x & 3)));
                vmem_write(static_cast<uint16_t>(p * 16000 + y * 80 + (x >> 2)), colour(p, x, y));
            }
        }
    }
    std::vector<uint8_t> page(vga_page_bytes);
    for (int p = 0; p < 4; ++p) {
        set_start(static_cast<uint16_t>(p * 16000));
        EXPECT_EQ(vga_start_address(), p * 16000);
        vga_visible_page(page.data());
        int wrong = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                wrong += page[y * 320 + x] != colour(p, x, y);
            }
        }
        EXPECT_EQ(wrong, 0) << "page " << p;
    }
}

TEST_F(VgaTest, VisiblePageWrapsAtTheEndOfVideoMemory) {
    set_bit_mask(0xFF);
    set_map_mask(0x0F);
    vmem_write(0xFFFF, 0x77);
    vmem_write(0x0000, 0x66);
    set_start(0xFFFF);
    std::vector<uint8_t> page(vga_page_bytes);
    vga_visible_page(page.data());
    EXPECT_EQ(page[0], 0x77);
    EXPECT_EQ(page[3], 0x77);
    EXPECT_EQ(page[4], 0x66);
}

// Fills and copies must equal the byte-by-byte loops they stand for.
struct block_case {
    uint8_t map_mask;
    uint8_t bit_mask;
    uint16_t dst;
    uint16_t src;
    uint32_t count;
};

class VgaBlockTest : public VgaTest, public ::testing::WithParamInterface<block_case> {};

void scramble() {
    set_bit_mask(0xFF);
    set_map_mask(0x0F);
    uint32_t x = 12345;
    for (uint32_t o = 0; o < 65536; ++o) {
        x = x * 1103515245u + 12345u;
        for (int p = 0; p < 4; ++p) {
            set_map_mask(static_cast<uint8_t>(1 << p));
            vmem_write(static_cast<uint16_t>(o), static_cast<uint8_t>(x >> (8 + 3 * p)));
        }
    }
}

std::vector<uint32_t> snapshot() {
    std::vector<uint32_t> words(65536);
    for (uint32_t o = 0; o < 65536; ++o) {
        words[o] = vga_plane_word(static_cast<uint16_t>(o));
    }
    return words;
}

TEST_P(VgaBlockTest, FillEqualsRepeatedWrites) {
    const block_case& bc = GetParam();
    scramble();
    vmem_read(0xFF5C);
    set_bit_mask(bc.bit_mask);
    set_map_mask(bc.map_mask);
    for (uint32_t i = 0; i < bc.count; ++i) {
        vmem_write(static_cast<uint16_t>(bc.dst + i), 0xC6);
    }
    std::vector<uint32_t> expected = snapshot();
    scramble();
    vmem_read(0xFF5C);
    set_bit_mask(bc.bit_mask);
    set_map_mask(bc.map_mask);
    vmem_fill(bc.dst, 0xC6, bc.count);
    EXPECT_EQ(snapshot(), expected);
}

TEST_P(VgaBlockTest, CopyEqualsReadThenWriteLoop) {
    const block_case& bc = GetParam();
    scramble();
    set_bit_mask(bc.bit_mask);
    set_map_mask(bc.map_mask);
    for (uint32_t i = 0; i < bc.count; ++i) {
        vmem_write(static_cast<uint16_t>(bc.dst + i), vmem_read(static_cast<uint16_t>(bc.src + i)));
    }
    std::vector<uint32_t> expected = snapshot();
    uint32_t expected_latch = vga_latches();
    scramble();
    set_bit_mask(bc.bit_mask);
    set_map_mask(bc.map_mask);
    vmem_copy(bc.dst, bc.src, bc.count);
    EXPECT_EQ(snapshot(), expected);
    if (bc.count > 0) {
        EXPECT_EQ(vga_latches(), expected_latch);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, VgaBlockTest,
    ::testing::Values(block_case{0x0F, 0x00, 16000, 0, 16000},    // latched page
                      block_case{0x05, 0x00, 100, 5000, 333},     // some planes
                      block_case{0x00, 0x00, 100, 5000, 333},     // no plane
                      block_case{0x0F, 0xFF, 7, 40000, 1000},     // plain data
                      block_case{0x0F, 0x3C, 7, 40000, 1000},     // merged
                      block_case{0x0F, 0x00, 0xFFF0, 0x100, 64},  // destination wraps
                      block_case{0x0F, 0x00, 10, 0xFFF8, 64},     // source wraps
                      block_case{0x0F, 0x00, 105, 100, 50},       // overlapping forwards
                      block_case{0x0F, 0x00, 100, 105, 50},       // overlapping backwards
                      block_case{0x0F, 0x00, 0, 0, 0},            // nothing
                      block_case{0x0F, 0x00, 3, 9, 70000},        // more than 64 KiB
                      // Polygon spans: short runs, odd and even, up to the last word.
                      block_case{0x0F, 0x00, 100, 0, 1}, block_case{0x0F, 0x00, 101, 0, 2},
                      block_case{0x0F, 0x00, 102, 0, 31}, block_case{0x0F, 0xFF, 103, 0, 32},
                      block_case{0x0F, 0x3C, 104, 0, 33}, block_case{0x0E, 0x00, 105, 0, 7},
                      block_case{0x0F, 0x00, 0xFFF0, 0, 16},    // ends on the last word
                      block_case{0x0F, 0x00, 0xFFF1, 0, 16}));  // one past: wraps

// The batched stores must equal the single calls they stand for, in either addressing.
struct batch_case {
    const char* name;
    bool chained;
    uint8_t map_mask;
    uint8_t bit_mask;
};

class VgaBatchTest : public VgaTest, public ::testing::WithParamInterface<batch_case> {
  protected:
    void prepare() {
        outpw(0x3C4, 0x0604);  // memory mode: chain-4 off while memory is scrambled
        outp(0x3C4, 0x02);
        scramble();
        vmem_read(0xFF5C);
        if (GetParam().chained) {
            outpw(0x3C4, 0x0E04);  // memory mode: chain-4 on
            outp(0x3C4, 0x02);     // back to the map mask
        }
        set_bit_mask(GetParam().bit_mask);
        set_map_mask(GetParam().map_mask);
    }
};

// Offsets out of order, repeated, next to each other and at the end of memory.
const std::vector<uint16_t> batch_offsets = {7, 3, 7, 8, 9, 0xFFFF, 0, 40000, 12001, 12000};
// Runs of 1 to 40 bytes, one joining the next, one wrapping at 64 KiB, one empty.
const std::vector<uint16_t> run_starts = {100, 101, 5000, 0xFFF8, 300, 64000, 17};
const std::vector<uint32_t> run_counts = {1, 33, 40, 16, 0, 2, 7};

TEST_P(VgaBatchTest, WriteEachEqualsOneWritePerOffset) {
    prepare();
    for (uint16_t o : batch_offsets) {
        vmem_write(o, 0xA7);
    }
    const std::vector<uint32_t> expected = snapshot();
    prepare();
    vmem_write_each(batch_offsets.data(), static_cast<uint32_t>(batch_offsets.size()), 0xA7);
    EXPECT_EQ(snapshot(), expected);
}

TEST_P(VgaBatchTest, FillEachEqualsOneFillPerRun) {
    prepare();
    for (size_t i = 0; i < run_starts.size(); ++i) {
        vmem_fill(run_starts[i], 0x5A, run_counts[i]);
    }
    const std::vector<uint32_t> expected = snapshot();
    prepare();
    vmem_fill_each(run_starts.data(), run_counts.data(), static_cast<uint32_t>(run_starts.size()),
                   0x5A);
    EXPECT_EQ(snapshot(), expected);
}

// One-byte spans (with all, some and no planes), two bytes, runs of 1 to 33 bytes between
// and longer ones, whole rows, a span that wraps at 64 KiB and one on the last bytes of
// memory.
const std::vector<vmem_span> spans = {
    {900, 902, 0x0E, 0x07},     {980, 983, 0x0C, 0x03},     {1060, 1064, 0x08, 0x01},
    {1140, 1146, 0x0E, 0x07},   {1220, 1229, 0x0C, 0x03},   {1300, 1333, 0x08, 0x01},
    {1400, 1434, 0x0E, 0x0F},   {1500, 1506, 0x0F, 0x0F},   {2000, 2017, 0x0C, 0x07},
    {2100, 2118, 0x08, 0x03},   {0xFFFE, 1, 0x0E, 0x01},    {0xFFFF, 0, 0x08, 0x07},
    {12000, 12000, 0x06, 0x07}, {12080, 12080, 0x00, 0x01}, {12160, 12160, 0x0F, 0x0F},
    {500, 501, 0x0C, 0x01},     {580, 590, 0x08, 0x07},     {660, 700, 0x0E, 0x0F},
    {6400, 6639, 0x0F, 0x0F},   {0xFFFA, 3, 0x08, 0x03},    {0xFFF0, 0xFFFF, 0x0F, 0x01},
    {740, 745, 0x0F, 0x03},     {12240, 12240, 0x0C, 0x07}, {820, 820, 0x0E, 0x03},
};

// The sequencer as the program sees it: the index, then registers 0 to 7.
std::vector<uint8_t> sequencer() {
    const uint8_t index = inp(0x3C4);
    std::vector<uint8_t> regs = {index};
    for (uint8_t i = 0; i < 8; ++i) {
        outp(0x3C4, i);
        regs.push_back(inp(0x3C5));
    }
    outp(0x3C4, index);
    return regs;
}

// The spans as the port and memory writes that the batch stands for, one at a time.
void write_spans_in_steps(const std::vector<vmem_span>& list, size_t n, uint8_t value) {
    for (size_t i = 0; i < n; ++i) {
        const vmem_span& s = list[i];
        outp(0x3C5, s.last == s.first ? s.first_mask & s.last_mask : s.first_mask);
        vmem_write(s.first, value);
        if (s.last != s.first) {
            const uint32_t between = static_cast<uint16_t>(s.last - s.first) - 1u;
            if (between != 0) {
                outp(0x3C5, 0x0F);
                vmem_fill(static_cast<uint16_t>(s.first + 1), value, between);
            }
            outp(0x3C5, s.last_mask);
            vmem_write(s.last, value);
        }
    }
}

// Also with the sequencer index on another register (the masks then land there), and
// ending on a span of one byte or of several.
TEST_P(VgaBatchTest, WriteSpansEqualsItsPortAndMemoryWrites) {
    for (const uint8_t index : {uint8_t{0x02}, uint8_t{0x07}}) {
        for (const size_t n : {spans.size(), spans.size() - 2}) {
            prepare();
            outp(0x3C4, index);
            write_spans_in_steps(spans, n, 0x93);
            const std::vector<uint32_t> expected = snapshot();
            const std::vector<uint8_t> expected_sequencer = sequencer();
            const uint32_t expected_latch = vga_latches();
            prepare();
            outp(0x3C4, index);
            vmem_write_spans(spans.data(), static_cast<uint32_t>(n), 0x93);
            EXPECT_EQ(snapshot(), expected) << "index " << int{index} << ", spans " << n;
            EXPECT_EQ(sequencer(), expected_sequencer) << "index " << int{index} << ", spans " << n;
            EXPECT_EQ(vga_latches(), expected_latch) << "index " << int{index} << ", spans " << n;
        }
    }
}

// Random batches: every length from one byte to a few hundred (mostly short, as polygons
// give), starts anywhere and often near the end of memory so that spans wrap, any mask
// byte (bits above the planes too), overlapping spans, and other sequencer indexes.
TEST_P(VgaBatchTest, RandomSpansEqualTheirPortAndMemoryWrites) {
    std::mt19937 rng(1234);
    for (int round = 0; round < 24; ++round) {
        std::vector<vmem_span> list(1 + rng() % 300);
        for (vmem_span& s : list) {
            const uint32_t r = rng();
            const uint32_t after = r % 4 == 0 ? rng() % 400 : rng() % 24;
            const uint32_t first = r % 16 == 1 ? 0xFFFFu - rng() % 32 : rng() % 65536;
            s = vmem_span{static_cast<uint16_t>(first), static_cast<uint16_t>(first + after),
                          static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng())};
        }
        const auto index = static_cast<uint8_t>(round % 3 == 2 ? rng() % 256 : 2);
        const auto value = static_cast<uint8_t>(rng());
        prepare();
        outp(0x3C4, index);
        write_spans_in_steps(list, list.size(), value);
        const std::vector<uint32_t> expected = snapshot();
        const std::vector<uint8_t> expected_sequencer = sequencer();
        const uint32_t expected_latch = vga_latches();
        prepare();
        outp(0x3C4, index);
        vmem_write_spans(list.data(), static_cast<uint32_t>(list.size()), value);
        ASSERT_EQ(snapshot(), expected) << "round " << round;
        ASSERT_EQ(sequencer(), expected_sequencer) << "round " << round;
        ASSERT_EQ(vga_latches(), expected_latch) << "round " << round;
    }
}

// The spans that a band's rows stand for, by the rule of the row form.
std::vector<vmem_span> band_spans(const std::vector<vmem_band>& bands) {
    std::vector<vmem_span> out;
    for (const vmem_band& b : bands) {
        for (int32_t k = 0; k < b.rows; ++k) {
            const int64_t l = b.left + k * b.left_step;
            const int64_t r = b.right + k * b.right_step;
            if ((l >> 18) > (r >> 18)) {
                continue;
            }
            const int lp = static_cast<int>((l >> 16) & 3);
            const int rp = static_cast<int>((r >> 16) & 3);
            out.push_back(vmem_span{static_cast<uint16_t>(l >> 18), static_cast<uint16_t>(r >> 18),
                                    static_cast<uint8_t>((0x0F << lp) & 0x0F),
                                    static_cast<uint8_t>(0x0F >> (3 - rp))});
        }
    }
    return out;
}

// Random bands as a polygon's: edges that slope either way, cross (rows with no span), run
// from one byte to whole rows and past, start anywhere (near the end of memory too, so
// that rows wrap, and a little before its start, so that the first rows wrap back to its
// end) and bands of no rows; other sequencer indexes now and then. Written by
// vmem_write_bands they leave what vmem_write_spans of their spans leaves.
vmem_band random_band(std::mt19937& rng, int round) {
    constexpr int64_t row_step = int64_t{80} << 18;
    vmem_band b{};
    const int64_t start = round % 5 == 4   ? 0xFFFF - rng() % 400
                          : round % 5 == 3 ? -static_cast<int64_t>(rng() % 300)
                                           : rng() % 64000;
    const int64_t width = rng() % 4 == 0 ? rng() % 1400 : rng() % 70;
    b.left = (start * (int64_t{1} << 18)) + static_cast<int64_t>(rng() % 262144);
    b.right = b.left + (width << 16) - static_cast<int64_t>(rng() % 65536);
    b.left_step = row_step + (static_cast<int64_t>(rng() % 0x60000) - 0x30000);
    b.right_step = row_step + (static_cast<int64_t>(rng() % 0x60000) - 0x30000);
    b.rows = static_cast<int32_t>(rng() % 9 == 0 ? 0 : rng() % 40);
    return b;
}

TEST_P(VgaBatchTest, RandomBandsEqualTheirSpans) {
    std::mt19937 rng(4321);
    for (int round = 0; round < 48; ++round) {
        std::vector<vmem_band> bands(1 + rng() % 6);
        for (vmem_band& b : bands) {
            b = random_band(rng, round);
        }
        const std::vector<vmem_span> list = band_spans(bands);
        const auto index = static_cast<uint8_t>(round % 7 == 6 ? 0x07 : 2);
        const auto value = static_cast<uint8_t>(rng());
        prepare();
        outp(0x3C4, index);
        vmem_write_spans(list.data(), static_cast<uint32_t>(list.size()), value);
        const std::vector<uint32_t> expected = snapshot();
        const std::vector<uint8_t> expected_sequencer = sequencer();
        // The batch, and each band given as its values (vmem_write_band) in turn.
        for (const bool one_by_one : {false, true}) {
            prepare();
            outp(0x3C4, index);
            if (one_by_one) {
                for (const vmem_band& b : bands) {
                    vmem_write_band(b.left, b.right, b.left_step, b.right_step, b.rows, value);
                }
            } else {
                vmem_write_bands(bands.data(), static_cast<uint32_t>(bands.size()), value);
            }
            ASSERT_EQ(snapshot(), expected) << "round " << round << ", " << one_by_one;
            ASSERT_EQ(sequencer(), expected_sequencer) << "round " << round << ", " << one_by_one;
        }
    }
}

// Rows that start in the last four words of memory: those that end before its end are
// written where they lie (the words read past the end are the spare ones, written back as
// they were), those that go past it wrap to word 0.
TEST_P(VgaBatchTest, BandRowsAtTheEndOfMemoryEqualTheirSpans) {
    for (int64_t first = 0xFFFC; first <= 0xFFFF; ++first) {
        for (int64_t after = 0; after <= 5; ++after) {
            for (int64_t planes = 0; planes < 16; ++planes) {
                const int64_t left = (first << 18) + ((planes & 3) << 16) + 0x8000;
                const int64_t right = ((first + after) << 18) + ((planes >> 2) << 16);
                const std::vector<vmem_band> bands{vmem_band{left, right, 0, 0, 1}};
                const std::vector<vmem_span> list = band_spans(bands);
                prepare();
                vmem_write_spans(list.data(), static_cast<uint32_t>(list.size()), 0x5A);
                const std::vector<uint32_t> expected = snapshot();
                const std::vector<uint8_t> expected_sequencer = sequencer();
                for (const bool as_values : {false, true}) {
                    prepare();
                    if (as_values) {
                        vmem_write_band(left, right, 0, 0, 1, 0x5A);
                    } else {
                        vmem_write_bands(bands.data(), 1, 0x5A);
                    }
                    ASSERT_EQ(snapshot(), expected) << "first " << first << ", after " << after
                                                    << ", planes " << planes << ", " << as_values;
                    ASSERT_EQ(sequencer(), expected_sequencer)
                        << "first " << first << ", after " << after << ", planes " << planes << ", "
                        << as_values;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Batches, VgaBatchTest,
                         ::testing::Values(batch_case{"latched_all_planes", false, 0x0F, 0x00},
                                           batch_case{"latched_some_planes", false, 0x06, 0x00},
                                           batch_case{"no_plane", false, 0x00, 0x00},
                                           batch_case{"merged_data", false, 0x0F, 0x3C},
                                           batch_case{"plain_data", false, 0x0B, 0xFF},
                                           batch_case{"chained", true, 0x0F, 0xFF},
                                           batch_case{"chained_some_planes", true, 0x05, 0x81}),
                         [](const ::testing::TestParamInfo<batch_case>& i) {
                             return i.param.name;
                         });

TEST(Vga, ChainedModeIsLinearInByteOffsets) {
    pc_reset();
    bios_set_mode(0x13);
    EXPECT_TRUE(vga_chained());
    for (int y = 0; y < 200; y += 7) {
        for (int x = 0; x < 320; x += 3) {
            vmem_write(static_cast<uint16_t>(y * 320 + x), static_cast<uint8_t>(x ^ y));
        }
    }
    std::vector<uint8_t> page(vga_page_bytes);
    vga_visible_page(page.data());
    for (int y = 0; y < 200; y += 7) {
        for (int x = 0; x < 320; x += 3) {
            ASSERT_EQ(page[y * 320 + x], static_cast<uint8_t>(x ^ y));
            ASSERT_EQ(vmem_read(static_cast<uint16_t>(y * 320 + x)), static_cast<uint8_t>(x ^ y));
        }
    }
    // Byte offset o is plane o & 3 of word o >> 2.
    vmem_write(4 * 1000 + 2, 0x5D);
    EXPECT_EQ((vga_plane_word(1000) >> 16) & 0xFF, 0x5Du);
    // Switching chain-4 off keeps the picture: the layouts coincide.
    outpw(0x3C4, 0x0604);
    vga_visible_page(page.data());
    EXPECT_EQ(page[4 * 1000 + 2], 0x5D);
    EXPECT_EQ(vmem_read(1000), page[4 * 1000]);
}

TEST(Vga, ModeSetClearsMemoryUnlessBitSevenIsSetAndIgnoresOtherModes) {
    pc_reset();
    EXPECT_EQ(bios_get_mode(), 3);
    bios_set_mode(0x13);
    EXPECT_EQ(bios_get_mode(), 0x13);
    vmem_write(500, 9);
    bios_set_mode(0x93);
    EXPECT_EQ(vmem_read(500), 9);
    bios_set_mode(0x13);
    EXPECT_EQ(vmem_read(500), 0);
    bios_set_mode(0x12);  // not provided: ignored
    EXPECT_EQ(bios_get_mode(), 0x13);
    bios_set_mode(3);
    EXPECT_EQ(bios_get_mode(), 3);
}

TEST(Vga, ModeSetLoadsTheStandardColours) {
    pc_reset();
    bios_set_mode(0x13);
    const uint8_t expected[16][3] = {
        {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
        {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
        {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
    };
    for (int i = 0; i < 16; ++i) {
        uint8_t r, g, b;
        bios_get_dac(static_cast<uint8_t>(i), &r, &g, &b);
        EXPECT_EQ(r, expected[i][0]) << i;
        EXPECT_EQ(g, expected[i][1]) << i;
        EXPECT_EQ(b, expected[i][2]) << i;
    }
}

TEST(Vga, DacReturnsWhatWasSetThroughTheBiosAndThePorts) {
    pc_reset();
    for (int i = 0; i < 256; ++i) {
        bios_set_dac(static_cast<uint8_t>(i), static_cast<uint8_t>(i & 63),
                     static_cast<uint8_t>((i * 3) & 63), static_cast<uint8_t>(63 - (i & 63)));
    }
    for (int i = 0; i < 256; ++i) {
        uint8_t r = 0, g = 0, b = 0;
        bios_get_dac(static_cast<uint8_t>(i), &r, &g, &b);
        ASSERT_EQ(r, i & 63);
        ASSERT_EQ(g, (i * 3) & 63);
        ASSERT_EQ(b, 63 - (i & 63));
    }
    // Components are six bits wide.
    bios_set_dac(7, 0xFF, 0x40, 0x3F);
    uint8_t r, g, b;
    bios_get_dac(7, &r, &g, &b);
    EXPECT_EQ(r, 63);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 63);
    // The DAC ports: write index 0x3C8, read index 0x3C7, data 0x3C9 with auto-increment.
    outp(0x3C8, 200);
    const uint8_t values[6] = {1, 2, 3, 4, 5, 6};
    for (uint8_t v : values) {
        outp(0x3C9, v);
    }
    EXPECT_EQ(inp(0x3C8), 202);
    outp(0x3C7, 200);
    for (uint8_t v : values) {
        EXPECT_EQ(inp(0x3C9), v);
    }
    bios_get_dac(201, &r, &g, &b);
    EXPECT_EQ(r, 4);
    EXPECT_EQ(g, 5);
    EXPECT_EQ(b, 6);
}

TEST(Vga, RegistersReadBack) {
    pc_reset();
    bios_set_mode(0x13);
    outpw(0x3C4, 0x0604);
    EXPECT_EQ(inp(0x3C4), 0x04);
    EXPECT_EQ(inp(0x3C5), 0x06);
    outpw(0x3D4, 0xE317);
    EXPECT_EQ(inp(0x3D5), 0xE3);
    outp(0x3CE, 0x08);
    outp(0x3CF, 0x5A);
    EXPECT_EQ(inp(0x3CF), 0x5A);
    EXPECT_EQ(inp(0x1234), 0xFF);  // nothing there
}

}  // namespace

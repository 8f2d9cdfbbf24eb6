// Video memory speed: a latched fill and a latched copy of one whole page, each beside
// memset / memcpy of the same 64000 bytes; and the per-byte, per-span and per-register
// paths the fill engines use, and the batch of solid spans.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "pc/pc.h"
#include "pc/vga_adapter.h"

using namespace hvr;

namespace {

void unchained_latched(uint8_t colour) {
    pc_reset();
    bios_set_mode(0x13);
    outpw(0x3C4, 0x0604);
    outpw(0x3D4, 0x0014);
    outpw(0x3D4, 0xE317);
    outpw(0x3C4, 0x0F02);
    vmem_write(static_cast<uint16_t>(0xFF00 + colour), colour);
    outpw(0x3CE, 0x0008);  // bit mask 0: writes store the latches
    vmem_read(static_cast<uint16_t>(0xFF00 + colour));
}

void BM_memset_64000(benchmark::State& state) {
    std::vector<uint8_t> buffer(64000);
    uint8_t c = 0;
    for (auto _ : state) {
        std::memset(buffer.data(), ++c, buffer.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 64000);
}
BENCHMARK(BM_memset_64000);

void BM_latched_page_fill(benchmark::State& state) {
    unchained_latched(0x2A);
    int page = 0;
    for (auto _ : state) {
        vmem_fill(static_cast<uint16_t>(page * 16000), 0x00, 16000);
        page = (page + 1) & 3;
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 64000);
}
BENCHMARK(BM_latched_page_fill);

void BM_memcpy_64000(benchmark::State& state) {
    std::vector<uint8_t> from(64000, 1);
    std::vector<uint8_t> to(64000);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 64000);
}
BENCHMARK(BM_memcpy_64000);

void BM_latched_page_copy(benchmark::State& state) {
    unchained_latched(0x2A);
    vmem_fill(0, 0, 16000);
    for (auto _ : state) {
        vmem_copy(16000, 0, 16000);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 64000);
}
BENCHMARK(BM_latched_page_copy);

// A page painted one latched byte write at a time, as a span filler that does not use
// the block fill would.
void BM_latched_page_byte_writes(benchmark::State& state) {
    unchained_latched(0x2A);
    for (auto _ : state) {
        for (uint32_t o = 0; o < 16000; ++o) {
            vmem_write(static_cast<uint16_t>(o), 0);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 64000);
}
BENCHMARK(BM_latched_page_byte_writes);

// The per-span register traffic of the fill engines: one map mask write (sequencer data
// port, index left on the map mask) each.
void BM_map_mask_write(benchmark::State& state) {
    unchained_latched(0x2A);
    outp(0x3C4, 0x02);
    uint8_t mask = 0;
    for (auto _ : state) {
        outp(0x3C5, mask);
        mask = static_cast<uint8_t>((mask + 1) & 0x0F);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_map_mask_write);

// One bit mask write as a 16-bit index/data pair.
void BM_bit_mask_pair_write(benchmark::State& state) {
    unchained_latched(0x2A);
    uint16_t value = 0x0008;
    for (auto _ : state) {
        outpw(0x3CE, value);
        value ^= 0xFF00;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_bit_mask_pair_write);

// Short latched spans of 1 to 16 bytes down the page, as small polygons give.
void BM_latched_short_spans(benchmark::State& state) {
    unchained_latched(0x2A);
    outp(0x3C4, 0x02);
    outp(0x3C5, 0x0F);
    uint32_t row = 0;
    uint32_t n = 1;
    for (auto _ : state) {
        vmem_fill(static_cast<uint16_t>(row * 80 + 20), 0, n);
        row = row == 199 ? 0 : row + 1;
        n = (n & 15) + 1;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_latched_short_spans);

// Edge bytes: a map mask write and one latched byte write, row after row.
void BM_latched_edge_bytes(benchmark::State& state) {
    unchained_latched(0x2A);
    outp(0x3C4, 0x02);
    static const uint8_t masks[] = {0x08, 0x0C, 0x0E, 0x01, 0x03, 0x07};
    uint32_t row = 0;
    for (auto _ : state) {
        outp(0x3C5, masks[row % 6]);
        vmem_write(static_cast<uint16_t>(row * 80 + 30), 0);
        row = row == 199 ? 0 : row + 1;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_latched_edge_bytes);

// What a present point costs when the picture changed: taking the visible page.
void BM_visible_page_snapshot(benchmark::State& state) {
    unchained_latched(0x2A);
    std::vector<uint8_t> page(vga_page_bytes);
    for (auto _ : state) {
        vga_visible_page(page.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_visible_page_snapshot);

// One read of the timer's counter port: the unit of the glove link's calibrated waits.
void BM_timer_port_read(benchmark::State& state) {
    pc_reset();
    for (auto _ : state) {
        benchmark::DoNotOptimize(inp(0x40));
    }
}
BENCHMARK(BM_timer_port_read);

// One read of the input status register with nothing to present.
void BM_input_status_read(benchmark::State& state) {
    unchained_latched(0x2A);
    inp(0x3DA);
    for (auto _ : state) {
        benchmark::DoNotOptimize(inp(0x3DA));
    }
}
BENCHMARK(BM_input_status_read);

}  // namespace

// A small polygon's solid spans as one batch: nine rows down the page, each 0 to
// range(0) - 1 words after the first with its two edge masks.
void BM_latched_span_batch(benchmark::State& state) {
    unchained_latched(0x2A);
    outp(0x3C4, 0x02);
    static const uint8_t left[] = {0x0F, 0x0E, 0x0C, 0x08};
    static const uint8_t right[] = {0x01, 0x03, 0x07, 0x0F};
    const auto lengths = static_cast<uint32_t>(state.range(0));
    std::vector<std::vector<vmem_span>> batches(64);
    uint32_t k = 0;
    for (size_t b = 0; b < batches.size(); ++b) {
        for (uint32_t row = 0; row < 9; ++row, ++k) {
            const auto first = static_cast<uint16_t>((b * 3 + row) * 80 + 20 + k % 7);
            const auto last = static_cast<uint16_t>(first + (k * 5 + row) % lengths);
            batches[b].push_back(vmem_span{first, last, left[k % 4], right[(k / 4) % 4]});
        }
    }
    size_t b = 0;
    for (auto _ : state) {
        vmem_write_spans(batches[b].data(), static_cast<uint32_t>(batches[b].size()), 0);
        b = (b + 1) % batches.size();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 9);
}
BENCHMARK(BM_latched_span_batch)->Arg(6)->Arg(10)->Arg(17);

// Presenting one page: the visible 320 x 200 page and the DAC to 32-bit RGBA (colour
// table and per-pixel look-up), beside a plain copy of the 256000 bytes it produces.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "host/picture.h"

namespace {

constexpr size_t page_pixels = 320 * 200;

void BM_present_page_rgba(benchmark::State& state) {
    std::vector<uint8_t> page(page_pixels);
    for (size_t i = 0; i < page.size(); ++i) {
        page[i] = static_cast<uint8_t>(i * 37 + i / 320);
    }
    uint8_t palette[256][3];
    for (int i = 0; i < 256; ++i) {
        palette[i][0] = static_cast<uint8_t>(i & 63);
        palette[i][1] = static_cast<uint8_t>((i * 3) & 63);
        palette[i][2] = static_cast<uint8_t>((i * 7) & 63);
    }
    std::vector<uint32_t> out(page_pixels);
    for (auto _ : state) {
        uint32_t table[256];
        build_rgba_table(palette, 256, table);
        indexed_to_rgba(page.data(), page.size(), table, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * page_pixels * 4);
}
BENCHMARK(BM_present_page_rgba);

void BM_memcpy_256000(benchmark::State& state) {
    std::vector<uint8_t> from(page_pixels * 4, 7);
    std::vector<uint8_t> to(page_pixels * 4);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * page_pixels * 4);
}
BENCHMARK(BM_memcpy_256000);

}  // namespace

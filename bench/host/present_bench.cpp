// Presenting one page: the visible 320 x 200 page and the DAC to 32-bit RGBA (colour
// table and per-pixel look-up), beside a plain copy of the 256000 bytes it produces.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "host/internal/fronts/picture.h"

using namespace hvr;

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

// What the window uses: pairs of pixels through a table kept while the palette stays.
// Argument 0: a picture of runs of one colour (as drawn scenes are); 1: noise.
void BM_present_page_pairs(benchmark::State& state) {
    std::vector<uint8_t> page(page_pixels);
    for (size_t i = 0; i < page.size(); ++i) {
        const size_t x = i % 320;
        const size_t y = i / 320;
        page[i] = state.range(0) == 0 ? static_cast<uint8_t>(x / 24 + (y / 20) * 14)
                                      : static_cast<uint8_t>(i * 37 + y);
    }
    uint8_t palette[256][3];
    for (int i = 0; i < 256; ++i) {
        palette[i][0] = static_cast<uint8_t>(i & 63);
        palette[i][1] = static_cast<uint8_t>((i * 3) & 63);
        palette[i][2] = static_cast<uint8_t>((i * 7) & 63);
    }
    std::vector<uint32_t> out(page_pixels);
    rgba_converter converter;
    for (auto _ : state) {
        convert_to_rgba(&converter, page.data(), page.size(), palette, 256, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * page_pixels * 4);
}
BENCHMARK(BM_present_page_pairs)->Arg(0)->Arg(1);

// The same with the palette changed before every page (the table is rebuilt each time).
void BM_present_page_pairs_new_palette(benchmark::State& state) {
    std::vector<uint8_t> page(page_pixels, 5);
    uint8_t palette[256][3] = {};
    std::vector<uint32_t> out(page_pixels);
    rgba_converter converter;
    uint8_t step = 0;
    for (auto _ : state) {
        palette[0][0] = static_cast<uint8_t>(++step & 63);
        convert_to_rgba(&converter, page.data(), page.size(), palette, 256, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_present_page_pairs_new_palette);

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

// Speed of the video core on the emulated adapter: a page clear and 1,000 random lines,
// each beside a memset of the same number of bytes (one byte per pixel) in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "display/lines.h"
#include "display/vga.h"
#include "pc/pc.h"

using namespace hvr;

namespace {

// Registers two pairs of Google Benchmark cases. In each pair a drawing case sets up the emulated
// graphics before its timed loop, and a memset case fills a buffer of one byte per pixel its
// partner is credited with. Both report pixels as items, so their rates compare directly.
constexpr int64_t page_pixels = 320 * 200;

struct Line {
    int x1, y1, x2, y2;
};

// The fixed seed gives the same list at every call, so the line case and its memset case work from
// equal pixel counts.
std::vector<Line> random_lines() {
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> xs(0, 319);
    std::uniform_int_distribution<int> ys(0, 199);
    std::vector<Line> lines(1000);
    for (auto& l : lines) {
        l = {xs(rng), ys(rng), xs(rng), ys(rng)};
    }
    return lines;
}

// Counts a line as the larger of its two distances plus one for the end point: (10, 20) to (13,
// 120) gives max(3, 100) + 1 = 101, and coinciding ends give 1. Pixels shared by crossing lines
// count once for each line.
int64_t line_pixels(const std::vector<Line>& lines) {
    int64_t n = 0;
    for (const auto& l : lines) {
        n += std::max(std::abs(l.x2 - l.x1), std::abs(l.y2 - l.y1)) + 1;
    }
    return n;
}

void start_graphics() {
    pc_reset();
    set_gmode();
    set_drawpage(0);
}

void bm_clr_page(benchmark::State& state) {
    start_graphics();
    int colour = 0;
    for (auto _ : state) {
        clr_page(1, colour++ & 0xFF);
    }
    state.SetItemsProcessed(state.iterations() * page_pixels);
    state.SetBytesProcessed(state.iterations() * page_pixels);
}
BENCHMARK(bm_clr_page)->Name("clr_page");

void bm_memset_page(benchmark::State& state) {
    std::vector<uint8_t> buffer(page_pixels);
    int colour = 0;
    for (auto _ : state) {
        std::memset(buffer.data(), colour++ & 0xFF, buffer.size());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * page_pixels);
    state.SetBytesProcessed(state.iterations() * page_pixels);
}
BENCHMARK(bm_memset_page)->Name("memset/64000 bytes (one page of pixels)");

void bm_vgaline(benchmark::State& state) {
    start_graphics();
    const std::vector<Line> lines = random_lines();
    int colour = 0;
    for (auto _ : state) {
        // Inside the timed loop, so each pass also pays for one setup_hdwe and one reset_hdwe.
        setup_hdwe();
        for (const auto& l : lines) {
            // The colour advances per line and runs on between passes: the first line gets 0, then
            // 1000 & 0xFF = 232 in the second pass.
            vgaline(l.x1, l.y1, l.x2, l.y2, colour++ & 0xFF);
        }
        reset_hdwe();
    }
    state.SetItemsProcessed(state.iterations() * line_pixels(lines));
    state.counters["pixels_per_run"] = static_cast<double>(line_pixels(lines));
}
BENCHMARK(bm_vgaline)->Name("vgaline/1000 random lines");

void bm_memset_lines(benchmark::State& state) {
    const int64_t n = line_pixels(random_lines());
    std::vector<uint8_t> buffer(static_cast<size_t>(n));
    int colour = 0;
    for (auto _ : state) {
        std::memset(buffer.data(), colour++ & 0xFF, buffer.size());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetBytesProcessed(state.iterations() * n);
}
BENCHMARK(bm_memset_lines)->Name("memset/bytes of the 1000 lines' pixels");

}  // namespace

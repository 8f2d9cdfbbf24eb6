// Fill engine speed on the emulated adapter, in pixels per second, beside a memset of the
// same number of bytes (one byte per pixel) measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "display/display.h"
#include "pc/pc.h"
#include "pc/vga_adapter.h"

using namespace hvr;

namespace {

// The full-screen quad paints rows 0 to 198 (the bottom row is left out by the fill rule).
const int16_t full_screen[] = {0, 0, 0, 199, 319, 199, 319, 0};
constexpr int64_t full_screen_pixels = 320 * 199;

void start_machine() {
    pc_reset();
    set_gmode();
    set_drawpage(0);
    setup_hdwe();
}

void BM_memset_full_screen(benchmark::State& state) {
    std::vector<uint8_t> buffer(full_screen_pixels);
    uint8_t value = 0;
    for (auto _ : state) {
        std::memset(buffer.data(), value++, buffer.size());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * full_screen_pixels);
    state.SetBytesProcessed(state.iterations() * full_screen_pixels);
}
BENCHMARK(BM_memset_full_screen);

void BM_fastpoly_full_screen(benchmark::State& state) {
    start_machine();
    load_color(7);
    for (auto _ : state) {
        fastpoly(4, full_screen);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * full_screen_pixels);
}
BENCHMARK(BM_fastpoly_full_screen);

void BM_m_fastpoly_full_screen(benchmark::State& state) {
    start_machine();
    for (auto _ : state) {
        m_fastpoly(4, full_screen, 0x0130, 0xFF, 0x00);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * full_screen_pixels);
}
BENCHMARK(BM_m_fastpoly_full_screen);

void BM_poly3_full_screen(benchmark::State& state) {
    start_machine();
    for (auto _ : state) {
        poly3(0, 0, 0, 199, 319, 199, 7);
        poly3(0, 0, 319, 199, 319, 0, 7);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * full_screen_pixels);
}
BENCHMARK(BM_poly3_full_screen);

// 1,000 triangles of about 50 pixels each, counter-clockwise on the screen.
struct Triangles {
    std::vector<int16_t> points;  // 6 values per triangle
    int64_t pixels = 0;
    // The rows they paint, as (byte offset in a 320 x 200 image, length) per row.
    std::vector<std::pair<uint32_t, uint32_t>> spans;
};

const Triangles& small_triangles() {
    static const Triangles t = [] {
        Triangles r;
        std::mt19937 rng(1234);
        std::uniform_int_distribution<int> px(0, 305);
        std::uniform_int_distribution<int> py(0, 185);
        std::uniform_int_distribution<int> jitter(-3, 3);
        for (int i = 0; i < 1000; i++) {
            const int x = px(rng);
            const int y = py(rng);
            // Top, lower left, lower right: about 9 pixels wide and tall.
            const int16_t tri[6] = {static_cast<int16_t>(x + 4 + jitter(rng)),
                                    static_cast<int16_t>(y),
                                    static_cast<int16_t>(x),
                                    static_cast<int16_t>(y + 9 + jitter(rng)),
                                    static_cast<int16_t>(x + 9 + jitter(rng)),
                                    static_cast<int16_t>(y + 9 + jitter(rng))};
            r.points.insert(r.points.end(), tri, tri + 6);
        }
        // Count what the triangles paint, one at a time on a cleared page.
        start_machine();
        for (int i = 0; i < 1000; i++) {
            clr_page(0, 0);
            setup_hdwe();
            load_color(1);
            fastpoly(3, &r.points[static_cast<size_t>(6 * i)]);
            for (uint32_t y = 0; y < 200; y++) {
                uint32_t first = 320;
                uint32_t n = 0;
                for (uint32_t x = 0; x < 320; x++) {
                    const uint32_t w = vga_plane_word(static_cast<uint16_t>(y * 80 + x / 4));
                    if (((w >> (8 * (x & 3))) & 0xFF) != 0) {
                        first = n == 0 ? x : first;
                        n++;
                    }
                }
                if (n != 0) {
                    r.spans.emplace_back(y * 320 + first, n);
                    r.pixels += n;
                }
            }
        }
        return r;
    }();
    return t;
}

void BM_fastpoly_small_triangles(benchmark::State& state) {
    const Triangles& t = small_triangles();
    start_machine();
    load_color(9);
    for (auto _ : state) {
        for (size_t i = 0; i < t.points.size(); i += 6) {
            fastpoly(3, &t.points[i]);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * t.pixels);
    state.counters["pixels_per_triangle"] = static_cast<double>(t.pixels) / 1000.0;
}
BENCHMARK(BM_fastpoly_small_triangles);

void BM_memset_small_triangles(benchmark::State& state) {
    const Triangles& t = small_triangles();
    std::vector<uint8_t> buffer(static_cast<size_t>(t.pixels));
    uint8_t value = 0;
    for (auto _ : state) {
        std::memset(buffer.data(), value++, buffer.size());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * t.pixels);
    state.SetBytesProcessed(state.iterations() * t.pixels);
}
BENCHMARK(BM_memset_small_triangles);

// The same pixels written as the triangles' rows, one memset per row into a 320 x 200
// image: the least a fill of these triangles has to do.
void BM_memset_small_triangle_spans(benchmark::State& state) {
    const Triangles& t = small_triangles();
    std::vector<uint8_t> image(320 * 200);
    uint8_t value = 0;
    for (auto _ : state) {
        for (const auto& [offset, n] : t.spans) {
            std::memset(image.data() + offset, value, n);
            benchmark::ClobberMemory();
        }
        value++;
        benchmark::DoNotOptimize(image.data());
    }
    state.SetItemsProcessed(state.iterations() * t.pixels);
    state.counters["spans"] = static_cast<double>(t.spans.size());
}
BENCHMARK(BM_memset_small_triangle_spans);

}  // namespace

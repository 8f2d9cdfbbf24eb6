// The glasses' cost per composed picture: the grey anaglyph and the half-width side by
// side of two 320 x 200 eye pictures, and one eye shown (its page copied, and on every
// second eye the picture composed), as the kernel's stereo switch drives them.
#include <benchmark/benchmark.h>

#include <vector>

#include "host/internal/fronts/glasses.h"

using namespace hvr;

namespace {

eye_picture test_picture(unsigned seed) {
    eye_picture p;
    for (size_t i = 0; i < p.pixels.size(); ++i) {
        const size_t x = i % glasses_width;
        const size_t y = i / glasses_width;
        p.pixels[i] = static_cast<uint8_t>((x + seed) / 24 + (y / 20) * 14);
    }
    for (int i = 0; i < 256; ++i) {
        p.palette[i][0] = static_cast<uint8_t>((i + seed) & 63);
        p.palette[i][1] = static_cast<uint8_t>((i * 3) & 63);
        p.palette[i][2] = static_cast<uint8_t>((i * 7) & 63);
    }
    return p;
}

void BM_glasses_anaglyph(benchmark::State& state) {
    const eye_picture left = test_picture(0);
    const eye_picture right = test_picture(5);
    std::vector<uint32_t> out(glasses_pixels);
    for (auto _ : state) {
        compose_anaglyph(left, right, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * glasses_pixels);
}
BENCHMARK(BM_glasses_anaglyph);

void BM_glasses_side_by_side(benchmark::State& state) {
    const eye_picture left = test_picture(0);
    const eye_picture right = test_picture(5);
    std::vector<uint32_t> out(glasses_pixels);
    for (auto _ : state) {
        compose_side_by_side(left, right, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * glasses_pixels);
}
BENCHMARK(BM_glasses_side_by_side);

// One shutter opening: the eye's page is kept, and every second one composes.
void BM_glasses_eye_shown(benchmark::State& state) {
    const eye_picture pages[2] = {test_picture(0), test_picture(5)};
    glasses_compositor c;
    c.mode = glasses_mode::anaglyph;
    int e = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(glasses_eye_shown(&c, e == 0 ? eye::left : eye::right,
                                                   pages[e].pixels.data(), pages[e].palette));
        e ^= 1;
    }
}
BENCHMARK(BM_glasses_eye_shown);

}  // namespace

// One frame of each shared benchmark scene (clear, render, show), and the renderer alone.
#include <benchmark/benchmark.h>

#include <string>

#include "render/hooks.h"
#include "render/render.h"
#include "scene.h"

namespace {

void frame_of(benchmark::State& state, const char* file, bool draw) {
    bench_graphics_setup();
    BENCH_SCENE scene;
    if (!load_scene({bench_scene_dir() + "/" + file}, &scene)) {
        state.SkipWithError("scene not found");
        return;
    }
    if (!draw) {
        render_hooks.render_poly = [](int, const int16_t*, uint16_t, int32_t) {};
    }
    int polys = 0;
    for (auto _ : state) {
        polys = draw_frame(&scene);
    }
    render_hooks = default_render_hooks;
    state.counters["polys"] = polys;
    state.counters["us_per_poly"] = benchmark::Counter(
        static_cast<double>(polys) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
    free_scene(&scene);
}

void BM_frame(benchmark::State& state, const char* file) {
    frame_of(state, file, true);
}
void BM_geometry_only(benchmark::State& state, const char* file) {
    frame_of(state, file, false);
}

BENCHMARK_CAPTURE(BM_frame, cube1, "cube1.plg")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_frame, cubes, "cubes.plg")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_frame, sphere, "sphere.plg")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_frame, big, "big.plg")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_geometry_only, cubes, "cubes.plg")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_geometry_only, sphere, "sphere.plg")->Unit(benchmark::kMicrosecond);

}  // namespace

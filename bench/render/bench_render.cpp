// One frame of each shared benchmark scene (clear, render, show), and the renderer alone.
#include <benchmark/benchmark.h>

#include <string>

#include "objects/objects.h"
#include "render/hooks.h"
#include "render/render.h"
#include "scene.h"

using namespace hvr;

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

// n small lit quads of equal size spread over the window, with corners of their own (120
// arena bytes each), in layers of 50 x 30 at depths that vary from quad to quad.
void quads_scene(int n, BENCH_SCENE* scene) {
    scene->view = viewer_camera();
    constexpr int per_object = 400;  // 1600 vertices: within an object's limit
    for (int first = 0; first < n; first += per_object) {
        const int count = n - first < per_object ? n - first : per_object;
        OBJECT* obj =
            new_obj(static_cast<int16_t>(4 * count), static_cast<int16_t>(count), "quads");
        for (int j = 0; j < count; ++j) {
            const int i = first + j;
            const int32_t x = -1050 + (i % 50) * 42, y = -840 + (i / 50 % 30) * 56;
            const int32_t z = (i * 37) % 500;
            add_vertex(obj, x, y, z);
            add_vertex(obj, x + 30, y, z);
            add_vertex(obj, x + 30, y + 20, z);
            add_vertex(obj, x, y + 20, z);
            POLY* p = add_poly(obj, static_cast<uint16_t>(0x1100 + ((i % 15) << 8) + 0xC0), 4);
            for (int16_t k = 0; k < 4; ++k) {
                add_point(obj, p, static_cast<int16_t>(4 * j + k));
            }
        }
        compute_obj(obj);
        set_object_sorting(obj, 0);
        scene->objects.push_back(obj);
        add_to_objlist(&scene->list, obj);
    }
}

void polygon_count(benchmark::State& state) {
    BENCH_SCENE scene;
    quads_scene(static_cast<int>(state.range(0)), &scene);
    int polys = 0;
    for (auto _ : state) {
        polys = draw_frame(&scene);
    }
    state.counters["polys"] = polys;
    state.counters["unlisted"] = unlisted_polygons();
    state.counters["us_per_poly"] = benchmark::Counter(
        static_cast<double>(polys) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
    state.SetComplexityN(polys);
    free_scene(&scene);
}

// The frame cost against the number of polygons drawn, fitted by the library (should come
// out O(N)); with the default arena a frame holds about 540 of these quads.
void BM_polygon_count(benchmark::State& state) {
    bench_graphics_setup();
    polygon_count(state);
}
BENCHMARK(BM_polygon_count)
    ->RangeMultiplier(2)
    ->Range(32, 512)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

// The same up to 50,000 polygons a frame, with the renderer set up large enough for all.
void BM_polygon_count_large(benchmark::State& state) {
    bench_graphics_setup();
    if (setup_render_capacity(8 << 20, 1 << 16) != 0) {
        state.SkipWithError("no memory for the large set-up");
        return;
    }
    polygon_count(state);
    setup_render_capacity(render_arena_bytes, render_list_capacity);
}
BENCHMARK(BM_polygon_count_large)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(25000)
    ->Arg(50000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

// What each object costs a frame apart from its polygons: n objects of one small triangle
// each, one to a point of a 40 x 24 grid over the window, at depths that vary from object
// to object. Where the objects lie and how they sort chooses the work measured.
enum class object_case {
    culled,           // all left of the view: the visibility test, failing
    faces_away,       // in view, the triangle turned away: the test passed, the vertex reset
                      // and one back-face test
    sorted_as_units,  // faces_away, each object sorted as a unit: its list entry, its place
                      // in the sort and its expansion in the second pass on top
};

void triangle_objects(int n, object_case c, BENCH_SCENE* scene) {
    scene->view = viewer_camera();
    for (int i = 0; i < n; ++i) {
        const int32_t z = (i * 37) % 500;
        const int32_t x = (c == object_case::culled ? -40000 : -1050) + (i % 40) * 52;
        const int32_t y = -840 + (i / 40 % 24) * 70;
        OBJECT* obj = new_obj(3, 1, "triangle");
        add_vertex(obj, x, y, z);
        add_vertex(obj, x + 30, y, z);
        add_vertex(obj, x, y + 30, z);
        POLY* p = add_poly(obj, 0x11C0, 3);
        // Clockwise as the eye sees it: the back of the triangle.
        for (const int16_t k : {0, 2, 1}) {
            add_point(obj, p, k);
        }
        compute_obj(obj);
        set_object_sorting(obj, c == object_case::sorted_as_units ? SORT_BY_OBJECT : 0);
        scene->objects.push_back(obj);
        add_to_objlist(&scene->list, obj);
    }
}

// render() alone (no page to clear or show) over the n objects; ns_per_object is the frame
// divided by n.
void BM_per_object(benchmark::State& state, object_case c) {
    bench_graphics_setup();
    BENCH_SCENE scene;
    const int n = static_cast<int>(state.range(0));
    triangle_objects(n, c, &scene);
    for (auto _ : state) {
        render(&scene.list, &scene.view);
    }
    state.counters["polys"] = npols;
    state.counters["ns_per_object"] =
        benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    free_scene(&scene);
}
BENCHMARK_CAPTURE(BM_per_object, culled, object_case::culled)->Arg(60)->Arg(960);
BENCHMARK_CAPTURE(BM_per_object, faces_away, object_case::faces_away)->Arg(60)->Arg(960);
BENCHMARK_CAPTURE(BM_per_object, sorted_as_units, object_case::sorted_as_units)->Arg(60)->Arg(960);

BENCHMARK_CAPTURE(BM_frame, cube1, "cube1.plg")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_frame, cubes, "cubes.plg")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_frame, sphere, "sphere.plg")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_frame, big, "big.plg")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_frame, ground, "ground.plg")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_frame, field, "field.plg")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_geometry_only, cubes, "cubes.plg")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_geometry_only, sphere, "sphere.plg")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_geometry_only, ground, "ground.plg")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_geometry_only, field, "field.plg")->Unit(benchmark::kMicrosecond);

}  // namespace

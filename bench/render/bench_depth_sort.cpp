// The depth sort alone on lists shaped like the benchmark scenes' (many equal keys): a
// sphere's rings, each falling then rising in depth, and boxes, a few depths repeated.
// Each iteration sorts a fresh copy of the unsorted list.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "render/internal/depth_sort.h"

using namespace hvr;

namespace {

std::vector<SORT_ENTRY> sphere_list(int n) {
    std::mt19937 rng(1);
    std::vector<SORT_ENTRY> list(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int ring = i / 24;
        const int r = i % 24;
        const int32_t rise = r < 12 ? 12 - r : r - 11;
        list[static_cast<size_t>(i)].key =
            38000 + 150 * ring + 40 * rise + static_cast<int32_t>(rng() % 2) * 8;
        list[static_cast<size_t>(i)].ref = &list[static_cast<size_t>(i)];
    }
    return list;
}

std::vector<SORT_ENTRY> boxes_list(int n) {
    std::vector<SORT_ENTRY> list(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int box = i / 54;
        list[static_cast<size_t>(i)].key = 36000 + 40 * box + (i % 3 == 2 ? -640 : 0);
        list[static_cast<size_t>(i)].ref = &list[static_cast<size_t>(i)];
    }
    return list;
}

void sort_copies(benchmark::State& state, const std::vector<SORT_ENTRY>& input) {
    std::vector<SORT_ENTRY> work(input.size());
    const int n = static_cast<int>(input.size());
    for (auto _ : state) {
        std::memcpy(static_cast<void*>(work.data()), input.data(),
                    input.size() * sizeof(SORT_ENTRY));
        detail::sort_range(work.data(), 0, n - 1);
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    state.counters["per_entry"] = benchmark::Counter(
        static_cast<double>(n) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

void BM_sort_sphere(benchmark::State& state) {
    sort_copies(state, sphere_list(348));
}
void BM_sort_boxes(benchmark::State& state) {
    sort_copies(state, boxes_list(648));
}

BENCHMARK(BM_sort_sphere);
BENCHMARK(BM_sort_boxes);

}  // namespace

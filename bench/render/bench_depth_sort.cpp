// The depth sort alone on lists shaped like the benchmark scenes' (many equal keys): a
// sphere's rings, each falling then rising in depth; boxes, a few depths repeated; a ground
// seen from above, row after row of one depth each, nearest first (the order that makes
// each partition peel off one row); and a field of small objects at depths of their own,
// two depths to an object.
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

std::vector<SORT_ENTRY> ground_list() {
    std::vector<SORT_ENTRY> list;
    for (int row = 0; row < 32; ++row) {
        for (int k = row == 0 ? 4 : 0; k < 32; ++k) {
            list.push_back(SORT_ENTRY{nullptr, 36103 + 260 * row, 0});
        }
    }
    for (SORT_ENTRY& e : list) {
        e.ref = &e;
    }
    return list;
}

std::vector<SORT_ENTRY> field_list() {
    std::mt19937 rng(2);
    std::vector<SORT_ENTRY> list;
    for (int object = 0; object < 60; ++object) {
        const auto deep = static_cast<int32_t>(34000 + rng() % 16000);
        for (int k = 0; k < 16; ++k) {
            list.push_back(SORT_ENTRY{nullptr, (k % 7 == 5 || k % 7 == 6) ? deep - 220 : deep, 0});
        }
    }
    for (SORT_ENTRY& e : list) {
        e.ref = &e;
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

void BM_sort_ground(benchmark::State& state) {
    sort_copies(state, ground_list());
}
void BM_sort_field(benchmark::State& state) {
    sort_copies(state, field_list());
}

BENCHMARK(BM_sort_sphere);
BENCHMARK(BM_sort_boxes);
BENCHMARK(BM_sort_ground);
BENCHMARK(BM_sort_field);

}  // namespace

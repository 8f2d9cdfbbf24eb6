// Speed of the table sine, matrix construction and product, and placing a 1,000-vertex
// object.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "math/fixed.h"
#include "math/matrix.h"
#include "math/tables.h"
#include "objects/objects.h"

using namespace hvr;

namespace {

// Times the fixed-point maths with Google Benchmark. Each case calls fill_tables before its timed
// loop, so filling the tables is not part of the result. The sine and matrix construction cases
// change their angle on every pass, while the product and the vertex case repeat the same input.
void fill_tables() {
    fill_sqrt();
    fill_sine();
    fill_sclip();
}

void BM_isine(benchmark::State& state) {
    fill_tables();
    int32_t angle = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(isine(angle));
        // A plain signed sum would overflow after about 28,800 passes of this step.
        angle = wrap_add32(angle, 0x12345);
    }
}
BENCHMARK(BM_isine);

void BM_make_matrix(benchmark::State& state) {
    fill_tables();
    MATRIX m{};
    int32_t angle = 0x10000;
    for (auto _ : state) {
        make_matrix(m, angle, angle * 2, angle * 3, 1, 2, 3);
        benchmark::DoNotOptimize(m);
        // The mask keeps the angle within 0 to 0x3FFFFF, so angle * 3 stays far below the 32-bit
        // limit.
        angle = wrap_add32(angle, 0x1234) & 0x3FFFFF;
    }
}
BENCHMARK(BM_make_matrix);

void BM_matrix_mult(benchmark::State& state) {
    fill_tables();
    MATRIX a{}, b{}, c{};
    make_matrix(a, 0x1E0000, 0x2D0000, 0x3C0000, 1, 2, 3);
    make_matrix(b, -0x0F0000, 0x5A0000, 0x123456, 4, 5, 6);
    for (auto _ : state) {
        matrix_mult(a, b, c);
        benchmark::DoNotOptimize(c);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_matrix_mult);

void BM_apply_matrix_1000_vertices(benchmark::State& state) {
    fill_tables();
    const int16_t nverts = 1000;
    const int16_t npolys = 500;
    OBJECT* obj = new_obj(nverts, npolys, "bench");
    if (obj == nullptr) {
        state.SkipWithError("out of memory");
        return;
    }
    for (int i = 0; i < nverts; i++) {
        // Spreads each coordinate over -1000 to 999; vertex 30 lands at (110, -270, 590).
        add_vertex(obj, (i * 37) % 2000 - 1000, (i * 91) % 2000 - 1000, (i * 53) % 2000 - 1000);
    }
    for (int i = 0; i < npolys; i++) {
        POLY* p = add_poly(obj, 0, 3);
        for (int k = 0; k < 3; k++) {
            // Triangle i takes vertices 2i, 2i + 1 and 2i + 2. The last one, i = 499, would reach
            // index 1000, one past the end, and the modulo brings it back to 0.
            add_point(obj, p, static_cast<int16_t>((2 * i + k) % nverts));
        }
    }
    compute_obj(obj);
    MATRIX m{};
    make_matrix(m, 0x1E0000, 0x2D0000, 0x3C0000, 100, 200, 300);
    for (auto _ : state) {
        apply_matrix(obj, m);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * nverts);
    delete_obj(obj);
}
BENCHMARK(BM_apply_matrix_1000_vertices);

}  // namespace

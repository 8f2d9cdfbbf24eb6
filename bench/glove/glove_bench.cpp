// Speed of the glove path: the two filters per packet, one packet read from the simulated
// glove with zero-length waits (the cost of the wire model itself), the same from the
// mouse glove, one bit wait of the delay loop, and BGI lines.
#include <benchmark/benchmark.h>

#include "glove/internal/glove_internal.h"
#include "host/internal/input/pointer.h"
#include "host/internal/peripherals/mouse_glove.h"
#include "host/internal/peripherals/sim_glove.h"
#include "pc/backend.h"
#include "pc/bgi.h"
#include "pc/pc.h"

using namespace hvr;
using namespace hvr::utility_glove;

namespace {

void filters_per_packet(benchmark::State& state) {
    glove_reset_state();
    int8_t x = 0;
    for (auto _ : state) {
        GLOVE_DATA g;
        g.x = x;
        g.y = static_cast<int8_t>(-x);
        g.keys = 0xFF;
        glove_despike(&g);
        glove_deadband(&g);
        benchmark::DoNotOptimize(g);
        x = static_cast<int8_t>(x + 3);
    }
}
BENCHMARK(filters_per_packet);

// Reads one packet a period from a simulated glove made with `options`, with zero-length
// waits, so that what is timed is the wire model and the driver.
void read_packets(benchmark::State& state, const sim_glove_options& options) {
    pc_reset();
    glove_reset_state();
    glove_pass_ns = 0;
    int64_t now = 0;
    sim_glove glove(options, [&now] { return now; });
    pc_set_parallel(&glove);
    glove_init(1, nullptr);
    GLOVE_DATA g;
    for (auto _ : state) {
        now += 20000000;  // one packet period
        if (glove_ready() == 1) {
            glove_read(&g);
        }
        benchmark::DoNotOptimize(g);
    }
    pc_set_parallel(nullptr);
    glove_pass_ns = 1000;
}

void packet_from_simulated_glove(benchmark::State& state) {
    read_packets(state, sim_glove_options{});
}
BENCHMARK(packet_from_simulated_glove);

// The same with the mouse glove: the live pointer read and mapped at every packet.
void packet_from_mouse_glove(benchmark::State& state) {
    pointer_reset();
    pointer_set_position(480, 120, 640, 480);
    sim_glove_options options;
    std::string error;
    mouse_glove_parse_settings("", &options, &error);
    read_packets(state, options);
}
BENCHMARK(packet_from_mouse_glove);

// One bit wait of the calibrated loop (4 passes of a microsecond of PC time) at time
// scale 1 and 10: the wait itself plus what reading the PC's clock adds.
void bit_wait(benchmark::State& state) {
    pc_reset();
    pc_set_time_scale(static_cast<double>(state.range(0)));
    glove_pass_ns = 1000;
    for (auto _ : state) {
        glove_delay(4);
    }
    pc_set_time_scale(1.0);
}
BENCHMARK(bit_wait)->Arg(1)->Arg(10);

void bgi_line(benchmark::State& state) {
    pc_reset();
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    const int length = static_cast<int>(state.range(0));
    int i = 0;
    for (auto _ : state) {
        setcolor(1 + (i & 7));
        line(10, 10 + (i & 255), 10 + length, 10 + (i & 255) + length / 3);
        ++i;
    }
    closegraph();
}
BENCHMARK(bgi_line)->Arg(100)->Arg(600);

void bgi_line_far_off_screen(benchmark::State& state) {
    pc_reset();
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    for (auto _ : state) {
        line(-30000, -20000, 30000, 25000);
    }
    closegraph();
}
BENCHMARK(bgi_line_far_off_screen);

}  // namespace

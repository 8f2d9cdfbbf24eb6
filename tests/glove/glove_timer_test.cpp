// The glove driver's timer mode: the interrupt at three times the normal rate, every
// third tick passed on, recovery inside the interrupt, glove_quit and the signals.
// Runs the PC's clock 20 times faster, with the driver's delays at zero passes unless a
// test says otherwise.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "glove/internal/glove_internal.h"
#include "glove_wire.h"
#include "host/internal/peripherals/sim_glove.h"
#include "pc/backend.h"
#include "pc/pc.h"

using namespace hvr;
using namespace hvr::utility_glove;

namespace {

constexpr double scale = 20.0;

void sleep_ms(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// BIOS ticks counted over `ms` of real time.
uint32_t ticks_over(int ms) {
    const uint32_t first = bios_ticks();
    sleep_ms(ms);
    return bios_ticks() - first;
}

// Attaches a device for one test and, when the test ends, stops the glove interrupt
// before the device goes away (declared after the device, so destroyed before it): the
// timer thread must never write to a device that no longer exists.
struct attached_port {
    explicit attached_port(parallel_backend* port) { pc_set_parallel(port); }
    ~attached_port() {
        glove_quit();
        pc_set_parallel(nullptr);
    }
    attached_port(const attached_port&) = delete;
    attached_port& operator=(const attached_port&) = delete;
};

class glove_timer : public ::testing::Test {
  protected:
    void SetUp() override {
        pc_reset();
        glove_reset_state();
        glove_pass_ns = 0;
        pc_set_time_scale(scale);
    }
    void TearDown() override {
        glove_quit();
        pc_set_parallel(nullptr);
        pc_set_time_scale(1.0);
        glove_pass_ns = 1000;
    }
};

TEST_F(glove_timer, mode_2_owns_the_timer_and_quit_twice_restores_it) {
    const isr_fn timer_before = get_vector(8);
    const isr_fn spare_before = get_vector(0x80);
    ASSERT_NE(timer_before, nullptr);
    const uint32_t normal = ticks_over(500);  // about 182 at 20 times 18.2 a second
    ASSERT_GT(normal, 50u);

    EXPECT_EQ(glove_init(2, nullptr), 3);
    EXPECT_EQ(glove_state.interrupt_active, 1);
    EXPECT_EQ(get_vector(8), &glove_int_handler);
    EXPECT_EQ(get_vector(0x80), timer_before);
    EXPECT_EQ(glove_ready(), 1);
    // Every third of the faster ticks reaches the BIOS: the time of day keeps its rate.
    // (Ratios: a timer left at three times the rate, or every tick passed on, gives 3.)
    const uint32_t during = ticks_over(500);
    EXPECT_NEAR(static_cast<double>(during) / normal, 1.0, 0.5);

    glove_quit();
    glove_quit();
    EXPECT_EQ(get_vector(8), timer_before);
    EXPECT_EQ(get_vector(0x80), spare_before);
    const uint32_t after = ticks_over(500);
    EXPECT_NEAR(static_cast<double>(after) / normal, 1.0, 0.5) << "timer back at the normal rate";
    EXPECT_EQ(glove_state.interrupt_active, 1) << "flag and mode stay as they are";
    EXPECT_EQ(glove_state.mode, 3);
}

// The delay loop and its calibration share the PC's clock: at 20 times the speed the
// calibration still finds the nominal counts, and each wait lasts a twentieth in real
// time, as the interval between interrupts does.
TEST_F(glove_timer, waits_and_calibration_follow_the_time_scale) {
    using clock = std::chrono::steady_clock;
    glove_pass_ns = 1000;
    auto start = clock::now();
    glove_calibrate();
    auto took = clock::now() - start;
    // One second of PC time: 18 or 19 BIOS ticks (a few fewer on a busy machine).
    EXPECT_GE(glove_state.calibration, 70u);
    EXPECT_LE(glove_state.calibration, 100u);
    EXPECT_EQ(glove_state.bit_delay, glove_state.calibration * 4 / 91);
    EXPECT_LT(took, std::chrono::milliseconds(500)) << "nominally 50 ms";

    // 0.2 s of PC time: 10 ms real.
    start = clock::now();
    glove_delay(200000);
    took = clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(9));
    EXPECT_LT(took, std::chrono::milliseconds(100));
}

TEST_F(glove_timer, no_glove_keeps_the_last_record_and_resends_the_command) {
    recording_port wire;  // answers 0xFF to every latch: no header ever
    const attached_port attach(&wire);
    glove_init(3, nullptr);
    EXPECT_EQ(count_commands(wire.writes()), 1);
    GLOVE_DATA g;
    g.x = 99;
    EXPECT_EQ(glove_read(&g), 0);
    EXPECT_EQ(g.x, 0);
    EXPECT_EQ(g.keys, 0);
    // 501 ticks at 3 x 18.2 x 20 a second: about half a second.
    for (int i = 0; i < 600 && count_commands(wire.writes()) < 2; ++i) {
        sleep_ms(10);
    }
    EXPECT_EQ(count_commands(wire.writes()), 2);
    EXPECT_EQ(glove_read(&g), 0);
}

std::atomic<int> interrupt_callbacks{0};
void on_packet() {
    interrupt_callbacks.fetch_add(1);
}

TEST_F(glove_timer, packets_from_the_simulated_glove) {
    sim_glove_options options;
    std::string error;
    ASSERT_TRUE(sim_glove_parse_script("0 10 -20 30 4 0x81 0xFF\n", &options.script, &error));
    sim_glove glove(options, sim_glove_steady_clock(scale));
    const attached_port attach(&glove);
    interrupt_callbacks = 0;
    glove_init(3, on_packet);
    EXPECT_TRUE(glove.high_resolution());
    // The program side reads all the time while the interrupt writes (a race here is
    // what ThreadSanitizer looks for).
    GLOVE_DATA g;
    uint32_t counted = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    while (std::chrono::steady_clock::now() < end) {
        ASSERT_EQ(glove_ready(), 1);
        counted += glove_read(&g);
    }
    // 0.6 s real is 12 s of PC time: about 550 packets at 50 a second, fewer when the
    // machine is busy.
    EXPECT_GT(counted, 200u);
    EXPECT_LE(counted, glove.packets_started());
    EXPECT_EQ(static_cast<uint32_t>(interrupt_callbacks.load()), glove.packets_started());
    EXPECT_EQ(g.x, 8);
    EXPECT_EQ(g.y, -18);
    EXPECT_EQ(g.z, 30);
    EXPECT_EQ(g.rot, 4);
    EXPECT_EQ(g.fingers, 0x81);
    EXPECT_EQ(g.keys, 0xFF);
    glove_quit();
    const int calls = interrupt_callbacks.load();
    sleep_ms(100);
    EXPECT_EQ(interrupt_callbacks.load(), calls) << "no interrupt after glove_quit";
}

TEST_F(glove_timer, recovery_inside_the_interrupt) {
    sim_glove_options options;
    std::string error;
    // Off from 1 s to 3 s of PC time; 501 ticks without a header take 9.2 s.
    ASSERT_TRUE(sim_glove_parse_settings("off=1+2", &options, &error)) << error;
    sim_glove glove(options, sim_glove_steady_clock(scale));
    const attached_port attach(&glove);
    glove_init(3, nullptr);
    GLOVE_DATA g;
    for (int i = 0; i < 800 && glove.commands_decoded() < 2; ++i) {
        sleep_ms(10);
    }
    EXPECT_EQ(glove.commands_decoded(), 2);
    glove_read(&g);
    sleep_ms(100);  // 2 s of PC time
    EXPECT_GT(glove_read(&g), 20) << "packets again after the command";
}

TEST_F(glove_timer, interrupt_signal_restores_the_timer) {
    const isr_fn timer_before = get_vector(8);
    glove_init(3, nullptr);
    ASSERT_EQ(get_vector(8), &glove_int_handler);
    std::raise(SIGINT);
    EXPECT_EQ(get_vector(8), timer_before);
    struct sigaction now {};
    sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
    sigaction(SIGABRT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

void someone_elses_handler(int) {}

TEST_F(glove_timer, signals_go_back_to_whoever_had_them) {
    // Handled before glove_init: handed back by glove_quit.
    std::signal(SIGINT, someone_elses_handler);
    glove_init(3, nullptr);
    struct sigaction now {};
    sigaction(SIGINT, nullptr, &now);
    EXPECT_NE(now.sa_handler, someone_elses_handler) << "glove_init takes it over";
    glove_quit();
    sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, someone_elses_handler);
    // Taken over by someone else after glove_init: left with them.
    std::signal(SIGINT, SIG_DFL);
    struct sigaction fpe_before {};
    sigaction(SIGFPE, nullptr, &fpe_before);  // a sanitizer may have its own here
    glove_init(3, nullptr);
    std::signal(SIGABRT, someone_elses_handler);
    glove_quit();
    sigaction(SIGABRT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, someone_elses_handler);
    sigaction(SIGFPE, nullptr, &now);
    EXPECT_EQ(now.sa_handler, fpe_before.sa_handler);
    std::signal(SIGABRT, SIG_DFL);
}

TEST_F(glove_timer, second_start_without_quit_keeps_the_first_saved_vectors) {
    const isr_fn timer_before = get_vector(8);
    glove_init(3, nullptr);
    glove_init(3, nullptr);
    EXPECT_EQ(get_vector(0x80), timer_before);
    const uint32_t ticks = ticks_over(300);
    EXPECT_GT(ticks, 5u) << "the chain still reaches the BIOS";
    glove_quit();
    EXPECT_EQ(get_vector(8), timer_before);
}

}  // namespace

// The kernel glove sampler run the way an application runs it: glove_int_handler called
// from the emulated PC's periodic timer interrupt, reading packets from the simulated
// glove on the parallel port while the program takes records with glove_read.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "devices/devices.h"
#include "devices/internal/glove_internal.h"
#include "host/internal/peripherals/sim_glove.h"
#include "pc/pc.h"

using namespace hvr;

namespace {

// The application's vector-8 routine: one sampling step, then the BIOS's own tick, which
// keeps the time of day and acknowledges the interrupt controller.
void sampling_interrupt() {
    glove_int_handler();
    bios_timer_tick();
}

class GloveOnTheTimer : public ::testing::Test {
  protected:
    void SetUp() override {
        pc_reset();
        glove_internal::reset_driver();
    }
    // The glove outlives every sampling step: the interrupt routine is taken away and a
    // step still running has finished before the glove is detached and destroyed.
    void TearDown() override {
        set_vector(8, &bios_timer_tick);
        disable_interrupts();
        enable_interrupts();
        pc_set_parallel(nullptr);
        glove.reset();
    }
    std::unique_ptr<sim_glove> glove;
};

TEST_F(GloveOnTheTimer, PacketsFromTheSimulatedGloveArriveThroughTheInterrupt) {
    sim_glove_options options;
    options.script = {{0.0, 10, 20, 30, 0, 0x40, 0x81}, {100.0, 10, 20, 30, 0, 0x40, 0x81}};
    options.packet_hz = 50.0;
    glove = std::make_unique<sim_glove>(options);
    pc_set_parallel(glove.get());

    glove_init(1);
    EXPECT_TRUE(glove->high_resolution()) << "the glove took the kernel driver's command";
    // About 100 sampling steps a second, faster than the normal rate glove_init set.
    outp(0x43, 0x36);
    outp(0x40, 11932 & 0xFF);
    outp(0x40, 11932 >> 8);
    set_vector(8, &sampling_interrupt);

    int packets = 0;
    int readings = 0;
    GLOVE_DATA last;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (packets < 8 && std::chrono::steady_clock::now() < deadline) {
        int ready = glove_ready();
        if (ready != 0) {
            EXPECT_TRUE(ready == 1 || ready == 2);
            GLOVE_DATA d;
            uint16_t n = glove_read(&d);
            EXPECT_GE(n, 1);
            EXPECT_EQ(d.npackets, n);
            packets += n;
            ++readings;
            last = d;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ASSERT_GE(packets, 8);
    // Dead band from program start: two, two and one behind.
    EXPECT_EQ(last.x, 8);
    EXPECT_EQ(last.y, 18);
    EXPECT_EQ(last.z, 29);
    EXPECT_EQ(last.fingers, 0x40);
    EXPECT_EQ(last.keys, 0x81);
    EXPECT_GE(glove->packets_started(), static_cast<uint64_t>(packets));
    EXPECT_EQ(glove->commands_decoded(), 1) << "no recovery needed";
}

// A glove that loses power comes back in low-resolution mode and sends no headers: after
// more than 100 attempts without one the sampler sends the command again, and packets
// flow once more, through a line that also flips a bit now and then.
TEST_F(GloveOnTheTimer, GloveSwitchedOffAndOnIsRecovered) {
    sim_glove_options options;
    options.script = {{0.0, -20, 5, 0, 0, 0x10, 0x81}};
    options.off_start = 0.3;
    options.off_length = 0.4;
    options.flip_rate = 0.0005;
    options.seed = 7;
    glove = std::make_unique<sim_glove>(options);
    pc_set_parallel(glove.get());
    glove_init(0);
    outp(0x43, 0x36);
    outp(0x40, 11932 & 0xFF);
    outp(0x40, 11932 >> 8);
    set_vector(8, &sampling_interrupt);

    int packets_after_recovery = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (packets_after_recovery < 3 && std::chrono::steady_clock::now() < deadline) {
        GLOVE_DATA d;
        bool recovered = glove->commands_decoded() >= 2;
        uint16_t n = glove_read(&d);
        if (recovered) {
            packets_after_recovery += n;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(glove->commands_decoded(), 2);
    EXPECT_GE(packets_after_recovery, 3);
    EXPECT_TRUE(glove->high_resolution());
}

}  // namespace

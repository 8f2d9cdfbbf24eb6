// The glove driver in its polled modes: the exact line changes, packets, the ready test
// with its recovery, the modes of glove_init and the calibration.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "glove/internal/glove_internal.h"
#include "glove_wire.h"
#include "host/internal/peripherals/sim_glove.h"
#include "pc/backend.h"
#include "pc/pc.h"

using namespace hvr;
using namespace hvr::utility_glove;

namespace {

// Drives the glove code without hardware or interrupts: a recording port supplies queued bytes as
// the glove's answers and keeps every value written, so the tests can compare exact line changes.
// In the polled modes glove_init may send the high-resolution command, each glove_ready reads one
// byte looking for the 0xA0 header, and glove_read then fetches and filters the body. The last
// tests replace the queue with a simulated glove whose clock moves only when the test advances it.
// Driver state and the delay length are global, so the fixture sets and restores them around each
// test.
class glove_driver : public ::testing::Test {
  protected:
    void SetUp() override {
        pc_reset();
        glove_reset_state();
        glove_pass_ns = 0;  // no real waiting; the calibration then finds K = 0 or 5
        pc_set_parallel(&port);
    }
    // glove_quit runs while a port is still attached, and the delay goes back to 1000 ns because
    // it outlives the fixture.
    void TearDown() override {
        glove_quit();
        pc_set_parallel(nullptr);
        glove_pass_ns = 1000;
    }
    recording_port port;
};

std::vector<uint8_t> repeat(const std::vector<uint8_t>& part, int times) {
    std::vector<uint8_t> all;
    for (int i = 0; i < times; ++i) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

TEST_F(glove_driver, byte_read_pulses_latch_then_eight_clocks) {
    // 0x01 and 0x80 expose a reversed bit order, which 0xA5 cannot, as it reads the same both
    // ways.
    for (uint8_t value : {0x00, 0xA5, 0xFF, 0x01, 0x80}) {
        port.clear();
        port.queue({value});
        EXPECT_EQ(get_glove_byte(), value);
        EXPECT_EQ(port.writes(), byte_read_writes());
        EXPECT_EQ(port.status_reads(), 8);
    }
}

TEST_F(glove_driver, packet_body_keeps_six_bytes_of_eight) {
    // The body bytes are signed for position and rotation: 0xFB is 251 - 256 = -5 and 0x80 is
    // -128. Fingers and keys stay unsigned.
    port.queue({5, 0xFB, 12, 0x80, 0x7F, 0xFF, 0x11, 0x22, 0x33});
    GLOVE_DATA g;
    // A marker value, which shows that getglove leaves the packet count alone.
    g.npackets = 77;
    getglove(&g);
    EXPECT_EQ(g.x, 5);
    EXPECT_EQ(g.y, -5);
    EXPECT_EQ(g.z, 12);
    EXPECT_EQ(g.rot, -128);
    EXPECT_EQ(g.fingers, 0x7F);
    EXPECT_EQ(g.keys, 0xFF);
    EXPECT_EQ(g.npackets, 77);
    EXPECT_EQ(port.writes(), repeat(byte_read_writes(), 8));
    EXPECT_EQ(get_glove_byte(), 0x33);  // the two dropped bytes were read
}

TEST_F(glove_driver, high_resolution_command_line_changes) {
    std::vector<uint8_t> expected = {1, 3, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1, 3};
    for (uint8_t byte : glove_hires_command) {
        // Bits go out highest first, three writes each. Bit 1 of the written value carries the
        // data and bit 0 drops and rises again around it: a one is 3, 2, 3 and a zero is 1, 0, 1.
        for (int b = 7; b >= 0; --b) {
            const bool one = ((byte >> b) & 1) != 0;
            const std::vector<uint8_t> bit =
                one ? std::vector<uint8_t>{3, 2, 3} : std::vector<uint8_t>{1, 0, 1};
            expected.insert(expected.end(), bit.begin(), bit.end());
        }
    }
    expected.push_back(1);
    glove_hires_init();
    EXPECT_EQ(port.writes(), expected);
    EXPECT_EQ(count_commands(port.writes()), 1);
    EXPECT_EQ(count_commands(port.writes(), 0x05), 0);
}

TEST_F(glove_driver, init_modes) {
    struct mode_case {
        int16_t given;
        int16_t stored;
        int commands;
    };
    // Mode 0 is stored as 1, and only these two send the command; the other values are kept as
    // given and leave the glove's resolution alone.
    for (mode_case c : {mode_case{0, 1, 1}, mode_case{1, 1, 1}, mode_case{5, 5, 0},
                        mode_case{4, 4, 0}, mode_case{-1, -1, 0}}) {
        port.clear();
        EXPECT_EQ(glove_init(c.given, nullptr), c.stored) << "mode " << c.given;
        EXPECT_EQ(glove_state.mode, c.stored);
        EXPECT_EQ(glove_state.interrupt_active, 0);
        EXPECT_EQ(count_commands(port.writes()), c.commands) << "mode " << c.given;
        EXPECT_EQ(glove_ready(), 0) << "polled in mode " << c.given;
    }
}

int callback_calls = 0;
int reads_at_callback = -1;
// The driver takes a plain function without a context argument, so the callback finds the port
// through this global. It must be set before a header can arrive.
recording_port* callback_port = nullptr;
void count_callback() {
    ++callback_calls;
    reads_at_callback = callback_port->status_reads();
}

TEST_F(glove_driver, ready_sees_header_and_calls_back_before_body) {
    glove_init(1, count_callback);
    // Clearing drops what glove_init wrote, and the status reads are then counted from zero for
    // the check inside the callback.
    port.clear();
    callback_calls = 0;
    callback_port = &port;
    // 0x55 is used up by the first poll as a miss, and 0xA0 is the header. Then come six body
    // bytes and the two that are read and dropped.
    port.queue({0x55, 0xA0, 5, 0xFB, 1, 2, 3, 4, 0, 0});
    EXPECT_EQ(glove_ready(), 0);
    EXPECT_EQ(callback_calls, 0);
    EXPECT_EQ(glove_ready(), 1);
    EXPECT_EQ(callback_calls, 1);
    EXPECT_EQ(reads_at_callback, 16);  // two bytes read, body not yet
    GLOVE_DATA g;
    g.npackets = 9;
    EXPECT_EQ(glove_read(&g), 1);
    EXPECT_EQ(g.x, 3);  // first packet: both filters from their start state
    // The first packet comes out 2 below its input on both axes, also for negative values: 5 gives
    // 3 and -5 gives -7.
    EXPECT_EQ(g.y, -7);
    EXPECT_EQ(g.z, 1);
    EXPECT_EQ(g.rot, 2);
    EXPECT_EQ(g.fingers, 3);
    EXPECT_EQ(g.keys, 4);
    EXPECT_EQ(g.npackets, 9);  // the polled modes leave it alone
    glove_quit();
    port.queue({0xA0});
    EXPECT_EQ(glove_ready(), 1);
    EXPECT_EQ(callback_calls, 1) << "glove_quit drops the callback";
}

TEST_F(glove_driver, command_sent_again_on_the_501st_miss) {
    struct recovery_case {
        int16_t mode;
        int expected_commands;
    };
    // Mode 5 counts misses and restarts the count like the others, but sends no command.
    for (recovery_case c : {recovery_case{1, 1}, recovery_case{0, 1}, recovery_case{5, 0}}) {
        glove_reset_state();
        glove_pass_ns = 0;
        glove_init(c.mode, nullptr);
        port.clear();
        // 500 misses in a row are tolerated; the next one triggers recovery and sets the count
        // back to 0.
        for (int i = 0; i < 500; ++i) {
            ASSERT_EQ(glove_ready(), 0);
        }
        EXPECT_EQ(count_commands(port.writes()), 0) << "mode " << c.mode;
        EXPECT_EQ(glove_state.misses, 500);
        EXPECT_EQ(glove_ready(), 0);
        EXPECT_EQ(glove_state.misses, 0);
        EXPECT_EQ(count_commands(port.writes()), c.expected_commands) << "mode " << c.mode;
        // A header in between starts the count again.
        port.clear();
        for (int i = 0; i < 400; ++i) {
            glove_ready();
        }
        port.queue({0xA0});
        EXPECT_EQ(glove_ready(), 1);
        // The two runs make 800 misses together, well past the limit, so only the header between
        // them keeps the command from being sent.
        for (int i = 0; i < 400; ++i) {
            glove_ready();
        }
        EXPECT_EQ(count_commands(port.writes()), 0);
    }
}

TEST_F(glove_driver, delays_follow_the_calibration) {
    struct k_case {
        uint32_t k;
        uint32_t bit, byte, poll, long7212, long40000;
    };
    for (k_case c :
         {k_case{0, 0, 0, 0, 0, 0}, k_case{91, 4, 96, 4000, 7212, 40000},
          k_case{90, 3, 94, 3956, 7132, 39560}, k_case{182, 8, 192, 8000, 14424, 80000}}) {
        // The result is count * K / 91 with the fraction dropped, so K = 91 leaves counts
        // unchanged. For K = 90, 4 becomes 360 / 91 = 3.
        glove_state.calibration = c.k;
        EXPECT_EQ(glove_scaled_delay(4), c.bit);
        EXPECT_EQ(glove_scaled_delay(96), c.byte);
        EXPECT_EQ(glove_scaled_delay(4000), c.poll);
        EXPECT_EQ(glove_scaled_delay(7212), c.long7212);
        EXPECT_EQ(glove_scaled_delay(40000), c.long40000);
    }
    // The product is formed in 32 bits.
    glove_state.calibration = 200000;
    // 200000 * 40000 is 8000000000, which wraps to 3705032704 and gives 40714645. A 64-bit product
    // would give 87912087.
    EXPECT_EQ(glove_scaled_delay(40000), (200000u * 40000u) / 91u);
}

TEST_F(glove_driver, calibration_gives_nominal_counts) {
    glove_pass_ns = 1000;
    glove_calibrate();
    // 1,000,000 passes of a microsecond: 18 or 19 BIOS ticks, K = 90 or 95.
    EXPECT_GE(glove_state.calibration, 70u);
    EXPECT_LE(glove_state.calibration, 100u);
    // K is 5 for each BIOS tick counted, so 18 ticks give 90 and 19 give 95. The bounds above
    // allow 14 to 20 ticks.
    EXPECT_EQ(glove_state.calibration % 5, 0u);
    EXPECT_EQ(glove_state.bit_delay, glove_state.calibration * 4 / 91);
    EXPECT_EQ(glove_state.byte_delay, glove_state.calibration * 96 / 91);
    EXPECT_EQ(glove_state.poll_delay, glove_state.calibration * 4000 / 91);
}

TEST_F(glove_driver, delay_passes_take_their_time) {
    glove_pass_ns = 1000;
    const auto start = std::chrono::steady_clock::now();
    glove_delay(3000);
    const auto took = std::chrono::steady_clock::now() - start;
    // Only the lower bound is checked for the real wait, since the scheduler can always make it
    // longer.
    EXPECT_GE(took, std::chrono::microseconds(3000));
    const auto zero_start = std::chrono::steady_clock::now();
    glove_delay(0);
    EXPECT_LT(std::chrono::steady_clock::now() - zero_start, std::chrono::milliseconds(2));
}

// The driver against the simulated glove, polled, on a clock the test moves.
struct manual_clock {
    std::atomic<int64_t> ns{0};
    sim_glove_clock get() {
        // The returned function keeps a pointer to this clock, so the clock has to outlive the
        // glove that uses it. The tests declare it first for that reason of lifetime.
        return [this] { return ns.load(); };
    }
    void advance_ms(int ms) { ns += static_cast<int64_t>(ms) * 1000000; }
};

TEST_F(glove_driver, polled_packets_follow_the_simulated_glove) {
    manual_clock clock;
    sim_glove_options options;
    std::string error;
    ASSERT_TRUE(
        sim_glove_parse_script("0 0 0 0 0 0 255\n1 40 -40 20 5 200 255\n", &options.script, &error))
        << error;
    sim_glove glove(options, clock.get());
    recording_port wire(&glove);
    pc_set_parallel(&wire);
    EXPECT_FALSE(glove.high_resolution());
    EXPECT_EQ(glove_init(1, nullptr), 1);
    EXPECT_TRUE(glove.high_resolution());
    EXPECT_EQ(glove.commands_decoded(), 1);
    GLOVE_DATA g;
    int packets = 0;
    for (int ms = 0; ms < 1500; ms += 4) {
        // Simulated time moves only here, so the packet count does not depend on the speed of the
        // machine: 375 steps of 4 ms are 1.5 s, or 75 packets.
        clock.advance_ms(4);
        if (glove_ready() == 1) {
            glove_read(&g);
            ++packets;
        } else {
            glove_wait();
        }
    }
    EXPECT_NEAR(packets, 75, 2);  // 50 a second
    EXPECT_EQ(g.x, 38);           // the dead band trails by 2
    // y came down to -40, so it trails from above and reads -38, unlike a first packet, which
    // comes out 2 below.
    EXPECT_EQ(g.y, -38);
    EXPECT_EQ(g.z, 20);
    EXPECT_EQ(g.rot, 5);
    EXPECT_EQ(g.fingers, 200);
    EXPECT_EQ(g.keys, 255);
}

TEST_F(glove_driver, polled_recovery_after_the_glove_was_off) {
    manual_clock clock;
    sim_glove_options options;
    std::string error;
    // The glove is off from 1 s to 3 s. Polling every 2 ms, 501 misses take about a second, so a
    // command is also sent while it is off. That one is not decoded, which is why the total below
    // is 2.
    ASSERT_TRUE(sim_glove_parse_settings("off=1+2", &options, &error)) << error;
    ASSERT_TRUE(sim_glove_parse_script("0 7 8 9 0 0 255\n", &options.script, &error));
    sim_glove glove(options, clock.get());
    pc_set_parallel(&glove);
    glove_init(1, nullptr);
    GLOVE_DATA g;
    int before = 0, during = 0, after = 0;
    for (int ms = 0; ms < 7000; ms += 2) {
        clock.advance_ms(2);
        if (glove_ready() == 1) {
            glove_read(&g);
            (ms < 1000 ? before : ms < 3000 ? during : after) += 1;
        }
    }
    EXPECT_GT(before, 40);
    EXPECT_EQ(during, 0);
    EXPECT_EQ(glove.commands_decoded(), 2) << "the command was sent again";
    EXPECT_GT(after, 100) << "packets came back";
    EXPECT_EQ(g.z, 9);
}

}  // namespace

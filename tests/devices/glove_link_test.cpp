// The glove link: waits paced by timer reads, the timed wait and its calibration, the
// scaling of nominal waits, byte reads and the high-resolution command, line by line.
#include <gtest/gtest.h>

#include <vector>

#include "devices/devices.h"
#include "devices/internal/glove_internal.h"
#include "pc/backend.h"
#include "pc/pc.h"
#include "tests/devices/port_tap.h"
#include "tests/devices/test_glove.h"
#include "tests/support/recording.h"

using namespace hvr;

namespace {

// Checks the glove driver's lowest layer by comparing its port traffic with an expected log, write
// by write and wait by wait. The tap records glove port accesses and timer writes together with
// the number of wait passes that came before each, so time is measured in timer reads and not in
// seconds. The tests set the driver's global waits, masks and ports directly, or script the
// latched timer values and let calibration derive the waits. Those globals are shared by the whole
// program, so the driver, the emulated PC and the tap must be reset before each test.
class GloveLink : public ::testing::Test {
  protected:
    // The tap is cleared last, so nothing done during setup can appear in a test's log.
    void SetUp() override {
        pc_reset();
        glove_internal::reset_driver();
        pc_set_parallel(&glove);
        tap_reset();
    }
    void TearDown() override {
        pc_set_parallel(nullptr);
        tap_reset();
    }
    test_glove glove;
};

// The expected line traffic, built step by step: a write followed by its waits.
struct expected_lines {
    // An event's last field holds the passes waited before it, not after it. Passes still in
    // pending at the end correspond to tap_trailing_waits.
    std::vector<tap_event> events;
    uint32_t pending = 0;
    void write(uint8_t value) {
        events.push_back(tap_event{'w', glove_out_port, value, pending});
        pending = 0;
    }
    void bits(uint8_t value) {  // set_glove_bits: a write and one bit wait
        write(value);
        wait(glove_bit_delay);
    }
    // Consecutive waits add up, because the log cannot tell two waits apart when no port access
    // separates them.
    void wait(uint32_t passes) { pending += passes; }
    void read() {
        events.push_back(tap_event{'r', glove_in_port, 0, pending});
        pending = 0;
    }
};

// Only the kind, port and waits of a read are compared: the value is the glove's.
std::vector<tap_event> without_read_values(std::vector<tap_event> log) {
    // The expected reads carry 0 as their value, so the logged ones are zeroed to let whole events
    // be compared.
    for (auto& e : log) {
        if (e.kind == 'r') {
            e.value = 0;
        }
    }
    return log;
}

TEST_F(GloveLink, ScaleDelayMultipliesAndClamps) {
    struct row {
        float factor;
        uint16_t nominal;
        uint16_t passes;
    };
    // The product is cut to a whole number and then kept within 1 to 60000: 2.5 times 3 is 7.5 and
    // gives 7, 0.1 times 6 is 0.6 and is raised to 1, and 10 times 7212 is 72120 and is held at
    // 60000. The lower bound matters because a wait of 0 would mean 65536 passes.
    const row rows[] = {
        {0.5f, 6, 3},         {0.5f, 120, 60},      {0.5f, 7212, 3606},   {0.1f, 6, 1},
        {10.0f, 7212, 60000}, {10.0f, 6000, 60000}, {10.0f, 5999, 59990}, {0.0f, 892, 1},
        {1.0f, 1, 1},         {2.5f, 3, 7},
    };
    for (const row& r : rows) {
        glove_internal::factor = r.factor;
        EXPECT_EQ(glove_internal::glove_scale_delay(r.nominal), r.passes)
            << "factor " << r.factor << " nominal " << r.nominal;
    }
}

TEST_F(GloveLink, DelayMakesOneTimerReadPerPassAndZeroMeans65536) {
    struct row {
        uint16_t count;
        uint32_t reads;
    };
    const row rows[] = {{0, 65536}, {1, 1}, {7, 7}, {65535, 65535}};
    for (const row& r : rows) {
        tap_reset();
        glove_delay(r.count);
        EXPECT_EQ(tap_timer_reads(), r.reads) << "count " << r.count;
        EXPECT_TRUE(tap_log().empty());
    }
}

TEST_F(GloveLink, DelayVariableSetToZeroWaits65536Passes) {
    // The write comes before its wait, so it is logged with 0 passes and all 65536 are left
    // trailing.
    glove_bit_delay = 0;
    set_glove_bits(1);
    EXPECT_EQ(tap_log(), (std::vector<tap_event>{{'w', 0x378, 1, 0}}));
    EXPECT_EQ(tap_trailing_waits(), 65536u);
}

TEST_F(GloveLink, SetGloveBitsWritesTheLowByteToTheOutputPort) {
    glove_out_port = 0x278;
    glove_bit_delay = 5;
    set_glove_bits(0x1203);
    EXPECT_EQ(tap_log(), (std::vector<tap_event>{{'w', 0x278, 3, 0}}));
    EXPECT_EQ(tap_trailing_waits(), 5u);
}

TEST_F(GloveLink, TimedDelayReturnsLatchedCountsElapsedModulo65536) {
    struct row {
        uint16_t start;
        uint16_t end;
        uint16_t elapsed;
    };
    // The timer counts down, so elapsed is start minus end in 16 bits. From 100 to 65000 the
    // counter passed zero: 100 - 65000 + 65536 = 636.
    const row rows[] = {{1000, 400, 600}, {100, 65000, 636}, {5000, 5000, 0}, {0, 65534, 2}};
    for (const row& r : rows) {
        tap_reset();
        tap_script_latches({r.start, r.end});
        EXPECT_EQ(timed_glove_delay(25), r.elapsed) << r.start << " - " << r.end;
        // Latch, low, high; 25 passes; latch, low, high.
        std::vector<tap_event> expected = {{'w', 0x43, 0x00, 0}, {'w', 0x43, 0x00, 25}};
        EXPECT_EQ(tap_log(), expected);
        // 25 passes plus two latched bytes for each of the two measurements make 29 reads. The
        // latched bytes do not count as waits, which is why the second latch shows only 25.
        EXPECT_EQ(tap_timer_reads(), 29u);
    }
}

TEST_F(GloveLink, TimedDelayLeavesInterruptsEnabled) {
    tap_script_latches({10, 4});
    timed_glove_delay(3);
    // A vector-8 handler must be able to run again: wait for one tick of the BIOS.
    outp(0x43, 0x36);
    outp(0x40, 0x00);
    outp(0x40, 0x10);  // 4096: about 290 ticks a second
    uint32_t before = bios_ticks();
    // The loop is bounded, so a flag left disabled makes the test fail after about two seconds of
    // waits and not hang.
    for (int i = 0; i < 2000 && bios_ticks() == before; ++i) {
        delay_ms(1);
    }
    EXPECT_NE(bios_ticks(), before);
}

TEST_F(GloveLink, TimedDelayPutsBackADisabledFlag) {
    tap_script_latches({10, 4});
    // The caller's own disabled state must survive the measurement. A timed wait that simply
    // enabled interrupts on its way out would pass the previous test and fail here.
    disable_interrupts();
    timed_glove_delay(3);
    EXPECT_FALSE(interrupts_enabled());
    enable_interrupts();
    EXPECT_TRUE(interrupts_enabled());
}

TEST_F(GloveLink, CalibrationScalesEveryNominalWait) {
    struct row {
        uint16_t counts;
        uint16_t bit, byte, d892, d2260, d7212, d10000;
    };
    // The factor is 11900 divided by the measured counts. With 23800 counts it is 0.5, so the
    // nominal bit wait of 6 becomes 3 and the byte wait of 120 becomes 60. With 59500 it is 0.2,
    // and 6 gives 1.2, cut to 1.
    const row rows[] = {
        {1190, 60, 1200, 8920, 22600, 60000, 60000},
        {23800, 3, 60, 446, 1130, 3606, 5000},
        {59500, 1, 24, 178, 452, 1442, 2000},
    };
    for (const row& r : rows) {
        // For 59500 the start value itself wraps to 23964, and the 16-bit subtraction of 30000
        // still yields 59500.
        tap_script_latches({static_cast<uint16_t>(30000 + r.counts), 30000});
        glove_internal::glove_calibrate();
        EXPECT_FLOAT_EQ(glove_internal::factor, 11900.0f / r.counts);
        EXPECT_EQ(glove_bit_delay, r.bit) << r.counts;
        EXPECT_EQ(glove_byte_delay, r.byte) << r.counts;
        EXPECT_EQ(glove_892_delay, r.d892) << r.counts;
        EXPECT_EQ(glove_2260_delay, r.d2260) << r.counts;
        EXPECT_EQ(glove_7212_delay, r.d7212) << r.counts;
        EXPECT_EQ(glove_10000_delay, r.d10000) << r.counts;
    }
    // Each calibration is one measurement of 10000 passes with four latched bytes. The tap is not
    // reset between rows, so three of them add up.
    EXPECT_EQ(tap_timer_reads(), 3u * (10000 + 4));
}

TEST_F(GloveLink, CalibrationWithACounterThatDidNotMoveKeepsTheWaitsInForce) {
    // Equal latches mean zero elapsed counts, which cannot be divided by. The factor stays 0 and
    // the starting waits remain, including 4 and 96, which are not the nominal 6 and 120.
    tap_script_latches({7000, 7000});
    glove_internal::glove_calibrate();
    EXPECT_EQ(glove_internal::factor, 0.0f);
    const uint16_t defaults[6] = {4, 96, 892, 2260, 7212, 10000};
    const uint16_t after[6] = {glove_bit_delay,  glove_byte_delay, glove_892_delay,
                               glove_2260_delay, glove_7212_delay, glove_10000_delay};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(after[i], defaults[i]) << i;
    }
    // After a good calibration a stuck counter keeps that calibration.
    tap_script_latches({2380, 0, 500, 500});
    // The first pair of latches gives 2380 counts and a factor of 5; the second pair is the stuck
    // counter and must leave 5 in place.
    glove_internal::glove_calibrate();
    glove_internal::glove_calibrate();
    EXPECT_FLOAT_EQ(glove_internal::factor, 5.0f);
    EXPECT_EQ(glove_bit_delay, 30);
    EXPECT_EQ(glove_7212_delay, 36060);
}

// The emulated timer in mode 3 counts down by two per input clock at 1.193182 MHz.
TEST_F(GloveLink, CalibrationAgainstTheEmulatedTimer) {
    // Mode 3 with a count of 0, meaning 65536, gives an even reload value. All readings are then
    // even, and so is their difference, even across a wrap.
    outp(0x43, 0x36);
    outp(0x40, 0);
    outp(0x40, 0);
    uint16_t t = timed_glove_delay(10000);
    EXPECT_GT(t, 0);
    EXPECT_EQ(t % 2, 0) << "mode 3 steps by two";
    // This takes a new measurement, so the factor need not match t. The checks below therefore
    // compare the waits with the scaling function and not with fixed numbers.
    glove_internal::glove_calibrate();
    ASSERT_GT(glove_internal::factor, 0.0f);
    EXPECT_EQ(glove_bit_delay, glove_internal::glove_scale_delay(6));
    EXPECT_EQ(glove_byte_delay, glove_internal::glove_scale_delay(120));
    EXPECT_EQ(glove_7212_delay, glove_internal::glove_scale_delay(7212));
    EXPECT_GE(glove_byte_delay, glove_bit_delay);
}

TEST_F(GloveLink, InitProgramsTheTimerThenCalibratesThenSendsTheCommand) {
    tap_script_latches({1190, 0});
    glove_init(0);
    std::vector<tap_event> log = tap_log();
    ASSERT_GE(log.size(), 6u);
    // The assertion above guarantees the five events copied here and a sixth, the start of the
    // command, which must follow the measurement because it uses the waits just derived.
    std::vector<tap_event> head(log.begin(), log.begin() + 5);
    std::vector<tap_event> expected = {
        {'w', 0x43, 0x36, 0}, {'w', 0x40, 0x00, 0},     {'w', 0x40, 0x00, 0},  // mode 3, 65536
        {'w', 0x43, 0x00, 0}, {'w', 0x43, 0x00, 10000},                        // measurement
    };
    EXPECT_EQ(head, expected);
    EXPECT_EQ(glove_bit_delay, 60);
    EXPECT_EQ(glove.commands(), 1);
    EXPECT_EQ(glove_internal::skip_count, 10);
}

TEST_F(GloveLink, GetGloveByteLineOrderWaitsAndBits) {
    glove_bit_delay = 3;
    glove.queue({0xA5});
    EXPECT_EQ(get_glove_byte(), 0xA5);
    expected_lines e;
    e.bits(1);
    e.bits(3);
    e.bits(1);
    // Eight reads need only seven clock pulses: the latch sequence 1, 3, 1 already presents the
    // first bit, and each pulse of 0 then 1 brings the next.
    for (int bit = 0; bit < 8; ++bit) {
        e.read();
        if (bit < 7) {
            e.bits(0);
            e.bits(1);
        }
    }
    EXPECT_EQ(without_read_values(tap_log()), e.events);
    EXPECT_EQ(tap_trailing_waits(), 0u) << "no clock pulse after the last bit";
}

TEST_F(GloveLink, GetGloveByteUsesTheConfiguredPortsAndMasks) {
    struct row {
        uint16_t data_mask;
        uint8_t sent;
        uint16_t read;
    };
    // Each bit reads as one when the input port has a line under the mask high. A mask of 0
    // selects no line, so even 0xFF arrives as 0x00.
    const row rows[] = {
        {0x10, 0x00, 0x00}, {0x10, 0xFF, 0xFF}, {0x10, 0x3C, 0x3C},
        {0x00, 0xFF, 0x00}, {0x00, 0x5A, 0x00}, {0x08, 0x5A, 0xFF},  // bit 3 always reads high
    };
    for (const row& r : rows) {
        glove_data_mask = r.data_mask;
        glove.queue({r.sent});
        EXPECT_EQ(get_glove_byte(), r.read) << "mask " << r.data_mask << " sent " << int(r.sent);
    }
}

TEST_F(GloveLink, GetGloveByteWritesTheMaskVariables) {
    glove_bit_delay = 1;
    // The extra 0x10 in each value sets it apart from the usual 0, 1 and 3, so a fixed number in
    // the driver would show up in the writes.
    glove_none_mask = 0x10;
    glove_clock_mask = 0x11;
    glove_clock_latch = 0x13;
    auto log = tap_log();
    get_glove_byte();
    log = tap_log();
    std::vector<uint8_t> writes;
    for (const auto& ev : log) {
        if (ev.kind == 'w') {
            writes.push_back(ev.value);
        }
    }
    std::vector<uint8_t> expected = {0x11, 0x13, 0x11};
    for (int i = 0; i < 7; ++i) {
        expected.push_back(0x10);
        expected.push_back(0x11);
    }
    EXPECT_EQ(writes, expected);
}

TEST_F(GloveLink, HiresCommandLineByLine) {
    // Five different waits make each sum in the log traceable. The command is called directly
    // because glove_init would calibrate and overwrite them.
    glove_bit_delay = 3;
    glove_byte_delay = 5;
    glove_892_delay = 7;
    glove_2260_delay = 11;
    glove_7212_delay = 13;
    glove_latch_mask = 0x40;  // never written
    glove_internal::glove_hires_init();

    expected_lines e;
    e.bits(1);
    e.bits(3);
    // This is a second bit wait on top of the one inside bits, so the next write shows 6 passes.
    e.wait(glove_bit_delay);
    e.bits(1);
    e.wait(glove_bit_delay);
    for (int i = 0; i < 4; ++i) {
        e.bits(0);
        e.bits(1);
    }
    e.bits(1);
    e.wait(glove_7212_delay);
    e.bits(3);
    e.wait(glove_2260_delay);
    for (uint8_t byte : {0x05, 0xC1, 0x08, 0x00, 0x02, 0xFF, 0x01}) {
        // Bits go out highest first, each as three writes. A one is 3, 2, 3 and a zero is 1, 0, 1,
        // so the data line holds its level while the clock line drops and rises.
        for (int bit = 7; bit >= 0; --bit) {
            bool one = ((byte >> bit) & 1) != 0;
            e.bits(one ? 3 : 1);
            e.bits(one ? 2 : 0);
            e.bits(one ? 3 : 1);
        }
        e.wait(glove_byte_delay);
    }
    // After the last byte the bit, byte and 892 waits run together: 3 + 5 + 7 = 15 passes before
    // the closing write, whose own bit wait of 3 is left trailing.
    e.wait(glove_892_delay);
    e.bits(1);

    EXPECT_EQ(tap_log(), e.events);
    EXPECT_EQ(tap_trailing_waits(), e.pending);
    EXPECT_EQ(glove.commands(), 1);
    EXPECT_EQ(glove_internal::skip_count, 10);
}

}  // namespace

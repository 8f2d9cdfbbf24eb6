// Interval timer, timer thread, interrupt lock, vectors, end of interrupt, ticks and delays.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "pc/backend.h"
#include "pc/pc.h"
#include "pc/timer.h"

using namespace hvr;

namespace {

using clock_type = std::chrono::steady_clock;

std::atomic<int> calls{0};
std::vector<clock_type::time_point> call_times;  // written by the handler only
isr_fn bios_handler = nullptr;

void timing_handler() {
    call_times.push_back(clock_type::now());
    calls.fetch_add(1);
    outp(0x20, 0x20);
}

void chaining_handler() {
    call_times.push_back(clock_type::now());
    calls.fetch_add(1);
    get_vector(0x80)();  // the saved BIOS handler: counts the tick and acknowledges
}

void program_channel0(uint8_t control, uint16_t divisor) {
    disable_interrupts();
    outp(0x43, control);
    outp(0x40, static_cast<uint8_t>(divisor & 0xFF));
    outp(0x40, static_cast<uint8_t>(divisor >> 8));
    enable_interrupts();
}

uint16_t latch_counter() {
    outp(0x43, 0x00);
    uint8_t low = inp(0x40);
    uint8_t high = inp(0x40);
    return static_cast<uint16_t>(high << 8 | low);
}

// Installs `handler` on vector 8, waits, and returns the rate measured between the first
// and the last call.
double measured_rate(isr_fn handler, std::chrono::milliseconds span) {
    disable_interrupts();
    call_times.clear();
    calls = 0;
    set_vector(8, handler);
    enable_interrupts();
    std::this_thread::sleep_for(span);
    disable_interrupts();
    set_vector(8, bios_handler);
    std::vector<clock_type::time_point> times = call_times;
    enable_interrupts();
    if (times.size() < 2) {
        return 0;
    }
    std::chrono::duration<double> d = times.back() - times.front();
    return static_cast<double>(times.size() - 1) / d.count();
}

class TimerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pc_reset();
        bios_handler = get_vector(8);
    }
    void TearDown() override {
        pc_reset();
        pc_set_time_scale(1.0);
    }
};

TEST_F(TimerTest, ResetInstallsTheBiosVectors) {
    EXPECT_EQ(get_vector(8), &bios_timer_tick);
    EXPECT_NE(get_vector(0x80), nullptr);
    EXPECT_EQ(get_vector(-1), nullptr);
    EXPECT_EQ(get_vector(256), nullptr);
    set_vector(0x80, &timing_handler);
    EXPECT_EQ(get_vector(0x80), &timing_handler);
    set_vector(0x43, &chaining_handler);  // stored only
    EXPECT_EQ(get_vector(0x43), &chaining_handler);
    EXPECT_TRUE(pc_timer_running());
}

TEST_F(TimerTest, DefaultRateIsEighteenPointTwoHertz) {
    double rate = measured_rate(&timing_handler, std::chrono::milliseconds(2100));
    EXPECT_NEAR(rate, 1193182.0 / 65536.0, 0.02 * 18.2);
}

TEST_F(TimerTest, DivisorOf0x5555GivesFiftyFourPointSixHertz) {
    program_channel0(0x36, 0x5555);
    set_vector(0x80, bios_handler);
    double rate = measured_rate(&chaining_handler, std::chrono::milliseconds(2000));
    EXPECT_NEAR(rate, 1193182.0 / 0x5555, 0.02 * 54.6);
}

TEST_F(TimerTest, BiosTicksCountAtEighteenPointTwoHertz) {
    uint32_t start = bios_ticks();
    auto t0 = clock_type::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    uint32_t end = bios_ticks();
    std::chrono::duration<double> d = clock_type::now() - t0;
    double expected = d.count() * 18.2065;
    EXPECT_NEAR(static_cast<double>(end - start), expected, 1.5);
}

TEST_F(TimerTest, CounterCountsDownAtTheInputClock) {
    program_channel0(0x34, 0);  // rate generator: one step per input clock, 65536
    auto t0 = clock_type::now();
    uint16_t first = latch_counter();
    auto t1 = clock_type::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    auto t2 = clock_type::now();
    uint16_t second = latch_counter();
    auto t3 = clock_type::now();
    uint16_t elapsed = static_cast<uint16_t>(first - second);
    std::chrono::duration<double> inner = t2 - t1;
    std::chrono::duration<double> outer = t3 - t0;
    if (outer.count() < 0.05) {  // a longer stall would wrap the 16-bit counter
        EXPECT_GE(elapsed, inner.count() * 1193182.0 - 2);
        EXPECT_LE(elapsed, outer.count() * 1193182.0 + 2);
    }
}

TEST_F(TimerTest, SquareWaveCounterStepsByTwo) {
    program_channel0(0x36, 0);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(latch_counter() & 1, 0);
    }
}

TEST_F(TimerTest, LatchFreezesTheCountUntilBothBytesAreRead) {
    program_channel0(0x34, 0);
    outp(0x43, 0x00);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    outp(0x43, 0x00);  // a second latch while one is pending is ignored
    uint8_t low = inp(0x40);
    uint8_t high = inp(0x40);
    uint16_t frozen = static_cast<uint16_t>(high << 8 | low);
    uint16_t fresh = latch_counter();
    // At least the 5 ms slept (5966 input clocks) lie between the two values.
    EXPECT_GE(static_cast<uint16_t>(frozen - fresh), 5900);
}

TEST_F(TimerTest, ReadsWithoutLatchAlternateLowAndHighByte) {
    program_channel0(0x36, 0x5555);
    // The count is at most 0x5555, so every high byte read is at most 0x55 while low bytes
    // cover the full range: reading pairs low-then-high keeps the high byte in range.
    for (int i = 0; i < 100; ++i) {
        inp(0x40);
        EXPECT_LE(inp(0x40), 0x55);
    }
}

int counter = 0;  // guarded by the interrupt lock only
std::atomic<int> handler_increments{0};

void counting_handler() {
    ++counter;
    handler_increments.fetch_add(1, std::memory_order_relaxed);
    outp(0x20, 0x20);
}

TEST_F(TimerTest, DisabledInterruptsExcludeTheHandler) {
    counter = 0;
    handler_increments = 0;
    program_channel0(0x34, 1193);  // about 1000 interrupts a second
    set_vector(8, &counting_handler);
    int mine = 0;
    auto end = clock_type::now() + std::chrono::milliseconds(600);
    while (clock_type::now() < end) {
        for (int i = 0; i < 100; ++i) {
            disable_interrupts();
            int v = counter;
            std::atomic_signal_fence(std::memory_order_seq_cst);
            counter = v + 1;
            enable_interrupts();
            ++mine;
        }
    }
    disable_interrupts();
    set_vector(8, bios_handler);
    int total = counter;
    int theirs = handler_increments.load();
    enable_interrupts();
    EXPECT_GT(theirs, 100);
    EXPECT_EQ(total, mine + theirs);
}

TEST_F(TimerTest, InterruptFlagIsAFlagNotACounter) {
    handler_increments = 0;
    program_channel0(0x34, 1193);
    set_vector(8, &counting_handler);
    // Enabling when enabled does nothing; one disable then holds the handler off.
    enable_interrupts();
    enable_interrupts();
    disable_interrupts();
    int before = handler_increments.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(handler_increments.load(), before);
    // Disabling twice and enabling once enables.
    disable_interrupts();
    enable_interrupts();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GT(handler_increments.load(), before);
    disable_interrupts();
    set_vector(8, bios_handler);
    enable_interrupts();
}

std::atomic<int> active{0};
std::atomic<int> overlaps{0};
std::atomic<int> enabling_calls{0};

void enabling_handler() {
    if (active.fetch_add(1) != 0) {
        overlaps.fetch_add(1);
    }
    enabling_calls.fetch_add(1);
    outp(0x20, 0x20);
    enable_interrupts();  // lets the program run, but no second interrupt in here
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
    disable_interrupts();
    active.fetch_sub(1);
}

TEST_F(TimerTest, AHandlerThatEnablesIsNotEnteredTwice) {
    overlaps = 0;
    enabling_calls = 0;
    program_channel0(0x34, 1193);
    set_vector(8, &enabling_handler);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    disable_interrupts();
    set_vector(8, bios_handler);
    enable_interrupts();
    EXPECT_GT(enabling_calls.load(), 10);
    EXPECT_EQ(overlaps.load(), 0);
}

TEST_F(TimerTest, NoFurtherInterruptUntilEndOfInterrupt) {
    handler_increments = 0;
    program_channel0(0x34, 1193);
    set_vector(8, [] { handler_increments.fetch_add(1); });  // never acknowledges
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(handler_increments.load(), 1);
    outp(0x20, 0x20);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(handler_increments.load(), 2);
    disable_interrupts();
    set_vector(8, bios_handler);
    outp(0x20, 0x20);
    enable_interrupts();
}

TEST_F(TimerTest, OneShotModeInterruptsOnceAtTerminalCount) {
    handler_increments = 0;
    set_vector(8, &counting_handler);
    program_channel0(0x30, 11932);  // mode 0: one interrupt after 10 ms
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    EXPECT_EQ(handler_increments.load(), 1);
    disable_interrupts();
    set_vector(8, bios_handler);
    enable_interrupts();
}

TEST_F(TimerTest, LowByteOnlyAccessLoadsAndReadsOneByte) {
    disable_interrupts();
    outp(0x43, 0x14);  // channel 0, low byte only, rate generator
    outp(0x40, 200);
    enable_interrupts();
    for (int i = 0; i < 20; ++i) {
        uint8_t v = inp(0x40);
        EXPECT_GE(v, 1);
        EXPECT_LE(v, 200);
    }
}

TEST_F(TimerTest, ResetRestoresTheDefaultRateAndVectors) {
    program_channel0(0x36, 0x5555);
    set_vector(8, &counting_handler);
    pc_reset();
    EXPECT_EQ(get_vector(8), &bios_timer_tick);
    double rate = measured_rate(&timing_handler, std::chrono::milliseconds(600));
    EXPECT_NEAR(rate, 18.2, 1.0);
}

TEST_F(TimerTest, MaskedTimerInterruptIsNotDelivered) {
    handler_increments = 0;
    program_channel0(0x34, 1193);
    outp(0x21, 0x01);
    EXPECT_EQ(inp(0x21), 0x01);
    set_vector(8, &counting_handler);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(handler_increments.load(), 0);
    outp(0x21, 0x00);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_GT(handler_increments.load(), 0);
}

TEST_F(TimerTest, StopLeavesNoHandlerRunningAndUseStartsAgain) {
    handler_increments = 0;
    program_channel0(0x34, 1193);
    set_vector(8, &counting_handler);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    pc_timer_stop();
    EXPECT_FALSE(pc_timer_running());
    int after_stop = handler_increments.load();
    EXPECT_GT(after_stop, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(handler_increments.load(), after_stop);
    set_vector(8, &counting_handler);
    EXPECT_TRUE(pc_timer_running());
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_GT(handler_increments.load(), after_stop);
}

TEST_F(TimerTest, StopWhileTheProgramHasInterruptsDisabled) {
    set_vector(8, &counting_handler);
    disable_interrupts();
    pc_timer_stop();
    enable_interrupts();
    EXPECT_FALSE(pc_timer_running());
}

TEST_F(TimerTest, StopWhileAHandlerWaitsToDisableAgain) {
    active = 0;
    enabling_calls = 0;
    program_channel0(0x34, 1193);
    set_vector(8, &enabling_handler);
    while (active.load() == 0) {
        std::this_thread::yield();
    }
    disable_interrupts();  // the handler sleeps with interrupts enabled: the lock is free
    pc_timer_stop();       // must not wait for ever on the handler
    EXPECT_FALSE(pc_timer_running());
    EXPECT_EQ(active.load(), 0);
    enable_interrupts();
    set_vector(8, bios_handler);
}

TEST_F(TimerTest, DelayWaitsAtLeastItsTimeAndFollowsTheTimeScale) {
    auto t0 = clock_type::now();
    delay_ms(30);
    EXPECT_GE(clock_type::now() - t0, std::chrono::milliseconds(30));
    pc_set_time_scale(10.0);
    t0 = clock_type::now();
    delay_ms(500);
    auto scaled = clock_type::now() - t0;
    EXPECT_GE(scaled, std::chrono::milliseconds(45));
    EXPECT_LT(scaled, std::chrono::milliseconds(400));
    pc_set_time_scale(-3.0);  // ignored
    t0 = clock_type::now();
    delay_ms(100);
    EXPECT_LT(clock_type::now() - t0, std::chrono::milliseconds(90));
}

TEST_F(TimerTest, TimeScaleSpeedsUpTheTicks) {
    pc_set_time_scale(20.0);
    uint32_t start = bios_ticks();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    uint32_t ticks = bios_ticks() - start;
    // 300 ms at twenty times is 6 PC seconds: about 109 ticks.
    EXPECT_GT(ticks, 60u);
    EXPECT_LT(ticks, 160u);
}

TEST(TimerExit, ExitWithAFastHandlerInstalledEndsCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            pc_reset();
            program_channel0(0x34, 1193);
            set_vector(8, &counting_handler);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
}

// A poller sees every retrace as long as it is not held up for longer than the 1.4 ms
// blanking interval; the lower bound forgives only the frames that fell into such gaps
// (a loaded machine, a sanitizer build), so a slow or stuck retrace still fails.
TEST(RetraceTest, InputStatusShowsTheVerticalRetraceSeventyTimesASecond) {
    pc_reset();
    bios_set_mode(0x13);
    constexpr auto frame = std::chrono::nanoseconds(1000000000 / 70);
    int rises = 0;
    int64_t missable = 0;  // frames the poller may have slept through
    bool was = (inp(0x3DA) & 0x08) != 0;
    auto last = clock_type::now();
    const auto end = last + std::chrono::milliseconds(500);
    while (last < end) {
        bool now = (inp(0x3DA) & 0x08) != 0;
        const auto t = clock_type::now();
        if (t - last > std::chrono::microseconds(1000)) {
            missable += (t - last) / frame + 1;
        }
        last = t;
        rises += now && !was;
        was = now;
    }
    EXPECT_GE(rises + missable, 34);
    EXPECT_LE(rises, 36);
}

}  // namespace

// The timer served at the program's yields, for a host without threads: no timer thread,
// interrupt 8 raised on the program's thread at present points, waits handed to the host.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "pc/backend.h"
#include "pc/pc.h"
#include "pc/timer.h"

using namespace hvr;

namespace {

// A host that sleeps for real and counts what it was asked to wait.
struct counting_yield final : yield_backend {
    int waits = 0;
    int64_t waited_ns = 0;
    void wait_ns(int64_t ns) override {
        ++waits;
        waited_ns += ns;
        std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
    }
};

std::thread::id handler_thread;
int handler_calls = 0;
bool handler_saw_enabled = true;

void recording_handler() {
    handler_thread = std::this_thread::get_id();
    ++handler_calls;
    handler_saw_enabled = interrupts_enabled();
    outp(0x20, 0x20);
}

class YieldTimerTest : public ::testing::Test {
  protected:
    counting_yield host;
    void SetUp() override {
        pc_reset();
        pc_set_yield(&host);
        handler_calls = 0;
        handler_thread = {};
        handler_saw_enabled = true;
    }
    void TearDown() override {
        pc_set_yield(nullptr);
        pc_reset();
    }
};

TEST_F(YieldTimerTest, NoThreadRunsAndTheHandlerRunsAtYieldsOnTheProgramsThread) {
    EXPECT_FALSE(pc_timer_running());
    set_vector(8, recording_handler);
    EXPECT_FALSE(pc_timer_running());
    // 18.2 Hz: nothing is raised between yields, however long the program computes.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(handler_calls, 0);
    // One yield after a long stall: every interrupt that fell due in it (a BIOS handler
    // counts the time of day right through a busy-wait).
    (void)bios_key_ready();
    EXPECT_GE(handler_calls, 3);  // 200 ms at 54.9 ms a period
    EXPECT_LE(handler_calls, 5);
    EXPECT_EQ(handler_thread, std::this_thread::get_id());
    EXPECT_FALSE(handler_saw_enabled);  // a handler runs with interrupts disabled
    EXPECT_TRUE(interrupts_enabled());  // and the program gets them back enabled
}

TEST_F(YieldTimerTest, DelaysRaiseTheTimerAtItsRateAndWaitThroughTheHost) {
    set_vector(8, recording_handler);
    delay_ms(550);  // 10 ms slices: about ten periods of 55 ms
    EXPECT_GE(handler_calls, 8);
    EXPECT_LE(handler_calls, 12);
    EXPECT_GE(host.waits, 40);
    EXPECT_GE(host.waited_ns, 400'000'000);
    // The BIOS handler counts the time of day as usual.
    set_vector(8, bios_timer_tick);
    const uint32_t before = bios_ticks();
    delay_ms(300);
    EXPECT_GE(bios_ticks() - before, 4u);
    EXPECT_FALSE(pc_timer_running());
}

TEST_F(YieldTimerTest, ABusyWaitTimedByTheTickCountSeesTheTicks) {
    // A calibration loop: no yield but the tick reads at its ends.
    const uint32_t first = bios_ticks();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1100);
    while (std::chrono::steady_clock::now() < end) {
    }
    const uint32_t elapsed = bios_ticks() - first;
    EXPECT_GE(elapsed, 19u);  // 1.1 s at 18.2 Hz: 20, give or take one
    EXPECT_LE(elapsed, 21u);
}

TEST_F(YieldTimerTest, SlowHandlersAtAFastRateKeepAYieldShort) {
    // 1 kHz, and a handler that takes half a millisecond: after a stall of 200 ms one
    // yield raises a few and drops the rest instead of running 200 handlers.
    disable_interrupts();
    outp(0x43, 0x34);
    outp(0x40, 0xA9);  // 1193 = 0x04A9
    outp(0x40, 0x04);
    set_vector(8, [] {
        ++handler_calls;
        const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(500);
        while (std::chrono::steady_clock::now() < end) {
        }
        outp(0x20, 0x20);
    });
    enable_interrupts();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto before = std::chrono::steady_clock::now();
    (void)bios_key_ready();
    const auto took = std::chrono::steady_clock::now() - before;
    EXPECT_GE(handler_calls, 1);
    EXPECT_LE(handler_calls, 10);
    EXPECT_LT(took, std::chrono::milliseconds(20));
    // The next yield raises only what fell due since.
    handler_calls = 0;
    (void)bios_key_ready();
    EXPECT_LE(handler_calls, 3);
}

TEST_F(YieldTimerTest, DisabledMaskedOrUnacknowledgedInterruptsWait) {
    set_vector(8, recording_handler);
    disable_interrupts();
    delay_ms(120);
    EXPECT_EQ(handler_calls, 0);  // disabled: nothing at the yields
    enable_interrupts();
    delay_ms(1);
    EXPECT_GE(handler_calls, 1);  // taken at the first yield after enabling

    outp(0x21, 0x01);  // masked at the interrupt controller
    const int before_mask = handler_calls;
    delay_ms(120);
    EXPECT_EQ(handler_calls, before_mask);
    outp(0x21, 0x00);

    // A handler that does not acknowledge blocks the next until end of interrupt.
    set_vector(8, [] { ++handler_calls; });
    const int before = handler_calls;
    delay_ms(200);
    EXPECT_EQ(handler_calls, before + 1);
    outp(0x20, 0x20);
    delay_ms(120);
    EXPECT_GE(handler_calls, before + 2);
    outp(0x20, 0x20);
}

TEST_F(YieldTimerTest, WaitingForAKeyWaitsThroughTheHost) {
    pc_push_key(0x1071);  // q
    EXPECT_EQ(bios_read_key(), 0x1071);
    EXPECT_EQ(host.waits, 0);  // a key already there: no wait

    struct late_key final : input_backend {
        int pumps = 0;
        void pump(pump_reason reason) override {
            if (reason == pump_reason::key_wait && ++pumps == 3) {
                pc_push_key(0x1579);  // y
            }
        }
    } input;
    pc_set_input(&input);
    EXPECT_EQ(bios_read_key(), 0x1579);
    pc_set_input(nullptr);
    EXPECT_EQ(host.waits, 2);
}

TEST_F(YieldTimerTest, BusyWaitsGiveTheirTimeToTheHostOrMoveTheClockOn) {
    using std::chrono::steady_clock;
    // A one shot of the full count: due 54.9 ms after the load.
    outp(0x43, 0x30);
    outp(0x40, 0x00);
    outp(0x40, 0x00);
    const int64_t due = pc_timer_due_in_ns();
    EXPECT_GT(due, 50'000'000);
    EXPECT_LE(due, 55'000'000);

    // A short wait spins nothing: the clock moves on, and the interrupt comes nearer by
    // as much.
    auto start = steady_clock::now();
    pc_busy_wait_ns(1'500'000);
    EXPECT_LT(steady_clock::now() - start, std::chrono::microseconds(1000));
    EXPECT_EQ(host.waits, 0);
    EXPECT_LE(pc_timer_due_in_ns(), due - 1'500'000);

    // A long one is the host's time.
    start = steady_clock::now();
    pc_busy_wait_ns(30'000'000);
    EXPECT_GE(steady_clock::now() - start, std::chrono::milliseconds(30));
    EXPECT_EQ(host.waits, 1);
    EXPECT_GE(host.waited_ns, 28'000'000);

    // Inside a handler even a long one passes at once, never through the host.
    set_vector(8, [] {
        ++handler_calls;
        pc_busy_wait_ns(20'000'000);
        outp(0x20, 0x20);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    start = steady_clock::now();
    (void)bios_key_ready();
    EXPECT_EQ(handler_calls, 1);
    EXPECT_LT(steady_clock::now() - start, std::chrono::milliseconds(10));
    EXPECT_EQ(host.waits, 1);
    EXPECT_EQ(pc_timer_due_in_ns(), -1);  // the one shot is spent
}

TEST_F(YieldTimerTest, DetachingGivesTheTimerBackToItsThread) {
    pc_set_yield(nullptr);
    EXPECT_EQ(pc_timer_due_in_ns(), -1);  // the thread's business
    set_vector(8, recording_handler);
    EXPECT_TRUE(pc_timer_running());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    disable_interrupts();
    EXPECT_GE(handler_calls, 3);
    EXPECT_NE(handler_thread, std::this_thread::get_id());
    set_vector(8, bios_timer_tick);
    enable_interrupts();
}

}  // namespace

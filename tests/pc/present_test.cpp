// Present points: which pictures reach the display backend, with which flags, and from
// which thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "pc/backend.h"
#include "pc/pc.h"
#include "pc/vga_adapter.h"
#include "tests/support/recording.h"

using namespace hvr;

namespace {

// Tests here draw through VGA ports and memory, then check the frames given to a recording
// display. Completing a start address on the program's thread presents at once as a page flip.
// Other changes wait for a present point, such as delay_ms, bios_key_ready, mouse_status or a read
// of port 0x3DA or 0x379, and are shown only if the picture differs. Interrupt handlers run on
// another thread and leave presenting to the program. set_start writes the low byte first because
// the high byte completes the flip.
void set_start(uint16_t s) {
    // The index sits in the low byte of the word and the value in the high byte. For 16000, which
    // is 0x3E80, the two words are 0x800D and 0x3E0C.
    outpw(0x3D4, static_cast<uint16_t>((s & 0xFF) << 8 | 0x0D));
    outpw(0x3D4, static_cast<uint16_t>((s & 0xFF00) | 0x0C));
}

// Sets mode 0x13 and then turns chain-4 addressing off. One address now covers four pixels, a row
// takes 80 bytes and a page 16000, which leaves video memory for further pages.
void unchained() {
    bios_set_mode(0x13);
    outpw(0x3C4, 0x0604);
    outpw(0x3D4, 0x0014);
    outpw(0x3D4, 0xE317);
}

class PresentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pc_reset();
        pc_set_display(&display);
    }
    void TearDown() override {
        pc_set_display(nullptr);
        // Limit and hook are global, so they are cleared here, where a failed ASSERT in a test
        // cannot skip it.
        pc_set_present_limit(0);
        pc_set_present_hook(nullptr);
        pc_reset();
    }
    recording_display display;
};

TEST_F(PresentTest, ModeChangesReachTheBackend) {
    bios_set_mode(0x13);
    bios_set_mode(3);
    ASSERT_EQ(display.modes.size(), 2u);
    EXPECT_EQ(display.modes[0], std::make_pair(320, 200));
    // Text mode has no picture to show and is reported as size 0 by 0.
    EXPECT_EQ(display.modes[1], std::make_pair(0, 0));
}

TEST_F(PresentTest, ChangedPicturesArePresentedOnceEach) {
    unchained();
    delay_ms(0);
    ASSERT_EQ(display.frames.size(), 1u);  // the cleared page after the mode set
    EXPECT_FALSE(display.frames[0].page_flip);
    delay_ms(0);
    inp(0x3DA);
    bios_key_ready();
    EXPECT_EQ(display.frames.size(), 1u);  // nothing changed
    // Enables all four planes, so a single byte write colours four neighbouring pixels.
    outpw(0x3C4, 0x0F02);
    vmem_write(80 * 10 + 5, 42);  // pixels (20..23, 10)
    inp(0x3DA);
    ASSERT_EQ(display.frames.size(), 2u);
    const recorded_frame& f = display.frames[1];
    EXPECT_EQ(f.width, 320);
    EXPECT_EQ(f.height, 200);
    ASSERT_EQ(f.pixels.size(), 64000u);
    EXPECT_EQ(f.pixels[10 * 320 + 20], 42);
    EXPECT_EQ(f.pixels[10 * 320 + 23], 42);
    EXPECT_EQ(f.pixels[10 * 320 + 24], 0);
    ASSERT_EQ(f.palette.size(), 768u);
    // Drawing on a page that is not shown changes no picture.
    vmem_write(16000 + 7, 99);
    // A page is 80 * 200 = 16000 bytes, so the write above lands just past the visible one.
    delay_ms(0);
    EXPECT_EQ(display.frames.size(), 2u);
    // A palette change is a new picture.
    bios_set_dac(42, 1, 2, 3);
    mouse_status(nullptr, nullptr, nullptr);
    ASSERT_EQ(display.frames.size(), 3u);
    EXPECT_EQ(display.frames[2].palette[42 * 3 + 2], 3);
}

TEST_F(PresentTest, EveryPageFlipIsPresentedWithItsFlag) {
    unchained();
    outpw(0x3C4, 0x0F02);
    vmem_fill(16000, 7, 16000);
    display.frames.clear();
    set_start(16000);
    // The flip itself presents; no present point was needed in between.
    ASSERT_EQ(display.frames.size(), 1u);
    EXPECT_TRUE(display.frames[0].page_flip);
    EXPECT_EQ(display.frames[0].pixels[0], 7);
    set_start(16000);  // the same picture, flipped again
    ASSERT_EQ(display.frames.size(), 2u);
    EXPECT_TRUE(display.frames[1].page_flip);
}

TEST_F(PresentTest, HalfWrittenStartAddressIsNotPresented) {
    unchained();
    display.frames.clear();
    // Presenting now would show address 0x0080, the new low byte joined to the old high byte.
    outpw(0x3D4, 0x800D);  // low byte only: no flip yet
    EXPECT_TRUE(display.frames.empty());
    outpw(0x3D4, 0x3E0C);
    ASSERT_EQ(display.frames.size(), 1u);
    EXPECT_EQ(vga_start_address(), 0x3E80);
}

TEST_F(PresentTest, NothingIsPresentedInTextMode) {
    vmem_write(0, 1);
    delay_ms(0);
    bios_key_ready();
    EXPECT_TRUE(display.frames.empty());
}

// Atomic because the handler's thread raises it while the test's thread waits on it.
std::atomic<int> flips_from_handler{0};

void flipping_handler() {
    outpw(0x3D4, 0x800D);
    outpw(0x3D4, 0x3E0C);
    // Counted after both port writes, so once the test sees the count the flip is complete.
    flips_from_handler.fetch_add(1);
    // Signals end of interrupt to the interrupt controller, as a PC hardware interrupt handler
    // must before further ticks can arrive.
    outp(0x20, 0x20);
}

TEST_F(PresentTest, FlipFromAnInterruptHandlerIsPresentedByTheProgramThread) {
    unchained();
    // Presents the cleared page now, so that it is not mixed up with the handler's flip later.
    delay_ms(0);
    display.frames.clear();
    isr_fn bios = get_vector(8);
    flips_from_handler = 0;
    set_vector(8, &flipping_handler);
    while (flips_from_handler.load() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Interrupts stay off during the exchange, so the handler does not run while its vector is
    // being replaced.
    disable_interrupts();
    set_vector(8, bios);
    enable_interrupts();
    EXPECT_TRUE(display.frames.empty());  // the handler's thread never presents
    delay_ms(0);
    // However often the handler ran before it was removed, one frame results.
    ASSERT_EQ(display.frames.size(), 1u);
    EXPECT_TRUE(display.frames[0].page_flip);
}

TEST_F(PresentTest, LimitPacesPresentsAndDeliversTheLastChangeLater) {
    unchained();
    pc_set_present_limit(20);  // at most one every 50 ms
    delay_ms(0);
    size_t first = display.frames.size();
    outpw(0x3C4, 0x0F02);
    for (int i = 0; i < 50; ++i) {
        vmem_write(0, static_cast<uint8_t>(i + 1));
        inp(0x3DA);
    }
    // Fifty changes may add one frame at most, which allows for a single 50 ms interval ending
    // during the loop.
    EXPECT_LE(display.frames.size(), first + 1);
    // Longer than the 50 ms interval, so the next present point may deliver the held-back picture,
    // with the last value written and not an earlier one.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    inp(0x3DA);
    ASSERT_FALSE(display.frames.empty());
    EXPECT_EQ(display.frames.back().pixels[0], 50);
}

std::atomic<int> status_reads_from_handler{0};
void status_reading_handler() {
    (void)inp(0x379);
    status_reads_from_handler.fetch_add(1);
    outp(0x20, 0x20);
}

// A program that polls the parallel port (a glove) shows what it drew between polls;
// a read from an interrupt handler presents nothing.
TEST_F(PresentTest, ParallelStatusReadIsAPresentPoint) {
    unchained();
    scripted_input input;
    pc_set_input(&input);
    delay_ms(0);
    display.frames.clear();
    outpw(0x3C4, 0x0F02);
    vmem_write(3, 77);  // pixels (12..15, 0)
    isr_fn bios = get_vector(8);
    status_reads_from_handler = 0;
    set_vector(8, &status_reading_handler);
    while (status_reads_from_handler.load() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    disable_interrupts();
    set_vector(8, bios);
    enable_interrupts();
    EXPECT_TRUE(display.frames.empty()) << "the handler's thread never presents";
    // The handler's read neither presents nor pumps input, so the drawn pixels are still waiting
    // for the program's own read below.
    EXPECT_EQ(input.pumps[static_cast<int>(pump_reason::device_poll)], 0);
    (void)inp(0x379);
    ASSERT_EQ(display.frames.size(), 1u);
    EXPECT_EQ(display.frames[0].pixels[12], 77);
    EXPECT_EQ(input.pumps[static_cast<int>(pump_reason::device_poll)], 1);
    (void)inp(0x379);
    EXPECT_EQ(display.frames.size(), 1u) << "nothing changed";
    // input is a local and TearDown does not detach it, so it has to be done before it goes out of
    // scope.
    pc_set_input(nullptr);
}

std::atomic<int> hook_calls{0};

TEST_F(PresentTest, HookReplacesTheVgaPage) {
    unchained();
    hook_calls = 0;
    pc_set_present_hook([](bool) { hook_calls.fetch_add(1); });
    display.frames.clear();
    vmem_write(0, 1);
    delay_ms(0);
    bios_key_ready();
    // One call for each of the two present points, although nothing was drawn between them: the
    // hook is called without a check for changes.
    EXPECT_EQ(hook_calls.load(), 2);
    EXPECT_TRUE(display.frames.empty());
    // The display stays attached and reachable, so a hook can still hand pictures to it.
    EXPECT_EQ(&pc_display(), &display);
}

}  // namespace

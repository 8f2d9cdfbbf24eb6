// The virtual shutter glasses: the composed pictures (anaglyph, side by side, crossed),
// which eye pictures they pair, and the glasses on the emulated PC driven by the kernel's
// stereo switch, from the program's thread and from the timer interrupt, under load.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "devices/devices.h"
#include "display/vga.h"
#include "host/internal/fronts/front_buffer.h"
#include "host/internal/fronts/glasses.h"
#include "host/internal/fronts/glasses_front.h"
#include "host/internal/fronts/png_file.h"
#include "host/internal/fronts/snapshots.h"
#include "pc/pc.h"
#include "pc/vga_adapter.h"
#include "tests/support/recording.h"

using namespace hvr;

namespace {

// 6-bit DAC component to 8 bits and Rec. 601 luma, computed the long way.
int eight_bits(int v) {
    return static_cast<int>(std::lround(v * 255.0 / 63.0));
}

int luma(const uint8_t rgb[3]) {
    return static_cast<int>(std::lround(
        (299.0 * eight_bits(rgb[0]) + 587.0 * eight_bits(rgb[1]) + 114.0 * eight_bits(rgb[2])) /
        1000.0));
}

std::array<uint8_t, 4> bytes_of(uint32_t word) {
    std::array<uint8_t, 4> b{};
    std::memcpy(b.data(), &word, 4);
    return b;
}

eye_picture random_picture(unsigned seed) {
    std::mt19937 rng(seed);
    eye_picture p;
    for (uint8_t& px : p.pixels) {
        px = static_cast<uint8_t>(rng());
    }
    for (auto& c : p.palette) {
        for (uint8_t& v : c) {
            v = static_cast<uint8_t>(rng() % 64);
        }
    }
    return p;
}

TEST(GlassesPictures, LuminanceOfPrimariesAndGreys) {
    const struct {
        uint8_t rgb[3];
        int expected;
    } rows[] = {{{0, 0, 0}, 0},    {{63, 63, 63}, 255}, {{63, 0, 0}, 76},
                {{0, 63, 0}, 150}, {{0, 0, 63}, 29},    {{32, 32, 32}, 130}};
    for (const auto& r : rows) {
        EXPECT_EQ(dac_luminance(r.rgb), r.expected)
            << int(r.rgb[0]) << "," << int(r.rgb[1]) << "," << int(r.rgb[2]);
    }
}

TEST(GlassesPictures, AnaglyphIsLeftLuminanceInRedAndRightInGreenAndBlue) {
    const eye_picture left = random_picture(1);
    const eye_picture right = random_picture(2);
    std::vector<uint32_t> out(glasses_pixels);
    compose_anaglyph(left, right, out.data());
    int wrong = 0;
    for (int i = 0; i < glasses_pixels; ++i) {
        const auto b = bytes_of(out[static_cast<size_t>(i)]);
        const int red = luma(left.palette[left.pixels[static_cast<size_t>(i)]]);
        const int cyan = luma(right.palette[right.pixels[static_cast<size_t>(i)]]);
        if (b[0] != red || b[1] != cyan || b[2] != cyan || b[3] != 255) {
            ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(GlassesPictures, SideBySideHalvesAreThePicturesAtHalfWidthAndCrossSwapsThem) {
    const eye_picture left = random_picture(3);
    const eye_picture right = random_picture(4);
    // Pixel (x, y) of a picture squeezed to half width: the two source pixels it covers,
    // averaged per component with halves rounded up.
    auto half = [](const eye_picture& p, int x, int y, int c) {
        const size_t i = static_cast<size_t>(y) * 320 + static_cast<size_t>(2 * x);
        const int a = eight_bits(p.palette[p.pixels[i]][c]);
        const int b = eight_bits(p.palette[p.pixels[i + 1]][c]);
        return (a + b + 1) / 2;
    };
    for (bool crossed : {false, true}) {
        std::vector<uint32_t> out(glasses_pixels);
        compose_side_by_side(crossed ? right : left, crossed ? left : right, out.data());
        const eye_picture& first = crossed ? right : left;
        const eye_picture& second = crossed ? left : right;
        int wrong = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                const auto b = bytes_of(out[static_cast<size_t>(y) * 320 + static_cast<size_t>(x)]);
                const eye_picture& p = x < 160 ? first : second;
                for (int c = 0; c < 3; ++c) {
                    wrong += b[static_cast<size_t>(c)] != half(p, x % 160, y, c);
                }
                wrong += b[3] != 255;
            }
        }
        EXPECT_EQ(wrong, 0) << (crossed ? "cross" : "side-by-side");
    }
}

TEST(GlassesPictures, AComposedPictureNeedsBothEyesShownSinceThePreviousOne) {
    // Every picture shown is one grey, and a different one: the left eye's 10, 11, ...,
    // the right eye's 40, 41, ... (6-bit levels; the palette is the grey ramp).
    const struct {
        const char* order;     // L and R in the order the shutters open
        const char* composed;  // after each: '-' nothing, else the pair composed
    } rows[] = {
        {"LR", "- 10/40"},           {"RL", "- 10/40"},           {"LLR", "- - 11/40"},
        {"LRLR", "- 10/40 - 11/41"}, {"LRRL", "- 10/40 - 11/41"}, {"LRLLLR", "- 10/40 - - - 13/41"},
        {"RRRL", "- - - 10/42"},
    };
    uint8_t palette[256][3];
    for (int i = 0; i < 256; ++i) {
        palette[i][0] = palette[i][1] = palette[i][2] = static_cast<uint8_t>(i & 63);
    }
    auto level_of = [](int lum) {
        for (int g = 0; g < 64; ++g) {
            if (eight_bits(g) == lum) {
                return g;
            }
        }
        return -1;
    };
    for (const auto& row : rows) {
        glasses_compositor c;
        c.mode = glasses_mode::anaglyph;
        std::string got;
        int lefts = 0;
        int rights = 0;
        for (const char* o = row.order; *o != '\0'; ++o) {
            const bool is_left = *o == 'L';
            const int level = is_left ? 10 + lefts++ : 40 + rights++;
            const std::vector<uint8_t> pixels(glasses_pixels, static_cast<uint8_t>(level));
            if (!got.empty()) {
                got += ' ';
            }
            if (!glasses_eye_shown(&c, is_left ? eye::left : eye::right, pixels.data(), palette)) {
                got += '-';
                continue;
            }
            const auto b = bytes_of(c.picture[12345]);
            got += std::to_string(level_of(b[0])) + "/" + std::to_string(level_of(b[1]));
        }
        EXPECT_EQ(got, row.composed) << row.order;
    }
}

TEST(GlassesPictures, ModeWordsAndModemLines) {
    EXPECT_EQ(parse_glasses_mode("off"), glasses_mode::off);
    EXPECT_EQ(parse_glasses_mode("anaglyph"), glasses_mode::anaglyph);
    EXPECT_EQ(parse_glasses_mode("side-by-side"), glasses_mode::side_by_side);
    EXPECT_EQ(parse_glasses_mode("cross"), glasses_mode::cross);
    EXPECT_FALSE(parse_glasses_mode("red-cyan").has_value());
    // The stereo switch raises DTR and RTS for the left eye, DTR alone for the right.
    EXPECT_EQ(eye_from_modem_lines(3), eye::left);
    EXPECT_EQ(eye_from_modem_lines(1), eye::right);
    EXPECT_EQ(eye_from_modem_lines(0x13), eye::left);
    EXPECT_FALSE(eye_from_modem_lines(0).has_value());
    EXPECT_FALSE(eye_from_modem_lines(2).has_value());
}

TEST(GlassesPictures, TrueColourFramesReachTheFrontBufferAndSnapshotsAsRgb) {
    std::vector<uint8_t> pixels(glasses_pixels, 7);
    uint8_t palette[256][3] = {};
    std::vector<uint32_t> rgba(glasses_pixels);
    for (size_t i = 0; i < rgba.size(); ++i) {
        const uint8_t b[4] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 200, 255};
        std::memcpy(&rgba[i], b, 4);
    }
    pc_frame frame;
    frame.pixels = pixels.data();
    frame.width = 320;
    frame.height = 200;
    frame.palette = palette;
    frame.rgba = rgba.data();
    front_picture picture;
    store_frame(&picture, frame);
    EXPECT_EQ(picture.rgba, rgba);
    frame.rgba = nullptr;
    store_frame(&picture, frame);
    EXPECT_TRUE(picture.rgba.empty());  // an indexed picture after it

    snapshot_writer writer;
    writer.dir = testing::TempDir();
    frame.rgba = rgba.data();
    ASSERT_TRUE(snapshot_frame(&writer, frame));
    png_picture back;
    std::string error;
    ASSERT_TRUE(read_png(snapshot_path(writer.dir, 0), &back, &error)) << error;
    EXPECT_TRUE(back.indexes.empty());  // RGB, not indexed
    ASSERT_EQ(back.rgb.size(), rgba.size());
    int wrong = 0;
    for (size_t i = 0; i < rgba.size(); ++i) {
        const auto b = bytes_of(rgba[i]);
        wrong += back.rgb[i] != std::array<uint8_t, 3>{b[0], b[1], b[2]};
    }
    EXPECT_EQ(wrong, 0);
}

// ---- On the emulated PC ---------------------------------------------------------------

// What the glasses hand their front: indexed pages, or composed pictures.
struct front_log final : display_backend {
    struct frame {
        bool composed = false;
        uint8_t index = 0;          // pixel (0, 0) of the indexed picture
        uint8_t red = 0, cyan = 0;  // pixel (0, 0) of a composed one
        bool flip = false;
    };
    std::mutex lock;
    std::vector<frame> frames;
    void set_mode(int, int) override {}
    void present(const pc_frame& f, bool page_flip) override {
        frame r;
        r.flip = page_flip;
        r.index = f.pixels != nullptr ? f.pixels[0] : 0;
        if (f.rgba != nullptr) {
            r.composed = true;
            const auto b = bytes_of(f.rgba[0]);
            r.red = b[0];
            r.cyan = b[1];
        }
        std::lock_guard<std::mutex> guard(lock);
        frames.push_back(r);
    }
    std::vector<frame> log() {
        std::lock_guard<std::mutex> guard(lock);
        return frames;
    }
};

// Page p is filled with colour p + 1; the four colours have distinct luminances.
constexpr uint8_t page_rgb[4][3] = {{63, 0, 0}, {0, 63, 0}, {0, 0, 63}, {63, 63, 0}};

int page_of_luminance(int lum) {
    for (int p = 0; p < 4; ++p) {
        if (luma(page_rgb[p]) == lum) {
            return p;
        }
    }
    return -1;
}

// Busy threads beside the program, so that it runs late.
struct load {
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    explicit load(int n) {
        for (int i = 0; i < n; ++i) {
            threads.emplace_back([this] {
                volatile uint64_t x = 1;
                while (!stop.load(std::memory_order_relaxed)) {
                    for (int k = 0; k < 10000; ++k) {
                        x = x * 6364136223846793005ull + 1;
                    }
                }
            });
        }
    }
    ~load() {
        stop.store(true);
        for (std::thread& t : threads) {
            t.join();
        }
    }
};

class GlassesOnThePc : public ::testing::Test {
  protected:
    void SetUp() override {
        pc_reset();
        pc_set_serial(&lines);
        pc_set_display(&plain);
        glasses_attach(&glasses, glasses_mode::anaglyph, &front);
        set_gmode();
        for (int p = 0; p < 4; ++p) {
            bios_set_dac(static_cast<uint8_t>(p + 1), page_rgb[p][0], page_rgb[p][1],
                         page_rgb[p][2]);
            clr_page(p, p + 1);
        }
        saved_left = left_page;
        saved_right = right_page;
        sega_off();
        phase = 1;  // the next switch shows the left eye
    }
    void TearDown() override {
        glasses_detach(&glasses);
        pc_set_display(nullptr);
        pc_set_serial(nullptr);
        pc_set_present_limit(0);
        pc_set_time_scale(1.0);
        left_page = saved_left;
        right_page = saved_right;
        pc_reset();
    }
    // The composed frames as pairs of pages (left, right).
    std::vector<std::pair<int, int>> composed_pairs() {
        std::vector<std::pair<int, int>> pairs;
        for (const front_log::frame& f : front.log()) {
            if (f.composed) {
                pairs.emplace_back(page_of_luminance(f.red), page_of_luminance(f.cyan));
            }
        }
        return pairs;
    }
    recording_serial lines;
    recording_display plain;  // where the PC presents when the glasses are detached
    front_log front;
    glasses_front glasses;
    int16_t saved_left = 0;
    int16_t saved_right = 1;
};

TEST_F(GlassesOnThePc, TheSwitchOfAKnownPairGivesOneAnaglyphAndTheLinesStillReachTheBackend) {
    left_page = 2;
    right_page = 1;
    switch_sega();
    EXPECT_TRUE(composed_pairs().empty());  // one eye shown so far
    switch_sega();
    ASSERT_EQ(composed_pairs(), (std::vector<std::pair<int, int>>{{2, 1}}));
    // The whole picture, not just its corner: red is page 2's colour, green and blue page 1's.
    const std::vector<uint32_t>& picture = glasses.compositor.picture;
    const auto first = bytes_of(picture[0]);
    EXPECT_EQ(first[0], luma(page_rgb[2]));
    EXPECT_EQ(first[1], luma(page_rgb[1]));
    EXPECT_EQ(first[2], luma(page_rgb[1]));
    for (uint32_t px : picture) {
        ASSERT_EQ(px, picture[0]);
    }
    sega_off();
    EXPECT_EQ(lines.modem_log(), (std::vector<uint8_t>{0, 3, 1, 0}));
}

TEST_F(GlassesOnThePc, AfterTheGlassesAreSwitchedOffOrLeftAlonePagesAreShownAsDrawn) {
    for (bool by_sega_off : {true, false}) {
        SCOPED_TRACE(by_sega_off ? "sega_off" : "flipping on without the switch");
        left_page = 0;
        right_page = 1;
        switch_sega();
        switch_sega();
        const size_t before = front.log().size();
        if (by_sega_off) {
            sega_off();  // both lines low: the page on show (the right eye's) at once
            set_vidpage(3, 0);
        } else {
            set_vidpage(2, 0);  // two pages flipped in with no shutter opening
            set_vidpage(3, 0);
        }
        const std::vector<front_log::frame> log = front.log();
        ASSERT_GT(log.size(), before);
        const front_log::frame& last = log.back();
        EXPECT_FALSE(last.composed);
        EXPECT_EQ(last.index, 4);  // page 3's colour
        EXPECT_TRUE(last.flip);
    }
}

TEST_F(GlassesOnThePc, AProgramThatNeverSwitchesIsShownUnchangedAndTold) {
    // The same page flips and in-place drawing, with the glasses and without them.
    auto run = [] {
        set_vidpage(0, 0);
        clr_page(3, 4);
        for (int p : {1, 2, 0, 3}) {
            set_vidpage(p, 0);
        }
        clr_block(0, 0, 15, 15, 3, 9);
        delay_ms(0);
    };
    const size_t before = front.log().size();
    run();
    glasses_detach(&glasses);
    pc_set_display(&plain);
    run();
    const std::vector<recorded_frame>& expected = plain.frames;
    const std::vector<front_log::frame> log = front.log();
    const std::vector<front_log::frame> got(log.begin() + static_cast<long>(before), log.end());
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_GE(got.size(), 5u);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_FALSE(got[i].composed) << i;
        EXPECT_EQ(got[i].index, expected[i].pixels[0]) << i;
        EXPECT_EQ(got[i].flip, expected[i].page_flip) << i;
    }
    EXPECT_EQ(glasses_unused_note(glasses, "handview"),
              "--glasses anaglyph: handview never switched the stereo glasses between eye "
              "pages; its pages were shown as drawn");
    glasses_attach(&glasses, glasses_mode::anaglyph, &front);
    switch_sega();
    EXPECT_EQ(glasses_unused_note(glasses, "handview"), "");
}

// The program's thread drawing pairs and switching eyes once per retrace, as the glove
// hand example does, while other threads load the machine and the window's limit of 70
// presents a second makes page flips reach the front late. Present points between the
// two eyes of a pair (a delay, a status read) must not pair a new left page with the
// right page of the pair before.
TEST_F(GlassesOnThePc, NeverANewEyePictureWithAStaleOneUnderRetraceAndLoad) {
    pc_set_present_limit(70);
    pc_set_time_scale(4.0);
    load busy(3);
    constexpr int frames = 24;
    for (int f = 0; f < frames; ++f) {
        const int16_t pair = f % 2 == 0 ? 0 : 2;
        left_page = pair;
        right_page = static_cast<int16_t>(pair + 1);
        for (int i = 0; i < 4; ++i) {
            vsync();
            switch_sega();
            delay_ms(1);
            (void)inp(0x3DA);
        }
    }
    const std::vector<std::pair<int, int>> pairs = composed_pairs();
    // One new picture per frame (the second cycle of the same pair composes the same
    // picture, which is not shown again), each of one frame's two pages.
    ASSERT_EQ(pairs.size(), static_cast<size_t>(frames));
    for (size_t i = 0; i < pairs.size(); ++i) {
        const int pair = i % 2 == 0 ? 0 : 2;
        EXPECT_EQ(pairs[i], std::make_pair(pair, pair + 1)) << "picture " << i;
    }
    // Once the eyes alternate the front sees composed pictures only: no flicker.
    const std::vector<front_log::frame> log = front.log();
    size_t first = 0;
    while (first < log.size() && !log[first].composed) {
        ++first;
    }
    for (size_t i = first; i < log.size(); ++i) {
        EXPECT_TRUE(log[i].composed) << "frame " << i;
    }
}

// The switch made by the timer interrupt, which steps to the next pair whenever it is
// about to show a left eye; the program's thread only reaches present points, late.
std::atomic<int> interrupt_switches{0};
int interrupt_pair = 0;  // touched by the handler only

void switching_timer() {
    if (phase != 3) {
        interrupt_pair ^= 2;
        left_page = static_cast<int16_t>(interrupt_pair);
        right_page = static_cast<int16_t>(interrupt_pair + 1);
    }
    switch_sega();
    interrupt_switches.fetch_add(1);
    bios_timer_tick();
}

TEST_F(GlassesOnThePc, EyesSwitchedFromTheTimerInterruptArePairedInOrder) {
    interrupt_switches.store(0);
    interrupt_pair = 0;
    load busy(3);
    set_vector(8, &switching_timer);
    outp(0x43, 0x36);  // 1193182 / 2386: about 500 switches a second
    outp(0x40, 2386 & 0xFF);
    outp(0x40, 2386 >> 8);
    for (int i = 0; i < 400 && interrupt_switches.load() < 200; ++i) {
        delay_ms(2);
    }
    set_vector(8, &bios_timer_tick);
    outp(0x43, 0x36);
    outp(0x40, 0);
    outp(0x40, 0);
    disable_interrupts();  // a handler still running has finished now
    enable_interrupts();
    delay_ms(0);  // the switches still queued
    EXPECT_GE(interrupt_switches.load(), 200);
    const std::vector<std::pair<int, int>> pairs = composed_pairs();
    EXPECT_GE(pairs.size(), 10u);
    for (const auto& p : pairs) {
        EXPECT_TRUE(p == std::make_pair(0, 1) || p == std::make_pair(2, 3))
            << p.first << "/" << p.second;
    }
}

}  // namespace

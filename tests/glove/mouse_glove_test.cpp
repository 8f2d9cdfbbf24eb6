// The mouse glove: the live pointer as glove values, and pointer steps of a key script
// arriving as packets on the wire, decoded by the utilities' driver.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "glove/internal/glove_internal.h"
#include "host/internal/input/key_script.h"
#include "host/internal/input/pointer.h"
#include "host/internal/peripherals/mouse_glove.h"
#include "pc/backend.h"
#include "pc/pc.h"

using namespace hvr;
using namespace hvr::utility_glove;

namespace {

// Checks the mouse glove at two levels. The first tests build pointer states by hand and compare
// the pose made from them, with no port or clock involved. The fixture then plays pointer steps
// from a key script, lets a simulated glove turn them into packets on the parallel port, and reads
// these back through the polled driver. Time there is a counter that moves while polling, so a
// step shows up in the records after a later poll.
pointer_state at(int x, int y, int width, int height, int buttons = 0, bool shift = false,
                 bool ctrl = false) {
    pointer_state p;
    p.x = x;
    p.y = y;
    p.width = width;
    p.height = height;
    p.buttons = buttons;
    p.shift = shift;
    p.ctrl = ctrl;
    return p;
}

TEST(mouse_glove, position_spans_the_signed_range_centre_zero_up_positive) {
    // The expected values follow px * 256 / w - 128 and 128 - py * 256 / h in whole numbers, with
    // y capped at 127. For 639, 479 of 640 x 480 both quotients are 255, giving 127 and -127; at
    // py 0 the 128 is cut to 127. A picture of size zero must not reach the division.
    const struct {
        int px, py, w, h;
        int x, y;
    } cases[] = {
        {320, 240, 640, 480, 0, 0},      {0, 0, 640, 480, -128, 127},
        {639, 479, 640, 480, 127, -127}, {480, 120, 640, 480, 64, 64},
        {5, 0, 640, 480, -126, 127},     {160, 100, 320, 200, 0, 0},
        {319, 199, 320, 200, 127, -126}, {0, 0, 0, 0, 0, 0},  // no picture yet: the centre
    };
    for (const auto& c : cases) {
        mouse_glove_state state;
        const sim_glove_pose p = mouse_glove_pose(at(c.px, c.py, c.w, c.h), &state);
        EXPECT_EQ(p.x, c.x) << c.px << "," << c.py << " of " << c.w;
        EXPECT_EQ(p.y, c.y) << c.px << "," << c.py << " of " << c.w;
        EXPECT_EQ(p.z, 0);
    }
}

TEST(mouse_glove, buttons_and_modifiers_give_fingers_roll_and_keys) {
    // A held modifier turns a button into a key and takes away its finger or roll effect. Shift
    // gives 0x82 and wins over Ctrl, which gives 0x02. The middle button alone also gives 0x02,
    // but leaves the left button's fingers as they are. 0xFF means no key.
    const struct {
        int buttons;
        bool shift, ctrl;
        int fingers, rot, keys;
    } cases[] = {
        {0, false, false, 0x00, 0, 0xFF},
        {0, true, true, 0x00, 0, 0xFF},  // modifiers alone press nothing
        {pointer_left, false, false, 0xFF, 0, 0xFF},
        {pointer_right, false, false, 0x00, 6, 0xFF},
        {pointer_left | pointer_right, false, false, 0xFF, 6, 0xFF},
        {pointer_middle, false, false, 0x00, 0, 0x02},
        {pointer_left | pointer_middle, false, false, 0xFF, 0, 0x02},
        {pointer_left, true, false, 0x00, 0, 0x82},
        {pointer_right, true, false, 0x00, 0, 0x82},
        {pointer_middle, true, true, 0x00, 0, 0x82},
        {pointer_left, false, true, 0x00, 0, 0x02},
        {pointer_right, false, true, 0x00, 0, 0x02},
    };
    for (const auto& c : cases) {
        // A fresh state for each row keeps the rows independent of their order.
        mouse_glove_state state;
        const sim_glove_pose p =
            mouse_glove_pose(at(320, 240, 640, 480, c.buttons, c.shift, c.ctrl), &state);
        EXPECT_EQ(p.fingers, c.fingers) << c.buttons << c.shift << c.ctrl;
        EXPECT_EQ(p.rot, c.rot) << c.buttons << c.shift << c.ctrl;
        EXPECT_EQ(p.keys, c.keys) << c.buttons << c.shift << c.ctrl;
    }
}

TEST(mouse_glove, wheel_moves_z_in_steps_clamped_and_back_at_once) {
    mouse_glove_state state;
    pointer_state p = at(320, 240, 640, 480);
    // A notch is worth 4, against the turn's sign, and the sum is held within -128 to 127 after
    // each packet. The rows build on each other: -40 from -4 would give 156 and stops at 127, so
    // one notch back gives 123 at once instead of first working off the excess.
    const struct {
        int turn;  // notches turned before this packet
        int z;
    } steps[] = {{0, 0},    {-1, 4},  {-2, 12},    {3, 0},     {1, -4},         {-40, 127},
                 {-5, 127}, {1, 123}, {100, -128}, {-1, -124}, {1000000, -128}, {-31, -4}};
    for (const auto& s : steps) {
        // The pointer carries a running total, so the state has to remember what was already used.
        p.wheel += s.turn;
        EXPECT_EQ(mouse_glove_pose(p, &state).z, s.z) << "after " << s.turn;
    }
}

TEST(mouse_glove, settings_are_the_simulated_glove_without_a_script) {
    sim_glove_options o;
    std::string error;
    ASSERT_TRUE(mouse_glove_parse_settings("rate=25,drop=0.5,seed=3", &o, &error)) << error;
    EXPECT_EQ(o.packet_hz, 25.0);
    EXPECT_EQ(o.drop_rate, 0.5);
    EXPECT_TRUE(o.script.empty());
    EXPECT_TRUE(static_cast<bool>(o.live));
    for (const char* bad : {"motion.txt", "demo", "rate=0", "loud=1"}) {
        EXPECT_FALSE(mouse_glove_parse_settings(bad, &o, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    // The comma operator finishes the parse before error is read, so the search sees the new
    // message.
    EXPECT_NE((mouse_glove_parse_settings("x.txt", &o, &error), error).find("'x.txt'"),
              std::string::npos);
}

// The utilities' driver, polled, against the mouse glove on a clock the test moves.
class mouse_glove_wire : public ::testing::Test {
  protected:
    void SetUp() override {
        pc_reset();
        glove_reset_state();
        glove_pass_ns = 0;  // no real waiting
        pointer_reset();
        std::string error;
        sim_glove_options options;
        ASSERT_TRUE(mouse_glove_parse_settings("", &options, &error)) << error;
        // The clock reads the fixture's counter through this, so glove time stands still until a
        // test moves it.
        glove = std::make_unique<sim_glove>(std::move(options), [this] { return ns.load(); });
        // The port must be in place before glove_init, which has to reach the simulated glove to
        // switch it to high resolution.
        pc_set_parallel(glove.get());
        ASSERT_EQ(glove_init(1, nullptr), 1);
        ASSERT_TRUE(glove->high_resolution());
    }
    void TearDown() override {
        // The driver is shut down while its port is still there, and the port is unhooked before
        // the fixture destroys the glove it points to.
        glove_quit();
        pc_set_parallel(nullptr);
        glove_pass_ns = 1000;
        pointer_reset();
    }
    // Plays a key script's pointer steps in a 640 x 480 picture.
    void play(const char* script) {
        std::vector<key_step> steps;
        std::string error;
        ASSERT_TRUE(parse_key_script(script, &steps, &error)) << error;
        for (const key_step& s : steps) {
            // The steps are played back to back with no glove time passing between them, so the
            // packets that follow show their combined result.
            pointer_play(s.pointer, 640, 480);
        }
    }
    // Polls for `ms` milliseconds of glove time; the last record and the packets read.
    int poll(int ms, GLOVE_DATA* last) {
        int packets = 0;
        // The clock moves 2 ms before each query, so a length is rounded up to an even number: 21
        // gives eleven steps, or 22 ms. The record is written only when a packet is ready.
        for (int t = 0; t < ms; t += 2) {
            ns += 2000000;
            if (glove_ready() == 1) {
                glove_read(last);
                ++packets;
            }
        }
        return packets;
    }
    std::atomic<int64_t> ns{0};
    std::unique_ptr<sim_glove> glove;
};

TEST_F(mouse_glove_wire, pointer_steps_arrive_as_packets) {
    GLOVE_DATA g;
    EXPECT_NEAR(poll(400, &g), 20, 1) << "50 packets a second";
    EXPECT_EQ(g.x, -2) << "the centre, 2 behind in the dead band";
    EXPECT_EQ(g.y, -2);
    EXPECT_EQ(g.keys, 0xFF);
    // Each row starts from where the previous one left the pointer, buttons and wheel, so the
    // order matters. For example, z goes from 8 to -12 on five notches, and the move to 0, 479
    // aims at -128, -127 and arrives 2 short as -126, -125.
    const struct {
        const char* steps;
        int x, y, z, rot, fingers, keys;
    } cases[] = {
        // 64, 64 come out of the dead band 2 behind the way they moved.
        {"{mouse 480 120}", 62, 62, 0, 0, 0x00, 0xFF},
        {"{button left down}{wheel -2}", 62, 62, 8, 0, 0xFF, 0xFF},
        {"{button left up}{button right down}", 62, 62, 8, 6, 0x00, 0xFF},
        {"{button right up}{mouse 0 479}{wheel 5}", -126, -125, -12, 0, 0x00, 0xFF},
        {"{button middle down}", -126, -125, -12, 0, 0x00, 0x02},
        {"{button middle up}{Shift+button left down}", -126, -125, -12, 0, 0x00, 0x82},
        {"{button left up}{Ctrl+button right down}", -126, -125, -12, 0, 0x00, 0x02},
        {"{button right up}", -126, -125, -12, 0, 0x00, 0xFF},
    };
    for (const auto& c : cases) {
        play(c.steps);
        EXPECT_GT(poll(200, &g), 8) << c.steps;
        EXPECT_EQ(g.x, c.x) << c.steps;
        EXPECT_EQ(g.y, c.y) << c.steps;
        EXPECT_EQ(g.z, c.z) << c.steps;
        EXPECT_EQ(g.rot, c.rot) << c.steps;
        EXPECT_EQ(g.fingers, c.fingers) << c.steps;
        EXPECT_EQ(g.keys, c.keys) << c.steps;
    }
}

TEST_F(mouse_glove_wire, a_move_shows_in_the_next_packets) {
    GLOVE_DATA g;
    poll(100, &g);
    play("{mouse 340 230}");  // x 8, y 6: within the spike filter's threshold
    // These 22 ms cover one packet period of 20 ms, so the move has to be in the very first
    // packet, less the dead band's 2.
    const int packets = poll(21, &g);
    EXPECT_EQ(packets, 1);
    EXPECT_EQ(g.x, 6);
    EXPECT_EQ(g.y, 4);
}

}  // namespace

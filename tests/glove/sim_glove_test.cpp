// The simulated glove on its own: script and option parsing, motion, and its answers on
// the wire to the utilities' and the kernel driver's line changes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>

#include "host/internal/peripherals/sim_glove.h"

using namespace hvr;

namespace {

// Drives the simulated glove directly, with no driver in between. The helpers write the same line
// changes as the two drivers and put the answered bits together into bytes, while a hand-set clock
// decides when packets are due. The script tests cover parsing, limits and the motion between key
// frames. The wire tests share a pattern: build a glove on the clock, send a command at a known
// time, move the clock, then read bytes.
struct manual_clock {
    std::atomic<int64_t> ns{0};
    sim_glove_clock get() {
        // The returned function points back at this object, so the clock has to outlive any glove
        // that was given it.
        return [this] { return ns.load(); };
    }
    void set_s(double s) { ns = static_cast<int64_t>(s * 1e9); }
};

// A byte read as the utilities' driver reads it: latch pulse, eight clock pulses.
uint8_t read_byte(sim_glove& g) {
    g.write_data(1);
    g.write_data(3);
    g.write_data(1);
    uint8_t v = 0;
    for (int i = 0; i < 8; ++i) {
        // The latch pulse already puts the top bit on the line, so the status is read before each
        // clock pulse; clocking first would lose that bit.
        v = static_cast<uint8_t>((v << 1) | ((g.read_status() & 0x10) != 0 ? 1 : 0));
        g.write_data(0);
        g.write_data(1);
    }
    return v;
}

// The kernel driver's read: seven clock pulses, none after the last bit.
uint8_t read_byte_kernel(sim_glove& g) {
    g.write_data(1);
    g.write_data(3);
    g.write_data(1);
    uint8_t v = 0;
    for (int i = 0; i < 8; ++i) {
        v = static_cast<uint8_t>((v << 1) | ((g.read_status() & 0x10) != 0 ? 1 : 0));
        // The missing eighth pulse leaves the last bit on the line; the latch pulse of the next
        // read moves on to the following byte.
        if (i < 7) {
            g.write_data(0);
            g.write_data(1);
        }
    }
    return v;
}

// Both drivers' commands open with the same line changes (the kernel's makes four clock
// pulses where the utilities' makes three and then a fourth), then carry the bits on the
// latch line.
void send_command(sim_glove& g, const uint8_t (&bytes)[7]) {
    for (uint8_t v : {1, 3, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1}) {
        g.write_data(v);
    }
    g.write_data(3);
    for (uint8_t byte : bytes) {
        for (int b = 7; b >= 0; --b) {
            // Each bit sets the latch level, drops the clock and raises it again with the level
            // unchanged, so it is steady at the rising edge. A one is written as 3, 2, 3 and a
            // zero as 1, 0, 1.
            const bool one = ((byte >> b) & 1) != 0;
            g.write_data(one ? 3 : 1);
            g.write_data(one ? 2 : 0);
            g.write_data(one ? 3 : 1);
        }
    }
    // The last command byte ends in a one, which leaves the latch high; this brings it back to
    // rest so that the next latch pulse has a rising edge.
    g.write_data(1);
}

// The commands differ in their first byte alone. 0x06 and 0x05 must both switch the mode, while
// 0x07 must not, which shows that this byte is checked too.
constexpr uint8_t utility_command[7] = {0x06, 0xC1, 0x08, 0x00, 0x02, 0xFF, 0x01};
constexpr uint8_t kernel_command[7] = {0x05, 0xC1, 0x08, 0x00, 0x02, 0xFF, 0x01};
constexpr uint8_t wrong_command[7] = {0x07, 0xC1, 0x08, 0x00, 0x02, 0xFF, 0x01};

sim_glove_options steady(const char* line) {
    // With a single key frame the pose is the same at any time, so the bytes expected on the wire
    // do not depend on the clock.
    sim_glove_options o;
    std::string error;
    EXPECT_TRUE(sim_glove_parse_script(line, &o.script, &error)) << error;
    return o;
}

TEST(sim_glove_script, parses_key_frames) {
    std::vector<sim_glove_pose> poses;
    std::string error;
    // The text mixes what the parser has to accept: a comment line, a blank line, hex and decimal
    // numbers, a leading space, a fraction in the time and a comment after the values.
    ASSERT_TRUE(sim_glove_parse_script(
        "# t x y z rot fingers keys\n\n0 1 -2 3 4 0x80 0xFF\n 2.5 -128 127 0 11 255 0  # end\n",
        &poses, &error))
        << error;
    ASSERT_EQ(poses.size(), 2u);
    EXPECT_EQ(poses[0].y, -2);
    EXPECT_EQ(poses[0].fingers, 0x80);
    EXPECT_EQ(poses[1].t, 2.5);
    EXPECT_EQ(poses[1].x, -128);
    EXPECT_EQ(poses[1].keys, 0);
}

TEST(sim_glove_script, rejects_bad_lines_with_their_number) {
    struct bad_case {
        const char* text;
        const char* message_part;
    };
    // The rows cover a missing field, values just outside their range (128, 256, -1), time running
    // backwards, text that is no number or has letters left over as in 1e, and a script with
    // nothing but a comment. The second row fails on its second line, so the reported number has
    // to count lines.
    for (bad_case c :
         {bad_case{"0 1 2 3 4 5\n", "line 1: expected"},
          bad_case{"0 0 0 0 0 0 0\n1 128 0 0 0 0 0\n", "line 2: bad x"},
          bad_case{"0 0 0 0 0 256 0\n", "bad fingers"}, bad_case{"0 0 0 0 0 0 -1\n", "bad keys"},
          bad_case{"1 0 0 0 0 0 0\n0.5 0 0 0 0 0 0\n", "backwards"},
          bad_case{"x 0 0 0 0 0 0\n", "bad time"}, bad_case{"0 0 0 1e 0 0 0\n", "bad z"},
          bad_case{"# nothing\n", "no key frames"}}) {
        std::vector<sim_glove_pose> poses;
        std::string error;
        EXPECT_FALSE(sim_glove_parse_script(c.text, &poses, &error)) << c.text;
        EXPECT_NE(error.find(c.message_part), std::string::npos) << error;
    }
}

TEST(sim_glove_script, options) {
    sim_glove_options o;
    std::string error;
    ASSERT_TRUE(
        sim_glove_parse_settings("demo,flip=0.01,drop=0.5,off=2+3.5,seed=9,rate=40", &o, &error))
        << error;
    // The demo leaves the script empty, and off=2+3.5 is a start and a length, not a start and an
    // end.
    EXPECT_TRUE(o.script.empty());
    EXPECT_EQ(o.flip_rate, 0.01);
    EXPECT_EQ(o.drop_rate, 0.5);
    EXPECT_EQ(o.off_start, 2.0);
    EXPECT_EQ(o.off_length, 3.5);
    EXPECT_EQ(o.seed, 9u);
    EXPECT_EQ(o.packet_hz, 40.0);
    for (const char* bad :
         {"flip=2", "drop=-1", "off=3", "off=a+1", "rate=0", "loud=1", "/no/such/script.txt"}) {
        EXPECT_FALSE(sim_glove_parse_settings(bad, &o, &error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

// A motion script file is read whole up to 4 MiB; a directory, a file past the limit and
// an endless device are refused with a message naming the file.
TEST(sim_glove_script, script_files_that_cannot_be_taken) {
    const std::string dir = testing::TempDir();
    const std::string at_limit = dir + "sim_glove_at_limit.txt";
    const std::string past_limit = dir + "sim_glove_past_limit.txt";
    const size_t limit = size_t{4} << 20;
    // The closing # makes the padding a comment, so a file of exactly 4 MiB still holds one key
    // frame, whose keys value is 6.
    const std::string line = "0 1 2 3 4 5 6\n#";
    {
        // The unnamed streams are closed at the end of their statements, so both files are
        // completely written before they are parsed.
        std::ofstream(at_limit, std::ios::binary) << line << std::string(limit - line.size(), ' ');
        std::ofstream(past_limit, std::ios::binary)
            << line << std::string(limit + 1 - line.size(), ' ');
    }
    sim_glove_options o;
    std::string error;
    ASSERT_TRUE(sim_glove_parse_settings(at_limit, &o, &error)) << error;
    ASSERT_EQ(o.script.size(), 1u);
    EXPECT_EQ(o.script[0].keys, 6);

    const struct {
        std::string path;
        const char* why;
    } cases[] = {
        {dir, "cannot be read"},
        {past_limit, "is larger than 4 MiB"},
        {"/dev/zero", "is larger than 4 MiB"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(sim_glove_parse_settings(c.path, &o, &error)) << c.path;
        EXPECT_EQ(error, "glove script '" + c.path + "' " + c.why);
    }
    std::remove(at_limit.c_str());
    std::remove(past_limit.c_str());
}

TEST(sim_glove_script, motion_between_key_frames) {
    std::vector<sim_glove_pose> s;
    std::string error;
    ASSERT_TRUE(sim_glove_parse_script("1 0 0 0 0 0 255\n3 100 -50 10 6 200 0x82\n", &s, &error));
    struct at_case {
        double t;
        int x, y, rot, fingers, keys;
    };
    // Numbers are interpolated and rounded to the nearest, while keys hold until the next frame is
    // reached. At 2.99 the fraction is 0.995, so x is 99.5 and becomes 100, but keys is still 255.
    // Before the first frame and after the last, that frame's values stand.
    for (at_case c :
         {at_case{0.0, 0, 0, 0, 0, 255}, at_case{1.0, 0, 0, 0, 0, 255},
          at_case{2.0, 50, -25, 3, 100, 255}, at_case{2.99, 100, -50, 6, 199, 255},
          at_case{3.0, 100, -50, 6, 200, 0x82}, at_case{99.0, 100, -50, 6, 200, 0x82}}) {
        const sim_glove_pose p = sim_glove_pose_at(s, c.t);
        EXPECT_EQ(p.x, c.x) << c.t;
        EXPECT_EQ(p.y, c.y) << c.t;
        EXPECT_EQ(p.rot, c.rot) << c.t;
        EXPECT_EQ(p.fingers, c.fingers) << c.t;
        EXPECT_EQ(p.keys, c.keys) << c.t;
    }
}

TEST(sim_glove_script, demo_ends_on_a_keypad_key) {
    const std::vector<sim_glove_pose> demo = sim_glove_demo();
    ASSERT_FALSE(demo.empty());
    EXPECT_EQ(sim_glove_pose_at(demo, 0.5).keys, 0xFF);
    // 0xFF is the value for no key, so a bound of 0xA0 proves that one is held at the end.
    EXPECT_LE(sim_glove_pose_at(demo, 1000.0).keys, 0xA0);
    bool curled = false, rolled = false;
    // The demo is sampled every 0.05 s, and the flags remember whether a curled hand and a turned
    // wrist were seen at some point.
    for (double t = 0; t < demo.back().t; t += 0.05) {
        const sim_glove_pose p = sim_glove_pose_at(demo, t);
        curled = curled || p.fingers > 128;
        rolled = rolled || (p.rot >= 3 && p.rot <= 10);
    }
    EXPECT_TRUE(curled);
    EXPECT_TRUE(rolled);
}

class sim_wire : public ::testing::Test {
  protected:
    manual_clock clock;
};

TEST_F(sim_wire, low_resolution_until_the_command) {
    sim_glove g(steady("0 1 2 3 4 5 6\n"), clock.get());
    // The reads span 0.19 s, several packet periods, so a glove that sent packets without being
    // asked would show here.
    for (int i = 0; i < 20; ++i) {
        clock.set_s(i * 0.01);
        EXPECT_EQ(read_byte(g), sim_glove::idle_byte);
    }
    send_command(g, wrong_command);
    EXPECT_FALSE(g.high_resolution());
    send_command(g, utility_command);
    EXPECT_TRUE(g.high_resolution());
    // The refused command is not counted, and its bits must not spoil the one sent after it.
    EXPECT_EQ(g.commands_decoded(), 1);
}

TEST_F(sim_wire, packets_at_fifty_a_second) {
    sim_glove g(steady("0 1 -2 3 4 0x85 0x86\n"), clock.get());
    send_command(g, utility_command);
    EXPECT_EQ(read_byte(g), sim_glove::idle_byte) << "first packet not yet due";
    clock.set_s(0.021);
    EXPECT_EQ(read_byte(g), 0xA0);
    // The header is followed by x, y, z, rot, fingers, keys and two zero bytes; y is -2 and
    // travels as 0xFE.
    const uint8_t body[8] = {1, 0xFE, 3, 4, 0x85, 0x86, 0, 0};
    for (uint8_t b : body) {
        EXPECT_EQ(read_byte(g), b);
    }
    EXPECT_NE(read_byte(g), 0xA0) << "between packets";
    int headers = 0;
    // The packet of 20 ms has been read, so those due at 40, 60 and on to 1020 ms remain, which
    // makes 50. The eight bytes after a header are read without moving the clock, so each packet
    // is used up before the next is looked for.
    for (int ms = 21; ms < 1030; ++ms) {
        clock.set_s(ms / 1000.0);
        if (read_byte(g) == 0xA0) {
            ++headers;
            for (int i = 0; i < 8; ++i) {
                read_byte(g);
            }
        }
    }
    EXPECT_EQ(headers, 50);
}

TEST_F(sim_wire, kernel_driver_command_and_reads) {
    sim_glove g(steady("0 9 8 7 6 5 4\n"), clock.get());
    send_command(g, kernel_command);
    EXPECT_TRUE(g.high_resolution());
    clock.set_s(0.05);
    EXPECT_EQ(read_byte_kernel(g), 0xA0);
    EXPECT_EQ(read_byte_kernel(g), 9);
    EXPECT_EQ(read_byte_kernel(g), 8);
}

TEST_F(sim_wire, noise_options) {
    sim_glove_options dropped = steady("0 1 2 3 4 5 6\n");
    // Rates of 1.0 make the outcome certain, so the test does not depend on the random sequence.
    dropped.drop_rate = 1.0;
    sim_glove d(dropped, clock.get());
    send_command(d, utility_command);
    sim_glove_options flipped = steady("0 1 2 3 4 5 6\n");
    flipped.flip_rate = 1.0;
    sim_glove f(flipped, clock.get());
    send_command(f, utility_command);
    clock.set_s(0.05);
    EXPECT_EQ(read_byte(d), sim_glove::idle_byte) << "every packet dropped";
    // The complement is computed as an int, so the cast cuts it back to a byte: 0xA0 becomes 0x5F.
    EXPECT_EQ(read_byte(f), static_cast<uint8_t>(~0xA0)) << "every bit flipped";
    EXPECT_EQ(read_byte(f), static_cast<uint8_t>(~1));
}

TEST_F(sim_wire, switched_off_stops_answering_and_forgets_the_mode) {
    sim_glove_options o = steady("0 1 2 3 4 5 6\n");
    // The glove is off from 1.0 to 2.0 s, and the clock steps below fall before, inside and after
    // that span.
    o.off_start = 1.0;
    o.off_length = 1.0;
    sim_glove g(o, clock.get());
    send_command(g, utility_command);
    clock.set_s(0.5);
    EXPECT_EQ(read_byte(g), 0xA0);
    clock.set_s(1.2);
    // Nine reads are as long as a whole packet, so no part of one may come through.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(read_byte(g), 0xFF);
    }
    send_command(g, utility_command);  // ignored while off
    clock.set_s(2.1);
    EXPECT_FALSE(g.high_resolution());
    EXPECT_EQ(read_byte(g), sim_glove::idle_byte);
    send_command(g, utility_command);
    EXPECT_TRUE(g.high_resolution());
    clock.set_s(2.2);
    EXPECT_EQ(read_byte(g), 0xA0);
    // The commands before and after the gap count; the one sent while the glove was off does not.
    EXPECT_EQ(g.commands_decoded(), 2);
}

}  // namespace

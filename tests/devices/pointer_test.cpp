// The serial pointer on the BIOS serial services, against a recording serial backend.
#include <gtest/gtest.h>

#include <vector>

#include "devices/devices.h"
#include "pc/pc.h"
#include "tests/support/recording.h"

using namespace hvr;

namespace {

// Feeds scripted bytes to the serial pointer driver and checks the POINTER record it fills.
// pointer_init sets up the port and requests data, and resets the scales, so pointer_scale has to
// follow it. pointer_read then discards bytes up to a header and takes six more as signed values,
// multiplying the first three by the scales. The recording backend keeps what was configured and
// sent, and hands out the queued input. Silence before a header only prolongs the wait, while
// silence inside a packet ends the program.
class Pointer : public ::testing::Test {
  protected:
    void SetUp() override {
        pc_reset();
        pc_set_serial(&serial);
    }
    void TearDown() override { pc_set_serial(nullptr); }
    // New bytes go behind any still unread, so packets can be queued one after another. The lock
    // is the backend's own and guards its byte lists.
    void incoming(const std::vector<uint8_t>& bytes) {
        std::lock_guard<std::mutex> guard(serial.lock);
        serial.incoming.insert(serial.incoming.end(), bytes.begin(), bytes.end());
    }
    size_t left() {
        std::lock_guard<std::mutex> guard(serial.lock);
        return serial.incoming.size();
    }
    recording_serial serial;
};

void expect_untouched_by_the_device(const POINTER& p) {
    EXPECT_EQ(p.pan, 0);
    EXPECT_EQ(p.tilt, 0);
    EXPECT_EQ(p.gesture, 0);
    // The loop starts at 1 because flex[0] is the one flex value a packet carries.
    for (int i = 1; i < 16; ++i) {
        EXPECT_EQ(p.flex[i], 0) << "flex " << i;
    }
}

TEST_F(Pointer, InitOnTheFirstPortSetsItUpAndAsksForData) {
    POINTER p;
    // The fields start out dirty, which shows that init clears the record and does not rely on the
    // caller having done so.
    p.x = 5;
    p.sx = 9;
    p.flex[7] = 3;
    p.buttons = 4;
    p.gesture = 2;
    p.pan = 11;
    pointer_init(1, &p);
    EXPECT_EQ(serial.configured, (std::vector<uint8_t>{0xE3}));
    EXPECT_EQ(serial.sent, (std::vector<uint8_t>{'C'}));
    EXPECT_EQ(p.port, 0);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(p.z, 0);
    EXPECT_EQ(p.roll, 0);
    EXPECT_EQ(p.buttons, 0);
    EXPECT_EQ(p.sx, 1);
    EXPECT_EQ(p.sy, 1);
    EXPECT_EQ(p.sz, 1);
    EXPECT_EQ(p.flex[0], 0);
    expect_untouched_by_the_device(p);
}

TEST_F(Pointer, InitOnPort2UsesBiosPort1) {
    POINTER p;
    p.sy = 7;
    // Callers count ports from 1 and the record stores them from 0. The backend is attached to the
    // first port only, so its empty lists show that the traffic went elsewhere, while the scales
    // are still set.
    pointer_init(2, &p);
    EXPECT_EQ(p.port, 1);
    EXPECT_EQ(p.sx, 1);
    EXPECT_EQ(p.sy, 1);
    EXPECT_EQ(p.sz, 1);
    EXPECT_TRUE(serial.configured.empty()) << "the first port is not touched";
    EXPECT_TRUE(serial.sent.empty());
}

// The bytes after the header are x, y, z, roll, flex[0] and buttons, in that order. Buttons come
// last on the line but before flex0 in this table.
struct read_case {
    const char* name;
    std::vector<uint8_t> bytes;
    int32_t sx, sy, sz;
    int32_t x, y, z, roll;
    uint16_t buttons;
    int16_t flex0;
    size_t left;  // bytes still waiting afterwards
};

class PointerRead : public Pointer, public ::testing::WithParamInterface<read_case> {};

TEST_P(PointerRead, Packet) {
    const read_case& c = GetParam();
    POINTER p;
    pointer_init(1, &p);
    // The scales are set after init, which would put them back to 1.
    pointer_scale(&p, c.sx, c.sy, c.sz);
    incoming(c.bytes);
    pointer_read(&p);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    EXPECT_EQ(p.z, c.z);
    EXPECT_EQ(p.roll, c.roll);
    EXPECT_EQ(p.buttons, c.buttons);
    EXPECT_EQ(p.flex[0], c.flex0);
    // Exactly six bytes may follow the header: in the case with leading bytes, 0x77 must still be
    // waiting.
    EXPECT_EQ(left(), c.left);
    EXPECT_EQ(p.sx, c.sx);
    expect_untouched_by_the_device(p);
}

// All bytes are signed: 0xF6 is -10, times 100 is -1000, and the button byte 0x85 widens to
// 0xFF85. A header value inside a packet is plain data, so 0xA0 as x is -96. In the wrapping case
// -128 times 0x7FFFFFFF is 128 - 2^38, whose low 32 bits are 128.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointerRead,
    ::testing::Values(
        read_case{"x_minus_1000", {0xA0, 0xF6, 0, 0, 0, 0, 0}, 100, 1, 1, -1000, 0, 0, 0, 0, 0, 0},
        read_case{"bytes_before_header_skipped",
                  {0x12, 0x34, 0xFF, 0xA0, 1, 2, 3, 4, 5, 6, 0x77},
                  1,
                  1,
                  1,
                  1,
                  2,
                  3,
                  4,
                  6,
                  5,
                  1},
        read_case{"all_fields_signed",
                  {0xA0, 0x80, 0xFF, 0x7F, 0xFE, 0x81, 0xFF},
                  2,
                  -3,
                  1000000,
                  -256,
                  3,
                  127000000,
                  -2,
                  0xFFFF,
                  -127,
                  0},
        read_case{"buttons_widened_with_sign",
                  {0xA0, 0, 0, 0, 0, 0, 0x85},
                  1,
                  1,
                  1,
                  0,
                  0,
                  0,
                  0,
                  0xFF85,
                  0,
                  0},
        read_case{
            "second_header_is_data", {0xA0, 0xA0, 1, 1, 1, 1, 1}, 1, 1, 1, -96, 1, 1, 1, 1, 1, 0},
        read_case{"product_wraps_to_32_bits",
                  {0xA0, 0x80, 0, 0, 0, 0, 0},
                  0x7FFFFFFF,
                  1,
                  1,
                  128,
                  0,
                  0,
                  0,
                  0,
                  0,
                  0}),
    [](const ::testing::TestParamInfo<read_case>& info) { return std::string(info.param.name); });

TEST_F(Pointer, MoveHoldsUntilTheNextReadAndScaleAppliesFromIt) {
    POINTER p;
    pointer_init(1, &p);
    incoming({0xA0, 10, 20, 30, 0, 0, 0});
    pointer_read(&p);
    pointer_move(&p, -5, 6, 7);
    // Changing the scale does not recompute the position set by pointer_move. The next read
    // replaces that position outright with 10 * 3, 20 * 4 and 30 * 5, adding nothing to it.
    pointer_scale(&p, 3, 4, 5);
    EXPECT_EQ(p.x, -5);
    EXPECT_EQ(p.y, 6);
    EXPECT_EQ(p.z, 7);
    incoming({0xA0, 10, 20, 30, 0, 0, 0});
    pointer_read(&p);
    EXPECT_EQ(p.x, 30);
    EXPECT_EQ(p.y, 80);
    EXPECT_EQ(p.z, 150);
    // Quitting leaves the last position in the record.
    pointer_quit(&p);
    EXPECT_EQ(p.x, 30);
}

TEST_F(Pointer, HeaderSearchWaitsThroughTimeOuts) {
    // Time-outs while the header is awaited are only more waiting.
    struct late_serial final : serial_backend {
        int timeouts = 0;
        std::vector<uint8_t> bytes = {0xA0, 1, 2, 3, 4, 5, 6};
        size_t next = 0;
        void configure(uint8_t) override {}
        bool send(uint8_t) override { return true; }
        bool receive(uint8_t* byte, int) override {
            // The first three calls report a time-out without using up a byte, so the header is
            // still the first byte delivered.
            if (timeouts < 3) {
                ++timeouts;
                return false;
            }
            if (next >= bytes.size()) {
                return false;
            }
            *byte = bytes[next++];
            return true;
        }
        void set_modem_control(uint8_t) override {}
    } late;
    pc_set_serial(&late);
    POINTER p;
    pointer_init(1, &p);
    pointer_read(&p);
    EXPECT_EQ(late.timeouts, 3);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.buttons, 6);
    // late ends with this test body, before TearDown runs, so the PC must stop pointing at it
    // here.
    pc_set_serial(&serial);
}

TEST_F(Pointer, TimeOutInsideAPacketEndsTheProgram) {
    // The emulated PC runs a timer thread: the child must start afresh, not fork from it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    POINTER p;
    pointer_init(1, &p);
    // The header, x and y arrive but z does not. The header has already been accepted, so the wait
    // for z counts as a read error and the program exits with code 100.
    incoming({0xA0, 1, 2});
    EXPECT_EXIT(pointer_read(&p), ::testing::ExitedWithCode(100), "");
}

}  // namespace

// The glove sampler against a scripted glove: skipped calls, packets and misses, the
// records handed out, glove_ready, recovery, and both filters.
#include <gtest/gtest.h>

#include <vector>

#include "devices/devices.h"
#include "devices/internal/glove_internal.h"
#include "pc/backend.h"
#include "pc/pc.h"
#include "tests/devices/test_glove.h"

using namespace hvr;

namespace {

// Drives the sampler by calling its interrupt routine directly, so each call is one step and no
// timing is involved. A test queues bytes or a whole packet on the scripted glove, steps the
// handler, then looks at the record from glove_read, at glove_ready and at the driver's counters.
// A glove with nothing queued answers with a byte that is not a header, which counts as a miss.
// After glove_init or a repeated command the next ten steps are skipped, so init must run them off
// before a test can expect a packet. Filter state carries over from step to step and is cleared
// between tests by resetting the driver.
class GloveSampler : public ::testing::Test {
  protected:
    void SetUp() override {
        pc_reset();
        glove_internal::reset_driver();
        pc_set_parallel(&glove);
    }
    void TearDown() override { pc_set_parallel(nullptr); }

    // glove_init, then the ten calls it makes the sampler skip.
    void init(int16_t despike) {
        // glove_init also selects whether the spike and roll filters run, so a test fixes that
        // choice here for all its packets.
        glove_init(despike);
        ASSERT_EQ(glove.commands(), 1);
        for (int i = 0; i < 10; ++i) {
            glove_int_handler();
        }
    }
    // One sampling step on a packet with keys 0xFF (no key: the filters keep running).
    GLOVE_DATA packet(int x, int y, int z, int rot) {
        glove.queue_packet(x, y, z, rot, 0x40, 0xFF);
        glove_int_handler();
        // An empty queue proves that the step took the header and all eight data bytes, so the
        // next packet starts aligned.
        EXPECT_EQ(glove.queued(), 0u);
        GLOVE_DATA d;
        glove_read(&d);
        return d;
    }
    test_glove glove;
};

TEST_F(GloveSampler, NothingBeforeTheFirstPacket) {
    EXPECT_EQ(glove_ready(), 0);
    GLOVE_DATA d;
    // The 9s are there to be overwritten: with no packet yet, glove_read still fills the entire
    // record, with zeros.
    d.x = 9;
    d.keys = 9;
    d.npackets = 9;
    EXPECT_EQ(glove_read(&d), 0);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&d);
    for (size_t i = 0; i < sizeof d; ++i) {
        EXPECT_EQ(bytes[i], 0) << "byte " << i;
    }
}

TEST(GloveRecord, ElevenBytesWithTheCountLowByteFirst) {
    GLOVE_DATA d;
    d.npackets = 0x1234;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&d);
    // Nine single bytes are followed directly by the two-byte count, with no padding. The count
    // thus starts at the odd offset 9.
    EXPECT_EQ(sizeof d, 11u);
    EXPECT_EQ(bytes[9], 0x34);
    EXPECT_EQ(bytes[10], 0x12);
    EXPECT_EQ(d.npackets, 0x1234);
    // 0x1234 + 0xEDCC is 0x10000, whose low 16 bits are 0.
    d.npackets = static_cast<uint16_t>(d.npackets + 0xEDCCu);
    EXPECT_EQ(d.npackets, 0) << "wraps at 16 bits";
}

TEST_F(GloveSampler, InitSendsTheCommandAndTheNextTenCallsDoNothing) {
    glove_init(0);
    EXPECT_EQ(glove.commands(), 1);
    glove.queue_packet(1, 2, 3, 0, 0, 0xFF);
    // Port writes reveal whether a call touched the glove at all. The packet queued above must
    // wait untouched until the eleventh call.
    int writes = glove.writes();
    for (int i = 0; i < 10; ++i) {
        glove_int_handler();
        EXPECT_EQ(glove.writes(), writes) << "call " << i + 1;
    }
    EXPECT_EQ(glove_rx_try, 10);
    glove_int_handler();
    EXPECT_GT(glove.writes(), writes);
    EXPECT_EQ(glove.queued(), 0u);
    EXPECT_EQ(glove_ready(), 1);
}

TEST_F(GloveSampler, PacketIsStoredWithAllEightBytes) {
    init(0);
    // The header is consumed but not stored. Only x, y and z are altered on the way: 16 - 2 = 14,
    // 32 - 2 = 30 and 48 - 1 = 47.
    glove.queue_packet(0x10, 0x20, 0x30, 0x05, 0x77, 0x42, 0xAB, 0xCD);
    glove_int_handler();
    EXPECT_EQ(glove_rx_try, 0);
    EXPECT_EQ(glove_ready(), 1);
    GLOVE_DATA d;
    EXPECT_EQ(glove_read(&d), 1);
    // From program start the dead band puts x, y and z two, two and one behind.
    EXPECT_EQ(d.x, 0x0E);
    EXPECT_EQ(d.y, 0x1E);
    EXPECT_EQ(d.z, 0x2F);
    EXPECT_EQ(d.rot, 0x05);
    EXPECT_EQ(d.fingers, 0x77);
    EXPECT_EQ(d.keys, 0x42);
    EXPECT_EQ(d.extra[0], 0xAB);
    EXPECT_EQ(d.extra[1], 0xCD);
    EXPECT_EQ(d.rxflags, 0x3F);
    EXPECT_EQ(d.npackets, 1);
    EXPECT_EQ(glove_ready(), 0);
    // Reading returns the number of packets since the last read and clears it, but does not clear
    // the data, so a caller that ignores the return value sees the old position again.
    EXPECT_EQ(glove_read(&d), 0);
    EXPECT_EQ(d.keys, 0x42) << "the record keeps its content";
}

TEST_F(GloveSampler, GetgloveReadsEightBytesAndMarksThePacket) {
    GLOVE_DATA d;
    // getglove expects the header to be gone already. It takes exactly eight bytes, leaves 0x55
    // queued, and applies no filter: x stays 1 where the handler would have changed it.
    glove.queue({1, 2, 3, 4, 5, 6, 7, 8, 0x55});
    getglove(&d);
    EXPECT_EQ(glove.queued(), 1u);
    const uint8_t expected[9] = {1, 2, 3, 4, 5, 6, 7, 8, 0x3F};
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&d);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(bytes[i], expected[i]) << "byte " << i;
    }
    EXPECT_EQ(glove_rx_try, 0);
}

TEST_F(GloveSampler, PacketsCountUpUntilRead) {
    init(0);
    // Unread packets are not kept one by one. The record holds the newest, and the count says how
    // many arrived.
    for (int i = 0; i < 3; ++i) {
        glove.queue_packet(i, i, i, 0, 0, 0xFF);
        glove_int_handler();
    }
    GLOVE_DATA d;
    EXPECT_EQ(glove_read(&d), 3);
    EXPECT_EQ(d.npackets, 3);
    EXPECT_EQ(glove_read(&d), 0);
}

TEST_F(GloveSampler, RxflagsTakesTheFirstMissAfterAPacket) {
    init(0);
    struct step {
        bool packet;
        uint8_t byte;  // the byte a miss finds
        uint8_t rxflags;
        int16_t rx_flags;
        int16_t rx_try;
    };
    // A miss stores its byte only while the record still says 0x3F, so 0x12 and 0x34 do not
    // replace 0x95. glove_rx_flags keeps the same byte with its sign, 0x95 being -107, and a later
    // packet does not clear it. glove_rx_try counts the misses and returns to 0 on a packet.
    const step steps[] = {
        {true, 0, 0x3F, 0, 0},        {false, 0x95, 0x95, -107, 1}, {false, 0x12, 0x95, -107, 2},
        {false, 0x34, 0x95, -107, 3}, {true, 0, 0x3F, -107, 0},     {false, 0x21, 0x21, 0x21, 1},
    };
    int n = 0;
    for (const step& s : steps) {
        if (s.packet) {
            glove.queue_packet(0, 0, 0, 0, 0, 0xFF);
        } else {
            glove.queue({s.byte});
        }
        glove_int_handler();
        GLOVE_DATA d;
        glove_read(&d);
        EXPECT_EQ(d.rxflags, s.rxflags) << "step " << n;
        EXPECT_EQ(glove_rx_flags, s.rx_flags) << "step " << n;
        EXPECT_EQ(glove_rx_try, s.rx_try) << "step " << n;
        ++n;
    }
}

TEST_F(GloveSampler, ReadyTellsWhetherTheNewestAttemptFoundThePacket) {
    init(0);
    EXPECT_EQ(glove_ready(), 0);
    glove.queue_packet(0, 0, 0, 0, 0, 0xFF);
    glove_int_handler();
    EXPECT_EQ(glove_ready(), 1);
    glove_int_handler();  // idle byte: no header
    // 2 means a packet is still waiting but a newer attempt found none, so the data is valid yet
    // no longer fresh.
    EXPECT_EQ(glove_ready(), 2);
    glove.queue_packet(0, 0, 0, 0, 0, 0xFF);
    glove_int_handler();
    EXPECT_EQ(glove_ready(), 1);
    GLOVE_DATA d;
    // Both packets were still unread. The miss between them neither dropped the first nor added to
    // the count.
    EXPECT_EQ(glove_read(&d), 2);
    EXPECT_EQ(glove_ready(), 0);
    glove_int_handler();
    EXPECT_EQ(glove_ready(), 0) << "a miss without a waiting packet";
}

TEST_F(GloveSampler, CommandIsSentAgainAfter101MissesThenTenCallsAreSkipped) {
    init(0);
    for (int i = 0; i < 100; ++i) {
        glove_int_handler();
    }
    EXPECT_EQ(glove.commands(), 1) << "100 misses are not yet enough";
    // This is the 101st miss in a row, and the command goes out within the same step.
    glove_int_handler();
    EXPECT_EQ(glove.commands(), 2);
    // The packet is queued before the skipped calls, so an early read would change the write count
    // and use it up.
    glove.queue_packet(1, 1, 1, 0, 0, 0xFF);
    int writes = glove.writes();
    for (int i = 0; i < 10; ++i) {
        glove_int_handler();
    }
    EXPECT_EQ(glove.writes(), writes);
    glove_int_handler();
    EXPECT_EQ(glove_ready(), 1);
    // A packet restarts the count of misses.
    for (int i = 0; i < 100; ++i) {
        glove_int_handler();
    }
    EXPECT_EQ(glove.commands(), 2);
    glove_int_handler();
    EXPECT_EQ(glove.commands(), 3);
}

// One field through the filters over a sequence of packets, from program start.
struct filter_case {
    const char* name;
    int16_t despike;
    char field;  // 'x', 'y', 'z' or 'r' (roll)
    // Both lists run in step, one entry for each packet, and must be equally long.
    std::vector<int> in;
    std::vector<int> out;
};

// Deriving from the sampler fixture gives each case init and packet, and a fresh driver, so its
// first reading meets the filters in their starting state.
class GloveFilters : public GloveSampler, public ::testing::WithParamInterface<filter_case> {};

TEST_P(GloveFilters, Sequence) {
    const filter_case& c = GetParam();
    init(c.despike);
    ASSERT_EQ(c.in.size(), c.out.size());
    for (size_t i = 0; i < c.in.size(); ++i) {
        int v = c.in[i];
        // The fields not under test stay at 0. Any letter other than x, y or z selects roll.
        GLOVE_DATA d = c.field == 'x'   ? packet(v, 0, 0, 0)
                       : c.field == 'y' ? packet(0, v, 0, 0)
                       : c.field == 'z' ? packet(0, 0, v, 0)
                                        : packet(0, 0, 0, v);
        int got = c.field == 'x' ? d.x : c.field == 'y' ? d.y : c.field == 'z' ? d.z : d.rot;
        EXPECT_EQ(got, c.out[i]) << c.name << " reading " << i;
    }
}

// The dead band keeps its output until a reading is more than the band away, then trails it by the
// band. For x, 12 moves 8 to 10, 9 leaves it, and 7 brings it to 9. At the start the held value
// lies below all readings, so even -10 comes out as -12. Roll has to repeat three times to pass.
// The names become test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, GloveFilters,
    ::testing::Values(
        filter_case{"roll_confirmed_on_third", 1, 'r', {0, 5, 5, 5}, {0, 0, 0, 5}},
        filter_case{"roll_flicker_never_passes", 1, 'r', {0, 5, 0, 5, 0}, {0, 0, 0, 0, 0}},
        filter_case{"roll_follows_after_confirmation",
                    1,
                    'r',
                    {5, 5, 5, 5, -3, -3, -3},
                    {0, 0, 5, 5, 5, 5, -3}},
        filter_case{"roll_unfiltered_without_despike", 0, 'r', {0, 5, -7}, {0, 5, -7}},
        filter_case{"z_dead_band_one", 0, 'z', {10, 11, 9}, {9, 10, 10}},
        filter_case{"z_dead_band_follows", 1, 'z', {10, 11, 9, 7, 20}, {9, 10, 10, 8, 19}},
        filter_case{"x_dead_band_two", 0, 'x', {10, 12, 9, 7, 30}, {8, 10, 10, 9, 28}},
        filter_case{"y_dead_band_two_negative", 0, 'y', {-10, -12, -15, -11}, {-12, -12, -13, -13}},
        // Spike filter: a one-packet jump is replaced by the previous output; a lasting
        // step passes on its fourth packet.
        filter_case{
            "x_single_spike_dropped", 1, 'x', {0, 0, 0, 40, 0, 0, 0}, {-2, -2, -2, -2, -2, -2, -2}},
        filter_case{"x_single_spike_passes_without_despike",
                    0,
                    'x',
                    {0, 0, 0, 40, 0, 0, 0},
                    {-2, -2, -2, 38, 2, 2, 2}},
        filter_case{"y_step_held_three_packets",
                    1,
                    'y',
                    {0, 0, 0, 40, 40, 40, 40},
                    {-2, -2, -2, -2, -2, -2, 38}},
        filter_case{"x_step_passes_without_despike", 0, 'x', {0, 0, 40}, {-2, -2, 38}}),
    [](const ::testing::TestParamInfo<filter_case>& info) { return std::string(info.param.name); });

TEST_F(GloveSampler, KeysZeroRestartsTheFilters) {
    init(1);
    // Three equal packets are needed because the roll of 5 is confirmed only on the third.
    packet(0, 0, 50, 5);
    packet(0, 0, 50, 5);
    GLOVE_DATA d = packet(0, 0, 50, 5);
    EXPECT_EQ(d.rot, 5);
    EXPECT_EQ(d.z, 49);
    // keys 0: dead band last values 0 (z 5 gives 4, not 6 behind 49), roll confirmation
    // back to 0 (the confirmed 5 is no longer held).
    glove.queue_packet(0, 0, 5, 5, 0, 0);
    // The step is made by hand because packet always sends keys 0xFF, which would keep the filters
    // running.
    glove_int_handler();
    glove_read(&d);
    EXPECT_EQ(d.z, 4);
    EXPECT_EQ(d.rot, 0);
}

}  // namespace

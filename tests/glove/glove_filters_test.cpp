// The spike and dead-band filters of the glove driver, fed packet sequences.
#include <gtest/gtest.h>

#include <vector>

#include "glove/internal/glove_internal.h"

using namespace hvr;
using namespace hvr::utility_glove;

namespace {

// Feeds packet sequences through the spike filter, the dead band or both, in the driver's order,
// and checks what comes out. Both filters remember earlier packets in global state, so each test
// resets it first and every result depends on the packets before it. Most of the behaviour is
// pinned by a table of sequences; separate tests cover the start, the restart on keys 0, untouched
// fields and extreme values.
struct filter_case {
    const char* name;
    bool despike;
    bool deadband;
    std::vector<int> input;     // x of successive packets (keys not 0)
    std::vector<int> expected;  // x coming out
};

GLOVE_DATA packet(int x, int y, uint8_t keys) {
    GLOVE_DATA g;
    g.x = static_cast<int8_t>(x);
    g.y = static_cast<int8_t>(y);
    g.keys = keys;
    return g;
}

class filters : public ::testing::TestWithParam<filter_case> {};

TEST_P(filters, sequence_from_program_start) {
    const filter_case& c = GetParam();
    glove_reset_state();
    ASSERT_EQ(c.input.size(), c.expected.size());
    for (size_t i = 0; i < c.input.size(); ++i) {
        // x and y get the same input and must give the same output, so a mix-up between the axes'
        // histories shows.
        GLOVE_DATA g = packet(c.input[i], c.input[i], 0xFF);
        if (c.despike) {
            glove_despike(&g);
        }
        if (c.deadband) {
            glove_deadband(&g);
        }
        EXPECT_EQ(g.x, c.expected[i]) << c.name << " packet " << i;
        EXPECT_EQ(g.y, c.expected[i]) << c.name << " packet " << i << " (y)";
    }
}

// In the lasting step, 30 is held back for three packets and passes on the fourth. In the
// wandering case the output climbs to 10 and stays there, because 8 to 12 are all within 2 of it.
INSTANTIATE_TEST_SUITE_P(
    glove, filters,
    ::testing::Values(
        filter_case{"spike of one packet",
                    true,
                    false,
                    {0, 0, 0, 30, 0, 0, 0, 0},
                    {0, 0, 0, 0, 0, 0, 0, 0}},
        filter_case{
            "lasting step", true, false, {0, 0, 30, 30, 30, 30, 30}, {0, 0, 0, 0, 0, 30, 30}},
        filter_case{"small steps pass", true, false, {0, 4, 8, 12, 8}, {0, 4, 8, 12, 8}},
        filter_case{"both, steady 0 then a step",
                    true,
                    true,
                    {0, 0, 0, 30, 30, 30, 30, 30},
                    {-2, -2, -2, -2, -2, -2, 28, 28}},
        filter_case{"dead band ignores wandering",
                    false,
                    true,
                    {10, 11, 12, 10, 9, 8, 12},
                    {8, 9, 10, 10, 10, 10, 10}},
        filter_case{"dead band trails by 2", false, true, {0, 5, 10, -10}, {-2, 3, 8, -8}},
        filter_case{"first packet 10 is held at 0", true, true, {10}, {-2}}),
    [](const ::testing::TestParamInfo<filter_case>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so spaces and
        // commas are replaced.
        std::string n = info.param.name;
        for (char& ch : n) {
            if (!isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return n;
    });

TEST(glove_filters, first_packet_after_start) {
    glove_reset_state();
    GLOVE_DATA g = packet(5, -5, 0xFF);
    glove_despike(&g);
    glove_deadband(&g);
    EXPECT_EQ(g.x, 3);
    EXPECT_EQ(g.y, -7);
}

TEST(glove_filters, keys_zero_restarts_both_filters) {
    struct zero_case {
        int x;
        int expected;
    };
    // After a restart the dead band holds 0, so 10, held back to 0 by the spike filter, comes out
    // as 0. At program start the same input gives -2.
    for (zero_case c : {zero_case{5, 3}, zero_case{10, 0}}) {
        glove_reset_state();
        // Some history first, so that a restart is visible.
        for (int i = 0; i < 5; ++i) {
            GLOVE_DATA h = packet(-60, -60, 0xFF);
            glove_despike(&h);
            glove_deadband(&h);
        }
        GLOVE_DATA g = packet(c.x, c.x, 0);
        glove_despike(&g);
        glove_deadband(&g);
        EXPECT_EQ(g.x, c.expected) << "x = " << c.x;
        EXPECT_EQ(g.y, c.expected) << "y = " << c.x;
    }
}

TEST(glove_filters, other_fields_pass_unchanged) {
    glove_reset_state();
    GLOVE_DATA g = packet(1, 2, 0x7E);
    g.z = -100;
    g.rot = 11;
    g.fingers = 0xC3;
    g.npackets = 0x1234;
    glove_despike(&g);
    glove_deadband(&g);
    EXPECT_EQ(g.z, -100);
    EXPECT_EQ(g.rot, 11);
    EXPECT_EQ(g.fingers, 0xC3);
    EXPECT_EQ(g.keys, 0x7E);
    EXPECT_EQ(g.npackets, 0x1234);
}

TEST(glove_filters, extremes_stay_in_range) {
    glove_reset_state();
    const int values[] = {-128, 127, -128, 127, 127, 127, 127, -128, -128, -128, -128};
    for (int v : values) {
        // -v - 1 swaps the two limits without overflow: -128 becomes 127 and 127 becomes -128.
        // Neighbouring packets can differ by 255, more than int8_t can hold.
        GLOVE_DATA g = packet(v, -v - 1, 0xFF);
        glove_despike(&g);
        glove_deadband(&g);
        EXPECT_GE(g.x, -128);
        EXPECT_LE(g.x, 127);
    }
}

}  // namespace

// The edge slope rule against 64-bit division, for every horizontal extent a 16.16
// position can hold and every edge height up to past the reciprocal table, both signs.
#include <gtest/gtest.h>

#include <cstdint>

#include "display/internal/fill_edge.h"

using namespace hvr;

namespace {

int32_t divided_slope(int32_t dx, int32_t dy) {
    if (dy == 0) {
        return 0;
    }
    int64_t q = static_cast<int64_t>(dx) * 65536 / dy;
    if (q > 0) {
        q++;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(q)));
}

TEST(FillSlope, EqualsTheDivisionForEveryScreenEdge) {
    int failures = 0;
    for (int32_t dy = -3; dy <= fill_detail::slope_multiplier_count + 2; ++dy) {
        for (int32_t dx = -32769; dx <= 32769; ++dx) {
            const int32_t got = fill_detail::edge_slope(dx, dy);
            const int32_t want = divided_slope(dx, dy);
            if (got != want) {
                ADD_FAILURE() << "dx " << dx << " dy " << dy << ": " << got << ", not " << want;
                if (++failures == 10) {
                    return;
                }
            }
        }
    }
}

TEST(FillSlope, LongAndSteepEdges) {
    const struct {
        int32_t dx, dy;
    } cases[] = {{100000, 3}, {-100000, 7}, {32767, 2}, {-32767, 2}, {32767, 255},
                 {1, 256},    {-1, 1000},   {319, 199}, {-319, 199}, {0, 77}};
    for (const auto& c : cases) {
        EXPECT_EQ(fill_detail::edge_slope(c.dx, c.dy), divided_slope(c.dx, c.dy))
            << c.dx << " / " << c.dy;
    }
}

}  // namespace

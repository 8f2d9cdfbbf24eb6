// The edge-mask tables of the span writer, one entry per screen column.
#include <array>

#include "display/internal/fill_edge.h"

namespace hvr {

namespace fill_detail {
namespace {

constexpr std::array<uint8_t, 320> make_masks(bool left) {
    std::array<uint8_t, 320> t{};
    for (int x = 0; x < 320; x++) {
        const int p = x & 3;
        t[x] =
            left ? static_cast<uint8_t>((0x0F << p) & 0x0F) : static_cast<uint8_t>(0x0F >> (3 - p));
    }
    return t;
}

}  // namespace

// 0x0F, 0x0E, 0x0C, 0x08, repeating: planes x & 3 to 3.
constexpr std::array<uint8_t, 320> left_edge_mask = make_masks(true);
// 0x01, 0x03, 0x07, 0x0F, repeating: planes 0 to x & 3.
constexpr std::array<uint8_t, 320> right_edge_mask = make_masks(false);

}  // namespace fill_detail

}  // namespace hvr

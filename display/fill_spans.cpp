// The solid span writer's held-back edge bytes and its flush.
#include "display/fill_edge.h"

namespace fill_detail {

constinit HeldEdges held_edges{};

void SolidWriter::write_run() {
    if (count_ == 0) {
        return;
    }
    set_mask(0x0F);
    if (count_ == 1) {
        vmem_write(start_, 0);
    } else {
        vmem_fill(start_, 0, count_);
    }
    count_ = 0;
}

void SolidWriter::flush() {
    write_run();
    HeldEdges& h = held_edges;
    if (h.used == 0) {
        return;
    }
    // The mask of the last byte painted goes last: its group, or after all groups 0x0F.
    uint32_t order = h.used;
    const bool last_held = last_mask_ >= 0 && last_mask_ < 16 && (order & (1u << last_mask_)) != 0;
    if (last_held) {
        order &= ~(1u << last_mask_);
    }
    const auto write_group = [&](int mask) {
        set_mask(static_cast<uint8_t>(mask));
        const std::array<uint16_t, held_per_mask>& offsets = h.offset[static_cast<size_t>(mask)];
        const int n = h.count[static_cast<size_t>(mask)];
        for (int k = 0; k < n; k++) {
            vmem_write(offsets[static_cast<size_t>(k)], 0);
        }
        h.count[static_cast<size_t>(mask)] = 0;
    };
    while (order != 0) {
        const int mask = __builtin_ctz(order);
        order &= order - 1;
        write_group(mask);
    }
    if (last_held) {
        write_group(last_mask_);
    } else {
        set_mask(0x0F);
    }
    h.used = 0;
}

}  // namespace fill_detail

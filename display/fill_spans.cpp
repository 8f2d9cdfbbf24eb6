// The solid span writer's held-back runs and edge bytes, and its flush.
#include "display/fill_edge.h"

namespace fill_detail {

constinit HeldEdges held_edges{};

void SolidWriter::write_runs() {
    HeldEdges& h = held_edges;
    if (h.runs == 0) {
        return;
    }
    set_mask(0x0F);
    vmem_fill_each(h.run_start.data(), h.run_count.data(), static_cast<uint32_t>(h.runs), 0);
    h.runs = 0;
}

void SolidWriter::flush() {
    write_runs();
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
        const int n = h.count[static_cast<size_t>(mask)];
        vmem_write_each(h.offset[static_cast<size_t>(mask)].data(), static_cast<uint32_t>(n), 0);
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

// The solid span writer's held-back runs and edge bytes, and its flush.
#include "display/fill_edge.h"

namespace fill_detail {

constinit HeldSpans held_spans{};

void SolidWriter::flush() {
    if (runs_ != 0) {
        set_mask(0x0F);
        vmem_fill_each(held_spans.run_start.data(), held_spans.run_count.data(), runs_, 0);
        runs_ = 0;
        run_end_ = no_run;
    }
    rows_ = 0;
    if (used_ == 0) {
        return;
    }
    const auto write_group = [&](uint32_t mask) {
        set_mask(mask);
        vmem_write_each(held_spans.offset[mask].data(), held_spans.count[mask], 0);
        held_spans.count[mask] = 0;
    };
    // The mask of the last byte painted goes last: its group, or after all groups 0x0F.
    uint32_t order = used_;
    const bool last_held = last_mask_ < 16 && (order & (1u << last_mask_)) != 0;
    if (last_held) {
        order &= ~(1u << last_mask_);
    }
    while (order != 0) {
        const uint32_t mask = static_cast<uint32_t>(__builtin_ctz(order));
        order &= order - 1;
        write_group(mask);
    }
    if (last_held) {
        write_group(last_mask_);
    } else {
        set_mask(0x0F);
    }
    used_ = 0;
}

}  // namespace fill_detail

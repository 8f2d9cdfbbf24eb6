// Present points: where the program's thread hands the visible page and the DAC to the
// display backend, and pumps the input backend.
#include <atomic>
#include <cstring>

#include "pc/internal/pc_internal.h"
#include "pc/vga_adapter.h"

namespace hvr {

namespace pc_internal {

namespace {

// Two pictures, the one being presented and the last one presented, which trade places
// after each present instead of being copied over.
struct presenter_state {
    uint8_t pixels[2][vga_page_bytes] = {};
    uint8_t palette[2][256][3] = {};
    int current = 0;  // index of the picture being presented; the other is the last one
    bool have_last = false;
    int64_t last_real_ns = 0;
};

presenter_state presenter;
// Set by a start address write that has not yet been presented (any thread).
std::atomic<bool> flip_pending{false};
std::atomic<int> present_limit{0};
std::atomic<void (*)(bool)> present_hook{nullptr};

bool due_now() {
    int limit = present_limit.load(std::memory_order_relaxed);
    if (limit <= 0) {
        return true;
    }
    int64_t now = real_now_ns();
    if (presenter.last_real_ns != 0 && now - presenter.last_real_ns < 1000000000 / limit) {
        return false;
    }
    presenter.last_real_ns = now;
    return true;
}

void present_vga_page() {
    bool flip = flip_pending.exchange(false, std::memory_order_acq_rel);
    if (!flip && !vga.dirty && presenter.have_last) {
        return;
    }
    if (!display_attached()) {
        vga.dirty = false;
        return;
    }
    if (!due_now()) {
        if (flip) {
            flip_pending.store(true, std::memory_order_release);
        }
        return;
    }
    const int now = presenter.current;
    const int last = now ^ 1;
    vga_copy_visible(presenter.pixels[now]);
    std::memcpy(presenter.palette[now], vga.dac, sizeof presenter.palette[now]);
    vga.dirty = false;
    bool same = presenter.have_last &&
                std::memcmp(presenter.pixels[now], presenter.pixels[last], vga_page_bytes) == 0 &&
                std::memcmp(presenter.palette[now], presenter.palette[last],
                            sizeof presenter.palette[now]) == 0;
    if (same && !flip) {
        return;
    }
    pc_frame frame;
    frame.pixels = presenter.pixels[now];
    frame.width = vga_page_width;
    frame.height = vga_page_height;
    frame.palette = presenter.palette[now];
    frame.palette_size = 256;
    display().present(frame, flip);
    presenter.current = last;
    presenter.have_last = true;
}

}  // namespace

void present_point(pump_reason reason) {
    if (in_interrupt()) {
        return;  // interrupt handlers never present: the program's thread does
    }
    serve_timer_at_yield();
    if (auto hook = present_hook.load(std::memory_order_acquire)) {
        flip_pending.store(false, std::memory_order_relaxed);
        if (due_now()) {
            hook(false);
        }
    } else if (vga.mode == 0x13) {
        present_vga_page();
    }
    input().pump(reason);
}

void start_address_written(bool complete) {
    flip_pending.store(true, std::memory_order_release);
    if (complete && !in_interrupt()) {
        present_point(pump_reason::present);
    }
}

void present_mode_changed(int width, int height) {
    presenter.have_last = false;
    flip_pending.store(false, std::memory_order_relaxed);
    display().set_mode(width, height);
}

void present_reset() {
    presenter.have_last = false;
    presenter.last_real_ns = 0;
    flip_pending.store(false, std::memory_order_relaxed);
}

}  // namespace pc_internal

void pc_set_present_limit(int per_second) {
    pc_internal::present_limit.store(per_second < 0 ? 0 : per_second, std::memory_order_relaxed);
}

display_backend& pc_display() {
    return pc_internal::display();
}

void pc_set_present_hook(void (*hook)(bool page_flip)) {
    pc_internal::present_hook.store(hook, std::memory_order_release);
}

}  // namespace hvr

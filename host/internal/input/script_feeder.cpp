// The key-script pacing state machine.
#include "host/internal/input/script_feeder.h"

namespace hvr {

// Hands out at most one due step per call, keeping its place in the script_feeder between pumps. A
// key goes out, is seen read once the buffer is empty, and then an answer or the stall time opens
// the way to the next step.
std::optional<key_step> feed_script(script_feeder* f, pump_reason reason, bool shown,
                                    bool key_pending, int64_t now_ms) {
    if (f->key_out) {
        if (key_pending) {
            return std::nullopt;  // what happens before the key is read does not count
        }
        f->key_out = false;
        f->answered = false;
        f->read_ms = now_ms;
    }
    if (shown || reason == pump_reason::key_wait || reason == pump_reason::delay) {
        f->answered = true;
    }
    // Tested after the read check above, so the last key can still clear key_out and let
    // script_done turn true.
    if (f->next >= f->steps.size()) {
        return std::nullopt;
    }
    if (!f->started) {
        if (reason != pump_reason::key_poll && reason != pump_reason::key_wait) {
            return std::nullopt;
        }
        f->started = true;
        f->answered = true;
    }
    // With stall_ms 1000 and a read seen at 5000, the next step is due by 6000 even without an
    // answer.
    if (!f->answered && now_ms - f->read_ms < f->stall_ms) {
        return std::nullopt;
    }
    while (f->next < f->steps.size()) {
        const key_step& step = f->steps[f->next];
        if (step.pointer.kind != pointer_step::none) {
            ++f->next;
            return step;  // played at once; the steps after it follow in the same pump
        }
        if (step.key == 0) {
            // The end is fixed once, on first reaching the pause; later pumps must not push it
            // back. A 500 ms wait met at 2000 ends at 2500.
            if (!f->pausing) {
                f->pausing = true;
                f->pause_end_ms = now_ms + step.wait_ms;
            }
            if (now_ms < f->pause_end_ms) {
                return std::nullopt;
            }
            f->pausing = false;
            ++f->next;
            continue;
        }
        ++f->next;
        f->key_out = true;
        return step;
    }
    return std::nullopt;
}

bool script_done(const script_feeder& f) {
    return f.next >= f.steps.size() && !f.key_out;
}

bool script_moves_pointer(const std::vector<key_step>& steps) {
    for (const key_step& step : steps) {
        if (step.pointer.kind != pointer_step::none) {
            return true;
        }
    }
    return false;
}

void play_pointer_step(const pointer_step& step, int width, int height) {
    pointer_play(step, width, height);
    // Read back rather than taken from the step, so the driver gets the clamped position and
    // buttons already held.
    const pointer_state p = pointer_now();
    int x = 0;
    int y = 0;
    pointer_driver_position(p, &x, &y);
    pc_mouse_update(true, x, y, p.buttons);
}

}  // namespace hvr

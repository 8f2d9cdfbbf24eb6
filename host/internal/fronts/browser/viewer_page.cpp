// The viewer mode's side of the browser front, through Emscripten's inline JavaScript.
#include "host/internal/fronts/browser/viewer_page.h"

#include <emscripten.h>

namespace hvr {

namespace {

// clang-format off
EM_JS(double, js_screen_angle, (), {
    if (typeof screen !== 'undefined' && screen.orientation && typeof screen.orientation.angle === 'number') {
        return screen.orientation.angle;
    }
    return typeof window.orientation === 'number' ? window.orientation : 0;
});

EM_JS(void, js_frame_composed, (int composed), {
    Module.hvComposed = composed !== 0;
});
// clang-format on

struct watched_tracker final : tracker_backend {
    tracker_backend* inner = nullptr;
    int last[2] = {-1, -1};
    uint8_t read_channel(int channel) override {
        const uint8_t r = inner->read_channel(channel);
        if (channel == 0 || channel == 1) {
            last[channel] = r;
        }
        return r;
    }
};

watched_tracker* watched = nullptr;

}  // namespace

double page_screen_angle() {
    return js_screen_angle();
}

void page_frame_composed(bool composed) {
    js_frame_composed(composed ? 1 : 0);
}

tracker_backend* watch_tracker(tracker_backend* inner) {
    watched = new watched_tracker;
    watched->inner = inner;
    return watched;
}

}  // namespace hvr

// The reading of channel 0 (pan) or 1 (tilt) the program took last; -1 before any.
extern "C" EMSCRIPTEN_KEEPALIVE int hv_tracker_reading(int channel) {
    if (hvr::watched == nullptr || (channel != 0 && channel != 1)) {
        return -1;
    }
    return hvr::watched->last[channel];
}

// The viewer mode's side of the browser front, through Emscripten's inline JavaScript.
#include "host/internal/fronts/browser/viewer_page.h"

#include <emscripten.h>

#include <cstdint>

#include "host/internal/fronts/glasses_front.h"
#include "host/internal/fronts/picture.h"
#include "host/internal/startup.h"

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

// Whether the page's viewer mode takes the eyes' pages (stereo_view's page only).
EM_JS(int, js_wants_eye_pages, (), {
    var v = window.hv && window.hv.viewer;
    return v && typeof v.eyePage === 'function' ? 1 : 0;
});

// eye 0 left, 1 right; no pixels (0): the picture has no eye pages.
EM_JS(void, js_eye_page, (int eye, const void* pixels, int width, int height, const void* palette), {
    var v = window.hv.viewer;
    if (pixels === 0) {
        v.eyePage(eye, null, 0, 0, null);
        return;
    }
    v.eyePage(eye, HEAPU8.subarray(pixels, pixels + width * height), width, height,
              HEAPU8.subarray(palette, palette + 1024));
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

uint32_t eye_palette_rgba[256] = {};

}  // namespace

double page_screen_angle() {
    return js_screen_angle();
}

void page_frame_eyes(const pc_frame& frame) {
    const bool composed = frame.rgba != nullptr;
    js_frame_composed(composed ? 1 : 0);
    if (js_wants_eye_pages() == 0) {
        return;
    }
    const glasses_front* g = composed ? host_glasses_front() : nullptr;
    for (int i = 0; i < 2; ++i) {
        if (g == nullptr) {
            js_eye_page(i, nullptr, 0, 0, nullptr);
            continue;
        }
        const eye_picture& e = g->compositor.eyes[i];
        build_rgba_table(e.palette, 256, eye_palette_rgba);
        js_eye_page(i, e.pixels.data(), glasses_width, glasses_height, eye_palette_rgba);
    }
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

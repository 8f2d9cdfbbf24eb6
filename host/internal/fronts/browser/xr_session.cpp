// The headset's session on the program's side: the yield at the headset's frames, the
// eye pages handed to the page's WebGL presenter as indexes and palette, and the head
// pose as the tracker.
#include "host/internal/fronts/browser/xr_session.h"

#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "host/internal/fronts/glasses_front.h"
#include "host/internal/fronts/picture.h"
#include "host/internal/peripherals/orientation_tracker.h"
#include "host/internal/peripherals/xr_glove.h"
#include "host/internal/peripherals/xr_head.h"
#include "host/internal/startup.h"
#include "host/xr_views.h"
#include "pc/pc.h"
#include "pc/vga_adapter.h"

namespace hvr {

namespace {

bool in_session = false;
bool head_tracks = false;  // the headset is the tracker inside a session

orientation_tracker head;

// Reads the headset inside a session and the other tracker outside it.
struct session_tracker final : tracker_backend {
    tracker_backend* fallback = nullptr;
    uint8_t read_channel(int channel) override {
        if ((in_session && head_tracks) || fallback == nullptr) {
            return head.read_channel(channel);
        }
        return fallback->read_channel(channel);
    }
};

session_tracker tracker;

// The glasses that give a stereo program's two eye pages to the headset when none were
// asked for; attached for the session only.
glasses_front* session_glasses = nullptr;

uint32_t palette_rgba[256] = {};

// The eye views of the current headset frame, written by the page: per eye the position
// (3), the orientation (4) and the projection (16).
constexpr int view_values = 23;
double eye_values[2 * view_values] = {};
bool have_views = false;

// clang-format off
// As emscripten_sleep does, with the headset's frame in place of the timer: the runtime
// stays alive while the program waits, and a program that ends in its turn ends the page's.
EM_JS(void, js_xr_wait_frame, (int ms), {
    return Asyncify.handleSleep(function (wakeUp) {
        runtimeKeepalivePush();
        var resume = function () { runtimeKeepalivePop(); callUserCallback(wakeUp); };
        if (Module.hvXr) { Module.hvXr.wait(resume, ms); } else { setTimeout(resume, ms); }
    });
});

EM_JS(void, js_xr_page, (int eye, const void* pixels, int width, int height, const void* palette), {
    if (Module.hvXr) {
        Module.hvXr.page(eye, HEAPU8.subarray(pixels, pixels + width * height), width, height,
                         HEAPU8.subarray(palette, palette + 1024));
    }
});
// clang-format on

// eye: 0 left, 1 right, 2 both.
void send_page(int eye, const uint8_t* pixels, int width, int height, const uint8_t (*palette)[3],
               int palette_size) {
    build_rgba_table(palette, palette_size, palette_rgba);
    js_xr_page(eye, pixels, width, height, palette_rgba);
}

glasses_front* eye_pages() {
    if (glasses_front* g = host_glasses_front()) {
        return g;
    }
    return session_glasses;
}

}  // namespace

void xr_configure(const host_config& config) {
    head_tracks = config.tracker.empty() || config.tracker == "xr";
}

tracker_backend* xr_tracker(tracker_backend* fallback) {
    tracker.fallback = fallback;
    return &tracker;
}

bool host_eye_views(host_eye_view views[2]) {
    if (!in_session || !have_views) {
        return false;
    }
    for (int i = 0; i < 2; ++i) {
        const double* v = eye_values + i * view_values;
        for (int k = 0; k < 3; ++k) {
            views[i].position[k] = v[k];
        }
        for (int k = 0; k < 4; ++k) {
            views[i].orientation[k] = v[3 + k];
        }
        for (int k = 0; k < 16; ++k) {
            views[i].projection[k] = v[7 + k];
        }
    }
    return true;
}

bool xr_take_turn(int ms) {
    if (!in_session) {
        return false;
    }
    js_xr_wait_frame(ms);
    return true;
}

bool xr_present(const pc_frame& frame) {
    if (!in_session) {
        return false;
    }
    glasses_front* g = eye_pages();
    if (frame.rgba != nullptr && g != nullptr) {
        for (int i = 0; i < 2; ++i) {
            const eye_picture& e = g->compositor.eyes[i];
            send_page(i, e.pixels.data(), glasses_width, glasses_height, e.palette, 256);
        }
        return true;
    }
    if (frame.pixels != nullptr) {
        send_page(2, frame.pixels, frame.width, frame.height, frame.palette, frame.palette_size);
    }
    return true;
}

}  // namespace hvr

// The page's session began: the headset's pose at its first frame is the tracker's rest,
// and a stereo program's eye pages are taken apart.
extern "C" EMSCRIPTEN_KEEPALIVE void hv_xr_begin() {
    using namespace hvr;
    if (in_session) {
        return;
    }
    in_session = true;
    have_views = false;
    head = orientation_tracker{};
    xr_glove_restart();
    if (host_glasses_front() == nullptr) {
        session_glasses = new glasses_front;
        glasses_attach(session_glasses, glasses_mode::side_by_side, &pc_display());
    }
}

extern "C" EMSCRIPTEN_KEEPALIVE void hv_xr_end() {
    using namespace hvr;
    if (!in_session) {
        return;
    }
    in_session = false;
    if (session_glasses != nullptr) {
        glasses_detach(session_glasses);
        delete session_glasses;
        session_glasses = nullptr;
    }
}

// The viewer's orientation at the start of a headset frame.
extern "C" EMSCRIPTEN_KEEPALIVE void hv_xr_head(double x, double y, double z, double w) {
    const hvr::head_angles a = hvr::xr_head_angles(x, y, z, w);
    hvr::head.update(a.yaw_deg, a.pitch_deg);
}

// The right hand (or controller) at the start of a headset frame: its position in metres,
// the fingers' curl 0..1, its roll in degrees counter-clockwise as the wearer sees it,
// and whether it pinches; tracked = 0 when the headset does not see it.
extern "C" EMSCRIPTEN_KEEPALIVE void hv_xr_hand(int tracked, double x, double y, double z,
                                                double curl, double roll_deg, int pinch) {
    hvr::xr_hand_reading hand;
    hand.tracked = tracked != 0;
    hand.x = x;
    hand.y = y;
    hand.z = z;
    hand.curl = curl;
    hand.roll_deg = roll_deg;
    hand.pinch = pinch != 0;
    hvr::xr_glove_set_hand(hand);
}

// Where the page writes the eye views of each headset frame (2 x 23 doubles, see above),
// and its note that it has.
extern "C" EMSCRIPTEN_KEEPALIVE double* hv_xr_views_buffer() {
    return hvr::eye_values;
}

extern "C" EMSCRIPTEN_KEEPALIVE void hv_xr_views_set() {
    hvr::have_views = true;
}

// The pointer, sweep and fixed head-tracker sources, and the conversions they share.
#include "host/internal/peripherals/common_trackers.h"

#include <algorithm>
#include <cmath>

#include "host/host.h"
#include "host/internal/peripherals/tracker.h"

namespace hvr {

namespace {

// Pan grows to the right of the picture's centre, tilt grows above it, so that moving
// the pointer right turns the view right and moving it up looks up. 320 driver columns
// (half the picture) and 100 rows are 128 counts each; outside the picture: the middle.
struct mouse_tracker : tracker_backend {
    uint8_t read_channel(int channel) override {
        int x = 320;
        int y = 100;
        int buttons = 0;
        if (!host_window_mouse(&x, &y, &buttons)) {
            return 128;
        }
        if (channel == 0) {
            return clamp_tracker_reading(128 + (x - 320) * 128 / 320);
        }
        return clamp_tracker_reading(128 + (100 - y) * 128 / 100);
    }
};

struct sweep_tracker : tracker_backend {
    long step = 0;
    int pan = 128;
    int tilt = 128;
    uint8_t read_channel(int channel) override {
        // The viewer reads the pan channel last in each pass: one step per pan reading.
        if (channel == 0) {
            sweep_reading(step++, &pan, &tilt);
            return static_cast<uint8_t>(pan);
        }
        return static_cast<uint8_t>(tilt);
    }
};

struct fixed_tracker : tracker_backend {
    uint8_t pan = 128;
    uint8_t tilt = 128;
    uint8_t read_channel(int channel) override { return channel == 0 ? pan : tilt; }
};

}  // namespace

uint8_t clamp_tracker_reading(long v) {
    if (v < 0) {
        return 0;
    }
    if (v > 255) {
        return 255;
    }
    return static_cast<uint8_t>(v);
}

bool parse_tracker_number(const std::string& s, long lo, long hi, long* out) {
    if (s.empty() || s.size() > 9) {
        return false;
    }
    long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') {
            return false;
        }
        v = v * 10 + (c - '0');
    }
    if (v < lo || v > hi) {
        return false;
    }
    *out = v;
    return true;
}

int opentrack_reading(double degrees) {
    if (std::isnan(degrees)) {
        return 128;
    }
    // Clamped while still a double: a huge angle does not fit in an integer.
    const double counts = std::clamp(std::floor(degrees / 2.0), -128.0, 127.0);
    return 128 + static_cast<int>(counts);
}

void sweep_reading(long step, int* pan, int* tilt) {
    // Two gentle orbits: 30 counts (60 degrees) either way in pan, 15 in tilt, one pan
    // cycle every 400 steps (about 8 s at the viewer's 20 ms per pass).
    const double phase = static_cast<double>(step < 2 ? 0 : step - 2) * (2.0 * M_PI / 400.0);
    *pan = 128 + static_cast<int>(std::lround(30.0 * std::sin(phase)));
    *tilt = 128 + static_cast<int>(std::lround(15.0 * std::sin(phase * 0.5)));
}

tracker_backend* make_common_tracker(const std::string& source, std::string* error) {
    error->clear();
    const auto colon = source.find(':');
    const std::string kind = source.substr(0, colon);
    const std::string arg = colon == std::string::npos ? "" : source.substr(colon + 1);
    if (kind == "mouse" && colon == std::string::npos) {
        return new mouse_tracker;
    }
    if (kind == "sweep" && colon == std::string::npos) {
        return new sweep_tracker;
    }
    if (kind == "fixed") {
        const auto comma = arg.find(',');
        long pan = 0;
        long tilt = 0;
        if (comma == std::string::npos ||
            !parse_tracker_number(arg.substr(0, comma), 0, 255, &pan) ||
            !parse_tracker_number(arg.substr(comma + 1), 0, 255, &tilt)) {
            *error = "--tracker fixed:PAN,TILT needs two readings from 0 to 255";
            return nullptr;
        }
        auto* t = new fixed_tracker;
        t->pan = static_cast<uint8_t>(pan);
        t->tilt = static_cast<uint8_t>(tilt);
        return t;
    }
    return nullptr;
}

}  // namespace hvr

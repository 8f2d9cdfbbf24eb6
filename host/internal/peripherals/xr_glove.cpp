// The tracked hand as glove packet values.
#include "host/internal/peripherals/xr_glove.h"

#include <algorithm>
#include <cmath>

#include "host/internal/peripherals/mouse_glove.h"

namespace hvr {

namespace {

// Turns the latest hand reading into glove values each time the simulated glove asks for a packet.
// The setters only store into the two variables here; the callback installed by make_xr_glove
// picks them up, so readings that arrive between two packets replace each other. The origin and
// last values live in a state object owned by that callback.
xr_hand_reading hand_now;
bool restarted = false;  // a session began since the glove last read

// Clamping comes before the cast, so a far-off hand cannot overflow the int: 0.1 m gives 50, 0.3 m
// gives 150 and is cut to 127.
int counts(double metres) {
    const double c = std::round(metres * xr_glove_counts_per_metre);
    return static_cast<int>(std::clamp(c, -128.0, 127.0));
}

bool finite(const xr_hand_reading& h) {
    return std::isfinite(h.x) && std::isfinite(h.y) && std::isfinite(h.z) &&
           std::isfinite(h.curl) && std::isfinite(h.roll_deg);
}

}  // namespace

sim_glove_pose xr_glove_pose(const xr_hand_reading& hand, xr_glove_state* state) {
    sim_glove_pose pose = state->last;
    // Starting from the last pose with the key released means a lost hand holds its position but
    // cannot keep a key pressed.
    pose.keys = mouse_glove_no_key;
    if (!hand.tracked || !finite(hand)) {
        state->last = pose;
        return pose;
    }
    if (!state->have_origin) {
        state->origin = hand;
        state->have_origin = true;
    }
    const xr_hand_reading& o = state->origin;
    pose.x = counts(hand.x - o.x);
    pose.y = counts(hand.y - o.y);
    pose.z = counts(hand.z - o.z);
    pose.fingers = static_cast<int>(std::lround(std::clamp(hand.curl, 0.0, 1.0) * 255.0));
    // Clockwise from the first reading, to the nearest step of 30 degrees.
    const double turned = std::fmod(o.roll_deg - hand.roll_deg, 360.0);
    const long step = std::lround(turned / 30.0);
    // The double remainder brings negative steps into 0..11: a hand 30 degrees counter-clockwise
    // of the origin gives step -1, hence 11, and 350 degrees clockwise rounds to step 12, hence 0.
    pose.rot = static_cast<int>(((step % 12) + 12) % 12);
    pose.keys = hand.pinch ? xr_glove_key : mouse_glove_no_key;
    state->last = pose;
    return pose;
}

void xr_glove_set_hand(const xr_hand_reading& hand) {
    hand_now = hand;
}

void xr_glove_restart() {
    restarted = true;
    // Clearing the reading to untracked keeps the previous session's hand from becoming the new
    // origin.
    hand_now = xr_hand_reading{};
}

std::unique_ptr<parallel_backend> make_xr_glove(const std::string& settings, double time_scale,
                                                std::string* error) {
    sim_glove_options options;
    if (!live_glove_parse_settings("--glove xr", settings, &options, error)) {
        return nullptr;
    }
    auto state = std::make_shared<xr_glove_state>();
    // The callback holds the state by shared pointer, so copies of the std::function all work on
    // the same origin.
    options.live = [state](double) {
        if (restarted) {
            restarted = false;
            *state = xr_glove_state{};
        }
        return xr_glove_pose(hand_now, state.get());
    };
    return std::make_unique<sim_glove>(std::move(options), sim_glove_steady_clock(time_scale));
}

}  // namespace hvr

// The mouse glove: pointer position, wheel, buttons and modifiers as glove packet values.
#include "host/internal/peripherals/mouse_glove.h"

#include <algorithm>

namespace hvr {

namespace {

// Picture pixel p of n as one of 256 steps from -128, so that the centre is 0.
int across(int p, int n) {
    return static_cast<int>(static_cast<int64_t>(p) * 256 / n) - 128;
}

}  // namespace

sim_glove_pose mouse_glove_pose(const pointer_state& pointer, mouse_glove_state* state) {
    sim_glove_pose pose;
    if (pointer.width > 0 && pointer.height > 0) {
        pose.x = std::clamp(across(pointer.x, pointer.width), -128, 127);
        pose.y = std::clamp(-across(pointer.y, pointer.height), -128, 127);
    }
    // The wheel moves z from where it is, so turning back after the clamp works at once.
    const int64_t turned = pointer.wheel - state->wheel_seen;
    state->wheel_seen = pointer.wheel;
    const int64_t z = static_cast<int64_t>(state->z) -
                      std::clamp<int64_t>(turned, -1000, 1000) * mouse_glove_z_step;
    state->z = static_cast<int>(std::clamp<int64_t>(z, -128, 127));
    pose.z = state->z;
    pose.fingers = 0x00;
    pose.rot = 0;
    pose.keys = mouse_glove_no_key;
    if (pointer.buttons != 0 && pointer.shift) {
        pose.keys = mouse_glove_start_key;
    } else if (pointer.buttons != 0 && pointer.ctrl) {
        pose.keys = mouse_glove_freeze_key;
    } else {
        if ((pointer.buttons & pointer_left) != 0) {
            pose.fingers = mouse_glove_curled;
        }
        if ((pointer.buttons & pointer_right) != 0) {
            pose.rot = mouse_glove_rolled;
        }
        if ((pointer.buttons & pointer_middle) != 0) {
            pose.keys = mouse_glove_freeze_key;
        }
    }
    return pose;
}

bool mouse_glove_parse_settings(const std::string& settings, sim_glove_options* options,
                                std::string* error) {
    sim_glove_options o;
    if (!live_glove_parse_settings("--glove mouse", settings, &o, error)) {
        return false;
    }
    auto state = std::make_shared<mouse_glove_state>();
    state->wheel_seen =
        pointer_now().wheel;  // notches turned before the glove existed do not count
    o.live = [state](double) { return mouse_glove_pose(pointer_now(), state.get()); };
    *options = std::move(o);
    return true;
}

std::unique_ptr<parallel_backend> make_mouse_glove(const std::string& settings, double time_scale,
                                                   std::string* error) {
    sim_glove_options options;
    if (!mouse_glove_parse_settings(settings, &options, error)) {
        return nullptr;
    }
    return std::make_unique<sim_glove>(std::move(options), sim_glove_steady_clock(time_scale));
}

}  // namespace hvr

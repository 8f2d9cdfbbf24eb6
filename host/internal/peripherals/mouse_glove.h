// The mouse glove (--glove mouse): the simulated glove of host/internal/peripherals/sim_glove.h
// with its values taken at each packet from the live pointer instead of key frames.
//
//   pointer over the picture   x, y: the picture's full width and height span -128..127,
//                              centre 0, right and up positive
//   wheel                      z: 4 a notch, towards the user up, clamped to -128..127
//   left button                fingers 0xFF (all curled); else 0x00
//   right button               rot 6 (wrist turned); else 0
//   middle button              keys 0x02; no button: keys 0xFF (no key)
//   Shift + any button         keys 0x82 instead of the button's own action
//   Ctrl + any button          keys 0x02 instead of the button's own action
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/internal/input/pointer.h"
#include "host/internal/peripherals/sim_glove.h"
#include "pc/backend.h"

namespace hvr {

inline constexpr int mouse_glove_z_step = 4;
inline constexpr int mouse_glove_curled = 0xFF;
inline constexpr int mouse_glove_rolled = 6;
inline constexpr int mouse_glove_freeze_key = 0x02;
inline constexpr int mouse_glove_start_key = 0x82;
inline constexpr int mouse_glove_no_key = 0xFF;

// What the glove remembers between packets: z, and the wheel count it has taken into it.
struct mouse_glove_state {
    int64_t wheel_seen = 0;
    int z = 0;
};

// The glove's values for the pointer as it is now (t of the pose is left 0).
sim_glove_pose mouse_glove_pose(const pointer_state& pointer, mouse_glove_state* state);

// The argument of "--glove mouse:...": the simulated glove's rate, flip, drop, off and
// seed items (no script). Sets options->live to read the live pointer.
bool mouse_glove_parse_settings(const std::string& settings, sim_glove_options* options,
                                std::string* error);

// The link itself, on the PC's clock running `time_scale` times faster.
std::unique_ptr<parallel_backend> make_mouse_glove(const std::string& settings, double time_scale,
                                                   std::string* error);

}  // namespace hvr

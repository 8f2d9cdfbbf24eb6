// Fuzz target: arbitrary bytes as a key script. A script that parses yields no more than
// key_script_max_steps steps, each a key (no pause attached), a pause or a pointer step
// within bounds; one that fails (bad, or too many steps) leaves the steps alone and says
// why.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/internal/input/key_script.h"

using namespace hvr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    key_step marker;
    marker.key = 0xBEEF;
    marker.shift_state = 0x5A;
    marker.wait_ms = 0xFFFFFFFF;
    std::vector<key_step> steps = {marker};
    std::string error;
    if (!parse_key_script(text, &steps, &error)) {
        const key_step& s = steps.front();
        if (error.empty() || steps.size() != 1 || s.key != marker.key ||
            s.shift_state != marker.shift_state || s.wait_ms != marker.wait_ms) {
            __builtin_trap();
        }
        return 0;
    }
    if (steps.size() > key_script_max_steps) {
        __builtin_trap();
    }
    for (const key_step& s : steps) {
        if (s.wait_ms > 600000 || (s.key != 0 && s.wait_ms != 0) ||
            (s.key == 0 && s.shift_state != 0)) {
            __builtin_trap();
        }
        const pointer_step& p = s.pointer;
        if (p.kind == pointer_step::none) {
            continue;
        }
        const bool one_button =
            p.bit == pointer_left || p.bit == pointer_right || p.bit == pointer_middle;
        if (s.key != 0 || s.wait_ms != 0 || p.x < 0 || p.x > 4095 || p.y < 0 || p.y > 4095 ||
            p.notches < -1000 || p.notches > 1000 ||
            (p.kind == pointer_step::button) != one_button) {
            __builtin_trap();
        }
    }
    return 0;
}

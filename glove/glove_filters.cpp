// The two filters on x and y: the spike filter, which holds sudden jumps, and the
// dead band, which ignores wandering by up to 2 and then trails the input by 2.
#include "glove/internal/glove_internal.h"

namespace hvr::utility_glove {

namespace {

int16_t despike_axis(glove_despike_axis& s, int16_t value) {
    const int16_t sum = static_cast<int16_t>(s.previous + s.before_previous);
    const int16_t average = static_cast<int16_t>(sum >> 1);
    const int16_t deviation = static_cast<int16_t>(value - average);
    s.before_previous = s.previous;
    s.previous = value;
    const int change = s.deviation - deviation;
    if (change > 8 || change < -8) {
        s.hold = 1;
    }
    s.deviation = deviation;
    int16_t out = value;
    if (s.hold != 0) {
        out = s.output;
        s.hold = static_cast<int16_t>(s.hold - 1);
    }
    s.output = out;
    return out;
}

int16_t deadband_axis(int16_t& last, int16_t value) {
    if (value - last > 2) {
        last = static_cast<int16_t>(value - 2);
    }
    if (last - value > 2) {
        last = static_cast<int16_t>(value + 2);
    }
    return last;
}

// The low eight bits of a 16-bit value as a signed byte.
int8_t low_byte(int16_t value) {
    return static_cast<int8_t>(static_cast<uint8_t>(value & 0xFF));
}

}  // namespace

void glove_despike(GLOVE_DATA* data) {
    if (data->keys == 0) {
        glove_state.despike_x = glove_despike_axis{};
        glove_state.despike_y = glove_despike_axis{};
    }
    data->x = low_byte(despike_axis(glove_state.despike_x, data->x));
    data->y = low_byte(despike_axis(glove_state.despike_y, data->y));
}

void glove_deadband(GLOVE_DATA* data) {
    if (data->keys == 0) {
        glove_state.last_x = 0;
        glove_state.last_y = 0;
    }
    data->x = low_byte(deadband_axis(glove_state.last_x, data->x));
    data->y = low_byte(deadband_axis(glove_state.last_y, data->y));
}

}  // namespace hvr::utility_glove

// The glove sampler's filters: the optional spike filter on x and y with its confirmation
// rule for the wrist roll, and the always-on dead band on x, y and z.
#include <cstdlib>

#include "devices/internal/glove_internal.h"

namespace hvr {

namespace {

// One axis of the spike filter.
struct spike_axis {
    int16_t previous_raw = 0;
    int16_t raw_before = 0;
    int16_t previous_deviation = 0;
    int16_t hold = 0;
    int16_t previous_output = 0;
};

struct roll_confirmation {
    int16_t held = 0;
    int16_t last = 0;
    int16_t repeats = 0;
};

constexpr int16_t dead_band_start = -1000;
constexpr int spike_threshold = 8;

spike_axis spike_x;
spike_axis spike_y;
roll_confirmation roll;
int16_t last_x = dead_band_start;
int16_t last_y = dead_band_start;
int16_t last_z = dead_band_start;

// A jump of the deviation by more than the threshold holds the previous output for one
// packet; a lasting step thus passes on its fourth packet.
void despike_axis(spike_axis& s, int8_t* field) {
    int16_t value = *field;
    int16_t average = static_cast<int16_t>((s.previous_raw + s.raw_before) >> 1);
    int16_t deviation = static_cast<int16_t>(value - average);
    s.raw_before = s.previous_raw;
    s.previous_raw = value;
    if (std::abs(s.previous_deviation - deviation) > spike_threshold) {
        s.hold = 1;
    }
    s.previous_deviation = deviation;
    if (s.hold != 0) {
        *field = static_cast<int8_t>(s.previous_output);
        --s.hold;
    }
    s.previous_output = *field;
}

// A new roll value reaches the output on its third consecutive reading.
void confirm_roll(int8_t* field) {
    int16_t value = *field;
    if (value != roll.last) {
        roll.repeats = 0;
        roll.last = value;
        *field = static_cast<int8_t>(roll.held);
    } else if (roll.repeats >= 1) {
        roll.last = value;
        roll.held = value;
    } else {
        ++roll.repeats;
        *field = static_cast<int8_t>(roll.held);
    }
}

// The output moves only when the input leaves the window of +-width around it, and then
// stays `width` behind it.
void dead_band(int16_t& last, int8_t* field, int width) {
    int value = *field;
    if (value - last > width) {
        last = static_cast<int16_t>(value - width);
    } else if (last - value > width) {
        last = static_cast<int16_t>(value + width);
    }
    *field = static_cast<int8_t>(static_cast<uint8_t>(last & 0xFF));
}

}  // namespace

namespace glove_internal {

void glove_despike(GLOVE_DATA* record) {
    if (record->keys == 0) {
        spike_x = spike_axis{};
        spike_y = spike_axis{};
        roll = roll_confirmation{};
    }
    confirm_roll(&record->rot);
    despike_axis(spike_x, &record->x);
    despike_axis(spike_y, &record->y);
}

void glove_deadband(GLOVE_DATA* record) {
    if (record->keys == 0) {
        last_x = 0;
        last_y = 0;
        last_z = 0;
    }
    dead_band(last_x, &record->x, 2);
    dead_band(last_y, &record->y, 2);
    dead_band(last_z, &record->z, 1);
}

void reset_filters() {
    spike_x = spike_axis{};
    spike_y = spike_axis{};
    roll = roll_confirmation{};
    last_x = dead_band_start;
    last_y = dead_band_start;
    last_z = dead_band_start;
}

}  // namespace glove_internal

}  // namespace hvr

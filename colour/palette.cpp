// The palette of fifteen 16-step shade ramps and the public colour settings.
#include <cstdint>

#include "colour/colour.h"
#include "pc/pc.h"

namespace hvr {

int16_t screen_clear_color = 3;
int16_t wireframe_color = 13;
int16_t highlight_color = 15;

namespace {

struct RGB {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

// Full-brightness colour of each ramp, 6-bit DAC intensities; row h - 1 for hue h.
constexpr RGB basis[15] = {
    {63, 0, 0},  {63, 31, 0}, {63, 31, 31}, {63, 47, 31}, {63, 63, 31},
    {63, 63, 0}, {0, 63, 31}, {0, 63, 0},   {0, 63, 47},  {0, 47, 63},
    {0, 0, 63},  {63, 0, 63}, {63, 0, 47},  {32, 32, 32}, {63, 63, 63},
};

constexpr float start_factors[16] = {0.08f, 0.13f, 0.16f, 0.20f, 0.24f, 0.28f, 0.33f, 0.37f,
                                     0.42f, 0.48f, 0.54f, 0.61f, 0.69f, 0.79f, 0.89f, 1.0f};

// Brightness factor of each shade, dark to bright; set_colors rewrites it in place.
float m[16] = {0.08f, 0.13f, 0.16f, 0.20f, 0.24f, 0.28f, 0.33f, 0.37f,
               0.42f, 0.48f, 0.54f, 0.61f, 0.69f, 0.79f, 0.89f, 1.0f};

// One DAC component: intensity x factor, truncated toward zero (both are in 0..63 x 1.x,
// so the value always fits).
uint8_t scaled(uint8_t intensity, float factor) {
    return static_cast<uint8_t>(static_cast<long double>(intensity) *
                                static_cast<long double>(factor));
}

}  // namespace

int set_colors() {
    for (float& factor : m) {
        // Extended precision for the arithmetic, single precision when stored back.
        factor = static_cast<float>((static_cast<long double>(factor) + 0.25L) /
                                    static_cast<long double>(1.27));
    }
    for (int i = 0; i < 15; i++) {
        for (int s = 0; s < 16; s++) {
            bios_set_dac(static_cast<uint8_t>(16 + 16 * i + s), scaled(basis[i].red, m[s]),
                         scaled(basis[i].green, m[s]), scaled(basis[i].blue, m[s]));
        }
    }
    return 0;
}

int reset_colors() {
    return 0;
}

void reset_shade_factors() {
    for (int s = 0; s < 16; s++) {
        m[s] = start_factors[s];
    }
}

}  // namespace hvr

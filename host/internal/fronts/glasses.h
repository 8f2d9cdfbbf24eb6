// The virtual shutter glasses' compositor: from the last picture shown to each eye, one
// picture for red-cyan glasses or for a side-by-side viewer. Front-independent: it takes
// indexed pages with their palettes and gives RGBA pictures that any front can show.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "host/glasses_mode.h"

namespace hvr {

enum class eye { left, right };

// The eye whose shutter the modem-control lines open: DTR and RTS (3) the left, DTR
// alone (1) the right; anything else (0 when the glasses are switched off) neither.
std::optional<eye> eye_from_modem_lines(uint8_t mcr);

inline constexpr int glasses_width = 320;
inline constexpr int glasses_height = 200;
inline constexpr int glasses_pixels = glasses_width * glasses_height;

// One eye's picture: the page's indexes and the DAC (6-bit components) as shown.
struct eye_picture {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(glasses_pixels);
    uint8_t palette[256][3] = {};
};

// A palette colour's luminance (Rec. 601 weights) on 8 bits.
uint8_t dac_luminance(const uint8_t rgb[3]);

// Red from the left picture's luminance, green and blue from the right's.
void compose_anaglyph(const eye_picture& left, const eye_picture& right, uint32_t* out);
// `first` squeezed into the left half and `second` into the right half: each output
// pixel is the mean of two neighbouring source pixels, per component, rounded up.
void compose_side_by_side(const eye_picture& first, const eye_picture& second, uint32_t* out);

struct glasses_compositor {
    glasses_mode mode = glasses_mode::anaglyph;
    eye_picture eyes[2];
    bool shown[2] = {};  // shown since the last composed picture
    std::vector<uint32_t> picture = std::vector<uint32_t>(glasses_pixels);  // RGBA
    uint64_t composed = 0;  // pictures composed so far
};

// One eye's shutter opened on `pixels` (320 x 200 indexes) with `palette`. A picture is
// composed once both eyes have been shown since the previous one, so a new picture of
// one eye is never paired with a stale one of the other. True when it was: then
// c->picture holds it.
bool glasses_eye_shown(glasses_compositor* c, eye which, const uint8_t* pixels,
                       const uint8_t (*palette)[3]);

// The program stopped alternating: forget which eyes were shown.
void glasses_restart(glasses_compositor* c);

}  // namespace hvr

// Composing the two eyes' pictures: grey anaglyph and half-width side by side.
#include "host/internal/fronts/glasses.h"

#include <cstring>

#include "host/internal/fronts/picture.h"

namespace hvr {

namespace {

// Goes through bytes so that red comes first in memory and alpha last whatever the machine's byte
// order; shifting the components into the word would tie the layout to it.
uint32_t rgba_word(uint8_t r, uint8_t g, uint8_t b) {
    const uint8_t bytes[4] = {r, g, b, 255};
    uint32_t word = 0;
    std::memcpy(&word, bytes, 4);
    return word;
}

// Worked out once per palette entry, so compose_anaglyph needs only a lookup for each of its 64000
// pixels.
void luminance_table(const uint8_t (*palette)[3], uint8_t table[256]) {
    for (int i = 0; i < 256; ++i) {
        table[i] = dac_luminance(palette[i]);
    }
}

// Squeezes one picture into the half of `out` that starts at column `x0`.
void squeeze_into(const eye_picture& p, int x0, uint32_t* out) {
    uint32_t colours[256];
    build_rgba_table(p.palette, 256, colours);
    constexpr int half = glasses_width / 2;
    for (int y = 0; y < glasses_height; ++y) {
        const uint8_t* row = p.pixels.data() + static_cast<size_t>(y) * glasses_width;
        // A row of `out` is the full width even though half of it is filled: with x0 = 160, row 1
        // starts at 320 + 160 = 480.
        uint32_t* dst = out + static_cast<size_t>(y) * glasses_width + x0;
        for (int x = 0; x < half; ++x) {
            uint8_t a[4];
            uint8_t b[4];
            std::memcpy(a, &colours[row[2 * x]], 4);
            std::memcpy(b, &colours[row[2 * x + 1]], 4);
            // The sum is made in int, so it cannot overflow a byte: 10 and 13 give 24 >> 1 = 12,
            // and 255 with 255 gives 511 >> 1 = 255.
            dst[x] = rgba_word(static_cast<uint8_t>((a[0] + b[0] + 1) >> 1),
                               static_cast<uint8_t>((a[1] + b[1] + 1) >> 1),
                               static_cast<uint8_t>((a[2] + b[2] + 1) >> 1));
        }
    }
}

}  // namespace

std::optional<glasses_mode> parse_glasses_mode(std::string_view text) {
    // Compares with the names glasses_mode_name gives, so each spelling is kept in one place. The
    // match is exact, including case.
    for (glasses_mode m : {glasses_mode::off, glasses_mode::anaglyph, glasses_mode::side_by_side,
                           glasses_mode::cross}) {
        if (text == glasses_mode_name(m)) {
            return m;
        }
    }
    return std::nullopt;
}

const char* glasses_mode_name(glasses_mode mode) {
    switch (mode) {
        case glasses_mode::off:
            return "off";
        case glasses_mode::anaglyph:
            return "anaglyph";
        case glasses_mode::side_by_side:
            return "side-by-side";
        case glasses_mode::cross:
            return "cross";
    }
    return "off";
}

std::optional<eye> eye_from_modem_lines(uint8_t mcr) {
    // Only the two low bits count, so other modem-control bits do not matter: 0x0B & 3 is 3, the
    // left eye. RTS alone (2) opens neither.
    switch (mcr & 3) {
        case 3:
            return eye::left;
        case 1:
            return eye::right;
        default:
            return std::nullopt;
    }
}

uint8_t dac_luminance(const uint8_t rgb[3]) {
    const unsigned r = dac_6_to_8(rgb[0]);
    const unsigned g = dac_6_to_8(rgb[1]);
    const unsigned b = dac_6_to_8(rgb[2]);
    // The weights add up to 1000 and the 500 rounds to nearest. Three components of 255 give
    // 255500 / 1000 = 255, so the result still fits a byte.
    return static_cast<uint8_t>((299 * r + 587 * g + 114 * b + 500) / 1000);
}

void compose_anaglyph(const eye_picture& left, const eye_picture& right, uint32_t* out) {
    uint8_t red[256];
    uint8_t cyan[256];
    luminance_table(left.palette, red);
    luminance_table(right.palette, cyan);
    for (int i = 0; i < glasses_pixels; ++i) {
        const uint8_t c = cyan[right.pixels[i]];
        out[i] = rgba_word(red[left.pixels[i]], c, c);
    }
}

void compose_side_by_side(const eye_picture& first, const eye_picture& second, uint32_t* out) {
    squeeze_into(first, 0, out);
    squeeze_into(second, glasses_width / 2, out);
}

bool glasses_eye_shown(glasses_compositor* c, eye which, const uint8_t* pixels,
                       const uint8_t (*palette)[3]) {
    const int e = which == eye::left ? 0 : 1;
    eye_picture& p = c->eyes[e];
    // Copied because the picture must outlast this call: the front reuses one page buffer for both
    // eyes.
    std::memcpy(p.pixels.data(), pixels, glasses_pixels);
    std::memcpy(p.palette, palette, sizeof p.palette);
    // The same eye shown again just replaces its picture: left, left, right composes the second
    // left with the right.
    c->shown[e] = true;
    if (!c->shown[0] || !c->shown[1]) {
        return false;
    }
    c->shown[0] = false;
    c->shown[1] = false;
    const eye_picture& l = c->eyes[0];
    const eye_picture& r = c->eyes[1];
    switch (c->mode) {
        // Off is composed as an anaglyph too, so a true result means the picture was filled in
        // every mode.
        case glasses_mode::anaglyph:
        case glasses_mode::off:
            compose_anaglyph(l, r, c->picture.data());
            break;
        case glasses_mode::side_by_side:
            compose_side_by_side(l, r, c->picture.data());
            break;
        case glasses_mode::cross:
            compose_side_by_side(r, l, c->picture.data());
            break;
    }
    ++c->composed;
    return true;
}

// Only the flags are cleared; the stored pictures stay but are not used until both eyes are shown
// anew.
void glasses_restart(glasses_compositor* c) {
    c->shown[0] = false;
    c->shown[1] = false;
}

}  // namespace hvr

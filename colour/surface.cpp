// user_poly_color: from a polygon's colour word and its lighting to a display colour,
// in 16-bit integer arithmetic.
#include <array>
#include <cstddef>
#include <cstdint>

#include "colour/colour.h"

namespace hvr {

namespace {

// Surface type 0. Out of line: the lit surfaces, the common ones, then hold nothing of
// the colour word while the cosine is made.
[[gnu::noinline]] uint16_t fixed_colour(uint16_t pcolor) {
    const uint16_t top = pcolor & 0xF000;
    const uint16_t bright = pcolor & 0x00FF;
    const uint16_t base = (pcolor & 0x0F00) >> 4;  // 16 x hue: the first entry of the ramp
    if (base == 0) {
        return static_cast<uint16_t>(top | bright);
    }
    return static_cast<uint16_t>(top | base | (bright >> 4));
}

// The cosine rule's step v = product / 2592 read from product / 32 (v = that / 81, the
// two floors making one), with what it gives the low byte: 0 for v = 0 (the ramp's hue
// dropped too), else all four hue bits and v clamped to 15, to be masked by the hue.
constexpr int step_entries = 65536 / 32;

constexpr std::array<uint8_t, step_entries> make_cosine_steps() {
    std::array<uint8_t, step_entries> t{};
    for (int i = 0; i < step_entries; ++i) {
        const int v = i / 81;
        t[static_cast<size_t>(i)] = static_cast<uint8_t>(v == 0 ? 0 : 0xF0 | (v > 15 ? 15 : v));
    }
    return t;
}

constexpr std::array<uint8_t, step_entries> cosine_steps = make_cosine_steps();

// Surface types 1 to 3, from the cosine, of which only the low 16 bits count.
inline uint16_t lit_colour(uint32_t cosine, uint16_t pcolor) {
    const auto c = static_cast<uint16_t>(cosine);
    const uint16_t top = pcolor & 0xF000;
    if ((pcolor & 0x2000) != 0) {
        // Banded: the shade ramp's starting phase, five bits (bit 4 goes to bit 8).
        const uint16_t bright = pcolor & 0x00FF;
        const uint16_t base = (pcolor & 0x0F00) >> 4;
        const uint16_t t = static_cast<uint16_t>(bright - (c >> 1)) >> 3;
        return static_cast<uint16_t>(top | base | (t & 0x0F) | ((t & 0x10) != 0 ? 0x100 : 0));
    }
    // Cosine rule: (c + 200) x brightness / 2, modulo 65,536, in steps of 2592, clamped to
    // 15; step 0 is entry 0 with the top bits alone. The product is made in the high half,
    // (brightness / 2) x 65,536 taken from the word in place, so that the wrap and the
    // cosine's high bits drop out as it is made. (pcolor >> 4) | 0x0F keeps the hue
    // (bits 4-7) and the step (bits 0-3) of the table's byte.
    const uint32_t product = (cosine + 200) * ((uint32_t{pcolor} << 15) & 0x7F0000);
    const uint16_t low = cosine_steps[product >> 21] & ((pcolor >> 4) | 0x0F);
    return static_cast<uint16_t>(top | low);
}

// lit_colour for a cosine made without a division (light at the corner, tables not
// filled): out of line, so that the common path prepares nothing for it.
[[gnu::noinline]] uint16_t lit_colour_out_of_line(uint32_t cosine, uint32_t pcolor) {
    return lit_colour(cosine, static_cast<uint16_t>(pcolor));
}

}  // namespace

uint16_t user_poly_color(const POLY* p, uint16_t pcolor, int32_t /*depth*/) {
    if ((pcolor & COLOUR_SURFACE) == SURFACE_FIXED) {
        return fixed_colour(pcolor);
    }
    const cosine_parts cosine = cosine_of(p);
    if (cosine.divisor == 0) {
        return lit_colour_out_of_line(static_cast<uint32_t>(cosine_without_divisor(cosine.index)),
                                      pcolor);
    }
    return lit_colour(static_cast<uint32_t>(cosine.dividend / cosine.divisor), pcolor);
}

}  // namespace hvr

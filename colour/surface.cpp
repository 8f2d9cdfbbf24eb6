// user_poly_color: from a polygon's colour word and its lighting to a display colour,
// in 16-bit integer arithmetic.
#include <cstdint>

#include "colour/colour.h"

namespace hvr {

uint16_t user_poly_color(const POLY* p, uint16_t pcolor, int32_t /*depth*/) {
    if ((pcolor & COLOUR_SURFACE) == SURFACE_FIXED) {
        const uint16_t top = pcolor & 0xF000;
        const uint16_t bright = pcolor & 0x00FF;
        const uint16_t base = (pcolor & 0x0F00) >> 4;  // 16 x hue: the first entry of the ramp
        if (base == 0) {
            return static_cast<uint16_t>(top | bright);
        }
        return static_cast<uint16_t>(top | base | (bright >> 4));
    }

    // The parts of the colour word taken only once the cosine is made: fewer values held
    // while it is.
    const uint16_t c = static_cast<uint16_t>(poly_cosine(p));
    const uint16_t top = pcolor & 0xF000;
    const uint16_t bright = pcolor & 0x00FF;
    const uint16_t base = (pcolor & 0x0F00) >> 4;
    if ((pcolor & 0x2000) != 0) {
        // Banded: the shade ramp's starting phase, five bits (bit 4 goes to bit 8).
        const uint16_t t = static_cast<uint16_t>(bright - (c >> 1)) >> 3;
        return static_cast<uint16_t>(top | base | (t & 0x0F) | ((t & 0x10) != 0 ? 0x100 : 0));
    }

    // Cosine rule: (c + 200) x brightness / 2, modulo 65,536, in steps of 2592.
    const uint16_t product = static_cast<uint16_t>(static_cast<uint16_t>(c + 200) * (bright >> 1));
    const uint16_t v = product / 2592;
    if (v == 0) {
        return top;
    }
    if (v > 15) {
        return static_cast<uint16_t>(top | base | 15);
    }
    return static_cast<uint16_t>(top | base | v);
}

}  // namespace hvr

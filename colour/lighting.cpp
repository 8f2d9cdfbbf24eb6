// The light position of the current frame (poly_cosine is inline in the header).
#include "colour/lighting.h"

namespace hvr {

int32_t light_x = 0;
int32_t light_y = 0;
int32_t light_z = 0;

void set_light_position(int32_t x, int32_t y, int32_t z) {
    light_x = x;
    light_y = y;
    light_z = z;
}

namespace lighting_detail {

int16_t without_divisor(const POLY* p) {
    const VERTEX* corner = p->points[0];
    const bool at_corner = light_x == corner->x && light_y == corner->y && light_z == corner->z;
    // No lighting rather than a division by zero while the tables are not filled.
    return at_corner ? 127 : 0;
}

}  // namespace lighting_detail

}  // namespace hvr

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

}  // namespace hvr

// A polygon with one corner and a world normal, and a light placed relative to that corner,
// for the lighting and surface-colour tests.
#pragma once

#include <cstdint>

#include "colour/lighting.h"
#include "math/tables.h"
#include "objects/objects.h"

using namespace hvr;

struct LitPolygon {
    VERTEX corner{};
    VERTEX* corners[1]{&corner};
    POLY poly{};

    LitPolygon(int32_t cx, int32_t cy, int32_t cz, int32_t nx, int32_t ny, int32_t nz) {
        fill_sqrt();
        corner.x = cx;
        corner.y = cy;
        corner.z = cz;
        poly.points = corners;
        poly.npoints = 1;
        poly.world_normal[0] = nx;
        poly.world_normal[1] = ny;
        poly.world_normal[2] = nz;
    }

    // Puts the light at corner + (dx, dy, dz).
    void light_at(int32_t dx, int32_t dy, int32_t dz) const {
        set_light_position(corner.x + dx, corner.y + dy, corner.z + dz);
    }
};

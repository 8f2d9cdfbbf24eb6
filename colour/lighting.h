// Flat polygon lighting: the cosine between a polygon's world normal and the direction
// from the polygon to the light, scaled by 128, in integers only.
//
// The light position is per-frame state owned here and written by the renderer: at the
// start of every frame render() calls set_light_position with the current camera's light
// (VIEW lx, ly, lz), before it colours any polygon. poly_cosine is meaningful only after
// that, while the frame is being built.
#pragma once

#include <cstdint>

struct POLY;

// The light of the current frame, world coordinates. Start value (0, 0, 0).
extern int32_t light_x;
extern int32_t light_y;
extern int32_t light_z;

// Called by the renderer once per frame (may also be called by tests and tools).
void set_light_position(int32_t x, int32_t y, int32_t z);

// 128 x cos(angle between p's world normal and the direction from p's first corner to the
// light), from about -128 to 128: positive when the face is turned toward the light; 127
// when the light is at the first corner. Uses sqrtable (filled by the renderer's set-up);
// with an unfilled table it returns 0. p must have at least one corner.
int16_t poly_cosine(const POLY* p);

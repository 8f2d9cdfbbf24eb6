// The whole-object steps of a frame: the visibility test of an object's bounding sphere
// against the view pyramid, and the depth of an object's sort point. Only render/ and its
// tests include this.
#pragma once

#include <cstdint>

#include "objects/objects.h"

namespace hvr::detail {

// 0 when the object may be seen this frame; otherwise why not: 7 invisible, 8 highlighted
// and the camera hides highlighted objects, 9 not highlighted and the camera shows only
// those, 1 nearer than the near plane, 2 beyond the far one, 3 to 6 outside the left,
// right, bottom and top planes. Needs the frame constants.
int object_test(const OBJECT* obj);
// The view depth x 4 of a world point: the key of an object sorted as a unit.
int32_t object_depth(const int32_t p[3]);

}  // namespace hvr::detail

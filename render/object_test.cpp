// The whole-object steps (render/internal/object_test.h): an object's bounding sphere
// against the view pyramid, and the depth of its sort point.
//
// All arithmetic is integer: dot products are sums of exact 64-bit products kept modulo
// 2^64 (dot3_shift); every 32-bit quantity that the processor would let wrap goes through
// the wrapping helpers of math/fixed.h.
#include "render/internal/object_test.h"

#include <cstdint>

#include "math/fixed.h"
#include "render/internal/frame_constants.h"

namespace hvr::detail {

int object_test(const OBJECT* obj) {
    if (obj->flags & OBJ_INVISIBLE) {
        return 7;
    }
    if ((obj->flags & OBJ_HIGHLIGHTED) && (frame.view_flags & VIEW_HIDE_HIGHLIGHTED)) {
        return 8;
    }
    if (!(obj->flags & OBJ_HIGHLIGHTED) && (frame.view_flags & VIEW_HIGHLIGHTED_ONLY)) {
        return 9;
    }
    const int32_t r = obj->radius;
    int32_t d[3];
    eye_difference(obj->world_centre[0], obj->world_centre[1], obj->world_centre[2], d);
    const int32_t z = dot_diff(frame.R[2], d, 29);
    if (wrap_add32(z, r) < frame.hither) {
        return 1;
    }
    if (wrap_sub32(z, r) > frame.yon) {
        return 2;
    }
    const int32_t x = dot_diff(frame.R[0], d, 29);
    if (wrap_sub32(mul_shift(wrap_neg32(frame.left_C), z, 29), r) >
        mul_shift(frame.left_M, x, 29)) {
        return 3;
    }
    if (wrap_sub32(mul_shift(wrap_neg32(frame.right_C), z, 29), r) >
        wrap_neg32(mul_shift(frame.right_M, x, 29))) {
        return 4;
    }
    const int32_t y = dot_diff(frame.R[1], d, 29);
    if (wrap_sub32(mul_shift(wrap_neg32(frame.bottom_C), z, 29), r) >
        mul_shift(frame.bottom_M, y, 29)) {
        return 5;
    }
    if (wrap_sub32(mul_shift(wrap_neg32(frame.top_C), z, 29), r) >
        wrap_neg32(mul_shift(frame.top_M, y, 29))) {
        return 6;
    }
    return 0;
}

int32_t object_depth(const int32_t p[3]) {
    int32_t d[3];
    eye_difference(p[0], p[1], p[2], d);
    return dot_diff(frame.R[2], d, 27);
}

}  // namespace hvr::detail

// The frame constants (render/internal/frame_constants.h), loaded from the camera at the
// start of every frame.
#include "render/internal/frame_constants.h"

#include <cstdint>

#include "math/fixed.h"
#include "render/view.h"

namespace hvr::detail {

// Copies one view's camera into the shared frame, where the near-plane pass reads it without
// needing the view. The values are a snapshot: later changes to the view show only after
// load_frame_constants runs again.
FRAME frame;

void load_frame_constants(const VIEW* v) {
    const VIEW_FACTORS& f = v->spare.factors;
    for (int j = 0; j < 3; ++j) {
        frame.E[j] = v->eye_xform[3][j];
        for (int i = 0; i < 3; ++i) {
            frame.R[i][j] = v->eye_xform[i][j];
        }
    }
    int32_t xs = f.x_scale, ys = f.y_scale;
    // Negating the scale before the products are formed flips Sx or Sy, while R keeps the
    // unmirrored rows.
    if (v->orientation & MIRROR_X) {
        xs = wrap_neg32(xs);
    }
    if (v->orientation & MIRROR_Y) {
        ys = wrap_neg32(ys);
    }
    // Reads frame.R, so the copy loop above must run first.
    for (int j = 0; j < 3; ++j) {
        frame.Sx[j] = mul_shift(xs, frame.R[0][j], 16);
        frame.Sy[j] = mul_shift(ys, frame.R[1][j], 16);
        frame.Rz[j] = frame.R[2][j];
    }
    frame.hither = v->hither;
    frame.yon = v->yon;
    // View depths and window edges are held times four: a hither of 10 gives H4 = 40, and values
    // from 2^29 up wrap.
    frame.H4 = wrap_shl32(v->hither, 2);
    frame.Y4 = wrap_shl32(v->yon, 2);
    frame.L4 = wrap_shl32(v->left, 2);
    frame.R4 = wrap_shl32(v->right, 2);
    frame.T4 = wrap_shl32(v->top, 2);
    frame.B4 = wrap_shl32(v->bottom, 2);
    frame.XC4 = wrap_shl32(f.x_center, 2);
    frame.YC4 = wrap_shl32(f.y_center, 2);
    frame.x_shift = f.x_shift;
    frame.y_shift = f.y_shift;
    frame.left_C = f.left_C;
    frame.left_M = f.left_M;
    frame.right_C = f.right_C;
    frame.right_M = f.right_M;
    frame.top_C = f.top_C;
    frame.top_M = f.top_M;
    frame.bottom_C = f.bottom_C;
    frame.bottom_M = f.bottom_M;
    frame.lx = v->lx;
    frame.ly = v->ly;
    frame.lz = v->lz;
    frame.view_flags = v->flags;
    frame.orientation = v->orientation;
}

}  // namespace hvr::detail

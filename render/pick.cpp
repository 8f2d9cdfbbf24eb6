// Screen picking: which drawn polygon of the last frame covers a pixel.
#include "render/pick.h"

#include <cstdint>

#include "math/fixed.h"
#include "render/render.h"

namespace hvr {

namespace {

// Inside test of the point (X, Y) against a convex projected outline, quarter pixels.
// A point on the top row or the left column of the outline is inside, one on its bottom
// row or right column outside.
bool inside_outline(const VISPOLY* vp, int32_t X, int32_t Y) {
    const int n = vp->count;
    // Some corner must lie at or before the point and another strictly past it on both axes, which
    // makes the top row and left column inside and the bottom row and right column outside. An
    // outline of no corners or one fails here.
    bool x_le = false, x_gt = false, y_le = false, y_gt = false;
    for (int k = 0; k < n; ++k) {
        const PROJ_VERTEX* p = vp->corners[k];
        x_le |= p->sx <= X;
        x_gt |= p->sx > X;
        y_le |= p->sy <= Y;
        y_gt |= p->sy > Y;
    }
    if (!(x_le && x_gt && y_le && y_gt)) {
        return false;
    }
    bool left = false, right = false;
    for (int i = 0; i < n; ++i) {
        const int j = i + 1 < n ? i + 1 : 0;
        const int32_t xi = vp->corners[i]->sx, yi = vp->corners[i]->sy;
        const int32_t xj = vp->corners[j]->sx, yj = vp->corners[j]->sy;
        // An edge wholly above or below the row cannot meet it.
        if ((yi < Y && yj < Y) || (yi > Y && yj > Y)) {
            continue;
        }
        if (yi == Y && yj == Y) {
            return (xi <= X && X <= xj) || (xj <= X && X <= xi);
        }
        // Counted with both edges, a corner on the row would look like two crossings on one side.
        if (yj == Y) {
            continue;  // the vertex counts with the next edge
        }
        bool on_left;
        if (xi < X && xj < X) {
            on_left = true;
        } else if (xi > X && xj > X) {
            on_left = false;
        } else {
            // The ends differ in y here, so the division is by a nonzero number. An edge from (0,
            // 0) to (40, 80) meets row 20 at 0 + 20 * 40 / 80 = 10.
            const float xc = static_cast<float>(xi) + static_cast<float>(int64_t{Y} - yi) *
                                                          static_cast<float>(int64_t{xj} - xi) /
                                                          static_cast<float>(int64_t{yj} - yi);
            const float fx = static_cast<float>(X);
            if (fx == xc) {
                return true;
            }
            on_left = fx > xc;
        }
        // The point is inside once crossings lie on both sides of it; a second one on the same
        // side settles it as outside.
        if (on_left) {
            if (left) {
                return false;
            }
            if (right) {
                return true;
            }
            left = true;
        } else {
            if (right) {
                return false;
            }
            if (left) {
                return true;
            }
            right = true;
        }
    }
    return false;
}

// Exact while both differences stay below 32768 in size; larger ones may wrap.
int32_t square_distance(int32_t dx, int32_t dy) {
    return wrap_add32(wrap_mul32(dx, dx), wrap_mul32(dy, dy));
}

}  // namespace

OBJECT* where_screen_pt(int16_t* polynum, int16_t* vertnum, int16_t x, int16_t y) {
    if (vispolys == nullptr) {
        return nullptr;
    }
    // Corners are stored in quarter pixels, so pixel 10 is compared as 40.
    const int32_t X = int32_t{x} * 4;
    const int32_t Y = int32_t{y} * 4;
    // render leaves the list farthest first, so walking it backwards meets the frontmost polygon
    // first.
    for (int i = npols - 1; i >= 0; --i) {
        const VISPOLY* vp = static_cast<const VISPOLY*>(vispolys[i].ref);
        if (!inside_outline(vp, X, Y)) {
            continue;
        }
        const POLY* p = vp->poly;
        OBJECT* o = p->object;
        if (polynum != nullptr) {
            *polynum = static_cast<int16_t>(p - o->polygons);
        }
        if (vertnum != nullptr) {
            bool found = false;
            int32_t best = 0;
            int16_t best_k = 0;
            // Searches the polygon's own corners, not the clipped outline, whose added points have
            // no number in it.
            for (int16_t k = 0; k < p->npoints; ++k) {
                const PROJ_VERTEX* pv = p->points[k]->proj;
                if (pv == nullptr) {
                    continue;
                }
                const int32_t d2 = square_distance(wrap_sub32(X, pv->sx), wrap_sub32(Y, pv->sy));
                // On a tie the lower corner number stays; with no projected corner the result is
                // 0.
                if (!found || d2 < best) {
                    found = true;
                    best = d2;
                    best_k = k;
                }
            }
            *vertnum = best_k;
        }
        return o;
    }
    // With no hit, neither output has been written.
    return nullptr;
}

}  // namespace hvr

// The window-edge clipper: four stages (top, right, bottom, left) chained so that each
// point is passed on as it arrives, with no intermediate polygon buffers. Each stage keeps
// the first and the previous point of the polygon; the end mark closes the outline.
// Output corners go straight into the frame arena's open corner list. The polygon loop
// (polygons.cpp) runs it on a clip list with a corner outside the window.
#include <cstdint>

#include "render/internal/arena.h"
#include "render/internal/frame_constants.h"
#include "render/internal/polygon_steps.h"

namespace hvr::detail {

namespace {

enum Stage { TOP = 0, RIGHT = 1, BOTTOM = 2, LEFT = 3, STAGES = 4 };

struct STAGE_STATE {
    PROJ_VERTEX* first = nullptr;
    PROJ_VERTEX* previous = nullptr;
    bool first_out = false;     // first lies beyond the stage's edge
    bool previous_out = false;  // and previous
};

struct CLIPPER {
    STAGE_STATE stage[STAGES];
    int count = 0;
    bool failed = false;
    // next[s]: the stage after s that has work to do (STAGES: the output). A stage whose
    // edge no corner lies beyond passes every point on as it is, since every point made by
    // the stages before it lies between two points that reached them; it is left out.
    int next[STAGES] = {};
};

bool outside(int s, const PROJ_VERTEX* p) {
    switch (s) {
        case TOP:
            return (p->outcode & OUT_TOP) != 0;  // only projected corners reach this stage
        case RIGHT:
            return p->sx > frame.R4;
        case BOTTOM:
            return p->sy > frame.B4;
        default:
            return p->sx < frame.L4;
    }
}

// Where the segment a-b crosses the stage's edge, interpolated from the endpoint with the
// smaller coordinate across the edge (a's values when both are equal).
PROJ_VERTEX* intersection(int s, const PROJ_VERTEX* a, const PROJ_VERTEX* b) {
    PROJ_VERTEX* n = arena_new_proj();
    if (n == nullptr) {
        return nullptr;
    }
    n->projected = 0;
    if (s == TOP || s == BOTTOM) {
        const int32_t y = s == TOP ? frame.T4 : frame.B4;
        n->sy = y;
        const PROJ_VERTEX* from = a->sy >= b->sy ? b : a;
        const PROJ_VERTEX* to = a->sy >= b->sy ? a : b;
        const int64_t d = int64_t{to->sy} - from->sy;
        if (d == 0) {
            n->sx = a->sx;
            n->vz = a->vz;
        } else {
            const int64_t t = int64_t{y} - from->sy;
            n->sx = interpolate(from->sx, to->sx, t, d);
            n->vz = interpolate(from->vz, to->vz, t, d);
        }
    } else {
        const int32_t x = s == RIGHT ? frame.R4 : frame.L4;
        n->sx = x;
        const PROJ_VERTEX* from = a->sx >= b->sx ? b : a;
        const PROJ_VERTEX* to = a->sx >= b->sx ? a : b;
        const int64_t d = int64_t{to->sx} - from->sx;
        if (d == 0) {
            n->sy = a->sy;
            n->vz = a->vz;
        } else {
            const int64_t t = int64_t{x} - from->sx;
            n->sy = interpolate(from->sy, to->sy, t, d);
            n->vz = interpolate(from->vz, to->vz, t, d);
        }
    }
    set_pixel_position(n);
    return n;
}

void emit(CLIPPER* c, PROJ_VERTEX* p) {
    if (c->failed) {
        return;
    }
    if (c->count >= render_max_outline || !arena_push_corner(p)) {
        c->failed = true;
        return;
    }
    ++c->count;
}

void feed_point(CLIPPER* c, int s, PROJ_VERTEX* p);

void pass_on(CLIPPER* c, int s, PROJ_VERTEX* p) {
    if (c->next[s] == STAGES) {
        emit(c, p);
    } else {
        feed_point(c, c->next[s], p);
    }
}

void pass_intersection(CLIPPER* c, int s, const PROJ_VERTEX* a, const PROJ_VERTEX* b) {
    PROJ_VERTEX* n = intersection(s, a, b);
    if (n == nullptr) {
        c->failed = true;
        return;
    }
    pass_on(c, s, n);
}

void feed_point(CLIPPER* c, int s, PROJ_VERTEX* p) {
    if (c->failed) {
        return;
    }
    STAGE_STATE& st = c->stage[s];
    const bool out = outside(s, p);
    if (st.previous == nullptr) {
        st.first = p;
        st.first_out = out;
    } else if (out != st.previous_out) {
        pass_intersection(c, s, p, st.previous);
    }
    st.previous = p;
    st.previous_out = out;
    if (!out) {
        pass_on(c, s, p);
    }
}

void feed_end(CLIPPER* c, int s) {
    if (c->failed) {
        return;
    }
    STAGE_STATE& st = c->stage[s];
    if (st.previous != nullptr && st.first_out != st.previous_out) {
        pass_intersection(c, s, st.first, st.previous);
    }
    if (c->next[s] < STAGES) {
        feed_end(c, c->next[s]);
    }
}

}  // namespace

int clip_polygon(const CLIP_LIST* list) {
    CLIPPER c;
    // The stages in order, each with the outcode bit of its edge.
    constexpr uint8_t edge_bit[STAGES] = {OUT_TOP, OUT_RIGHT, OUT_BOTTOM, OUT_LEFT};
    int first = STAGES;
    for (int s = STAGES - 1; s >= 0; --s) {
        c.next[s] = first;
        if ((list->or_code & edge_bit[s]) != 0) {
            first = s;
        }
    }
    for (int k = 0; k < list->count; ++k) {
        if (first == STAGES) {
            emit(&c, list->entries[k]);
        } else {
            feed_point(&c, first, list->entries[k]);
        }
    }
    if (list->count > 2 && first < STAGES) {
        feed_end(&c, first);
    }
    return c.failed ? -1 : c.count;
}

}  // namespace hvr::detail

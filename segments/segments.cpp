// Segment records: creation, naming, limits and clamping, the tree update, navigation,
// detaching, attaching, deleting and copying subtrees.
#include "segments/segments.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>

#include "math/fixed.h"

namespace hvr {

namespace {

// Heap copy of a string, or none when out of memory.
char* copy_string(const char* s) {
    const size_t n = std::strlen(s) + 1;
    char* c = static_cast<char*>(std::malloc(n));
    if (c != nullptr) {
        std::memcpy(c, s, n);
    }
    return c;
}

// Clamps one value to its enabled minimum (value index k) and maximum (k + 1). The maximum
// is applied last, so a minimum above the maximum gives the maximum.
int32_t clamp_axis(const SEG_LIMITS* lim, int k, int32_t v) {
    // Here k must be the index of a minimum, as its maximum sits at k + 1. For k = LIM_MINY = 2
    // the bits are 0x004 and 0x008; with both set, limits 10 and 5 turn 7 into 10 and then into 5.
    if ((lim->mask & (1u << k)) != 0 && v < lim->values[k]) {
        v = lim->values[k];
    }
    if ((lim->mask & (1u << (k + 1))) != 0 && v > lim->values[k + 1]) {
        v = lim->values[k + 1];
    }
    return v;
}

// Takes seg out of its parent's child list (the caller clears the parent link).
void unlink_from_parent(SEGMENT* seg) {
    // The caller makes sure that seg has a parent. The list is singly linked, so unless seg is
    // first its predecessor has to be searched for.
    SEGMENT* p = seg->parent;
    if (p->child == seg) {
        p->child = seg->sibling;
    } else {
        for (SEGMENT* s = p->child; s != nullptr; s = s->sibling) {
            if (s->sibling == seg) {
                s->sibling = seg->sibling;
                break;
            }
        }
    }
    seg->sibling = nullptr;
}

bool names_equal_ignoring_case(const char* a, const char* b) {
    for (;; a++, b++) {
        // The casts keep the argument in the range tolower is defined for. Strings of unequal
        // length differ at the shorter one's terminator, so neither is read past its end: "Arm"
        // and "arms" part at 0 against 's'.
        const int ca = std::tolower(static_cast<unsigned char>(*a));
        const int cb = std::tolower(static_cast<unsigned char>(*b));
        if (ca != cb) {
            return false;
        }
        if (ca == 0) {
            return true;
        }
    }
}

}  // namespace

SEGMENT* new_seg(SEGMENT* parent) {
    SEGMENT* s = new (std::nothrow) SEGMENT{};
    if (s == nullptr) {
        return nullptr;
    }
    if (parent != nullptr) {
        s->parent = parent;
        s->sibling = parent->child;
        parent->child = s;
    }
    return s;
}

void seg_setrep(SEGMENT* seg, OBJECT* obj) {
    seg->rep = obj;
    seg->flags |= SEG_CHANGED;
}

OBJECT* seg_getrep(const SEGMENT* seg) {
    return seg->rep;
}

int seg_setname(SEGMENT* seg, const char* name) {
    char* copy = nullptr;
    if (name != nullptr) {
        // The copy is made before the old string is freed, so name may point to the segment's own
        // current name.
        copy = copy_string(name);
        if (copy == nullptr) {
            return -1;
        }
    }
    std::free(seg->name);
    seg->name = copy;
    return 0;
}

const char* seg_getname(const SEGMENT* seg) {
    return seg->name;
}

void seg_set_load_info(SEGMENT* seg, const char* filename, float sx, float sy, float sz, int32_t x,
                       int32_t y, int32_t z) {
    char* copy = filename != nullptr ? copy_string(filename) : nullptr;
    std::free(seg->plgfile);
    seg->plgfile = copy;
    seg->load_scale[0] = sx;
    seg->load_scale[1] = sy;
    seg->load_scale[2] = sz;
    seg->load_shift[0] = x;
    seg->load_shift[1] = y;
    seg->load_shift[2] = z;
}

const char* seg_get_load_info(const SEGMENT* seg, float* sx, float* sy, float* sz, int32_t* x,
                              int32_t* y, int32_t* z) {
    *sx = seg->load_scale[0];
    *sy = seg->load_scale[1];
    *sz = seg->load_scale[2];
    *x = seg->load_shift[0];
    *y = seg->load_shift[1];
    *z = seg->load_shift[2];
    return seg->plgfile;
}

void abs_move_segment(SEGMENT* seg, int32_t x, int32_t y, int32_t z) {
    // The clamped value is what gets stored, so a later relative move starts from the limit: with
    // a maximum x of 100, moving to 150 and then by -10 gives 90.
    if (seg->limits != nullptr) {
        x = clamp_axis(seg->limits, LIM_MINX, x);
        y = clamp_axis(seg->limits, LIM_MINY, y);
        z = clamp_axis(seg->limits, LIM_MINZ, z);
    }
    seg->x = x;
    seg->y = y;
    seg->z = z;
    seg->flags |= SEG_CHANGED;
}

void abs_rot_segment(SEGMENT* seg, int32_t rx, int32_t ry, int32_t rz) {
    if (seg->limits != nullptr) {
        rx = clamp_axis(seg->limits, LIM_MINRX, rx);
        ry = clamp_axis(seg->limits, LIM_MINRY, ry);
        rz = clamp_axis(seg->limits, LIM_MINRZ, rz);
    }
    seg->rx = rx;
    seg->ry = ry;
    seg->rz = rz;
    seg->flags |= SEG_CHANGED;
}

void rel_move_segment(SEGMENT* seg, int32_t dx, int32_t dy, int32_t dz) {
    abs_move_segment(seg, wrap_add32(seg->x, dx), wrap_add32(seg->y, dy), wrap_add32(seg->z, dz));
}

void rel_rot_segment(SEGMENT* seg, int32_t drx, int32_t dry, int32_t drz) {
    abs_rot_segment(seg, wrap_add32(seg->rx, drx), wrap_add32(seg->ry, dry),
                    wrap_add32(seg->rz, drz));
}

void seg_getposition(const SEGMENT* seg, int32_t* x, int32_t* y, int32_t* z, int32_t* rx,
                     int32_t* ry, int32_t* rz) {
    *x = seg->x;
    *y = seg->y;
    *z = seg->z;
    *rx = seg->rx;
    *ry = seg->ry;
    *rz = seg->rz;
}

uint16_t set_seg_limits(SEGMENT* seg, const int32_t* values, uint16_t mask) {
    if (seg->limits == nullptr) {
        seg->limits = new (std::nothrow) SEG_LIMITS{};
        if (seg->limits == nullptr) {
            return 0;
        }
    }
    SEG_LIMITS* lim = seg->limits;
    // Bits are only added here, so a limit once enabled stays in force. With mask 0x003 only
    // values[0] and values[1] are read; the other limits keep their values.
    lim->mask |= mask;
    for (int k = 0; k < SEG_LIMIT_COUNT; k++) {
        if ((mask & (1u << k)) != 0) {
            lim->values[k] = values[k];
        }
    }
    return lim->mask;
}

uint16_t get_seg_limits(const SEGMENT* seg, int32_t* values) {
    if (seg->limits == nullptr) {
        return 0;
    }
    std::memcpy(values, seg->limits->values, sizeof seg->limits->values);
    return seg->limits->mask;
}

void update_segment(SEGMENT* seg) {
    // The world matrix of each descendant is built on this one, so a change here means redoing the
    // whole subtree. An unchanged segment keeps its matrix and only its children are examined.
    if ((seg->flags & SEG_CHANGED) != 0) {
        full_update_segment(seg);
        return;
    }
    for (SEGMENT* c = seg->child; c != nullptr; c = c->sibling) {
        update_segment(c);
    }
}

void full_update_segment(SEGMENT* seg) {
    make_matrix(seg->matrix, seg->rx, seg->ry, seg->rz, seg->x, seg->y, seg->z);
    seg->flags &= static_cast<uint16_t>(~SEG_CHANGED);
    if (seg->parent != nullptr) {
        const MATRIX& pm = seg->parent->matrix;
        // The segment's matrix is both input and output of the product. Row 3 must still hold the
        // local position afterwards, because matrix_point then takes it from the parent's frame to
        // the world.
        matrix_mult(pm, seg->matrix, seg->matrix);
        matrix_point(pm, &seg->matrix[3][0], &seg->matrix[3][1], &seg->matrix[3][2]);
    }
    if (seg->rep != nullptr) {
        apply_matrix(seg->rep, seg->matrix);
    }
    for (SEGMENT* c = seg->child; c != nullptr; c = c->sibling) {
        full_update_segment(c);
    }
}

MATRIX* get_seg_matrix(SEGMENT* seg) {
    return &seg->matrix;
}

SEGMENT* parent_segment(const SEGMENT* seg) {
    return seg->parent;
}
SEGMENT* child_segment(const SEGMENT* seg) {
    return seg->child;
}
SEGMENT* sibling_segment(const SEGMENT* seg) {
    return seg->sibling;
}

SEGMENT* find_root_segment(SEGMENT* seg) {
    while (seg->parent != nullptr) {
        seg = seg->parent;
    }
    return seg;
}

SEGMENT* find_segment_by_name(SEGMENT* seg, const char* name) {
    // An unnamed segment does not match, but its children are still searched. Among siblings of
    // the same name the one nearest the front of the list wins.
    if (seg->name != nullptr && names_equal_ignoring_case(seg->name, name)) {
        return seg;
    }
    for (SEGMENT* c = seg->child; c != nullptr; c = c->sibling) {
        SEGMENT* found = find_segment_by_name(c, name);
        if (found != nullptr) {
            return found;
        }
    }
    return nullptr;
}

void detach_segment(SEGMENT* seg) {
    // The parent's matrix must be current, since it turns the local position into a world one;
    // that has to happen before the parent link is cleared. Limits are not applied to the result.
    SEGMENT* p = seg->parent;
    if (p == nullptr) {
        return;
    }
    // The local position becomes the world position; the angles are kept as they are.
    matrix_point(p->matrix, &seg->x, &seg->y, &seg->z);
    seg->flags |= SEG_CHANGED;
    unlink_from_parent(seg);
    seg->parent = nullptr;
}

void attach_segment(SEGMENT* seg, SEGMENT* newparent) {
    // Detaching first puts the position into world coordinates; a root's position already counts
    // as such. newparent must not lie in seg's own subtree, or the links would form a loop.
    if (seg->parent != nullptr) {
        detach_segment(seg);
    }
    seg->parent = newparent;
    seg->sibling = newparent->child;
    newparent->child = seg;
    MATRIX inv;
    // newparent's matrix must be current. With newparent unrotated at world x 100, a segment at
    // world x 130 gets local x 30. Limits are not applied.
    inverse_matrix(newparent->matrix, inv);
    matrix_point(inv, &seg->x, &seg->y, &seg->z);
    seg->rx = 0;
    seg->ry = 0;
    seg->rz = 0;
    // Flagging newparent is enough, since its update recomputes everything below it, seg included;
    // until then seg's matrix keeps its earlier value.
    seg->flags &= static_cast<uint16_t>(~SEG_CHANGED);
    newparent->flags |= SEG_CHANGED;
}

void delete_segment(SEGMENT* seg, void (*objdelete)(OBJECT*)) {
    detach_segment(seg);
    SEGMENT* c = seg->child;
    while (c != nullptr) {
        // The recursive call clears c's sibling link and frees c, so the next child is read
        // beforehand. seg is freed only after the loop, because detaching each child uses its
        // parent's matrix and child list.
        SEGMENT* next = c->sibling;
        delete_segment(c, objdelete);
        c = next;
    }
    delete seg->limits;
    if (seg->rep != nullptr && objdelete != nullptr) {
        objdelete(seg->rep);
    }
    std::free(seg->plgfile);
    std::free(seg->name);
    delete seg;
}

SEGMENT* copy_segment(const SEGMENT* seg, int32_t dx, int32_t dy, int32_t dz,
                      OBJECT* (*objcopy)(OBJECT*, SEGMENT*)) {
    SEGMENT* copy = new_seg(nullptr);
    if (copy == nullptr) {
        return nullptr;
    }
    // objcopy receives the new segment before its position, name and children are filled in and
    // while it has no parent.
    if (objcopy != nullptr && seg->rep != nullptr) {
        copy->rep = objcopy(seg->rep, copy);
    }
    copy->x = wrap_add32(seg->x, dx);
    copy->y = wrap_add32(seg->y, dy);
    copy->z = wrap_add32(seg->z, dz);
    copy->flags |= SEG_CHANGED;
    if (seg->name != nullptr) {
        static const char prefix[] = "copy of ";
        const size_t n = std::strlen(seg->name);
        // The size of prefix, 9, includes its terminator, which makes room for the name's own:
        // "arm" needs 9 + 3 = 12 bytes, 8 of prefix and 4 from the name. Without memory the copy
        // stays unnamed.
        char* name = static_cast<char*>(std::malloc(sizeof prefix + n));
        if (name != nullptr) {
            std::memcpy(name, prefix, sizeof prefix - 1);
            std::memcpy(name + sizeof prefix - 1, seg->name, n + 1);
            copy->name = name;
        }
    }
    // Only the top segment is shifted, as child positions are relative to their parent. Putting
    // each copy at the front turns the order 1, 2, 3 into 3, 2, 1.
    for (const SEGMENT* c = seg->child; c != nullptr; c = c->sibling) {
        // A child whose copy cannot be made is left out of the copy.
        SEGMENT* cc = copy_segment(c, 0, 0, 0, objcopy);
        if (cc != nullptr) {
            cc->parent = copy;
            cc->sibling = copy->child;
            copy->child = cc;
        }
    }
    return copy;
}

}  // namespace hvr

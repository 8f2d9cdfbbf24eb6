// Segment hierarchy: limits and clamping, the tree update, navigation, detach and attach,
// deleting and copying subtrees with their callbacks, search by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "math/fixed.h"
#include "math/tables.h"
#include "segments/segments.h"

using namespace hvr;

namespace {

// Tests the segment tree through its calls: each test builds a small hierarchy, moves, turns,
// limits, copies or relinks its segments, then checks the stored fields, flags, links and
// matrices. Positions and angles reach the matrices when an update runs, so a test that reads a
// matrix either updates first or writes matrices by hand. The fixture frees the registered roots
// and objects after each test. The copy and delete callbacks record their arguments in file-level
// vectors, which a test clears before it uses them.
constexpr int32_t DEG = ANGLE_ONE_DEGREE;

// Owns what the tests allocate. A segment that ends a test without a parent belongs in roots_; one
// that hangs below a root is freed with that root and must not be listed too, or it would be freed
// twice.
class Segments : public ::testing::Test {
  protected:
    // Matrices are built from angles through the sine table, so it is filled before every test
    // body.
    void SetUp() override { fill_sine(); }
    void TearDown() override {
        // The null callback leaves the attached objects allocated, so the loop below frees each
        // object exactly once, even one that several segments share.
        for (SEGMENT* s : roots_) {
            delete_segment(s, nullptr);
        }
        for (OBJECT* o : objects_) {
            delete_obj(o);
        }
    }
    // Registers the new segment for TearDown. Children are made with new_seg(parent) instead,
    // since deleting the root takes its subtree along.
    SEGMENT* root() {
        SEGMENT* s = new_seg(nullptr);
        roots_.push_back(s);
        return s;
    }
    // A one-vertex, one-polygon object at (x, y, z) in object coordinates.
    OBJECT* object(int32_t x, int32_t y, int32_t z) {
        OBJECT* o = new_obj(1, 1, "o");
        add_vertex(o, x, y, z);
        POLY* p = add_poly(o, 0x1100, 1);
        add_point(o, p, 0);
        objects_.push_back(o);
        return o;
    }
    std::vector<SEGMENT*> roots_;
    std::vector<OBJECT*> objects_;
};

// Writes the matrix without setting SEG_CHANGED, so a later update keeps these values unless the
// segment or one above it is marked changed. Row 3 holds the translation.
void set_translation_only(MATRIX m, int32_t x, int32_t y, int32_t z) {
    identity(m);
    m[3][0] = x;
    m[3][1] = y;
    m[3][2] = z;
}

std::vector<std::string> child_names(const SEGMENT* s) {
    std::vector<std::string> names;
    for (const SEGMENT* c = child_segment(s); c != nullptr; c = sibling_segment(c)) {
        // A std::string cannot be built from a null pointer, so an unnamed segment gets a
        // placeholder.
        names.push_back(seg_getname(c) != nullptr ? seg_getname(c) : "(none)");
    }
    return names;
}

TEST_F(Segments, NewSegmentStartsDirtyAtTheOriginWithNothingAttached) {
    SEGMENT* r = root();
    SEGMENT* c = new_seg(r);
    // Starts at 1 so that the zeros checked below must have been written by seg_getposition.
    int32_t v[6]{1, 1, 1, 1, 1, 1};
    seg_getposition(c, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    for (int32_t x : v) {
        EXPECT_EQ(x, 0);
    }
    EXPECT_EQ(parent_segment(c), r);
    EXPECT_EQ(child_segment(r), c);
    EXPECT_EQ(parent_segment(r), nullptr);
    EXPECT_EQ(c->flags & SEG_CHANGED, SEG_CHANGED);
    EXPECT_EQ(seg_getrep(c), nullptr);
    EXPECT_EQ(seg_getname(c), nullptr);
    int32_t lim[SEG_LIMIT_COUNT]{};
    EXPECT_EQ(get_seg_limits(c, lim), 0);
    float sx = 0, sy = 0, sz = 0;
    int32_t x = 0, y = 0, z = 0;
    EXPECT_EQ(seg_get_load_info(c, &sx, &sy, &sz, &x, &y, &z), nullptr);
    EXPECT_EQ(find_root_segment(c), r);
}

// The minimum is applied first and the maximum last. With 10 and 5, x = 7 is raised to 10 and then
// cut to 5; the opposite order would end at 10.
TEST_F(Segments, MinimumAboveMaximumClampsEveryValueToTheMaximum) {
    SEGMENT* s = root();
    int32_t lim[SEG_LIMIT_COUNT]{};
    lim[LIM_MINX] = 10;
    lim[LIM_MAXX] = 5;
    set_seg_limits(s, lim, LIMIT_MINX | LIMIT_MAXX);
    for (int32_t x : {INT32_MIN, -100, 0, 5, 7, 10, 11, 1000, INT32_MAX}) {
        abs_move_segment(s, x, 3, 4);
        EXPECT_EQ(s->x, 5) << "x = " << x;
        EXPECT_EQ(s->y, 3);
        EXPECT_EQ(s->z, 4);
    }
}

// Each row enables one limit and passes a value beyond it on all three axes, so a bit wired to the
// wrong axis or bound shows up. For LIMIT_MINY, (-9, -9, -9) must become (-9, -5, -9).
TEST_F(Segments, EachEnabledLimitClampsItsOwnAxisOnly) {
    struct Case {
        uint16_t mask;
        int index;
        int32_t limit;
        bool rotation;
        int32_t in[3];
        int32_t out[3];
    };
    const Case cases[] = {
        {LIMIT_MINX, LIM_MINX, -5, false, {-9, -9, -9}, {-5, -9, -9}},
        {LIMIT_MAXX, LIM_MAXX, 5, false, {9, 9, 9}, {5, 9, 9}},
        {LIMIT_MINY, LIM_MINY, -5, false, {-9, -9, -9}, {-9, -5, -9}},
        {LIMIT_MAXY, LIM_MAXY, 5, false, {9, 9, 9}, {9, 5, 9}},
        {LIMIT_MINZ, LIM_MINZ, -5, false, {-9, -9, -9}, {-9, -9, -5}},
        {LIMIT_MAXZ, LIM_MAXZ, 5, false, {9, 9, 9}, {9, 9, 5}},
        {LIMIT_MINRX, LIM_MINRX, -5, true, {-9, -9, -9}, {-5, -9, -9}},
        {LIMIT_MAXRX, LIM_MAXRX, 5, true, {9, 9, 9}, {5, 9, 9}},
        {LIMIT_MINRY, LIM_MINRY, -5, true, {-9, -9, -9}, {-9, -5, -9}},
        {LIMIT_MAXRY, LIM_MAXRY, 5, true, {9, 9, 9}, {9, 5, 9}},
        {LIMIT_MINRZ, LIM_MINRZ, -5, true, {-9, -9, -9}, {-9, -9, -5}},
        {LIMIT_MAXRZ, LIM_MAXRZ, 5, true, {9, 9, 9}, {9, 9, 5}},
    };
    for (const Case& c : cases) {
        SEGMENT* s = root();
        int32_t lim[SEG_LIMIT_COUNT]{};
        // The other entries stay 0 but are not enabled by the mask. If they were honoured, an
        // input of -9 or 9 would be clamped to 0 on the other axes.
        lim[c.index] = c.limit;
        ASSERT_EQ(set_seg_limits(s, lim, c.mask), c.mask);
        // The other kind of value is not limited by this bit.
        if (c.rotation) {
            abs_rot_segment(s, c.in[0], c.in[1], c.in[2]);
            abs_move_segment(s, c.in[0], c.in[1], c.in[2]);
            EXPECT_EQ(s->rx, c.out[0]) << c.mask;
            EXPECT_EQ(s->ry, c.out[1]) << c.mask;
            EXPECT_EQ(s->rz, c.out[2]) << c.mask;
            EXPECT_EQ(s->x, c.in[0]) << c.mask;
        } else {
            abs_move_segment(s, c.in[0], c.in[1], c.in[2]);
            abs_rot_segment(s, c.in[0], c.in[1], c.in[2]);
            EXPECT_EQ(s->x, c.out[0]) << c.mask;
            EXPECT_EQ(s->y, c.out[1]) << c.mask;
            EXPECT_EQ(s->z, c.out[2]) << c.mask;
            EXPECT_EQ(s->rx, c.in[0]) << c.mask;
        }
    }
}

TEST_F(Segments, RelativeTurnIsClampedToTheMaximumAngle) {
    struct Case {
        int32_t from, by, expect;
    };
    const Case cases[] = {
        {85 * DEG, 10 * DEG, 90 * DEG},   // the edge case: 95 degrees clamps to 90
        {70 * DEG, 10 * DEG, 80 * DEG},   // below the limit: unchanged
        {85 * DEG, -10 * DEG, 75 * DEG},  // no minimum set: any turn down is free
        {90 * DEG, 0, 90 * DEG},
    };
    for (const Case& c : cases) {
        SEGMENT* s = root();
        // The starting angle is set before the limit exists, so only the relative turn is under
        // test.
        abs_rot_segment(s, 0, 0, c.from);
        int32_t lim[SEG_LIMIT_COUNT]{};
        lim[LIM_MAXRZ] = 90 * DEG;
        set_seg_limits(s, lim, LIMIT_MAXRZ);
        rel_rot_segment(s, 0, 0, c.by);
        EXPECT_EQ(s->rz, c.expect) << c.from / DEG << " + " << c.by / DEG;
    }
}

// No limits are set, so nothing hides the wrap: INT32_MAX + 1 gives INT32_MIN, INT32_MIN - 1 gives
// INT32_MAX, and INT32_MAX + 2 gives INT32_MIN + 1. The sum must not be done as plain signed
// addition, whose overflow is undefined in C++.
TEST_F(Segments, RelativeMovesWrapAtThe32BitRange) {
    SEGMENT* s = root();
    abs_move_segment(s, INT32_MAX, INT32_MIN, 7);
    rel_move_segment(s, 1, -1, -7);
    EXPECT_EQ(s->x, INT32_MIN);
    EXPECT_EQ(s->y, INT32_MAX);
    EXPECT_EQ(s->z, 0);
    abs_rot_segment(s, INT32_MAX, 0, 0);
    rel_rot_segment(s, 2, 5, -5);
    EXPECT_EQ(s->rx, INT32_MIN + 1);
    EXPECT_EQ(s->ry, 5);
    EXPECT_EQ(s->rz, -5);
}

TEST_F(Segments, SetLimitsEnablesOnlyTheMaskedValues) {
    SEGMENT* s = root();
    int32_t untouched[SEG_LIMIT_COUNT];
    for (int k = 0; k < SEG_LIMIT_COUNT; k++) {
        // Distinct values from 1000 up make any write to the array visible in the memcmp.
        untouched[k] = 1000 + k;
    }
    int32_t out[SEG_LIMIT_COUNT];
    std::memcpy(out, untouched, sizeof out);
    EXPECT_EQ(get_seg_limits(s, out), 0);
    EXPECT_EQ(std::memcmp(out, untouched, sizeof out), 0) << "no limits: array untouched";

    int32_t in[SEG_LIMIT_COUNT];
    for (int k = 0; k < SEG_LIMIT_COUNT; k++) {
        in[k] = 100 + k;
    }
    // Bit k of the mask goes with array entry k: 0x002 is bit 1, LIM_MAXX, whose value here is 100
    // + 1 = 101. Once a limit is set, reading back fills the whole array, with 0 for the entries
    // not enabled.
    EXPECT_EQ(set_seg_limits(s, in, 0x002), 0x002);
    EXPECT_EQ(get_seg_limits(s, out), 0x002);
    for (int k = 0; k < SEG_LIMIT_COUNT; k++) {
        EXPECT_EQ(out[k], k == LIM_MAXX ? 101 : 0) << k;
    }
    // A second call ORs its mask in and copies only its own values.
    in[LIM_MAXX] = -1;
    // Bit 11 is LIM_MAXRZ, with the value 111. The mask leaves out bit 1, so the -1 just stored
    // for LIM_MAXX is ignored and 101 survives, while the returned mask holds both bits: 0x800 |
    // 0x002 = 0x802.
    EXPECT_EQ(set_seg_limits(s, in, 0x800), 0x802);
    EXPECT_EQ(get_seg_limits(s, out), 0x802);
    EXPECT_EQ(out[LIM_MAXX], 101);
    EXPECT_EQ(out[LIM_MAXRZ], 111);
}

TEST_F(Segments, SettingLimitsDoesNotClampTheCurrentValues) {
    SEGMENT* s = root();
    abs_move_segment(s, 50, 0, 0);
    int32_t lim[SEG_LIMIT_COUNT]{};
    lim[LIM_MAXX] = 10;
    set_seg_limits(s, lim, LIMIT_MAXX);
    EXPECT_EQ(s->x, 50);
    // Clamping happens inside the move calls, so even a move by zero pulls x from 50 down to the
    // limit of 10.
    rel_move_segment(s, 0, 0, 0);
    EXPECT_EQ(s->x, 10);
}

TEST_F(Segments, UpdateRecomputesOnlyTheChangedSubtreeFromTheParentsMatrix) {
    // root -> child -> { grand, other }, grand -> great
    SEGMENT* r = root();
    SEGMENT* child = new_seg(r);
    SEGMENT* other = new_seg(child);
    SEGMENT* grand = new_seg(child);
    SEGMENT* great = new_seg(grand);
    abs_move_segment(child, 100, 0, 0);
    abs_move_segment(great, 0, 5, 0);
    OBJECT* obj = object(1, 2, 3);
    seg_setrep(great, obj);
    // Brings the whole tree up to date and clears the flags, so that the later move leaves grand
    // as the only segment marked changed.
    update_segment(r);
    for (SEGMENT* s : {r, child, other, grand, great}) {
        EXPECT_EQ(s->flags & SEG_CHANGED, 0);
    }

    // Give child and other matrices no recomputation could produce: an update that touched
    // them would overwrite the marks, and grand must build on child's marked matrix.
    set_translation_only(child->matrix, 1000, 2000, 3000);
    set_translation_only(other->matrix, -7, -7, -7);
    MATRIX root_before;
    matrix_copy(r->matrix, root_before);
    // Marks grand but none of its ancestors. The update from the root must still walk down through
    // the unchanged child to find it, and then go on to great, which carries no mark of its own.
    abs_move_segment(grand, 10, 0, 0);
    update_segment(r);

    EXPECT_EQ(std::memcmp(r->matrix, root_before, sizeof(MATRIX)), 0);
    EXPECT_EQ(child->matrix[3][0], 1000);
    EXPECT_EQ(other->matrix[3][0], -7);
    // Child's marked matrix has an exact identity rotation, so grand's offset of 10 passes through
    // unrounded: 1000 + 10 = 1010.
    EXPECT_EQ(grand->matrix[3][0], 1010);
    EXPECT_EQ(grand->matrix[3][1], 2000);
    EXPECT_EQ(grand->matrix[3][2], 3000);
    // great's translation is grand's matrix applied to (0, 5, 0): the near-unit diagonal
    // of a matrix from zero angles rounds 5 down to 4.
    EXPECT_EQ(great->matrix[3][0], 1010);
    EXPECT_EQ(great->matrix[3][1], 2004);
    EXPECT_EQ(great->matrix[3][2], 3000);
    // The update also writes the object's world vertices. The near-unit diagonal takes one off
    // each coordinate of (1, 2, 3), giving (0, 1, 2), and great's translation (1010, 2004, 3000)
    // is added.
    EXPECT_EQ(obj->vertices[0].x, 1010);
    EXPECT_EQ(obj->vertices[0].y, 2005);
    EXPECT_EQ(obj->vertices[0].z, 3002);
    EXPECT_EQ(grand->flags & SEG_CHANGED, 0);
}

TEST_F(Segments, FullUpdateComposesRotationThenCarriesTheTranslation) {
    SEGMENT* r = root();
    SEGMENT* c = new_seg(r);
    // The turn has to apply to the child's offset but not to the root's own position: (1000, 0, 0)
    // becomes (0, 1000, 0), and adding (100, 0, 0) gives (100, 1000, 0).
    abs_rot_segment(r, 0, 0, 90 * DEG);  // turns +x onto +y
    abs_move_segment(r, 100, 0, 0);
    abs_move_segment(c, 1000, 0, 0);
    full_update_segment(r);
    // The child's origin: R_root . (1000, 0, 0) + (100, 0, 0).
    EXPECT_EQ(c->matrix[3][0], 100);
    // The turned value may be off by one from fixed-point rounding, so it gets a tolerance.
    EXPECT_NEAR(c->matrix[3][1], 1000, 1);
    EXPECT_EQ(c->matrix[3][2], 0);
    // The child's rotation is the root's: rz = 90 degrees.
    EXPECT_NEAR(c->matrix[1][0], FIXED_ONE, 4);
    EXPECT_NEAR(c->matrix[0][1], -FIXED_ONE, 4);
}

TEST_F(Segments, ChildrenAreListedNewestFirstAndCopiesReverseThatOrder) {
    SEGMENT* parent = root();
    for (const char* n : {"first", "second", "third"}) {
        seg_setname(new_seg(parent), n);
    }
    EXPECT_EQ(child_names(parent), (std::vector<std::string>{"third", "second", "first"}));
    // The copy walks the list from its head, third to first, and each copied child again goes in
    // at the front, which leaves the copy of first at the head.
    SEGMENT* copy = copy_segment(parent, 0, 0, 0, nullptr);
    roots_.push_back(copy);
    EXPECT_EQ(child_names(copy),
              (std::vector<std::string>{"copy of first", "copy of second", "copy of third"}));
    for (SEGMENT* c = child_segment(copy); c != nullptr; c = sibling_segment(c)) {
        EXPECT_EQ(parent_segment(c), copy);
    }
}

TEST_F(Segments, CopyNamesItsCopyAfterTheOriginal) {
    struct Case {
        const char* name;
        const char* expect;
    };
    // A null name stays null in the copy instead of turning into a bare prefix.
    const Case cases[] = {{"thumb", "copy of thumb"}, {"", "copy of "}, {nullptr, nullptr}};
    for (const Case& c : cases) {
        SEGMENT* s = root();
        seg_setname(s, c.name);
        SEGMENT* copy = copy_segment(s, 0, 0, 0, nullptr);
        roots_.push_back(copy);
        if (c.expect == nullptr) {
            EXPECT_EQ(seg_getname(copy), nullptr);
        } else {
            ASSERT_NE(seg_getname(copy), nullptr);
            EXPECT_STREQ(seg_getname(copy), c.expect);
        }
    }
}

// The callback is given only the object and the new segment, so what it sees and what it returns
// live at file level. A test sets replacement_object and clears copy_calls before copying.
std::vector<std::pair<OBJECT*, SEGMENT*>> copy_calls;
OBJECT* replacement_object = nullptr;
// The returned object becomes the rep of the copied segment.
OBJECT* record_copy(OBJECT* obj, SEGMENT* seg) {
    copy_calls.emplace_back(obj, seg);
    return replacement_object;
}

TEST_F(Segments, CopyOffsetsOnlyTheTopAndHandsEachRepToTheCallback) {
    SEGMENT* s = root();
    SEGMENT* c = new_seg(s);
    SEGMENT* bare = new_seg(s);
    abs_move_segment(s, 1, 2, 3);
    abs_rot_segment(s, 10 * DEG, 20 * DEG, 30 * DEG);
    abs_move_segment(c, 4, 5, 6);
    int32_t lim[SEG_LIMIT_COUNT]{};
    set_seg_limits(s, lim, LIMIT_MAXX | LIMIT_MINRY);
    seg_set_load_info(s, "a.plg", 2, 2, 2, 1, 1, 1);
    OBJECT* a = object(0, 0, 0);
    OBJECT* b = object(0, 0, 0);
    seg_setrep(s, a);
    seg_setrep(c, b);
    // Clears the change flags of the source, so the flag found on the copy below was set by the
    // copy and not carried over.
    update_segment(s);

    copy_calls.clear();
    // Both copied reps get this one object. That is fine here because the roots are deleted
    // without a callback and the object is freed once from objects_.
    replacement_object = object(9, 9, 9);
    SEGMENT* copy = copy_segment(s, 100, 200, 300, record_copy);
    roots_.push_back(copy);
    // Three segments are copied but only two have a rep. The parent's call comes before the
    // child's.
    ASSERT_EQ(copy_calls.size(), 2u);
    EXPECT_EQ(copy_calls[0].first, a);
    EXPECT_EQ(copy_calls[0].second, copy);
    EXPECT_EQ(copy_calls[1].first, b);
    EXPECT_EQ(seg_getrep(copy), replacement_object);
    EXPECT_EQ(parent_segment(copy), nullptr);

    // The offset is added to the top segment's position: 1 + 100, 2 + 200, 3 + 300. Its angles,
    // limits and load information are not carried over and read as for a new segment.
    EXPECT_EQ(copy->x, 101);
    EXPECT_EQ(copy->y, 202);
    EXPECT_EQ(copy->z, 303);
    EXPECT_EQ(copy->rx, 0);
    EXPECT_EQ(copy->ry, 0);
    EXPECT_EQ(copy->rz, 0);
    EXPECT_EQ(copy->flags & SEG_CHANGED, SEG_CHANGED);
    EXPECT_EQ(get_seg_limits(copy, lim), 0);
    float sx, sy, sz;
    int32_t x, y, z;
    EXPECT_EQ(seg_get_load_info(copy, &sx, &sy, &sz, &x, &y, &z), nullptr);

    // Children: reversed order, offset 0; the child without a rep got no callback.
    SEGMENT* first = child_segment(copy);
    ASSERT_NE(first, nullptr);
    SEGMENT* second = sibling_segment(first);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(seg_getrep(first), replacement_object);  // copy of c
    EXPECT_EQ(first->x, 4);
    EXPECT_EQ(seg_getrep(second), nullptr);  // copy of bare
    EXPECT_EQ(copy_calls[1].second, first);
    (void)bare;

    // Without a callback the copies carry no objects.
    SEGMENT* plain = copy_segment(s, 0, 0, 0, nullptr);
    roots_.push_back(plain);
    EXPECT_EQ(seg_getrep(plain), nullptr);
}

TEST_F(Segments, DetachKeepsTheWorldPosition) {
    SEGMENT* lone = root();
    abs_move_segment(lone, 7, 8, 9);
    update_segment(lone);
    detach_segment(lone);
    EXPECT_EQ(lone->x, 7);
    EXPECT_EQ(lone->flags & SEG_CHANGED, 0) << "a root is left alone";

    SEGMENT* parent = root();
    SEGMENT* before = new_seg(parent);
    SEGMENT* child = new_seg(parent);
    SEGMENT* after = new_seg(parent);  // list: after, child, before
    // A hand-written matrix makes the expected place plain: the child's local x of 10 under a
    // translation of 100 gives a world x of 110.
    set_translation_only(parent->matrix, 100, 0, 0);
    abs_move_segment(child, 10, 0, 0);
    abs_rot_segment(child, 5 * DEG, 6 * DEG, 7 * DEG);
    // Cleared by hand so that the flag seen afterwards must come from detach_segment.
    child->flags = 0;
    // The child sits in the middle of the list, so its newer sibling has to be linked past it to
    // the older one.
    detach_segment(child);
    EXPECT_EQ(parent_segment(child), nullptr);
    EXPECT_EQ(sibling_segment(child), nullptr);
    EXPECT_EQ(child->x, 110);
    EXPECT_EQ(child->y, 0);
    EXPECT_EQ(child->z, 0);
    EXPECT_EQ(child->rx, 5 * DEG);
    EXPECT_EQ(child->rz, 7 * DEG);
    EXPECT_EQ(child->flags & SEG_CHANGED, SEG_CHANGED);
    EXPECT_EQ(child_segment(parent), after);
    EXPECT_EQ(sibling_segment(after), before);
    // Now a root of its own, it is no longer freed with the former parent and has to be
    // registered.
    roots_.push_back(child);

    // From the front of the list.
    detach_segment(after);
    roots_.push_back(after);
    EXPECT_EQ(child_segment(parent), before);
    EXPECT_EQ(sibling_segment(before), nullptr);
}

TEST_F(Segments, AttachMakesTheSegmentTheFirstChildAtTheSameWorldPlace) {
    SEGMENT* parent = root();
    SEGMENT* older = new_seg(parent);
    set_translation_only(parent->matrix, 100, -50, 0);
    // Cleared so that the check below proves attach_segment marks the parent, which is what makes
    // the next update visit it.
    parent->flags = 0;
    // Not registered in roots_, because it ends the test below other and is freed with it.
    SEGMENT* s = new_seg(nullptr);
    abs_move_segment(s, 110, -40, 5);
    abs_rot_segment(s, 10 * DEG, 0, 0);
    attach_segment(s, parent);
    EXPECT_EQ(parent_segment(s), parent);
    EXPECT_EQ(child_segment(parent), s);
    EXPECT_EQ(sibling_segment(s), older);
    // The world position is turned into the parent's coordinates by taking off its translation:
    // 110 - 100 = 10, -40 - (-50) = 10, 5 - 0 = 5.
    EXPECT_EQ(s->x, 10);
    EXPECT_EQ(s->y, 10);
    EXPECT_EQ(s->z, 5);
    EXPECT_EQ(s->rx, 0);
    EXPECT_EQ(s->flags & SEG_CHANGED, 0);
    EXPECT_EQ(parent->flags & SEG_CHANGED, SEG_CHANGED);

    // Moving it to another parent detaches it from the first one.
    SEGMENT* other = root();
    // With an identity matrix, local and world coordinates agree, so after the move s shows its
    // world position again: 10 + 100 = 110 and 10 - 50 = -40.
    identity(other->matrix);
    attach_segment(s, other);
    EXPECT_EQ(child_segment(parent), older);
    EXPECT_EQ(child_segment(other), s);
    EXPECT_EQ(s->x, 110);
    EXPECT_EQ(s->y, -40);
}

TEST_F(Segments, FindByNameIgnoresCaseAndSearchesInPreOrder) {
    SEGMENT* r = root();
    seg_setname(r, "hand");
    SEGMENT* a = new_seg(r);
    SEGMENT* b = new_seg(r);  // listed before a
    seg_setname(a, "Thumb");
    SEGMENT* deep = new_seg(b);
    seg_setname(deep, "thumb");
    new_seg(deep);  // unnamed segments are skipped
    struct Case {
        const char* query;
        SEGMENT* expect;
    };
    // The visiting order is r, b, deep, a, so deep is found before a although both names match.
    // The queries "thum" and "thumbs" show that the whole name must match, not a prefix.
    const Case cases[] = {
        {"THUMB", deep},  // b's subtree comes first in child-list order
        {"tHuMb", deep}, {"HAND", r}, {"thum", nullptr}, {"thumbs", nullptr}, {"", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(find_segment_by_name(r, c.query), c.expect) << c.query;
    }
    // The search covers only the subtree of the segment it is given, so starting at a finds a
    // itself.
    EXPECT_EQ(find_segment_by_name(a, "THUMB"), a);
}

std::vector<OBJECT*> deleted;
// Only records the object and does not free it; the fixture still owns it and deletes it in
// TearDown.
void record_delete(OBJECT* obj) {
    deleted.push_back(obj);
}

TEST_F(Segments, DeleteReleasesTheSubtreeAndHandsRepsOnlyToTheCallback) {
    SEGMENT* r = root();
    SEGMENT* keep = new_seg(r);
    // Added after keep, so it heads the child list, and deleting it has to move the parent's link
    // on to keep.
    SEGMENT* doomed = new_seg(r);
    SEGMENT* below = new_seg(doomed);
    new_seg(below);
    OBJECT* a = object(1, 1, 1);
    OBJECT* b = object(2, 2, 2);
    seg_setrep(doomed, a);
    seg_setrep(below, b);
    seg_setname(doomed, "doomed");
    int32_t lim[SEG_LIMIT_COUNT]{};
    set_seg_limits(doomed, lim, LIMIT_MAXX);
    // Together with the name, limits and reps, this gives the deleted segment every kind of
    // attached data that the tests use.
    seg_set_load_info(doomed, "x.plg", 1, 1, 1, 0, 0, 0);

    deleted.clear();
    delete_segment(doomed, record_delete);
    EXPECT_EQ(deleted.size(), 2u);
    // Looks each object up instead of comparing positions, so the test does not depend on the
    // order in which the subtree is deleted.
    EXPECT_NE(std::find(deleted.begin(), deleted.end(), a), deleted.end());
    EXPECT_NE(std::find(deleted.begin(), deleted.end(), b), deleted.end());
    EXPECT_EQ(child_segment(r), keep);
    EXPECT_EQ(sibling_segment(keep), nullptr);

    // Without a callback the objects stay allocated and usable (the sanitizer build
    // would report a use after free here otherwise).
    SEGMENT* s = new_seg(r);
    OBJECT* c = object(3, 4, 5);
    seg_setrep(s, c);
    delete_segment(s, nullptr);
    int32_t x = 0, y = 0, z = 0;
    get_vertex_info(c, 0, &x, &y, &z);
    EXPECT_EQ(y, 4);
    EXPECT_EQ(child_segment(r), keep);
}

TEST_F(Segments, NamesAndLoadInformationAreCopies) {
    SEGMENT* s = root();
    char name[] = "index";
    seg_setname(s, name);
    // Changing the caller's buffer after the call must not show in the stored name; a segment that
    // kept the pointer would now read "Xndex".
    name[0] = 'X';
    EXPECT_STREQ(seg_getname(s), "index");
    seg_setname(s, "middle");
    EXPECT_STREQ(seg_getname(s), "middle");
    char file[] = "hand.plg";
    seg_set_load_info(s, file, 1.5f, 2.0f, -3.0f, 10, -20, 30);
    file[0] = 'X';
    float sx, sy, sz;
    int32_t x, y, z;
    EXPECT_STREQ(seg_get_load_info(s, &sx, &sy, &sz, &x, &y, &z), "hand.plg");
    // Exact comparison works because 1.5, 2 and -3 have exact float representations and come back
    // as they were stored.
    EXPECT_EQ(sx, 1.5f);
    EXPECT_EQ(sy, 2.0f);
    EXPECT_EQ(sz, -3.0f);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, -20);
    EXPECT_EQ(z, 30);
}

TEST_F(Segments, SetRepMarksTheSegmentChanged) {
    SEGMENT* s = root();
    // A new segment starts out changed, so that flag has to be cleared before seg_setrep can be
    // seen to set it.
    update_segment(s);
    ASSERT_EQ(s->flags & SEG_CHANGED, 0);
    OBJECT* o = object(0, 0, 0);
    seg_setrep(s, o);
    EXPECT_EQ(seg_getrep(s), o);
    EXPECT_EQ(s->flags & SEG_CHANGED, SEG_CHANGED);
    // The getter returns the address of the segment's own matrix, not a copy, so the pointer is
    // valid only as long as the segment.
    EXPECT_EQ(get_seg_matrix(s), &s->matrix);
}

}  // namespace

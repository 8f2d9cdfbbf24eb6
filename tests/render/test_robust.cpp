// Thousands of random scenes: extreme coordinates, eyes inside objects, near plane 1,
// every orientation and flag. Every point handed to the display must lie inside the
// camera's window; the sanitizer builds check everything else.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "colour/colour.h"
#include "display/glue.h"
#include "display/vga.h"
#include "math/fixed.h"
#include "pc/pc.h"
#include "render/pick.h"
#include "scene_util.h"

using namespace hvr;

namespace {

// A 64-bit xorshift generator. The state must start non-zero, because zero shifted and xored stays
// zero. next() drops the lowest 11 bits and keeps the 32 above them, and the other helpers draw
// from it, so adding or removing a draw changes all the random values that follow.
struct Rng {
    uint64_t s;
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<uint32_t>(s >> 11);
    }
    int32_t any() { return static_cast<int32_t>(next()); }
    int32_t range(int32_t lo, int32_t hi) {  // inclusive
        // The width is taken in 64 bits because hi - lo + 1 can exceed int32: -(1 << 30) to 1 <<
        // 30 spans 2^31 + 1 values. Callers must keep hi >= lo, since hi == lo - 1 would make the
        // modulus zero.
        const uint64_t span = static_cast<uint64_t>(int64_t{hi} - lo + 1);
        return static_cast<int32_t>(lo + static_cast<int64_t>(next() % span));
    }
    bool chance(int percent) { return range(0, 99) < percent; }
    // A coordinate: small, large, or up to +-2^30.
    int32_t coord() {
        switch (range(0, 2)) {
            case 0:
                return range(-5000, 5000);
            case 1:
                return range(-2000000, 2000000);
            default:
                return range(-(1 << 30), 1 << 30);
        }
    }
};

struct Window {
    int32_t left, right, top, bottom;
};

// Shared with the hook below, which has no view argument. The test sets it before each render()
// call.
Window window;
long points_checked = 0;
long outside = 0;
long calls = 0;

// Stands in for the display's polygon hook: checks the outline length and each x, y pair, then
// passes the call on so that drawing still happens. Points on the window's edges count as inside.
// Strays are only counted, and the test reports one total at the end instead of a failure for each
// point.
void checking_render_poly(int n, const int16_t* points, uint16_t color, int32_t key) {
    ++calls;
    EXPECT_GE(n, 1);
    EXPECT_LE(n, render_max_outline);
    for (int k = 0; k < n; ++k) {
        const int16_t x = points[2 * k], y = points[2 * k + 1];
        ++points_checked;
        if (x < window.left || x > window.right || y < window.top || y > window.bottom) {
            ++outside;
        }
    }
    default_render_hooks.render_poly(n, points, color, key);
}

// random_object picks from this table with range(0, 8), so that bound must change with the number
// of entries.
const uint16_t sortings[] = {0,     SORT_CONSTANT, SORT_AVERAGE, 3,     SORT_BY_OBJECT,
                             0x101, 0x102,         0x300,        0x0303};

// Builds an object scattered around the given centre. Corners are drawn at random from the vertex
// list, so a polygon may repeat a vertex, have fewer than three corners, or have more than the 20
// a clip list holds. The caller owns the result and must delete it.
OBJECT* random_object(Rng& r, int32_t cx, int32_t cy, int32_t cz) {
    const int16_t nv = static_cast<int16_t>(r.range(1, 40));
    const int16_t np = static_cast<int16_t>(r.range(1, 20));
    OBJECT* obj = new_obj(nv, np, "random");
    const int32_t spread = r.chance(80) ? r.range(1, 3000) : r.range(1, 1 << 30);
    for (int i = 0; i < nv; ++i) {
        // The sum can leave the int32 range: a centre of 1 << 30 plus an offset of 1 << 30 is
        // 2^31, one past the maximum, so it must wrap explicitly.
        add_vertex(obj, wrap_add32(cx, r.range(-spread, spread)),
                   wrap_add32(cy, r.range(-spread, spread)),
                   wrap_add32(cz, r.range(-spread, spread)));
    }
    for (int i = 0; i < np; ++i) {
        const int16_t n = static_cast<int16_t>(r.chance(80) ? r.range(1, 8) : r.range(9, 26));
        POLY* p = add_poly(obj, static_cast<uint16_t>(r.next()), n);
        for (int k = 0; k < n; ++k) {
            add_point(obj, p, static_cast<int16_t>(r.range(0, nv - 1)));
        }
    }
    compute_obj(obj);
    // The random normals and radius are written after compute_obj, so they replace consistent
    // values with ones that need not match the geometry.
    for (int i = 0; i < np; ++i) {
        if (r.chance(30)) {
            for (int k = 0; k < 3; ++k) {
                obj->polygons[i].world_normal[k] =
                    r.chance(50) ? r.any() : r.range(-0x20000000, 0x20000000);
            }
        }
    }
    if (r.chance(20)) {
        obj->radius = r.chance(50) ? r.any() : r.range(0, 1 << 30);
    }
    obj->flags = static_cast<uint8_t>(r.range(0, 3) == 0 ? r.range(0, 3) : 0);
    set_object_sorting(obj, sortings[r.range(0, 8)]);
    if (r.chance(20)) {
        for (int k = 0; k < 3; ++k) {
            obj->world_sort_point[k] = r.coord();
        }
    }
    return obj;
}

// Makes a camera with its view factors computed, ready for render(). Each lower bound is drawn
// before the upper one that depends on it: the window is at least 2 pixels across each way, and
// yon is never below hither. objs must not be empty.
VIEW random_camera(Rng& r, const std::vector<OBJECT*>& objs) {
    VIEW v;
    v.left = r.range(0, 150);
    v.right = r.range(v.left + 2, 319);
    v.top = r.range(0, 90);
    v.bottom = r.range(v.top + 2, 199);
    const int32_t hw = (v.right - v.left) / 2, hh = (v.bottom - v.top) / 2;
    v.zoom = r.chance(10) ? r.any() : r.range(0x1000, 0x200000);
    v.aspect = r.range(0x4000, 0x20000);
    v.hither = r.chance(50) ? 1 : r.range(1, r.chance(80) ? 100 : 5000);
    v.yon = r.chance(20) ? r.range(v.hither, 0x7FFFFFFF) : r.range(v.hither, 1000000);
    v.flags = static_cast<uint16_t>(r.chance(70) ? r.range(0, 1) : r.range(0, 7));
    v.pan = r.any();
    v.tilt = r.any();
    v.roll = r.chance(50) ? 0 : r.any();
    v.lx = r.coord();
    v.ly = r.coord();
    v.lz = r.coord();
    const OBJECT* o = objs[static_cast<size_t>(r.range(0, static_cast<int32_t>(objs.size()) - 1))];
    const int mode = r.range(0, 9);
    if (mode < 3) {  // eye inside an object
        v.ex = o->world_centre[0];
        v.ey = o->world_centre[1];
        v.ez = o->world_centre[2];
    } else if (mode < 8) {  // eye some way off, looking at an object
        // The eye is placed at the centre minus (dx, dy, dz), so that vector is also the line of
        // sight. The angles are degrees in 16.16 fixed point: dx equal to a positive dz gives a
        // pan of 45 * 65536 = 2949120.
        const int32_t d = r.range(100, 20000);
        const double dx = r.range(-d, d), dy = r.range(-d, d), dz = r.range(-d, d);
        v.ex = wrap_sub32(o->world_centre[0], static_cast<int32_t>(dx));
        v.ey = wrap_sub32(o->world_centre[1], static_cast<int32_t>(dy));
        v.ez = wrap_sub32(o->world_centre[2], static_cast<int32_t>(dz));
        const double deg = 65536.0 * 180.0 / 3.14159265358979;
        v.pan = static_cast<int32_t>(std::atan2(dx, dz) * deg);
        v.tilt = static_cast<int32_t>(std::atan2(dy, std::hypot(dx, dz)) * deg);
    } else {
        v.ex = r.coord();
        v.ey = r.coord();
        v.ez = r.coord();
    }
    const int setup = r.range(0, 9);
    if (setup < 4) {
        compute_view_factors(&v);
    } else {
        v.orientation = static_cast<uint16_t>(r.range(0, 3));
        // Offsets stay below half the window's size. A window 2 pixels wide has hw 1 and gets
        // offset 0.
        v.x_offset = hw > 1 ? r.range(-(hw - 1), hw - 1) : 0;
        v.y_offset = hh > 1 ? r.range(-(hh - 1), hh - 1) : 0;
        initialize_screen_factors(&v);
        // An eye aimed at an object (modes 3 to 7) does not take the matrix path, whose matrix is
        // made from fresh random numbers and would lose the aim.
        if (setup < 8 || (mode >= 3 && mode < 8)) {
            fast_view_factors(&v);
        } else {
            MATRIX m = {};
            make_matrix(m, r.any(), r.any(), r.any(), r.coord(), r.coord(), r.coord());
            matrix_view_factors(&v, m);
        }
    }
    return v;
}

// Turns about half of the polygons toward the eye so that the back-face test passes them.
void face_the_eye(Rng& r, const std::vector<OBJECT*>& objs, const VIEW& v) {
    for (OBJECT* o : objs) {
        for (int i = 0; i < o->npolygons; ++i) {
            if (!r.chance(50)) {
                continue;
            }
            // Needs the view factors already computed, as the eye position is read from row 3 of
            // eye_xform. Differences are taken in double because two int32 coordinates can lie
            // more than an int32 apart.
            const VERTEX* p0 = o->polygons[i].points[0];
            const double d[3] = {double(v.eye_xform[3][0]) - p0->x,
                                 double(v.eye_xform[3][1]) - p0->y,
                                 double(v.eye_xform[3][2]) - p0->z};
            const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            // An eye on the corner gives no direction and would divide by zero, so the normal
            // stays as it was.
            if (len < 1) {
                continue;
            }
            for (int k = 0; k < 3; ++k) {
                // Scales the direction to a length just under 0x20000000: an offset of (0, 0,
                // -1000) becomes (0, 0, -0x1FFFFFFF).
                o->polygons[i].world_normal[k] = static_cast<int32_t>(d[k] / len * 0x1FFFFFFF);
            }
        }
    }
}

TEST(RenderRobustness, RandomScenesStayInsideTheWindow) {
    pc_reset();
    scene::ensure_renderer();
    enter_graphics();
    render_hooks.render_poly = checking_render_poly;
    Rng r{0x9E3779B97F4A7C15ull};
    long drawn = 0;
    for (int s = 0; s < 6000; ++s) {
        std::vector<OBJECT*> objs;
        OBJLIST list;
        const int32_t cx = r.coord(), cy = r.coord(), cz = r.coord();
        const int nobj = r.range(1, 6);
        for (int i = 0; i < nobj; ++i) {
            OBJECT* o = random_object(r, r.chance(50) ? cx : r.coord(), cy, cz);
            objs.push_back(o);
            add_to_objlist(&list, o);
        }
        VIEW v = random_camera(r, objs);
        face_the_eye(r, objs, v);
        window = {v.left, v.right, v.top, v.bottom};
        clear_display(s % 3);
        set_drawpage(s % 3);
        render(&list, &v);
        drawn += npols;
        for (int k = 0; k < 4; ++k) {
            // Picks may fall outside the 320 by 200 screen, and a null result is accepted. They
            // must come before the objects are deleted.
            int16_t pn = 0, vn = 0;
            OBJECT* hit = where_screen_pt(&pn, &vn, static_cast<int16_t>(r.range(-5, 330)),
                                          static_cast<int16_t>(r.range(-5, 210)));
            if (hit != nullptr) {
                EXPECT_GE(pn, 0);
                EXPECT_LT(pn, hit->npolygons);
                EXPECT_GE(vn, 0);
            }
        }
        for (OBJECT* o : objs) {
            // Unlinked before deletion, so the list never holds a pointer to a freed object.
            remove_from_objlist(&list, o);
            delete_obj(o);
        }
        npols = 0;  // the records pointed into objects that are gone
    }
    // The hooks are global, so they are put back for tests that run later in the same process.
    render_hooks = default_render_hooks;
    EXPECT_EQ(outside, 0) << "of " << points_checked << " points";
    // Without this, scenes that drew nothing would pass the window check with no points tested.
    EXPECT_GT(drawn, 1000);  // the scenes do draw
    RecordProperty("polygons_drawn", static_cast<int>(drawn));
}

}  // namespace

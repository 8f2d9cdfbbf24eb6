// Small fixtures for the renderer tests: exact cameras, hand-built objects and a recorder
// that stands in for the display and colour hooks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "math/tables.h"
#include "objects/objects.h"
#include "render/hooks.h"
#include "render/render.h"
#include "render/view.h"

using namespace hvr;

namespace scene {

// A camera at eye looking along +Z with an exact identity rotation (2^29 on the diagonal),
// so that view coordinates are plain differences from the eye.
inline VIEW exact_camera(int32_t ex, int32_t ey, int32_t ez, int32_t zoom = 0x10000,
                         int32_t aspect = 0x10000) {
    VIEW v;
    v.left = 0;
    v.right = 319;
    v.top = 0;
    v.bottom = 199;
    v.zoom = zoom;
    v.aspect = aspect;
    v.hither = 10;
    v.yon = 1000000;
    v.lx = 1000;
    v.ly = 15000;
    v.lz = -5000;
    initialize_screen_factors(&v);
    MATRIX m = {{0x20000000, 0, 0}, {0, 0x20000000, 0}, {0, 0, 0x20000000}, {0, 0, 0}};
    // view = R.(p - E) = R.p - E for R = I.
    m[3][0] = -ex;
    m[3][1] = -ey;
    m[3][2] = -ez;
    matrix_view_factors(&v, m);
    return v;
}

struct Point {
    int32_t x, y, z;
};

// An object of one polygon per corner list; every polygon's normal is set to face the
// eye at the origin side (-Z) unless given.
inline OBJECT* make_object(const std::vector<Point>& vertices,
                           const std::vector<std::vector<int16_t>>& polygons,
                           uint16_t color = 0x0005, uint16_t sorting = 0) {
    OBJECT* obj = new_obj(static_cast<int16_t>(vertices.size()),
                          static_cast<int16_t>(polygons.size()), "test");
    for (const Point& p : vertices) {
        add_vertex(obj, p.x, p.y, p.z);
    }
    for (const auto& corners : polygons) {
        POLY* poly = add_poly(obj, color, static_cast<int16_t>(corners.size()));
        for (int16_t c : corners) {
            add_point(obj, poly, c);
        }
    }
    compute_obj(obj);
    for (int16_t i = 0; i < obj->npolygons; ++i) {
        obj->polygons[i].world_normal[0] = 0;
        obj->polygons[i].world_normal[1] = 0;
        obj->polygons[i].world_normal[2] = -0x20000000;
    }
    set_object_sorting(obj, sorting);
    return obj;
}

// A unit (SORT_BY_OBJECT) of n small triangles with corners of their own, in rows of
// 35, the i-th at depth z0 + i; its sort point at depth z0.
inline OBJECT* triangle_unit(int n, int32_t z0, uint16_t color) {
    std::vector<Point> verts;
    std::vector<std::vector<int16_t>> polys;
    for (int i = 0; i < n; ++i) {
        const int32_t x = -700 + (i % 35) * 40, y = -450 + (i / 35) * 50;
        const int32_t z = z0 + i;
        verts.push_back({x, y, z});
        verts.push_back({x + 20, y, z});
        verts.push_back({x, y + 20, z});
        polys.push_back({static_cast<int16_t>(3 * i), static_cast<int16_t>(3 * i + 1),
                         static_cast<int16_t>(3 * i + 2)});
    }
    OBJECT* unit = make_object(verts, polys, color, SORT_BY_OBJECT);
    unit->world_sort_point[2] = z0;
    return unit;
}

struct Call {
    int count = 0;
    std::vector<int16_t> points;  // x, y pairs
    uint16_t color = 0;
    int32_t key = 0;
};

// Records what render() hands to the display; colours are the colour word itself.
struct Recorder {
    std::vector<std::string> log;
    std::vector<Call> calls;
    std::vector<const POLY*> colored;  // every polygon the colour hook was asked about
};

inline Recorder* active_recorder = nullptr;

inline void record_setup() {
    active_recorder->log.push_back("setup");
}
inline void record_reset() {
    active_recorder->log.push_back("reset");
}
inline void record_poly(int n, const int16_t* points, uint16_t color, int32_t key) {
    Call c;
    c.count = n;
    c.points.assign(points, points + 2 * n);
    c.color = color;
    c.key = key;
    active_recorder->calls.push_back(c);
    active_recorder->log.push_back("poly");
}
inline uint16_t record_color(const POLY* p, uint16_t color, int32_t) {
    active_recorder->colored.push_back(p);
    return color;
}

// Installs the recorder for the lifetime of this object.
struct RecordingHooks {
    Recorder rec;
    explicit RecordingHooks() {
        active_recorder = &rec;
        render_hooks = RENDER_HOOKS{record_setup, record_poly, record_reset, record_color};
    }
    ~RecordingHooks() {
        render_hooks = default_render_hooks;
        active_recorder = nullptr;
    }
};

// An allocator for the renderer that gives allocations_left blocks and then fails, and
// counts what is given back (saying so on standard error when print_releases is set).
inline int allocations_left = 0;
inline int releases = 0;
inline bool print_releases = false;

inline void* failing_allocate(size_t count, size_t size) {
    if (allocations_left-- <= 0) {
        return nullptr;
    }
    return default_render_allocator.allocate(count, size);
}

inline void counting_release(void* p) {
    ++releases;
    if (print_releases) {
        std::fprintf(stderr, "released %d\n", releases);
    }
    default_render_allocator.release(p);
}

// The renderer's memory, set up once per test program.
inline void ensure_renderer() {
    static bool done = false;
    if (!done) {
        setup_render();
        done = true;
    }
}

inline VISPOLY* listed(int i) {
    return static_cast<VISPOLY*>(vispolys[i].ref);
}

// A test that owns the objects it makes and renders them with the recorder.
class RecordedRender : public ::testing::Test {
  protected:
    void SetUp() override { ensure_renderer(); }
    void TearDown() override {
        for (OBJECT* o : objects_) {
            delete_obj(o);
        }
    }
    OBJECT* keep(OBJECT* o) {
        objects_.push_back(o);
        return o;
    }
    // Renders the objects (objs[0] first in the list) and returns what reached the hooks.
    Recorder draw(VIEW* v, std::vector<OBJECT*> objs) {
        OBJLIST list;
        for (auto it = objs.rbegin(); it != objs.rend(); ++it) {
            add_to_objlist(&list, *it);
        }
        RecordingHooks hooks;
        render(&list, v);
        while (list.first != nullptr) {
            remove_from_objlist(&list, list.first);
        }
        return hooks.rec;
    }
    std::vector<OBJECT*> objects_;
};

}  // namespace scene

// Test helper: builds an object from a vertex list and polygons given as corner numbers.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "objects/objects.h"

using namespace hvr;

// Builds small objects for the tests by allocating exactly the needed capacity, then adding the
// vertices, and then each polygon with its corners. Corner numbers are indices into the vertex
// list, so the vertices go in first. The caller owns the result and frees it with delete_obj; it
// is null if new_obj fails.
struct PolyCorners {
    uint16_t color;
    std::vector<int16_t> corners;
};

inline OBJECT* build_object(const std::vector<std::array<int32_t, 3>>& vertices,
                            const std::vector<PolyCorners>& polys, const char* name = "test") {
    OBJECT* obj =
        new_obj(static_cast<int16_t>(vertices.size()), static_cast<int16_t>(polys.size()), name);
    if (obj == nullptr) {
        return nullptr;
    }
    for (const auto& v : vertices) {
        add_vertex(obj, v[0], v[1], v[2]);
    }
    for (const auto& p : polys) {
        POLY* poly = add_poly(obj, p.color, static_cast<int16_t>(p.corners.size()));
        for (const int16_t c : p.corners) {
            add_point(obj, poly, c);
        }
    }
    return obj;
}

// The cube from -10 to 10 on every axis, six outward-facing squares.
inline OBJECT* build_cube() {
    // Corner order decides which way a face points. For face 0, (p2 - p0) x (p1 - p0) = (20, 20,
    // 0) x (20, 0, 0) = (0, 0, -400), which is outward at z = -10.
    return build_object({{-10, -10, -10},
                         {10, -10, -10},
                         {10, 10, -10},
                         {-10, 10, -10},
                         {-10, -10, 10},
                         {10, -10, 10},
                         {10, 10, 10},
                         {-10, 10, 10}},
                        {{1, {0, 1, 2, 3}},
                         {2, {4, 7, 6, 5}},
                         {3, {0, 4, 5, 1}},
                         {4, {3, 2, 6, 7}},
                         {5, {0, 3, 7, 4}},
                         {6, {1, 5, 6, 2}}},
                        "cube");
}

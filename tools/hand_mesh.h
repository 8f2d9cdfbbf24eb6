// Building blocks of the hand model: convex parts made of rings of points around the
// y axis, turned into kernel objects whose every polygon is seen from outside.
#pragma once

#include <cstdint>
#include <vector>

#include "objects/objects.h"

using namespace hvr;

struct Point3 {
    double x{0}, y{0}, z{0};
};

struct Face {
    std::vector<int> corners;
    uint16_t color{0};
};

struct Mesh {
    std::vector<Point3> points;
    std::vector<Face> faces;
};

// A ring of n points at height y: a superellipse of half-widths rx (x) and rz (z) with
// exponent p (2 is an ellipse, larger is squarer). The first point lies at angle
// start (radians, from +x toward +z). Returns the index of its first point.
int add_ring(Mesh& m, int n, double y, double rx, double rz, double p, double start);

// Quads between two rings of n points each.
void join_rings(Mesh& m, int a, int b, int n, uint16_t color);
// One polygon over a flat ring, or a fan from a point (for a ring that is not flat).
void cap_ring(Mesh& m, int ring, int n, uint16_t color);
void fan_ring(Mesh& m, int ring, int n, const Point3& apex, uint16_t color);

// Sets every face's corner order so that the outside of the (convex) part is the visible
// side: its normal (p2 - p0) x (p1 - p0) points away from the part's centre.
void orient_outwards(Mesh& m);

// The kernel object of a mesh (coordinates rounded), with normals and bounds computed.
OBJECT* mesh_object(const Mesh& m, const char* name);

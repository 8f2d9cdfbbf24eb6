// Rings, caps and fans of the hand's parts, and their conversion to kernel objects.
#include "tools/hand_mesh.h"

#include <algorithm>
#include <cmath>

using namespace hvr;

namespace {

// std::pow gives NaN for a negative base with a fractional exponent, so the magnitude is raised
// and the sign put back.
double signed_power(double v, double e) {
    return v < 0 ? -std::pow(-v, e) : std::pow(v, e);
}

// Plain mean of the indexed points; idx must not be empty, or the division by n yields NaN.
Point3 centre_of(const Mesh& m, const std::vector<int>& idx) {
    Point3 c;
    for (int i : idx) {
        c.x += m.points[i].x;
        c.y += m.points[i].y;
        c.z += m.points[i].z;
    }
    const double n = static_cast<double>(idx.size());
    return {c.x / n, c.y / n, c.z / n};
}

}  // namespace

// The n points are appended consecutively, so the returned index alone lets the functions below
// address the ring as first to first + n - 1.
int add_ring(Mesh& m, int n, double y, double rx, double rz, double p, double start) {
    const int first = static_cast<int>(m.points.size());
    const double pi = std::acos(-1.0);
    for (int j = 0; j < n; j++) {
        const double a = start + 2 * pi * j / n;
        // With p = 2 the exponent is 1, a true ellipse; with p = 4 it is 0.5, so at 45 degrees
        // 0.707 becomes 0.841 and the corner bulges outwards.
        m.points.push_back(
            {rx * signed_power(std::cos(a), 2 / p), y, rz * signed_power(std::sin(a), 2 / p)});
    }
    return first;
}

void join_rings(Mesh& m, int a, int b, int n, uint16_t color) {
    for (int j = 0; j < n; j++) {
        // Wraps the last quad back to the start: with n = 8, j = 7 gives k = 0.
        const int k = (j + 1) % n;
        m.faces.push_back({{a + j, a + k, b + k, b + j}, color});
    }
}

void cap_ring(Mesh& m, int ring, int n, uint16_t color) {
    Face f{{}, color};
    for (int j = 0; j < n; j++) {
        f.corners.push_back(ring + j);
    }
    m.faces.push_back(f);
}

void fan_ring(Mesh& m, int ring, int n, const Point3& apex, uint16_t color) {
    const int a = static_cast<int>(m.points.size());
    m.points.push_back(apex);
    for (int j = 0; j < n; j++) {
        m.faces.push_back({{ring + j, ring + (j + 1) % n, a}, color});
    }
}

void orient_outwards(Mesh& m) {
    std::vector<int> all(m.points.size());
    for (size_t i = 0; i < all.size(); i++) {
        all[i] = static_cast<int>(i);
    }
    // The mean of all points lies inside a convex part, so call this once the part is complete and
    // holds nothing else.
    const Point3 c = centre_of(m, all);
    for (Face& f : m.faces) {
        // Newell's normal is the right-handed one, the opposite of the kernel's.
        Point3 n;
        // Summing over every edge gives a usable normal even when the first three corners are
        // collinear or the face is not quite flat.
        const size_t k = f.corners.size();
        for (size_t i = 0; i < k; i++) {
            const Point3& p = m.points[f.corners[i]];
            const Point3& q = m.points[f.corners[(i + 1) % k]];
            n.x += (p.y - q.y) * (p.z + q.z);
            n.y += (p.z - q.z) * (p.x + q.x);
            n.z += (p.x - q.x) * (p.y + q.y);
        }
        const Point3 fc = centre_of(m, f.corners);
        const double out = n.x * (fc.x - c.x) + n.y * (fc.y - c.y) + n.z * (fc.z - c.z);
        // An outward right-handed normal means the kernel's points inwards, so the corners are
        // reversed; at exactly zero the order stays.
        if (out > 0) {
            std::reverse(f.corners.begin(), f.corners.end());
        }
    }
}

// Point and face counts and corner indices are narrowed to 16 bits, so a mesh must stay within
// 32767 of each.
OBJECT* mesh_object(const Mesh& m, const char* name) {
    OBJECT* obj =
        new_obj(static_cast<int16_t>(m.points.size()), static_cast<int16_t>(m.faces.size()), name);
    if (obj == nullptr) {
        return nullptr;
    }
    // Vertices are added in mesh order because the faces refer to them by index.
    for (const Point3& p : m.points) {
        add_vertex(obj, static_cast<int32_t>(std::lround(p.x)),
                   static_cast<int32_t>(std::lround(p.y)), static_cast<int32_t>(std::lround(p.z)));
    }
    for (const Face& f : m.faces) {
        POLY* poly = add_poly(obj, f.color, static_cast<int16_t>(f.corners.size()));
        for (int c : f.corners) {
            add_point(obj, poly, static_cast<int16_t>(c));
        }
    }
    compute_obj(obj);
    return obj;
}

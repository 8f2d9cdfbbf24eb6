// Makes two of the renderer's benchmark scenes (bench/scenes/) as PLG files:
//
//   make_bench_scenes <folder>     writes ground.plg and field.plg there
//
// ground.plg: one object, a 32 x 32 grid of small quads (sharing their corners) in a plane
// that the viewer's camera sees at 30 degrees, its far edge up and its near corners beyond
// the window: many small polygons, some clipped, as a floor is seen.
// field.plg: sixty low-polygon spheres, each its own object, spread through the view at
// different depths: the renderer's cost per object (its visibility test, the reset of its
// vertices, its polygons' list entries) next to the polygons' own.
//
// Every coordinate is a whole number, written as one, so that the files are the same on
// every machine; the corners of each polygon run so that the normal of its first three,
// (p2 - p0) x (p1 - p0), points out of its visible side.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct point {
    long x;
    long y;
    long z;
};

struct polygon {
    unsigned colour;
    std::vector<int> corners;
};

struct object {
    std::string name;
    std::vector<point> vertices;
    std::vector<polygon> polygons;
};

// (p2 - p0) x (p1 - p0), dotted with `toward`: positive when the normal points that way.
double facing(const object& obj, const polygon& p, double tx, double ty, double tz) {
    const point& a = obj.vertices[static_cast<size_t>(p.corners[0])];
    const point& b = obj.vertices[static_cast<size_t>(p.corners[1])];
    const point& c = obj.vertices[static_cast<size_t>(p.corners[2])];
    const double ux = static_cast<double>(c.x - a.x), uy = static_cast<double>(c.y - a.y),
                 uz = static_cast<double>(c.z - a.z);
    const double vx = static_cast<double>(b.x - a.x), vy = static_cast<double>(b.y - a.y),
                 vz = static_cast<double>(b.z - a.z);
    return (uy * vz - uz * vy) * tx + (uz * vx - ux * vz) * ty + (ux * vy - uy * vx) * tz;
}

bool write_objects(const std::string& path, const char* comment,
                   const std::vector<object>& objects) {
    FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr) {
        std::fprintf(stderr, "make_bench_scenes: cannot write %s\n", path.c_str());
        return false;
    }
    std::fprintf(out, "%s", comment);
    for (const object& obj : objects) {
        std::fprintf(out, "\n%s %zu %zu\n", obj.name.c_str(), obj.vertices.size(),
                     obj.polygons.size());
        for (const point& v : obj.vertices) {
            std::fprintf(out, "%ld %ld %ld\n", v.x, v.y, v.z);
        }
        for (const polygon& p : obj.polygons) {
            std::fprintf(out, "0x%04X %zu", p.colour, p.corners.size());
            for (int k : p.corners) {
                std::fprintf(out, " %d", k);
            }
            std::fprintf(out, "\n");
        }
    }
    return std::fclose(out) == 0;
}

// The ground: u across (world x), v along the plane, which rises 30 degrees from the view
// axis (v = 1 is y + 1/2, z + sqrt(3)/2). Quads alternate two lit hues as a chequerboard.
object ground() {
    constexpr int cells = 32;
    constexpr long step = 75;
    constexpr long half = cells * step / 2;
    object obj{"ground", {}, {}};
    for (int j = 0; j <= cells; ++j) {
        const long v = j * step - half;
        for (int i = 0; i <= cells; ++i) {
            const long u = i * step - half;
            obj.vertices.push_back(
                point{u, v / 2, std::lround(static_cast<double>(v) * 0.8660254037844386)});
        }
    }
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            const int a = j * (cells + 1) + i;
            // Counter-clockwise as the eye sees it: along u, then along v.
            obj.polygons.push_back(polygon{(i + j) % 2 == 0 ? 0x12C0u : 0x16C0u,
                                           {a, a + 1, a + cells + 2, a + cells + 1}});
        }
    }
    return obj;
}

// A sphere of `stacks` bands and `slices` segments round the y axis, centre c, radius r:
// triangles at the poles, quads between.
object sphere(const std::string& name, point c, double r, int stacks, int slices, unsigned colour) {
    constexpr double pi = 3.14159265358979323846;
    object obj{name, {}, {}};
    obj.vertices.push_back(point{c.x, c.y + std::lround(r), c.z});
    for (int s = 1; s < stacks; ++s) {
        const double theta = pi * s / stacks;
        for (int t = 0; t < slices; ++t) {
            const double phi = 2 * pi * t / slices;
            obj.vertices.push_back(point{c.x + std::lround(r * std::sin(theta) * std::cos(phi)),
                                         c.y + std::lround(r * std::cos(theta)),
                                         c.z + std::lround(r * std::sin(theta) * std::sin(phi))});
        }
    }
    obj.vertices.push_back(point{c.x, c.y - std::lround(r), c.z});
    const int bottom = static_cast<int>(obj.vertices.size()) - 1;
    const auto ring = [&](int s, int t) { return 1 + (s - 1) * slices + (t % slices); };
    for (int t = 0; t < slices; ++t) {
        obj.polygons.push_back(polygon{colour, {0, ring(1, t), ring(1, t + 1)}});
        for (int s = 1; s + 1 < stacks; ++s) {
            obj.polygons.push_back(
                polygon{colour, {ring(s, t), ring(s + 1, t), ring(s + 1, t + 1), ring(s, t + 1)}});
        }
        obj.polygons.push_back(
            polygon{colour, {bottom, ring(stacks - 1, t + 1), ring(stacks - 1, t)}});
    }
    // Each polygon turned to face out of the sphere.
    for (polygon& p : obj.polygons) {
        const point& a = obj.vertices[static_cast<size_t>(p.corners[0])];
        if (facing(obj, p, static_cast<double>(a.x - c.x), static_cast<double>(a.y - c.y),
                   static_cast<double>(a.z - c.z)) < 0) {
            std::vector<int> reversed(p.corners.rbegin(), p.corners.rend());
            p.corners = reversed;
        }
    }
    return obj;
}

// Sixty spheres on a jittered 10 x 6 grid of screen positions, each at a depth of its own
// between 8,500 and 12,500 from the eye, placed so that it projects to that position.
std::vector<object> field() {
    std::vector<object> objects;
    uint32_t seed = 12345;
    const auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<uint32_t>(range));
    };
    for (int k = 0; k < 60; ++k) {
        const int column = k % 10;
        const int row = k / 10;
        const long px = -144 + 32 * column + next(17) - 8;
        const long py = -75 + 30 * row + next(13) - 6;
        const long depth = 8500 + next(4001);
        const point centre{px * depth / 1440, py * depth / 1152, depth - 10000};
        const unsigned colour = 0x1000u | (static_cast<unsigned>(1 + k % 15) << 8) | 0xC0u;
        char name[16];
        std::snprintf(name, sizeof name, "ball%02d", k);
        objects.push_back(sphere(name, centre, 110.0, 4, 8, colour));
    }
    return objects;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_bench_scenes <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const bool ok =
        write_objects(folder + "/ground.plg",
                      "# A ground of 32 x 32 quads of edge 75 sharing their corners, rising 30\n"
                      "# degrees from the view axis, centre at the origin; two lit hues as a\n"
                      "# chequerboard. Made by tools/make_bench_scenes.\n",
                      {ground()}) &&
        write_objects(folder + "/field.plg",
                      "# Sixty spheres of radius 110 (4 stacks x 8 slices: 32 polygons, 26\n"
                      "# vertices), each its own object, spread through the view at depths of\n"
                      "# 8,500 to 12,500. Made by tools/make_bench_scenes.\n",
                      field());
    return ok ? 0 : 1;
}

// Small helpers for the file tests: text as a readable stream, a stream's text, and a
// loaded object's vertices and polygons as plain values.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "objects/objects.h"

// A temporary stream holding text, positioned at its start (closed by the caller).

using namespace hvr;

inline FILE* stream_of(const std::string& text) {
    FILE* f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    return f;
}

// Everything written to f so far; f is left at its end.
inline std::string text_of(FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string s;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) {
        s.append(buf, n);
    }
    return s;
}

struct Vertex {
    int32_t x, y, z;
    bool operator==(const Vertex&) const = default;
};

struct Polygon {
    uint16_t color;
    std::vector<int> corners;
    bool operator==(const Polygon&) const = default;
};

inline std::vector<Vertex> world_vertices(const OBJECT* o) {
    std::vector<Vertex> v;
    for (int i = 0; i < o->nvertices; i++) {
        v.push_back({o->vertices[i].x, o->vertices[i].y, o->vertices[i].z});
    }
    return v;
}

inline std::vector<Polygon> polygons_of(const OBJECT* o) {
    std::vector<Polygon> p;
    for (int i = 0; i < o->npolygons; i++) {
        Polygon q{o->polygons[i].color, {}};
        for (int k = 0; k < o->polygons[i].npoints; k++) {
            q.corners.push_back(static_cast<int>(o->polygons[i].points[k] - o->vertices));
        }
        p.push_back(q);
    }
    return p;
}

// Makes the project's hand model: a right hand of sixteen jointed segments (palm, a thumb
// and four fingers of three segments each), built with the kernel's object and segment
// operations and written as PLG files (save_plg), a figure file and a colour map.
//
//   make_hand <folder>     writes hand.fig, hand.map and one PLG file per part there
//
// Frame of the model: x to the right, y up, z away from the viewer. The hand is seen from
// the back (the viewer's camera looks along +z), fingers up, so the thumb of this right
// hand is on the left. Fingers curl toward the palm, which faces +z: flexion is a positive
// rotation about a segment's x axis.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/files.h"
#include "math/fixed.h"
#include "math/tables.h"
#include "segments/segments.h"
#include "tools/hand_mesh.h"

using namespace hvr;

namespace {

// Colour words: lit surfaces (type 1) of hue 4, the skin ramp, and hue 3 for the nails.
constexpr uint16_t SKIN = 0x14FF;
constexpr uint16_t NAIL = 0x13FF;
// The colour map names the same words, entry 0 skin and entry 1 nail, so that a PLG file
// edited to use the marked colours 0x8000 and 0x8001 takes the hand's colours.
const uint16_t colour_map[] = {SKIN, NAIL};

constexpr double PI = 3.14159265358979323846;
constexpr int SIDES = 8;  // points around a finger

int32_t degrees(double d) {
    return trunc_to_int32(d * 65536.0);
}

struct Part {
    SEGMENT* seg{nullptr};
    std::string file;
};
std::vector<Part> parts;

// A finger segment of length len along +y: radius r0 at its base, r1 at its end; a tip
// segment ends in a rounded cap with a nail on its back (-z) side.
Mesh finger_mesh(double len, double r0, double r1, bool tip) {
    Mesh m;
    const double flat = 0.85;         // fingers are a little flatter front to back
    const double start = PI / SIDES;  // faces centred on the axes: one faces -z
    const int nail_face = 5;          // the face centred on -z (angle 3/2 pi)
    std::vector<int> rings;
    rings.push_back(add_ring(m, SIDES, -0.3 * r0, 0.9 * r0, 0.9 * r0 * flat, 2, start));
    rings.push_back(add_ring(m, SIDES, 0.12 * len, r0, r0 * flat, 2, start));
    if (!tip) {
        rings.push_back(add_ring(m, SIDES, len, r1, r1 * flat, 2, start));
    } else {
        const double rm = (r0 + r1) / 2;
        rings.push_back(add_ring(m, SIDES, 0.45 * len, rm, rm * flat, 2, start));
        rings.push_back(add_ring(m, SIDES, len - 0.9 * r1, r1, r1 * flat, 2, start));
        rings.push_back(add_ring(m, SIDES, len - 0.35 * r1, 0.72 * r1, 0.72 * r1 * flat, 2, start));
    }
    cap_ring(m, rings.front(), SIDES, SKIN);
    for (size_t i = 0; i + 1 < rings.size(); i++) {
        const size_t first = m.faces.size();
        join_rings(m, rings[i], rings[i + 1], SIDES, SKIN);
        if (tip && i >= 2) {
            m.faces[first + nail_face].color = NAIL;
        }
    }
    if (!tip) {
        cap_ring(m, rings.back(), SIDES, SKIN);
    } else {
        fan_ring(m, rings.back(), SIDES, {0, len, 0}, SKIN);
    }
    orient_outwards(m);
    return m;
}

// The palm from the wrist (y = 0) to the knuckles, a rounded slab whose top arches.
Mesh palm_mesh() {
    Mesh m;
    const int n = 16;
    const double p = 2.3;
    struct Level {
        double y, w, t;
    };
    const Level levels[] = {
        {0, 235, 92},
        {130, 318, 110},
        {400, 370, 118},
        {660, 385, 108},
    };
    std::vector<int> rings;
    for (const Level& l : levels) {
        rings.push_back(add_ring(m, n, l.y, l.w, l.t, p, PI / n));
    }
    // Top ring: its height follows the knuckle arch, highest behind the middle finger.
    const int top = add_ring(m, n, 0, 380, 88, p, PI / n);
    for (int j = 0; j < n; j++) {
        Point3& q = m.points[top + j];
        const double u = (q.x + 60) / 420;
        q.y = 815 - 105 * u * u;
    }
    cap_ring(m, rings.front(), n, SKIN);
    for (size_t i = 0; i + 1 < rings.size(); i++) {
        join_rings(m, rings[i], rings[i + 1], n, SKIN);
    }
    // Triangles between the last flat ring and the arched one keep every face flat.
    for (int j = 0; j < n; j++) {
        const int k = (j + 1) % n;
        const int a = rings.back();
        m.faces.push_back({{a + j, a + k, top + k}, SKIN});
        m.faces.push_back({{a + j, top + k, top + j}, SKIN});
    }
    fan_ring(m, top, n, {-20, 815, 0}, SKIN);
    orient_outwards(m);
    return m;
}

SEGMENT* add_part(SEGMENT* parent, const char* name, const Mesh& mesh) {
    SEGMENT* s = new_seg(parent);
    OBJECT* obj = mesh_object(mesh, name);
    if (s == nullptr || obj == nullptr) {
        std::fprintf(stderr, "make_hand: out of memory\n");
        std::exit(1);
    }
    seg_setname(s, name);
    seg_setrep(s, obj);
    const std::string file = std::string(name) + ".plg";
    seg_set_load_info(s, file.c_str(), 1, 1, 1, 0, 0, 0);
    parts.push_back({s, file});
    return s;
}

void limit_rotation(SEGMENT* s, double minrx, double maxrx, double minry, double maxry,
                    double minrz, double maxrz) {
    int32_t v[SEG_LIMIT_COUNT]{};
    v[LIM_MINRX] = degrees(minrx);
    v[LIM_MAXRX] = degrees(maxrx);
    v[LIM_MINRY] = degrees(minry);
    v[LIM_MAXRY] = degrees(maxry);
    v[LIM_MINRZ] = degrees(minrz);
    v[LIM_MAXRZ] = degrees(maxrz);
    set_seg_limits(
        s, v, LIMIT_MINRX | LIMIT_MAXRX | LIMIT_MINRY | LIMIT_MAXRY | LIMIT_MINRZ | LIMIT_MAXRZ);
}

struct Digit {
    const char* name;
    double base[3];  // joint with the palm, in the palm's frame
    double len[3];   // segment lengths, base to tip
    double r0, r1;   // radius at the base and at the tip
    double spread;   // rotation about z at rest (positive leans left)
    double twist;    // rotation about the digit's own axis at rest (thumb only)
    double curl[3];  // flexion at rest
};

// A thumb or finger: three segments, base to tip, each the child of the one before.
void add_digit(SEGMENT* palm, const Digit& d, bool thumb, SEGMENT* out[3]) {
    SEGMENT* parent = palm;
    for (int i = 0; i < 3; i++) {
        const double r0 = d.r0 + (d.r1 - d.r0) * i / 3.0;
        const double r1 = d.r0 + (d.r1 - d.r0) * (i + 1) / 3.0;
        const std::string name = std::string(d.name) + std::to_string(i + 1);
        SEGMENT* s = add_part(parent, name.c_str(), finger_mesh(d.len[i], r0, r1, i == 2));
        if (i == 0) {
            if (thumb) {
                limit_rotation(s, -15, 60, -75, 0, 10, 70);
            } else {
                limit_rotation(s, -20, 90, 0, 0, -20, 20);
            }
            abs_move_segment(s, static_cast<int32_t>(d.base[0]), static_cast<int32_t>(d.base[1]),
                             static_cast<int32_t>(d.base[2]));
            abs_rot_segment(s, degrees(d.curl[0]), degrees(d.twist), degrees(d.spread));
        } else {
            if (thumb) {
                limit_rotation(s, 0, i == 1 ? 60 : 80, 0, 0, 0, 0);
            } else {
                limit_rotation(s, 0, i == 1 ? 100 : 80, 0, 0, 0, 0);
            }
            abs_move_segment(s, 0, static_cast<int32_t>(d.len[i - 1]), 0);
            abs_rot_segment(s, degrees(d.curl[i]), 0, 0);
        }
        out[i] = s;
        parent = s;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_hand <folder>\n");
        return 2;
    }
    const std::string dir = argv[1];
    fill_sine();

    SEGMENT* palm = add_part(nullptr, "palm", palm_mesh());
    limit_rotation(palm, -70, 70, -80, 80, -25, 35);

    const Digit thumb{"thumb", {-300, 170, 30}, {260, 220, 185}, 100, 72, 40, -50, {10, 12, 10}};
    const Digit fingers[4] = {
        {"index", {-268, 780, 0}, {325, 215, 175}, 80, 64, 4, 0, {6, 8, 5}},
        {"middle", {-88, 815, 0}, {360, 240, 190}, 84, 67, 0, 0, {6, 8, 5}},
        {"ring", {92, 800, 0}, {335, 225, 180}, 78, 62, -4, 0, {7, 9, 6}},
        {"little", {260, 735, 0}, {260, 175, 155}, 66, 52, -9, 0, {8, 10, 6}},
    };
    SEGMENT* t[3];
    add_digit(palm, thumb, true, t);
    SEGMENT* f[4][3];
    for (int i = 0; i < 4; i++) {
        add_digit(palm, fingers[i], false, f[i]);
    }

    // Centre the whole hand on the origin: place it, measure, move the palm.
    update_segment(palm);
    double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
    int polygons = 0;
    for (const Part& p : parts) {
        const OBJECT* o = seg_getrep(p.seg);
        polygons += o->npolygons;
        for (int i = 0; i < o->nvertices; i++) {
            const double v[3] = {double(o->vertices[i].x), double(o->vertices[i].y),
                                 double(o->vertices[i].z)};
            for (int k = 0; k < 3; k++) {
                lo[k] = std::min(lo[k], v[k]);
                hi[k] = std::max(hi[k], v[k]);
            }
        }
    }
    const int32_t cx = static_cast<int32_t>(std::lround((lo[0] + hi[0]) / 2 / 10) * 10);
    const int32_t cy = static_cast<int32_t>(std::lround((lo[1] + hi[1]) / 2 / 10) * 10);
    abs_move_segment(palm, -cx, -cy, 0);

    // Each part is saved in its own segment's frame: world copies reset to object copies.
    MATRIX unit;
    identity(unit);
    for (const Part& p : parts) {
        apply_matrix(seg_getrep(p.seg), unit);
        FILE* out = std::fopen((dir + "/" + p.file).c_str(), "w");
        if (out == nullptr) {
            std::fprintf(stderr, "make_hand: cannot write %s/%s\n", dir.c_str(), p.file.c_str());
            return 1;
        }
        save_plg(seg_getrep(p.seg), out);
        std::fclose(out);
    }

    FILE* map = std::fopen((dir + "/hand.map").c_str(), "w");
    if (map == nullptr) {
        std::fprintf(stderr, "make_hand: cannot write %s/hand.map\n", dir.c_str());
        return 1;
    }
    for (uint16_t c : colour_map) {
        std::fprintf(map, "0x%04X\n", c);
    }
    std::fclose(map);

    // The viewer's fourteen slots. Slot 2 is the palm, which the f and F keys move.
    SEGMENT* slots[14] = {t[0],    t[1],    palm,    f[0][0], f[0][1], f[0][2], f[1][0],
                          f[1][1], f[1][2], f[2][0], f[2][1], f[2][2], f[3][0], f[3][1]};
    FILE* fig = std::fopen((dir + "/hand.fig").c_str(), "w");
    if (fig == nullptr) {
        std::fprintf(stderr, "make_hand: cannot write %s/hand.fig\n", dir.c_str());
        return 1;
    }
    // A statement that starts with no keyword is ignored by the reader: a comment.
    std::fputs("hand model made by tools/make_hand, see data/README.md;\n", fig);
    FIGURE_EXTRAS extras{slots, 14, "hand.map"};
    write_figure(fig, palm, 0, &extras);
    std::fclose(fig);

    std::printf("make_hand: %zu parts, %d polygons, %.0f x %.0f x %.0f units\n", parts.size(),
                polygons, hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]);
    delete_segment(palm, delete_obj);
    return 0;
}

// A quick look at a figure without the renderer: reads a figure file, places its objects
// and draws them as the viewer's camera sees them (eye (0, 0, -10000) looking along +z,
// zoom 9, aspect 0.8, 320 x 200), flat-shaded from the viewer's light, far to near,
// into a PPM image.
//
//   preview_hand <folder> <figure> <out.ppm> [rx ry rz]   (angles of the figure's root)
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "files/files.h"
#include "math/tables.h"
#include "segments/segments.h"

using namespace hvr;

namespace {

// Image size in pixels. fill clamps to it, and the projection in main is centred on it at (159.5,
// 99.5), so a new size needs new constants there as well.
constexpr int W = 320;
constexpr int H = 200;

// Fractional pixel coordinates with y growing downward; the centre of pixel (i, j) lies at (i +
// 0.5, j + 0.5).
struct Screen {
    double x, y;
};

// One projected, shaded face. depth is the distance along z from the eye to its farthest vertex
// and serves only to order the drawing.
struct Item {
    double depth;
    std::vector<Screen> pts;
    uint8_t rgb[3];
};

// The hue's full-brightness colour (6-bit DAC values scaled to 8 bits).
void hue_rgb(int hue, double k, uint8_t out[3]) {
    static const int basis[16][3] = {{0, 0, 0},    {63, 0, 0},   {63, 31, 0},  {63, 31, 31},
                                     {63, 47, 31}, {63, 63, 31}, {63, 63, 0},  {0, 63, 31},
                                     {0, 63, 0},   {0, 63, 47},  {0, 47, 63},  {0, 0, 63},
                                     {63, 0, 63},  {63, 0, 47},  {32, 32, 32}, {63, 63, 63}};
    for (int c = 0; c < 3; c++) {
        // Full intensity 63 gives 63 * 4.05 = 255.15, which the minimum holds at 255 so that the
        // cast to 8 bits cannot wrap.
        out[c] = static_cast<uint8_t>(std::min(255.0, basis[hue & 15][c] * 4.05 * k));
    }
}

// Fills a convex polygon by scanlines through pixel centres.
void fill(std::vector<uint8_t>& img, const Item& it) {
    double ymin = 1e9, ymax = -1e9;
    for (const Screen& p : it.pts) {
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
    }
    // The first row is the first whose centre is not above the polygon: ymin 10.2 gives ceil(9.7)
    // = 10, centre 10.5. A last row whose centre lies below ymax crosses no edge, so xl stays
    // above xr and nothing is drawn.
    for (int y = std::max(0, int(std::ceil(ymin - 0.5))); y <= std::min(H - 1, int(ymax)); y++) {
        const double yc = y + 0.5;
        double xl = 1e9, xr = -1e9;
        const size_t n = it.pts.size();
        for (size_t i = 0; i < n; i++) {
            const Screen& a = it.pts[i];
            const Screen& b = it.pts[(i + 1) % n];
            // The half-open test counts a vertex lying exactly on the scanline once per edge
            // direction and skips horizontal edges, so the division below never has a zero
            // divisor.
            if ((a.y <= yc && b.y > yc) || (b.y <= yc && a.y > yc)) {
                const double x = a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y);
                xl = std::min(xl, x);
                xr = std::max(xr, x);
            }
        }
        // A convex outline meets a row in one span, so the extreme crossings suffice: xl 12.5 and
        // xr 15.2 fill pixels 12 to 14.
        for (int x = std::max(0, int(std::ceil(xl - 0.5))); x <= std::min(W - 1, int(xr - 0.5));
             x++) {
            for (int c = 0; c < 3; c++) {
                img[(y * W + x) * 3 + c] = it.rgb[c];
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 7) {
        std::fprintf(stderr, "usage: preview_hand <folder> <figure> <out.ppm> [rx ry rz]\n");
        return 2;
    }
    fill_sine();
    // The image is opened before the change of folder, so its path is relative to the starting
    // directory, while the figure's name is resolved inside the folder.
    FILE* out = std::fopen(argv[3], "wb");
    if (out == nullptr || chdir(argv[1]) != 0) {
        std::fprintf(stderr, "preview_hand: cannot use %s or %s\n", argv[1], argv[3]);
        return 1;
    }
    FILE* in = std::fopen(argv[2], "r");
    if (in == nullptr) {
        std::fprintf(stderr, "preview_hand: cannot open %s\n", argv[2]);
        return 1;
    }
    // The list is set before readseg runs because the drawing loop below finds the figure's
    // objects only through it.
    OBJLIST* list = new_objlist();
    set_readseg_objlist(list);
    SEGMENT* root = readseg(in, nullptr);
    std::fclose(in);
    if (argc == 7) {
        // Angles are degrees in 16.16 fixed point: 30 becomes 1966080.
        abs_rot_segment(root, static_cast<int32_t>(std::atof(argv[4]) * 65536),
                        static_cast<int32_t>(std::atof(argv[5]) * 65536),
                        static_cast<int32_t>(std::atof(argv[6]) * 65536));
    }
    // Must follow the rotation and precede the loop, which reads the placed vertices and world
    // normals.
    update_segment(root);

    const double eye[3] = {0, 0, -10000};
    const double light[3] = {1000, 15000, -5000};
    // Zoom times 159 pixels gives 1431 across and 1144.8 down. A point at x = 1000, z = 0 is 10000
    // from the eye and lands 143.1 pixels right of centre.
    const double sx = 9.0 * 159, sy = 9.0 * 0.8 * 159;
    std::vector<Item> items;
    for (OBJECT* o = first_in_objlist(list); o != nullptr; o = next_in_objlist(list, o)) {
        for (int i = 0; i < o->npolygons; i++) {
            const POLY& p = o->polygons[i];
            // World normals are fixed point with 29 fraction bits; dividing by 2^29 makes a unit
            // normal 1.0 long.
            const double n[3] = {p.world_normal[0] / 536870912.0, p.world_normal[1] / 536870912.0,
                                 p.world_normal[2] / 536870912.0};
            const VERTEX* v0 = p.points[0];
            const double to[3] = {v0->x - eye[0], v0->y - eye[1], v0->z - eye[2]};
            // The sign tells which side of the face's plane holds the eye, so one vertex is
            // enough. A normal of (0, 0, -1) at the origin gives -10000 and is kept; zero means
            // edge-on and is dropped.
            if (n[0] * to[0] + n[1] * to[1] + n[2] * to[2] >= 0) {
                continue;  // turned away
            }
            Item it{-1e9, {}, {0, 0, 0}};
            for (int k = 0; k < p.npoints; k++) {
                const VERTEX* v = p.points[k];
                const double z = v->z - eye[2];
                it.depth = std::max(it.depth, z);
                // y is subtracted because model y points up and image rows run down.
                it.pts.push_back({159.5 + sx * v->x / z, 99.5 - sy * v->y / z});
            }
            double l[3] = {light[0] - v0->x, light[1] - v0->y, light[2] - v0->z};
            const double ll = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
            const double c = (n[0] * l[0] + n[1] * l[1] + n[2] * l[2]) / ll;
            // The hue is the low four bits of the colour's high byte: 0x14FF gives 4. Faces turned
            // from the light keep 0.35 of full brightness; a cosine of 0.5 gives 0.675.
            hue_rgb((p.color >> 8) & 15, 0.35 + 0.65 * std::max(0.0, c), it.rgb);
            items.push_back(it);
        }
    }
    // There is no depth buffer: nearer faces simply overwrite farther ones, so the sort must come
    // before filling. Faces of equal depth come in no particular order.
    std::sort(items.begin(), items.end(),
              [](const Item& a, const Item& b) { return a.depth > b.depth; });
    std::vector<uint8_t> img(W * H * 3, 0);
    for (const Item& it : items) {
        fill(img, it);
    }
    std::fprintf(out, "P6\n%d %d\n255\n", W, H);
    std::fwrite(img.data(), 1, img.size(), out);
    std::fclose(out);
    std::printf("preview_hand: %zu polygons drawn, readseg_err %d\n", items.size(), readseg_err);
    return 0;
}

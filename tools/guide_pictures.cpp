// guide_pictures: draws one picture of docs/guide.md with the toolkit itself.
//   guide_pictures SCENE --display headless --snapshots DIR [--data data]
// shows the picture once (frame-00001.png in DIR) and ends. The scenes are named in
// scenes[] below; tests/docs/guide_pictures.sh compares each with docs/guide/SCENE.png.
#include <cstdio>
#include <cstring>

#include "hvr.h"

namespace hvr {
uint16_t getkey() {  // the pop-ups' key reader; these pictures never wait for one
    return bios_read_key();
}
}  // namespace hvr

using namespace hvr;

namespace {

// A box from (x0, y0, z0) to (x1, y1, z1); every face in colour, seen from outside.
OBJECT* make_box(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1,
                 uint16_t color) {
    OBJECT* box = new_obj(8, 6, "box");
    for (int i = 0; i < 8; ++i) {
        add_vertex(box, (i & 1) != 0 ? x1 : x0, (i & 2) != 0 ? y1 : y0, (i & 4) != 0 ? z1 : z0);
    }
    // Corners counter-clockwise seen from outside: bottom, top, front, back, left, right.
    static const int16_t faces[6][4] = {{0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2},
                                        {4, 6, 7, 5}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& face : faces) {
        POLY* p = add_poly(box, color, 4);
        for (int16_t v : face) {
            add_point(box, p, v);
        }
    }
    compute_obj(box);
    return box;
}

// A flat rectangle at depth z facing the eye at rest (-z).
OBJECT* make_tile(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t z, uint16_t color) {
    OBJECT* tile = new_obj(4, 1, "tile");
    add_vertex(tile, x0, y0, z);
    add_vertex(tile, x1, y0, z);
    add_vertex(tile, x1, y1, z);
    add_vertex(tile, x0, y1, z);
    POLY* p = add_poly(tile, color, 4);
    for (int16_t v = 0; v < 4; ++v) {
        add_point(tile, p, v);
    }
    compute_obj(tile);
    return tile;
}

// The floor of the tutorial: 2 * half across at height y, facing up.
OBJECT* make_floor(int32_t half, int32_t y, uint16_t color) {
    return make_box(-half, y - 10, -half, half, y, half, color);
}

// An eye at (ex, ey, ez) looking down by tilt_degrees.
VIEW make_eye(int32_t ex, int32_t ey, int32_t ez, int32_t tilt_degrees) {
    VIEW eye;
    eye.ex = ex;
    eye.ey = ey;
    eye.ez = ez;
    eye.tilt = -tilt_degrees * ANGLE_ONE_DEGREE;  // positive tilt looks up
    eye.zoom = 4 * ZOOM_ONE;
    eye.lx = 2000;
    eye.ly = 6000;
    eye.lz = -6000;
    eye.right = 319;
    eye.bottom = 199;
    eye.hither = 10;
    eye.yon = 100000;
    eye.aspect = 0xCCCC;
    return eye;
}

struct Scene {
    OBJLIST* world = new_objlist();
    OBJECT* objects[300]{};
    int count = 0;
    OBJECT* add(OBJECT* obj) {
        objects[count++] = obj;
        add_to_objlist(world, obj);
        return obj;
    }
    ~Scene() {
        del_objlist(world);
        for (int i = 0; i < count; ++i) {
            delete_obj(objects[i]);
        }
    }
};

void draw(OBJLIST* world, VIEW* eye) {
    compute_view_factors(eye);
    render(world, eye);
}

constexpr uint16_t lit(int hue) {
    return static_cast<uint16_t>(SURFACE_COSINE | hue << 8 | 0xFF);
}

// World axes: +x red, +y green, +z blue, from a grey block at the origin.
void axes() {
    Scene s;
    s.add(make_box(-100, -100, -100, 100, 100, 100, lit(14)));
    s.add(make_box(100, -40, -40, 1600, 40, 40, lit(1)));
    s.add(make_box(-40, 100, -40, 40, 1600, 40, lit(8)));
    s.add(make_box(-40, -40, 100, 40, 40, 1600, lit(11)));
    VIEW eye = make_eye(-2500, 2200, -4500, 20);
    eye.pan = 32 * ANGLE_ONE_DEGREE;
    draw(s.world, &eye);
}

// The same scene through two cameras: zoom 2 on the left, zoom 6 on the right.
void zoom() {
    Scene s;
    s.add(make_floor(2000, -300, lit(8)));
    for (int i = -2; i <= 2; ++i) {
        s.add(make_box(i * 700 - 150, -300, 0, i * 700 + 150, 300, 300, lit(i + 4)));
    }
    VIEW left = make_eye(0, 600, -5000, 5);
    left.right = 158;
    left.zoom = 2 * ZOOM_ONE;
    draw(s.world, &left);
    VIEW right = make_eye(0, 600, -5000, 5);
    right.left = 161;
    right.zoom = 6 * ZOOM_ONE;
    draw(s.world, &right);
}

// A floor and a box on it: left with the default sorting word (the floor, sorted as one
// object by its centre, is nearer and covers the box), right with SORT_CONSTANT on the floor.
void sorting() {
    Scene s;
    OBJECT* floor = s.add(make_floor(2000, -100, lit(8)));
    s.add(make_box(-300, -100, 300, 300, 500, 900, lit(1)));
    VIEW left = make_eye(0, 1200, -4000, 12);
    left.right = 158;
    draw(s.world, &left);
    set_object_sorting(floor, SORT_CONSTANT);
    VIEW right = make_eye(0, 1200, -4000, 12);
    right.left = 161;
    draw(s.world, &right);
}

// The palette: hue 1 to 15 downwards, shade 0 to 15 across (fixed colour, brightness 16 s).
void hues() {
    Scene s;
    for (int hue = 1; hue <= 15; ++hue) {
        for (int shade = 0; shade < 16; ++shade) {
            const int32_t x = (shade - 8) * 100;
            const int32_t y = (8 - hue) * 80;
            s.add(make_tile(x, y - 80, x + 100, y, 0,
                            static_cast<uint16_t>(SURFACE_FIXED | hue << 8 | shade << 4)));
        }
    }
    VIEW eye = make_eye(0, 0, -4200, 0);
    draw(s.world, &eye);
}

// The four surface types on the same hue: fixed, cosine, banded, mesh.
void surfaces() {
    Scene s;
    const uint16_t types[4] = {SURFACE_FIXED, SURFACE_COSINE, SURFACE_BANDED, SURFACE_MESH};
    for (int i = 0; i < 4; ++i) {
        const int32_t x = (i - 2) * 900 + 150;
        s.add(make_box(x, -300, -300, x + 600, 300, 300,
                       static_cast<uint16_t>(types[i] | 2 << 8 | 0xFF)));
    }
    VIEW eye = make_eye(-300, 1500, -5500, 15);
    eye.zoom = 3 * ZOOM_ONE;
    draw(s.world, &eye);
}

// The hand model: a tree of segments read from hand.fig, its fingers bent at their joints.
void segments() {
    Scene s;
    set_readseg_objlist(s.world);
    FILE* in = std::fopen("hand.fig", "r");
    if (in == nullptr) {
        std::fprintf(stderr, "guide_pictures: hand.fig not found (use --data)\n");
        return;
    }
    SEGMENT* root = readseg(in, nullptr);
    std::fclose(in);
    static const char* const bent[] = {"index1", "index2", "middle1", "middle2",
                                       "ring1",  "ring2",  "little1", "little2"};
    for (const char* name : bent) {
        SEGMENT* seg = find_segment_by_name(root, name);
        if (seg != nullptr) {
            rel_rot_segment(seg, 35 * ANGLE_ONE_DEGREE, 0, 0);
        }
    }
    full_update_segment(root);
    VIEW eye = make_eye(0, -200, -6000, 0);
    draw(s.world, &eye);
    set_readseg_objlist(nullptr);
    // The objects leave the list before their segments delete them.
    while (s.world->first != nullptr) {
        remove_from_objlist(s.world, s.world->first);
    }
    delete_segment(root, delete_obj);
}

// A pop-up text over a frame.
void popup() {
    Scene s;
    s.add(make_floor(2000, -300, lit(8)));
    s.add(make_box(-300, -300, 0, 300, 300, 600, lit(1)));
    VIEW eye = make_eye(0, 800, -5000, 8);
    draw(s.world, &eye);
    static const char* const lines[] = {"A pop-up text:", "poptext(lines)", nullptr};
    poptext(lines);
}

struct Entry {
    const char* name;
    void (*draw)();
};
const Entry scenes[] = {{"axes", axes},  {"zoom", zoom},         {"sorting", sorting},
                        {"hues", hues},  {"surfaces", surfaces}, {"segments", segments},
                        {"popup", popup}};

}  // namespace

int main(int argc, char** argv) {
    const Entry* scene = nullptr;
    for (const Entry& e : scenes) {
        if (argc > 1 && std::strcmp(argv[1], e.name) == 0) {
            scene = &e;
        }
    }
    if (scene != nullptr) {  // the host options follow the scene name
        argv[1] = argv[0];
        --argc;
        ++argv;
    }
    host_init(argc, argv, "guide_pictures");
    if (scene == nullptr) {
        std::fprintf(stderr, "usage: guide_pictures SCENE [host options]; scenes:");
        for (const Entry& e : scenes) {
            std::fprintf(stderr, " %s", e.name);
        }
        std::fprintf(stderr, "\n");
        return 2;
    }
    setup_render();
    enter_graphics();
    screen_clear_color = 10 * 16 + 9;
    clear_display(1);
    set_drawpage(1);
    scene->draw();
    set_vidpage(1, 0);
    exit_graphics();
    reset_render();
    return 0;
}

// gloveview: a wire-frame hand above a wire-frame floor in 640 x 480 graphics that moves,
// curls its fingers and stands up or lies flat with the glove, until a keypad key is
// pressed on the glove. Carries its own small toolkit of 16-bit integer 4 x 4 matrices,
// polyline shapes, perspective projection, and erasing by drawing again in black.
#include "apps/gloveview/view.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "glove/glove.h"
#include "host/host.h"
#include "pc/bgi.h"
#include "pc/pc.h"

using namespace hvr;
using namespace hvr::utility_glove;

namespace gloveview {

// ---- 16-bit integer arithmetic --------------------------------------------------------

// The low 16 bits of a value as a signed number: sums and products wrap there.
int16_t wrap16(int64_t v) {
    return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
}

// Floating point to a 16-bit integer, truncated toward zero; a value that does not fit
// (or no number at all) gives 0x8000, as the processor's conversion does.
int16_t trunc16(double v) {
    if (!(v > -32769.0 && v < 32768.0)) {
        return INT16_MIN;
    }
    return static_cast<int16_t>(v);
}

// ---- Matrices: row vectors, [x y z 1] x M; rows 0 to 2 linear, row 3 translation ------

IMATRIX* mat4_identity() {
    IMATRIX* r = new IMATRIX;
    for (int i = 0; i < 4; ++i) {
        r->m[i][i] = 1;
    }
    return r;
}

IMATRIX* mat4_multiply(const IMATRIX* a, const IMATRIX* b) {
    IMATRIX* p = new IMATRIX;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            int64_t sum = 0;
            for (int k = 0; k < 4; ++k) {
                sum += static_cast<int64_t>(a->m[i][k]) * b->m[k][j];
            }
            p->m[i][j] = wrap16(sum);
        }
    }
    return p;
}

// M x T, releasing M: the translation comes after everything M already does.
IMATRIX* mat4_translate(IMATRIX* m, int16_t tx, int16_t ty, int16_t tz) {
    IMATRIX* t = mat4_identity();
    t->m[3][0] = tx;
    t->m[3][1] = ty;
    t->m[3][2] = tz;
    IMATRIX* p = mat4_multiply(m, t);
    delete m;
    delete t;
    return p;
}

// Cosine and sine of a whole number of degrees, rounded to 32-bit floating point and
// then truncated: the multiples of 90 degrees come out as exact 0, 1 and -1.
void unit_turn(int16_t degrees, int16_t* c, int16_t* s) {
    const double radians = degrees * 0.017453292;
    *c = trunc16(static_cast<float>(std::cos(radians)));
    *s = trunc16(static_cast<float>(std::sin(radians)));
}

IMATRIX* mat4_rotate_z(IMATRIX* m, int16_t degrees) {
    int16_t c = 0;
    int16_t s = 0;
    unit_turn(degrees, &c, &s);
    IMATRIX* r = mat4_identity();
    r->m[0][0] = c;
    r->m[0][1] = s;
    r->m[1][0] = wrap16(-s);
    r->m[1][1] = c;
    IMATRIX* p = mat4_multiply(m, r);
    delete m;
    delete r;
    return p;
}

// [x y z 1] x M, 16-bit.
void transform(const IMATRIX* m, int16_t x, int16_t y, int16_t z, int16_t* ox, int16_t* oy,
               int16_t* oz) {
    int16_t* out[3] = {ox, oy, oz};
    for (int j = 0; j < 3; ++j) {
        const int64_t v = static_cast<int64_t>(x) * m->m[0][j] +
                          static_cast<int64_t>(y) * m->m[1][j] +
                          static_cast<int64_t>(z) * m->m[2][j] + m->m[3][j];
        *out[j] = wrap16(v);
    }
}

// ---- Shapes: polylines of points ------------------------------------------------------

SHAPE* new_shape() {
    return new SHAPE;
}

// A new polyline goes to the head of the shape's list.
POLYLINE* add_polyline(SHAPE* shape, int16_t open) {
    POLYLINE* p = new POLYLINE;
    p->open = open;
    p->next = shape->first;
    shape->first = p;
    shape->count = static_cast<int16_t>(shape->count + 1);
    return p;
}

// A new point goes to the tail of the polyline.
SHAPE_POINT* add_point(POLYLINE* line, int16_t x, int16_t y, int16_t z) {
    SHAPE_POINT* pt = new SHAPE_POINT;
    pt->x = pt->px = x;
    pt->y = pt->py = y;
    pt->z = pt->pz = z;
    SHAPE_POINT** end = &line->points;
    while (*end != nullptr) {
        end = &(*end)->next;
    }
    *end = pt;
    return pt;
}

void free_shape(SHAPE* shape) {
    POLYLINE* line = shape->first;
    while (line != nullptr) {
        SHAPE_POINT* pt = line->points;
        while (pt != nullptr) {
            SHAPE_POINT* next = pt->next;
            delete pt;
            pt = next;
        }
        POLYLINE* next = line->next;
        delete line;
        line = next;
    }
    delete shape;
}

// Turns the point after P about P's previous position by `degrees` about the y axis and
// carries it along by P's own displacement.
void bend_joint(int16_t degrees, SHAPE_POINT* p) {
    SHAPE_POINT* q = p->next;
    if (q == nullptr) {
        return;
    }
    int16_t c = 0;
    int16_t s = 0;
    unit_turn(degrees, &c, &s);
    IMATRIX* r = mat4_identity();
    r->m[0][0] = c;
    r->m[2][0] = s;
    r->m[0][2] = wrap16(-s);
    r->m[2][2] = c;
    IMATRIX* b = mat4_translate(mat4_identity(), wrap16(-p->px), wrap16(-p->py), wrap16(-p->pz));
    IMATRIX* br = mat4_multiply(b, r);
    delete b;
    delete r;
    b = mat4_translate(br, p->x, p->y, p->z);
    q->px = q->x;
    q->py = q->y;
    q->pz = q->z;
    transform(b, q->px, q->py, q->pz, &q->x, &q->y, &q->z);
    delete b;
}

// Eye at z = -5000 looking along +z, focal length 1000, screen centre (320, 240).
void project_point(SHAPE_POINT* pt, const IMATRIX* m) {
    int16_t x = 0, y = 0, z = 0;
    transform(m, pt->x, pt->y, pt->z, &x, &y, &z);
    const double depth = z + 5000.0;
    const int16_t sx = trunc16(-x * 1000.0 / depth);
    const int16_t sy = trunc16(y * 1000.0 / depth);
    pt->sx = wrap16(320 - sx);
    pt->sy = wrap16(240 - sy);
}

void draw_shape(SHAPE* shape, const IMATRIX* m, int colour) {
    setcolor(colour);
    for (POLYLINE* line = shape->first; line != nullptr; line = line->next) {
        SHAPE_POINT* previous = nullptr;
        for (SHAPE_POINT* pt = line->points; pt != nullptr; pt = pt->next) {
            project_point(pt, m);
            if (previous != nullptr) {
                ::line(previous->sx, previous->sy, pt->sx, pt->sy);
            }
            previous = pt;
        }
        if (line->open == 0 && previous != nullptr) {
            ::line(previous->sx, previous->sy, line->points->sx, line->points->sy);
        }
    }
}

// The lines of the last draw_shape again, in black.
void erase_shape(SHAPE* shape) {
    setcolor(0);
    for (POLYLINE* line = shape->first; line != nullptr; line = line->next) {
        SHAPE_POINT* previous = nullptr;
        for (SHAPE_POINT* pt = line->points; pt != nullptr; pt = pt->next) {
            if (previous != nullptr) {
                ::line(previous->sx, previous->sy, pt->sx, pt->sy);
            }
            previous = pt;
        }
        if (line->open == 0 && previous != nullptr) {
            ::line(previous->sx, previous->sy, line->points->sx, line->points->sy);
        }
    }
}

// ---- The scene ------------------------------------------------------------------------

SHAPE* make_floor() {
    SHAPE* s = new_shape();
    POLYLINE* outline = add_polyline(s, 0);
    add_point(outline, -1600, -1000, 0);
    add_point(outline, -1600, -1000, 6000);
    add_point(outline, 1600, -1000, 6000);
    add_point(outline, 1600, -1000, 0);
    for (int16_t x = -1400; x <= 1400; x = static_cast<int16_t>(x + 200)) {
        POLYLINE* l = add_polyline(s, 1);
        add_point(l, x, -1000, 0);
        add_point(l, x, -1000, 6000);
    }
    for (int16_t z = 500; z <= 5500; z = static_cast<int16_t>(z + 500)) {
        POLYLINE* l = add_polyline(s, 1);
        add_point(l, -1600, -1000, z);
        add_point(l, 1600, -1000, z);
    }
    return s;
}

SHAPE* make_palm() {
    SHAPE* s = new_shape();
    POLYLINE* outline = add_polyline(s, 0);
    add_point(outline, 400, 0, 1000);
    add_point(outline, 400, 400, 1000);
    add_point(outline, 400, 400, 300);
    add_point(outline, 400, 0, 300);
    return s;
}

SHAPE* make_finger(int16_t y) {
    SHAPE* s = new_shape();
    POLYLINE* chain = add_polyline(s, 1);
    for (int16_t z : {1000, 1300, 1500, 1600}) {
        add_point(chain, 400, y, z);
    }
    return s;
}

void build_scene(scene* sc) {
    sc->shapes[floor_shape] = make_floor();
    sc->shapes[palm_shape] = make_palm();
    const int16_t finger_y[4] = {400, 240, 120, 0};
    for (int f = 0; f < 4; ++f) {
        sc->shapes[finger_1 + f] = make_finger(finger_y[f]);
    }
    for (IMATRIX*& m : sc->matrices) {
        m = mat4_identity();
    }
}

// Turns the hand (palm and fingers) about the palm's first model corner (400, 0, 1000).
void turn_hand(scene* sc, int16_t degrees) {
    for (int i = palm_shape; i < shape_count; ++i) {
        IMATRIX* m = mat4_translate(sc->matrices[i], -400, 0, -1000);
        m = mat4_rotate_z(m, degrees);
        sc->matrices[i] = mat4_translate(m, 400, 0, 1000);
    }
}

void draw_hand(scene* sc) {
    for (int i = palm_shape; i < shape_count; ++i) {
        draw_shape(sc->shapes[i], sc->matrices[i], 4);
    }
}

void erase_hand(scene* sc) {
    for (int i = palm_shape; i < shape_count; ++i) {
        erase_shape(sc->shapes[i]);
    }
}

void bend_fingers(scene* sc, int16_t first, int16_t second, int16_t third) {
    for (int f = finger_1; f <= finger_4; ++f) {
        SHAPE_POINT* p = sc->shapes[f]->first->points;
        bend_joint(first, p);
        bend_joint(second, p->next);
        bend_joint(third, p->next->next);
    }
}

// One packet: move, curl or straighten, stand up or lay flat, and redraw.
void handle_packet(scene* sc, view_state* st, const GLOVE_DATA& g) {
    int16_t dx = 0, dy = 0, dz = 0;
    if (g.x != st->last_x) {
        st->redraw = 2;
        dx = wrap16(25 * (g.x - st->last_x));
        st->last_x = g.x;
    }
    if (g.y != st->last_y) {
        st->redraw = 2;
        dy = wrap16(25 * (g.y - st->last_y));
        st->last_y = g.y;
    }
    if (g.z != st->last_z) {
        st->redraw = 2;
        dz = wrap16(-200 * (g.z - st->last_z));
        st->last_z = g.z;
    }
    if (st->redraw == 2) {
        for (int i = palm_shape; i < shape_count; ++i) {
            sc->matrices[i] = mat4_translate(sc->matrices[i], dx, dy, dz);
        }
        erase_hand(sc);
        st->redraw = 1;
    }
    if (g.keys <= 160) {
        st->quit = true;
    }
    if (g.fingers <= 128 && st->curled) {
        bend_fingers(sc, -270, 180, 270);
        st->curled = false;
    }
    if (g.fingers > 128 && !st->curled) {
        bend_fingers(sc, -90, 180, 90);
        st->curled = true;
    }
    if (g.rot >= 3 && g.rot <= 10 && !st->rolled) {
        turn_hand(sc, -90);
        st->rolled = true;
    }
    if (g.rot < 2 && st->rolled) {
        st->rolled = false;
        turn_hand(sc, 90);
    }
    if (st->redraw == 1) {
        draw_hand(sc);
        st->redraw = 0;
    }
}

// What --help says of gloveview before the options every program shares.
constexpr const char* gloveview_help =
    "Draws a wire-frame hand over a floor in 640 x 480 x 16 colours that moves, curls its\n"
    "fingers and stands up or lies flat with the data glove.\n"
    "\n"
    "Keys:\n"
    "  any key   start the display (after \"Exercise the glove and then Press any key!!\"),\n"
    "            and once it has ended, leave the program\n"
    "Glove keypad: any keypad key on the glove ends the display.\n"
    "Mouse: with --glove mouse the pointer moves the hand, the wheel brings it nearer, the\n"
    "left button curls the fingers, the right button stands it up, and the middle button\n"
    "(or Shift or Ctrl with a click) presses a keypad key, which ends the display.\n";

int run(int argc, char** argv) {
    host_init(argc, argv, "gloveview", gloveview_help);
    glove_init(1, nullptr);
    std::printf("Exercise the glove and then Press any key!!\n");
    std::fflush(stdout);
    (void)console_read_key();

    int driver = VGA;
    int mode = VGAHI;
    initgraph(&driver, &mode, "");
    setbkcolor(0);
    cleardevice();

    scene sc;
    build_scene(&sc);
    turn_hand(&sc, 90);  // the hand starts laid flat
    draw_shape(sc.shapes[floor_shape], sc.matrices[floor_shape], 1);
    draw_hand(&sc);

    view_state st;
    GLOVE_DATA glove;
    while (!st.quit) {
        while (glove_ready() != 1) {
            glove_wait();
        }
        glove_read(&glove);
        handle_packet(&sc, &st, glove);
    }

    (void)console_read_key();
    for (int i = 0; i < shape_count; ++i) {
        free_shape(sc.shapes[i]);
        delete sc.matrices[i];
    }
    closegraph();
    glove_quit();
    return 0;
}

}  // namespace gloveview

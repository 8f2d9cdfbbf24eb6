// gloveview's program: its own small toolkit of 16-bit integer 4 x 4 matrices, polyline
// shapes and perspective projection, the scene of a hand over a floor, and the main loop's
// step for one glove packet. In one module so that tests can drive the parts.
#pragma once

#include <cstdint>

#include "glove/glove.h"

namespace gloveview {

using namespace hvr;
using namespace hvr::utility_glove;

// ---- 16-bit integer arithmetic --------------------------------------------------------

// The low 16 bits of a value as a signed number: sums and products wrap there.
int16_t wrap16(int64_t v);
// Floating point to a 16-bit integer, truncated toward zero; a value that does not fit
// (or no number at all) gives 0x8000, as the processor's conversion does.
int16_t trunc16(double v);

// ---- Matrices: row vectors, [x y z 1] x M; rows 0 to 2 linear, row 3 translation ------

struct IMATRIX {
    int16_t m[4][4] = {};
};

IMATRIX* mat4_identity();
IMATRIX* mat4_multiply(const IMATRIX* a, const IMATRIX* b);
// M x T, releasing M: the translation comes after everything M already does.
IMATRIX* mat4_translate(IMATRIX* m, int16_t tx, int16_t ty, int16_t tz);
// Cosine and sine of a whole number of degrees, rounded to 32-bit floating point and
// then truncated: the multiples of 90 degrees come out as exact 0, 1 and -1.
void unit_turn(int16_t degrees, int16_t* c, int16_t* s);
IMATRIX* mat4_rotate_z(IMATRIX* m, int16_t degrees);
// [x y z 1] x M, 16-bit.
void transform(const IMATRIX* m, int16_t x, int16_t y, int16_t z, int16_t* ox, int16_t* oy,
               int16_t* oz);

// ---- Shapes: polylines of points ------------------------------------------------------

struct SHAPE_POINT {
    int16_t x = 0, y = 0, z = 0;     // model coordinates
    int16_t px = 0, py = 0, pz = 0;  // previous model coordinates: bend_joint's pivot
    int16_t sx = 0, sy = 0;          // screen position where it was last drawn
    SHAPE_POINT* next = nullptr;
};

struct POLYLINE {
    SHAPE_POINT* points = nullptr;
    POLYLINE* next = nullptr;
    int16_t open = 0;  // 0: closed outline, 1: open chain
};

struct SHAPE {
    POLYLINE* first = nullptr;
    int16_t count = 0;
};

SHAPE* new_shape();
// A new polyline goes to the head of the shape's list.
POLYLINE* add_polyline(SHAPE* shape, int16_t open);
// A new point goes to the tail of the polyline.
SHAPE_POINT* add_point(POLYLINE* line, int16_t x, int16_t y, int16_t z);
void free_shape(SHAPE* shape);
// Turns the point after P about P's previous position by `degrees` about the y axis and
// carries it along by P's own displacement.
void bend_joint(int16_t degrees, SHAPE_POINT* p);
// Eye at z = -5000 looking along +z, focal length 1000, screen centre (320, 240).
void project_point(SHAPE_POINT* pt, const IMATRIX* m);
void draw_shape(SHAPE* shape, const IMATRIX* m, int colour);
// The lines of the last draw_shape again, in black.
void erase_shape(SHAPE* shape);

// ---- The scene ------------------------------------------------------------------------

enum { floor_shape, palm_shape, finger_1, finger_2, finger_3, finger_4, shape_count };

struct scene {
    SHAPE* shapes[shape_count] = {};
    IMATRIX* matrices[shape_count] = {};
};

SHAPE* make_floor();
SHAPE* make_palm();
SHAPE* make_finger(int16_t y);
void build_scene(scene* sc);
// Turns the hand (palm and fingers) about the palm's first model corner (400, 0, 1000).
void turn_hand(scene* sc, int16_t degrees);
void draw_hand(scene* sc);
void erase_hand(scene* sc);
void bend_fingers(scene* sc, int16_t first, int16_t second, int16_t third);

// What the main loop keeps between packets.
struct view_state {
    int16_t last_x = 0, last_y = 0, last_z = 0;
    int redraw = 0;  // 0 nothing pending, 2 moved, 1 erased and waiting to be drawn
    bool curled = false;
    bool rolled = false;
    bool quit = false;
};

// One packet: move, curl or straighten, stand up or lay flat, and redraw.
void handle_packet(scene* sc, view_state* st, const GLOVE_DATA& g);

// The whole program: start-up, the loop until a keypad key, shut-down; the exit status.
int run(int argc, char** argv);

}  // namespace gloveview

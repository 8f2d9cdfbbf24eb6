// pick_objects: picking with the mouse. Three boxes stand on a floor; a click of the left
// button on one highlights it (or clears its highlight), found by where_screen_pt in the
// frame last drawn. A click on the floor or the sky picks nothing. Esc quits.
//
//   pick_objects --display headless --snapshots DIR
//     --keys '{mouse 60 140}{button left down}{wait 100}{button left up}{wait 200}{Esc}'
#include <cstdio>

#include "hvr.h"

using namespace hvr;

namespace {

// A box of half-size h standing on y = 0 at x, z: eight corners, six faces of hue `hue`,
// each face's corners counter-clockwise seen from outside.
OBJECT* make_box(int32_t x, int32_t z, int32_t h, int hue, const char* name) {
    static const int16_t faces[6][4] = {{3, 2, 1, 0}, {4, 5, 6, 7}, {1, 5, 4, 0},
                                        {2, 6, 5, 1}, {3, 7, 6, 2}, {0, 4, 7, 3}};
    OBJECT* box = new_obj(8, 6, name);
    for (int corner = 0; corner < 8; ++corner) {
        const int32_t dx = (corner == 1 || corner == 2 || corner == 5 || corner == 6) ? h : -h;
        const int32_t dz = (corner == 2 || corner == 3 || corner == 6 || corner == 7) ? h : -h;
        add_vertex(box, x + dx, corner < 4 ? 0 : 2 * h, z + dz);
    }
    for (const auto& face : faces) {
        POLY* p = add_poly(box, static_cast<uint16_t>(SURFACE_COSINE | hue << 8 | 0xFF), 4);
        for (int16_t corner : face) {
            add_point(box, p, corner);
        }
    }
    compute_obj(box);
    return box;
}

void draw(OBJLIST* world, VIEW* eye, int page) {
    clear_display(page);
    set_drawpage(page);
    render(world, eye);
    set_vidpage(page, 0);
}

}  // namespace

int main(int argc, char** argv) {
    host_init(argc, argv, "pick_objects",
              "Picking with the mouse: three boxes on a floor.\n"
              "Mouse: a left click on a box highlights it or clears its highlight. Esc quits.\n");
    setup_render();
    if (mouse_init() == 0) {
        std::fprintf(stderr, "pick_objects: no mouse\n");
        return 1;
    }
    OBJECT* boxes[3] = {make_box(-1200, 0, 400, 4, "red"), make_box(0, 800, 400, 8, "green"),
                        make_box(1200, 0, 400, 12, "blue")};
    OBJLIST* world = new_objlist();
    for (OBJECT* box : boxes) {
        add_to_objlist(world, box);
    }
    VIEW eye;
    set_default_camera(&eye);
    eye.ex = 0;  // in front of the boxes, level with their tops
    eye.ey = 1000;
    eye.ez = -6000;
    eye.zoom = 0x30000;  // 3.0: a wider view than the standard camera's
    compute_view_factors(&eye);

    enter_graphics();
    screen_clear_color = 10 * 16 + 9;
    int page = 0;
    draw(world, &eye, page);
    int16_t x = 0, y = 0, buttons = 0, was_down = 0;
    for (;;) {
        if (bios_key_ready() && bios_read_key() == BIOS_KEY_ESC) {
            break;
        }
        if (mouse_read(&x, &y, &buttons) == 0) {
            delay_ms(10);  // nothing changed: let the PC's clock run
            continue;
        }
        const bool pressed = (buttons & 1) != 0 && (was_down & 1) == 0;
        was_down = buttons;
        if (!pressed) {
            continue;
        }
        OBJECT* hit = where_screen_pt(nullptr, nullptr, x, y);  // from the frame on show
        if (hit != nullptr) {
            if ((hit->flags & OBJ_HIGHLIGHTED) != 0) {
                unhighlight_obj(hit);
            } else {
                highlight_obj(hit);
            }
            page = (page + 1) % 3;
            draw(world, &eye, page);
        }
    }
    exit_graphics();
    mouse_deinit();
    reset_render();
    del_objlist(world);
    for (OBJECT* box : boxes) {
        delete_obj(box);
    }
    return 0;
}

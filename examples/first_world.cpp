// first_world, the program of docs/tutorial.md: a floor and a palm (palm.plg, found with
// --data), lit and drawn by the renderer; the arrow keys move the eye, Esc quits.
#include <cstdio>

#include "colour/colour.h"    // SURFACE_COSINE, screen_clear_color
#include "display/glue.h"     // enter_graphics, exit_graphics, clear_display
#include "display/vga.h"      // set_drawpage, set_vidpage
#include "files/files.h"      // load_plg
#include "host/host.h"        // host_init, host_model_dir
#include "objects/objects.h"  // new_obj, add_vertex, add_poly, compute_obj, new_objlist
#include "pc/bios_keys.h"     // BIOS_KEY_ESC, BIOS_KEY_LEFT, ...
#include "pc/pc.h"            // bios_read_key
#include "render/render.h"    // setup_render, render, reset_render
#include "render/view.h"      // VIEW, compute_view_factors

using namespace hvr;

namespace {

// A floor tile 2 * half across at height y, facing up: lit, hue 8 (green), full brightness.
OBJECT* make_floor(int32_t half, int32_t y) {
    OBJECT* floor = new_obj(4, 1, "floor");
    add_vertex(floor, -half, y, -half);  // corners counter-clockwise seen from above
    add_vertex(floor, half, y, -half);
    add_vertex(floor, half, y, half);
    add_vertex(floor, -half, y, half);
    POLY* tile = add_poly(floor, SURFACE_COSINE | 8 << 8 | 0xFF, 4);
    for (int16_t corner = 0; corner < 4; ++corner) {
        add_point(floor, tile, corner);
    }
    compute_obj(floor);  // normals and bounding sphere
    return floor;
}

// What --help tells of this program, before the host's options.
constexpr const char* help =
    "An example of the toolkit, the program of its tutorial: a floor and a palm\n"
    "(palm.plg, from the current folder or --data DIR) seen by a camera.\n"
    "\n"
    "Keys:\n"
    "  Left / Right   move the camera 200 units left / right\n"
    "  Up / Down      move it 200 units on / back\n"
    "  Esc            quit\n";

}  // namespace

int main(int argc, char** argv) {
    host_init(argc, argv, "first_world", help);  // window or headless, keys, --data
    setup_render();                              // the renderer's memory and tables

    OBJLIST* world = new_objlist();
    OBJECT* floor = make_floor(2000, -100);
    add_to_objlist(world, floor);
    FILE* in = std::fopen("palm.plg", "r");
    OBJECT* palm = in != nullptr ? load_plg(in) : nullptr;
    if (palm == nullptr) {
        std::fprintf(stderr, "first_world: cannot load palm.plg (try --data %s)\n",
                     host_model_dir().c_str());
        return 1;
    }
    std::fclose(in);
    add_to_objlist(world, palm);

    VIEW eye;  // every field not set here is 0
    eye.ey = 600;
    eye.ez = -5000;
    eye.zoom = 0x40000;  // 4.0, in 16.16
    eye.lx = 2000;       // the light, up and to the right, behind the eye
    eye.ly = 6000;
    eye.lz = -6000;
    eye.right = 319;  // the whole screen
    eye.bottom = 199;
    eye.hither = 10;
    eye.yon = 100000;
    eye.aspect = 0xCCCC;  // 0.8: VGA pixels are taller than wide

    enter_graphics();                  // 320 x 200 in 256 colours, the shade-ramp palette
    screen_clear_color = 10 * 16 + 9;  // the sky: shade 9 of the blue ramp, hue 10
    int page = 0;
    for (;;) {
        compute_view_factors(&eye);
        page = (page + 1) % 3;  // draw on a page that is not on show
        clear_display(page);
        set_drawpage(page);
        render(world, &eye);
        set_vidpage(page, 0);

        const uint16_t key = bios_read_key();  // waits: scan code x 256 + character
        if (key == BIOS_KEY_ESC) {
            break;
        }
        eye.ex += key == BIOS_KEY_RIGHT ? 200 : key == BIOS_KEY_LEFT ? -200 : 0;
        eye.ez += key == BIOS_KEY_UP ? 200 : key == BIOS_KEY_DOWN ? -200 : 0;  // on, back
    }
    exit_graphics();
    reset_render();
    del_objlist(world);  // the list only; the objects are ours to release
    delete_obj(floor);
    delete_obj(palm);
    return 0;
}

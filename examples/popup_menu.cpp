// popup_menu: the pop-up panels. A menu of sky colours pops up over the picture; a click
// on an item repaints the sky in that colour and a message says which, until a key is
// pressed; then the menu comes back. Choosing Quit ends the program.
//
//   popup_menu --display headless --snapshots DIR
//     --keys '{mouse 160 95}{button left down}{wait 100}{button left up}{wait 300}x'
//            '{wait 300}{mouse 160 111}{button left down}{wait 100}{button left up}'
#include <cstdio>

#include "hvr.h"

using namespace hvr;

// The pop-ups read keys through the program's getkey: the character, or for a key without
// one its scan code x 256.
uint16_t hvr::getkey() {
    const uint16_t key = bios_read_key();
    return (key & 0xFF) != 0 ? key & 0xFF : key & 0xFF00;
}

namespace {

// A floor under the sky, so that the menu has a picture to pop up over.
OBJECT* make_floor() {
    OBJECT* floor = new_obj(4, 1, "floor");
    add_vertex(floor, -3000, 0, -3000);
    add_vertex(floor, 3000, 0, -3000);
    add_vertex(floor, 3000, 0, 3000);
    add_vertex(floor, -3000, 0, 3000);
    POLY* tile = add_poly(floor, SURFACE_COSINE | 8 << 8 | 0xFF, 4);
    for (int16_t corner = 0; corner < 4; ++corner) {
        add_point(floor, tile, corner);
    }
    compute_obj(floor);
    return floor;
}

}  // namespace

int main(int argc, char** argv) {
    host_init(argc, argv, "popup_menu",
              "A pop-up menu of sky colours, and a message naming the one chosen.\n"
              "Mouse: click a colour to repaint the sky (any key then brings the menu back);\n"
              "Quit ends the program.\n");
    setup_render();
    if (mouse_init() == 0) {
        std::fprintf(stderr, "popup_menu: no mouse\n");
        return 1;
    }
    OBJECT* floor = make_floor();
    OBJLIST* world = new_objlist();
    add_to_objlist(world, floor);
    VIEW eye;
    set_default_camera(&eye);
    eye.ey = 800;
    eye.zoom = 0x20000;
    compute_view_factors(&eye);

    static const char* const items[] = {"Blue sky", "Amber sky", "Violet sky", "Quit", nullptr};
    static const int hues[] = {10, 4, 12};
    enter_graphics();
    screen_clear_color = 10 * 16 + 9;
    int page = 0;
    for (;;) {
        page = (page + 1) % 3;
        clear_display(page);
        set_drawpage(page);
        render(world, &eye);
        set_vidpage(page, 0);
        const int choice = menu(items);  // waits for a click on an item
        if (choice == 3) {
            break;
        }
        screen_clear_color = static_cast<int16_t>(hues[choice] * 16 + 9);
        page = (page + 1) % 3;
        clear_display(page);
        set_drawpage(page);
        render(world, &eye);
        set_vidpage(page, 0);
        char text[40];
        std::snprintf(text, sizeof text, "%s: press a key", items[choice]);
        popmsg(text);
        getkey();
    }
    exit_graphics();
    mouse_deinit();
    reset_render();
    del_objlist(world);
    delete_obj(floor);
    return 0;
}

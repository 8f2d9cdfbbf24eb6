// Test program, written as an application would be: it checks for a mouse at start-up,
// shows two squares, waits for a click on one (picked by screen position and
// highlighted), then asks what to do with it in a pop-up menu chosen by a click. Each
// step is one line on standard output; Esc or q ends it while it waits for the pick.
#include <cstdio>

#include "colour/colour.h"
#include "display/glue.h"
#include "display/vga.h"
#include "host/host.h"
#include "objects/objects.h"
#include "objects/picking.h"
#include "pc/pc.h"
#include "render/pick.h"
#include "render/render.h"
#include "render/view.h"
#include "ui/mouse.h"
#include "ui/popup.h"

using namespace hvr;

namespace {

// A square of side 2 * half centred at (cx, cy, 0), facing the eye down the z axis, in
// one fixed colour.
OBJECT* make_square(const char* name, int32_t cx, int32_t cy, int32_t half, int colour) {
    OBJECT* square = new_obj(4, 1, name);
    add_vertex(square, cx - half, cy - half, 0);
    add_vertex(square, cx + half, cy - half, 0);
    add_vertex(square, cx + half, cy + half, 0);
    add_vertex(square, cx - half, cy + half, 0);
    POLY* face = add_poly(square, static_cast<uint16_t>(SURFACE_FIXED | colour), 4);
    for (int16_t corner = 0; corner < 4; ++corner) {
        add_point(square, face, corner);
    }
    compute_obj(square);
    return square;
}

void say(const char* text) {
    std::printf("%s\n", text);
    std::fflush(stdout);
}

bool quit_key() {
    if (!bios_key_ready()) {
        return false;
    }
    const uint16_t key = bios_read_key();
    return key == 0x011B || (key & 0xFF) == 'q';
}

// Waits for a click on an object of the last frame and returns it; none when Esc or q
// was typed first. A click is a button going down; the pick is where all are up again.
OBJECT* wait_for_pick(int16_t* x, int16_t* y) {
    for (;;) {
        int16_t buttons = 0;
        do {
            if (quit_key()) {
                return nullptr;
            }
            mouse_read(x, y, &buttons);
        } while (buttons == 0);
        while (buttons != 0) {
            mouse_read(x, y, &buttons);
        }
        OBJECT* picked = where_screen_pt(nullptr, nullptr, *x, *y);
        if (picked != nullptr) {
            return picked;
        }
        std::printf("nothing at %d %d\n", *x, *y);
        std::fflush(stdout);
    }
}

}  // namespace

// The menu reads only the mouse; nothing here asks for a text.
uint16_t hvr::getkey() {
    return static_cast<uint16_t>(bios_read_key() & 0xFF);
}

int main(int argc, char** argv) {
    host_init(argc, argv, "pickmenu");
    const uint16_t mouse = mouse_init();
    std::printf("mouse %04X\n", mouse);
    std::fflush(stdout);
    if (mouse == 0) {
        say("no mouse");
        return 0;
    }
    setup_render();
    OBJLIST* world = new_objlist();
    OBJECT* left = make_square("left", -700, 0, 500, 0x2F);
    OBJECT* right = make_square("right", 700, 0, 500, 0x4F);
    add_to_objlist(world, left);
    add_to_objlist(world, right);
    VIEW eye;
    eye.ez = -5000;
    eye.zoom = 0x40000;
    eye.right = 319;
    eye.bottom = 199;
    eye.hither = 10;
    eye.yon = 100000;
    eye.aspect = 0xCCCC;
    compute_view_factors(&eye);

    enter_graphics();
    screen_clear_color = 7;
    clear_display(0);
    set_drawpage(0);
    render(world, &eye);
    set_vidpage(0, 0);
    mouse_show(0);
    say("ready");

    int16_t x = 0;
    int16_t y = 0;
    OBJECT* picked = wait_for_pick(&x, &y);
    if (picked == nullptr) {
        say("quit");
    } else {
        char name[16];
        int16_t nverts = 0;
        int16_t npolys = 0;
        get_obj_info(picked, &nverts, &npolys, name, 15);
        std::printf("picked %s at %d %d\n", name, x, y);
        std::fflush(stdout);

        highlight_obj(picked);
        const int16_t page = mouse_hide();
        clear_display(0);
        set_drawpage(0);
        render(world, &eye);
        mouse_show(page);
        const char* const items[] = {"Red", "Green", "Blue", nullptr};
        const int choice = menu(items);
        std::printf("chose %s\n", items[choice]);
        std::fflush(stdout);
    }

    exit_graphics();
    reset_render();
    del_objlist(world);
    delete_obj(left);
    delete_obj(right);
    return 0;
}

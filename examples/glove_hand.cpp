// glove_hand: what the kernel's input drivers are for. The hand model of data/ follows a
// data glove through the kernel glove driver, sampled from the timer interrupt, and is
// drawn by the renderer. S switches to stereo: each eye's view is drawn on its own page
// and the shutter-glasses switch alternates the two pages. Q or Esc quits.
//
//   build/examples/glove_hand [host options]   e.g. --glove sim (the default without a
//   parallel port), --display headless --snapshots DIR --keys "{wait 3000}s{wait 2000}q"
#include <unistd.h>

#include <cstdio>
#include <string>

#include "colour/colour.h"
#include "devices/devices.h"
#include "display/glue.h"
#include "display/vga.h"
#include "files/files.h"
#include "host/host.h"
#include "pc/pc.h"
#include "render/render.h"
#include "segments/segments.h"

using namespace hvr;

namespace {

constexpr int32_t eye_separation = 300;  // world units between the two eyes
constexpr int32_t glove_to_world = 8;    // world units per glove count across and up
constexpr int32_t glove_depth_to_world = 30;

// The application's timer routine: one sampling step, then the BIOS's tick (time of day,
// end of interrupt).
void glove_timer() {
    glove_int_handler();
    bios_timer_tick();
}

// The standard camera, moved ex across for one eye.
VIEW camera(int32_t ex) {
    VIEW v;
    set_default_camera(&v);
    v.ex = ex;
    compute_view_factors(&v);
    return v;
}

void draw(OBJLIST* list, VIEW* view, int page) {
    clear_display(page);
    set_drawpage(page);
    render(list, view);
}

}  // namespace

// What --help says of glove_hand before the options every program shares.
constexpr const char* glove_hand_help =
    "An example of the toolkit: the hand model follows a data glove through the kernel's\n"
    "glove driver (--glove sim by default without a parallel port, --glove mouse to play it\n"
    "with the mouse).\n"
    "\n"
    "Keys:\n"
    "  s / S     switch to stereo: each eye's view on its own page, the glasses switch\n"
    "            alternating them (see --glasses)\n"
    "  q / Q     quit\n"
    "  Esc       quit\n"
    "Mouse: with --glove mouse the pointer moves the hand, the wheel brings it nearer and\n"
    "the right button rolls the wrist.\n";

int main(int argc, char** argv) {
    host_init(argc, argv, "glove_hand", glove_hand_help);
    // The hand here (or in --data DIR), else the installed model, else the source tree's.
    FILE* in = std::fopen("hand.fig", "r");
    const std::string installed = host_model_dir();
    for (const char* dir : {installed.c_str(), DATA_DIR}) {
        if (in == nullptr && chdir(dir) == 0) {
            in = std::fopen("hand.fig", "r");
        }
    }
    if (in == nullptr) {
        std::fprintf(stderr, "glove_hand: cannot read hand.fig (here, in %s or in %s)\n",
                     installed.c_str(), DATA_DIR);
        return 1;
    }
    setup_render();
    enter_graphics();
    VIEW mono = camera(0);
    VIEW left_eye = camera(-eye_separation / 2);
    VIEW right_eye = camera(eye_separation / 2);
    OBJLIST* list = new_objlist();
    set_readseg_objlist(list);
    SEGMENT* hand = readseg(in, nullptr);
    std::fclose(in);
    if (hand == nullptr) {
        exit_graphics();
        std::fprintf(stderr, "glove_hand: hand.fig is broken (error %d)\n", readseg_err);
        return 1;
    }
    int32_t x0, y0, z0, rx, ry, rz;
    seg_getposition(hand, &x0, &y0, &z0, &rx, &ry, &rz);
    update_segment(hand);

    glove_init(1);
    set_vector(8, &glove_timer);

    bool stereo = false;
    int page = 0;
    for (;;) {
        if (bios_key_ready()) {
            int ch = bios_read_key() & 0xFF;
            if (ch == 'q' || ch == 'Q' || ch == 27) {
                break;
            }
            if (ch == 's' || ch == 'S') {
                stereo = !stereo;
                if (!stereo) {
                    sega_off();
                }
            }
        }
        GLOVE_DATA g;
        if (glove_ready() != 0 && glove_read(&g) != 0) {
            abs_move_segment(hand, x0 + g.x * glove_to_world, y0 + g.y * glove_to_world,
                             z0 - g.z * glove_depth_to_world);
            abs_rot_segment(hand, rx, ry, rz + g.rot * 30 * 65536);  // roll: 30 degrees a step
            update_segment(hand);
        }
        if (!stereo) {
            page = (page + 1) % 3;
            draw(list, &mono, page);
            set_vidpage(page, 0);
            vsync();  // about 70 frames a second at most
            continue;
        }
        // Draw both eyes on the pair of pages not on show, then let the glasses alternate
        // them, one eye per vertical retrace.
        int16_t pair = left_page == 0 ? 2 : 0;
        draw(list, &left_eye, pair);
        draw(list, &right_eye, pair + 1);
        left_page = pair;
        right_page = static_cast<int16_t>(pair + 1);
        for (int i = 0; i < 4; ++i) {
            vsync();
            switch_sega();
        }
    }

    set_vector(8, &bios_timer_tick);
    disable_interrupts();  // a sampling step still running has finished now
    enable_interrupts();
    sega_off();
    exit_graphics();
    del_objlist(list);
    delete_segment(hand, &delete_obj);
    reset_render();
    return 0;
}

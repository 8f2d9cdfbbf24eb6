// glove_hand: what the kernel's input drivers are for. The hand of hand.fig (found with
// --data) follows a data glove through the kernel glove driver, sampled from the timer
// interrupt, and is drawn again whenever a record moves it; S switches to stereo.
//
//   glove_hand --display headless --data DIR --glove mouse --snapshots DIR
//     --keys '{wait 1500}{mouse 240 60}{wait 1000}{button right down}{wait 1000}q'
#include <cstdio>

#include "hvr.h"

using namespace hvr;

namespace {

constexpr int32_t eye_separation = 300;  // world units between the two eyes
constexpr int32_t glove_to_world = 8;    // world units per glove count across and up
constexpr int32_t glove_depth_to_world = 30;

// The timer routine: one sampling step, then the BIOS's tick (time of day, end of interrupt).
void glove_timer() {
    glove_int_handler();
    bios_timer_tick();
}

// The hand seen by the standard camera moved ex across (an eye, or 0), drawn on `page`.
void draw(OBJLIST* list, int32_t ex, int page) {
    VIEW eye;
    set_default_camera(&eye);
    eye.ex = ex;
    compute_view_factors(&eye);
    clear_display(page);
    set_drawpage(page);
    render(list, &eye);
}

}  // namespace

int main(int argc, char** argv) {
    host_init(argc, argv, "glove_hand",
              "An example of the toolkit: the hand model (hand.fig, from --data) follows a data\n"
              "glove through the kernel's glove driver (--glove sim by default without a\n"
              "parallel port; --glove mouse: the pointer moves the hand, the wheel brings it\n"
              "nearer and the right button rolls the wrist).\n"
              "Keys: s / S switch to stereo, each eye's view on its own page, the glasses\n"
              "switch alternating them (see --glasses); q, Q or Esc quit.\n");
    FILE* in = std::fopen("hand.fig", "r");
    if (in == nullptr) {
        std::fprintf(stderr, "glove_hand: cannot read hand.fig (try --data %s)\n",
                     host_model_dir().c_str());
        return 1;
    }
    setup_render();
    OBJLIST* list = new_objlist();
    set_readseg_objlist(list);  // the figure's objects go here as they are loaded
    SEGMENT* hand = readseg(in, nullptr);
    std::fclose(in);
    if (hand == nullptr) {
        std::fprintf(stderr, "glove_hand: hand.fig is broken (error %d)\n", readseg_err);
        return 1;
    }
    int32_t x0, y0, z0, rx, ry, rz;
    seg_getposition(hand, &x0, &y0, &z0, &rx, &ry, &rz);
    update_segment(hand);
    enter_graphics();
    glove_init(1);  // with the spike filter
    set_vector(8, &glove_timer);

    bool stereo = false, redraw = true;
    int page = 0;
    GLOVE_DATA shown;  // the record the hand was last moved to
    for (;;) {
        if (redraw && !stereo) {
            page = (page + 1) % 3;
            draw(list, 0, page);
            set_vidpage(page, 0);
        } else if (redraw) {  // both eyes on the pair of pages not on show
            const int16_t pair = left_page == 0 ? 2 : 0;
            draw(list, -eye_separation / 2, pair);
            draw(list, eye_separation / 2, pair + 1);
            left_page = pair;
            right_page = static_cast<int16_t>(pair + 1);
        }
        redraw = false;
        vsync();  // a look at the glove and the keys a retrace
        if (stereo) {
            switch_sega();  // the glasses show the eyes in turn, one a retrace
        }
        const int ch = bios_key_ready() ? bios_read_key() & 0xFF : 0;
        if (ch == 'q' || ch == 'Q' || ch == 27) {
            break;
        }
        if (ch == 's' || ch == 'S') {
            stereo = !stereo;
            redraw = true;
            if (!stereo) {
                sega_off();
            }
        }
        // A record that leaves the hand where it was (the glove held still, or only its
        // fingers or keypad changed) would draw the same picture again: only a move draws.
        GLOVE_DATA g;
        if (glove_ready() != 0 && glove_read(&g) != 0 &&
            (g.x != shown.x || g.y != shown.y || g.z != shown.z || g.rot != shown.rot)) {
            shown = g;
            abs_move_segment(hand, x0 + g.x * glove_to_world, y0 + g.y * glove_to_world,
                             z0 - g.z * glove_depth_to_world);
            abs_rot_segment(hand, rx, ry, rz + g.rot * 30 * 65536);  // roll: 30 degrees a step
            update_segment(hand);
            redraw = true;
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

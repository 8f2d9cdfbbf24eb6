// figure_world: a world read from a figure file. hand.fig (found with --data, e.g. the
// installed share/handview-vr) names a tree of segments and the PLG file of each one's
// object; readseg loads them all into the object list. Left and Right turn the whole
// figure about its root, Up and Down bend the index finger; Esc quits.
//
//   figure_world --display headless --data DIR --snapshots DIR --keys '{Left}{Up}{Esc}'
#include <cstdio>

#include "hvr.h"

using namespace hvr;

int main(int argc, char** argv) {
    host_init(
        argc, argv, "figure_world",
        "A world read from a figure file: hand.fig (with --data) and its PLG files.\n"
        "Keys: Left / Right turn the whole figure, Up / Down bend the index finger, Esc quits.\n");
    FILE* in = std::fopen("hand.fig", "r");
    if (in == nullptr) {
        std::fprintf(stderr, "figure_world: cannot read hand.fig (try --data %s)\n",
                     host_model_dir().c_str());
        return 1;
    }
    setup_render();
    OBJLIST* world = new_objlist();
    set_readseg_objlist(world);  // the figure's objects go here as they are loaded
    SEGMENT* hand = readseg(in, nullptr);
    std::fclose(in);
    if (hand == nullptr) {
        std::fprintf(stderr, "figure_world: hand.fig is broken (error %d)\n", readseg_err);
        return 1;
    }
    SEGMENT* finger = find_segment_by_name(hand, "index1");
    int32_t x, y, z, rx, ry, rz;
    seg_getposition(hand, &x, &y, &z, &rx, &ry, &rz);

    VIEW eye;
    set_default_camera(&eye);
    compute_view_factors(&eye);
    enter_graphics();
    int page = 0;
    int32_t turn = 0, bend = 0;  // degrees
    for (;;) {
        abs_rot_segment(hand, rx, ry + turn * 65536, rz);
        if (finger != nullptr) {
            abs_rot_segment(finger, bend * 65536, 0, 0);
        }
        update_segment(hand);
        page = (page + 1) % 3;
        clear_display(page);
        set_drawpage(page);
        render(world, &eye);
        set_vidpage(page, 0);

        const uint16_t key = bios_read_key();
        if (key == BIOS_KEY_ESC) {
            break;
        }
        turn += key == BIOS_KEY_LEFT ? 30 : key == BIOS_KEY_RIGHT ? -30 : 0;
        bend += key == BIOS_KEY_UP ? 20 : key == BIOS_KEY_DOWN ? -20 : 0;
    }
    exit_graphics();
    reset_render();
    del_objlist(world);
    delete_segment(hand, &delete_obj);
    return 0;
}

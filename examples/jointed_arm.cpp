// jointed_arm: a figure of segments. A base turns on the floor, an upper arm is hinged on
// it, a forearm on the upper arm; each joint's box is the rep of its segment, so turning
// one joint carries everything beyond it. The arm goes through eight fixed poses, one
// frame each, then waits: Space plays them again, Esc quits.
//
//   jointed_arm --display headless --snapshots DIR --keys '{Esc}'
#include "hvr.h"

using namespace hvr;

namespace {

// A box from y = 0 up to y = len, 2 * w across, in its segment's own frame.
OBJECT* make_link(int32_t w, int32_t len, int hue) {
    static const int16_t faces[6][4] = {{3, 2, 1, 0}, {4, 5, 6, 7}, {1, 5, 4, 0},
                                        {2, 6, 5, 1}, {3, 7, 6, 2}, {0, 4, 7, 3}};
    OBJECT* box = new_obj(8, 6, "link");
    for (int corner = 0; corner < 8; ++corner) {
        const int32_t dx = (corner == 1 || corner == 2 || corner == 5 || corner == 6) ? w : -w;
        const int32_t dz = (corner == 2 || corner == 3 || corner == 6 || corner == 7) ? w : -w;
        add_vertex(box, dx, corner < 4 ? 0 : len, dz);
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

// A child segment at height y on its parent, carrying a new link.
SEGMENT* add_joint(SEGMENT* parent, int32_t y, OBJECT* link, OBJLIST* world) {
    SEGMENT* joint = new_seg(parent);
    abs_move_segment(joint, 0, y, 0);
    seg_setrep(joint, link);
    add_to_objlist(world, link);
    return joint;
}

}  // namespace

int main(int argc, char** argv) {
    host_init(argc, argv, "jointed_arm",
              "A jointed arm of segments: a base, an upper arm and a forearm, in eight poses.\n"
              "Keys: Space plays the poses again, Esc quits.\n");
    setup_render();
    OBJLIST* world = new_objlist();
    SEGMENT* base = add_joint(nullptr, 0, make_link(300, 200, 6), world);
    SEGMENT* upper = add_joint(base, 200, make_link(120, 1200, 4), world);
    SEGMENT* fore = add_joint(upper, 1200, make_link(90, 900, 12), world);

    VIEW eye;
    set_default_camera(&eye);
    eye.ey = 1000;
    eye.ez = -7000;
    eye.zoom = 0x30000;
    compute_view_factors(&eye);
    enter_graphics();
    screen_clear_color = 10 * 16 + 9;
    int page = 0;
    for (;;) {
        for (int step = 0; step < 8; ++step) {  // angles in degrees x 65536
            abs_rot_segment(base, 0, step * 20 * 65536, 0);
            abs_rot_segment(upper, 0, 0, (10 + step * 5) * 65536);
            abs_rot_segment(fore, 0, 0, (20 + step * 10) * 65536);
            update_segment(base);  // the whole tree below it
            page = (page + 1) % 3;
            clear_display(page);
            set_drawpage(page);
            render(world, &eye);
            set_vidpage(page, 0);
            delay_ms(100);
        }
        if (bios_read_key() == BIOS_KEY_ESC) {
            break;
        }
    }
    exit_graphics();
    reset_render();
    del_objlist(world);
    delete_segment(base, &delete_obj);
    return 0;
}

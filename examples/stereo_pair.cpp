// stereo_pair: a stereo pair for shutter glasses. The palm (palm.plg, found with --data)
// is drawn from two eyes eye_gap apart, the left eye's view on one page and the right's
// on the next; the glasses switch then shows the pages in turn. With the host's
// --glasses anaglyph the pair is one red-cyan picture. + and - widen and narrow the
// gap; Esc quits.
//
//   stereo_pair --glasses anaglyph --display headless --data DIR --snapshots DIR
//     --keys '++{Esc}'
#include <cstdio>

#include "hvr.h"

using namespace hvr;

namespace {

void draw_eye(OBJLIST* world, int32_t ex, int page) {
    VIEW eye;
    set_default_camera(&eye);
    eye.ex = ex;
    compute_view_factors(&eye);
    clear_display(page);
    set_drawpage(page);
    render(world, &eye);
}

}  // namespace

int main(int argc, char** argv) {
    host_init(argc, argv, "stereo_pair",
              "A stereo pair of the palm (from --data) for shutter glasses; --glasses anaglyph\n"
              "shows it as one red-cyan picture.\n"
              "Keys: + / - widen / narrow the eyes' gap, Esc quits.\n");
    FILE* in = std::fopen("palm.plg", "r");
    OBJECT* palm = in != nullptr ? load_plg(in) : nullptr;
    if (in != nullptr) {
        std::fclose(in);
    }
    if (palm == nullptr) {
        std::fprintf(stderr, "stereo_pair: cannot load palm.plg (try --data %s)\n",
                     host_model_dir().c_str());
        return 1;
    }
    setup_render();
    OBJLIST* world = new_objlist();
    add_to_objlist(world, palm);
    enter_graphics();
    int32_t eye_gap = 200;  // world units
    for (;;) {
        draw_eye(world, -eye_gap / 2, 0);
        draw_eye(world, eye_gap / 2, 1);
        left_page = 0;
        right_page = 1;
        for (int i = 0; i < 4; ++i) {  // a few retraces of each eye
            vsync();
            switch_sega();
        }
        const int key = bios_read_key() & 0xFF;
        if (key == 27) {
            break;
        }
        eye_gap += key == '+' ? 200 : key == '-' && eye_gap > 0 ? -200 : 0;
    }
    sega_off();
    exit_graphics();
    reset_render();
    del_objlist(world);
    delete_obj(palm);
    return 0;
}

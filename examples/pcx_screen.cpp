// pcx_screen: a screen saved as a PCX file and loaded back. The palm (palm.plg, found with
// --data) is drawn; S saves the page on show as screen.pcx in the folder the program was
// started in, C clears the screen, L loads screen.pcx onto a page of its own and shows
// it. Esc quits.
//
//   pcx_screen --display headless --data DIR --snapshots DIR --keys 'scl{Esc}'
#include <cstdio>
#include <filesystem>
#include <string>

#include "hvr.h"

using namespace hvr;

int main(int argc, char** argv) {
    // Where it was started: --data makes the data folder the current one.
    const std::string file = (std::filesystem::current_path() / "screen.pcx").string();
    host_init(
        argc, argv, "pcx_screen",
        "A screen saved as screen.pcx and loaded back; the palm from --data.\n"
        "Keys: S saves the page on show, C clears the screen, L loads screen.pcx, Esc quits.\n");
    FILE* in = std::fopen("palm.plg", "r");
    OBJECT* palm = in != nullptr ? load_plg(in) : nullptr;
    if (in != nullptr) {
        std::fclose(in);
    }
    if (palm == nullptr) {
        std::fprintf(stderr, "pcx_screen: cannot load palm.plg (try --data %s)\n",
                     host_model_dir().c_str());
        return 1;
    }
    setup_render();
    OBJLIST* world = new_objlist();
    add_to_objlist(world, palm);
    VIEW eye;
    set_default_camera(&eye);
    compute_view_factors(&eye);
    enter_graphics();
    clear_display(0);
    set_drawpage(0);
    render(world, &eye);
    set_vidpage(0, 0);
    int shown = 0;
    for (;;) {
        const int key = bios_read_key() & 0xFF;
        if (key == 27) {
            break;
        }
        if (key == 's') {
            FILE* out = std::fopen(file.c_str(), "wb");
            if (out == nullptr) {
                std::fprintf(stderr, "pcx_screen: cannot write %s\n", file.c_str());
                continue;
            }
            save_pcx(out, shown);
            std::fclose(out);
        } else if (key == 'c') {
            shown = 1;
            clear_display(shown);
            set_vidpage(shown, 0);
        } else if (key == 'l') {
            FILE* saved = std::fopen(file.c_str(), "rb");
            if (saved == nullptr) {
                std::fprintf(stderr, "pcx_screen: no %s: press S first\n", file.c_str());
                continue;
            }
            shown = 2;
            load_pcx(saved, shown);
            std::fclose(saved);
            set_vidpage(shown, 0);
        }
    }
    exit_graphics();
    reset_render();
    del_objlist(world);
    delete_obj(palm);
    return 0;
}

// stereo_view: handview in stereo. The same start-up, orbiting eye and keys, but every
// frame is drawn twice, from a left and a right eye a chosen separation apart across the
// view, on a pair of pages that the stereo-glasses switch then alternates. With the
// host's --glasses anaglyph it is a red-cyan view of the hand; side-by-side and cross
// suit phone viewers and free viewing. + and - widen and narrow the eyes' separation
// (0 is the mono view); the other keys are handview's.
//
//   build/examples/stereo_view --glasses anaglyph [host options]
//   e.g. --display headless --tracker sweep --snapshots DIR --keys "{wait 9000}qy"
#include <algorithm>
#include <cstdio>
#include <string>

#include "apps/handview/viewer.h"
#include "devices/devices.h"
#include "display/display.h"
#include "host/host.h"
#include "math/fixed.h"
#include "math/matrix.h"
#include "pc/pc.h"
#include "render/render.h"

using namespace hvr;
using namespace handview;

namespace {

constexpr int32_t start_separation = 100;  // world units between the eyes
constexpr int32_t separation_step = 25;
constexpr int32_t widest_separation = 1000;

int32_t separation = start_separation;

void draw_eye(int16_t page, int32_t offset) {
    VIEW v = sideways_view(offset);
    clear_display(page);
    set_drawpage(page);
    render(objlist, &v);
}

// One frame: both eyes on the pair of pages not on show, which becomes the glasses' pair.
void stereo_display() {
    const int16_t pair = left_page == 0 ? 2 : 0;
    draw_eye(pair, -separation / 2);
    draw_eye(static_cast<int16_t>(pair + 1), separation - separation / 2);
    left_page = pair;
    right_page = static_cast<int16_t>(pair + 1);
    redraw = 0;
}

// Each pass of the main loop shows the left eye and then the right, one per retrace.
void alternate_eyes() {
    if (execution == 0) {
        return;  // quitting: the glasses stay off
    }
    vsync();
    switch_sega();
    vsync();
    switch_sega();
}

void stereo_key(uint16_t key) {
    switch (key) {
        case '+':
        case '=':
            separation = std::min(separation + separation_step, widest_separation);
            redraw = 1;
            return;
        case '-':
        case '_':
            separation = std::max(separation - separation_step, 0);
            redraw = 1;
            return;
        case 'q':
        case 'Q':
            // The quit question is drawn on the page on show: stop alternating so that
            // both eyes see it.
            sega_off();
            break;
        default:
            break;
    }
    handle_key(key);
}

}  // namespace

// What --help says of stereo_view before the options every program shares.
constexpr const char* stereo_view_help =
    "An example of the toolkit: handview in stereo. Every frame is drawn from a left and a\n"
    "right eye onto a pair of pages that the stereo-glasses switch alternates; with\n"
    "--glasses anaglyph it is a red-cyan picture, side-by-side and cross suit phone viewers\n"
    "and free viewing.\n"
    "\n"
    "Keys:\n"
    "  + / =     widen the eyes' separation\n"
    "  - / _     narrow it (0 is the mono view)\n"
    "  t T f F x X q   as in handview (q asks \"Do you wish to quit? (y/n)\")\n"
    "Mouse (--tracker mouse, the default with a window): the pointer over the picture is\n"
    "the head, as in handview.\n";

int main(int argc, char** argv) {
    host_init(argc, argv, "stereo_view", stereo_view_help);
    // The hand here (or in --data DIR), else the installed model, else the source tree's.
    if (!enter_hand_folder("stereo_view", DATA_DIR)) {
        return 1;
    }
    viewer_ops.key = stereo_key;
    viewer_ops.display = stereo_display;
    viewer_ops.pass_end = alternate_eyes;
    const int status = viewer_main(argc, argv);
    sega_off();
    return status;
}

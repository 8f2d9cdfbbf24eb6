// xr_world: handview in a VR headset. The same start-up, hand and keys, but in a headset
// session each frame draws each eye from that eye's own pose and projection as the
// headset gives them (host_eye_views), on a pair of pages that the stereo-glasses switch
// then shows one to each eye, all within the headset frame whose pose it read. The
// headset's space is placed at handview's camera as the session starts, a metre of it
// being half the camera's distance to the hand (center_d / 0.5). Outside a session it is
// stereo_view: two eyes a fixed separation apart, alternated by the glasses' switch.
//
// Headless, with --eye-poses FILE, the eye views come from FILE instead, one headset
// frame a line: for the left eye and then the right, the position (3 numbers), the
// orientation quaternion (x y z w) and the column-major projection (16), as WebXR gives
// them; each line draws the left page and then the right, and the program ends after the
// last line.
//
//   build/examples/xr_world --display headless --snapshots DIR --tracker fixed:128,128
//                           --eye-poses poses.txt
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/handview/viewer.h"
#include "devices/devices.h"
#include "display/display.h"
#include "host/host.h"
#include "host/xr_views.h"
#include "math/fixed.h"
#include "math/matrix.h"
#include "pc/pc.h"
#include "render/render.h"

using namespace hvr;
using namespace handview;

namespace {

constexpr int32_t separation = 100;  // world units between the eyes outside a session
constexpr double metres_from_hand = 0.5;

std::vector<std::vector<host_eye_view>> script;  // --eye-poses: per frame, two eyes
size_t script_next = 0;
bool scripted = false;

bool have_base = false;
VIEW base;  // handview's camera as the headset's views began

int32_t to_fixed(double v, double one) {
    const double r = std::round(v * one);
    return static_cast<int32_t>(std::fmax(-2147483647.0, std::fmin(2147483647.0, r)));
}

// The camera of one eye: the headset's view (right-handed, -Z ahead) turned into the
// toolkit's left-handed frame (+Z ahead) by flipping z, then placed on the base camera.
VIEW eye_camera(const host_eye_view& e) {
    VIEW v = base;
    const double x = e.orientation[0];
    const double y = e.orientation[1];
    const double z = e.orientation[2];
    const double w = e.orientation[3];
    // The view-to-space rotation of the quaternion, then S.Q.S with S = diag(1, 1, -1).
    double q[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                      {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                      {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
    for (int i = 0; i < 3; ++i) {
        q[i][2] = -q[i][2];
        q[2][i] = -q[2][i];
    }
    // The base camera's world-to-view rotation B: the eye's is Q^T.B, its position
    // base eye + B^T.(S.t) in world units.
    double b[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            b[i][j] = base.eye_xform[i][j] / static_cast<double>(FIXED_ONE);
        }
    }
    const double units = center_d / metres_from_hand;
    const double t[3] = {e.position[0] * units, e.position[1] * units, -e.position[2] * units};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double s = 0.0;
            for (int k = 0; k < 3; ++k) {
                s += q[k][i] * b[k][j];
            }
            v.eye_xform[i][j] = to_fixed(s, FIXED_ONE);
        }
    }
    int32_t* eye[3] = {&v.ex, &v.ey, &v.ez};
    for (int j = 0; j < 3; ++j) {
        double s = 0.0;
        for (int k = 0; k < 3; ++k) {
            s += b[k][j] * t[k];
        }
        *eye[j] = wrap_add32(base.eye_xform[3][j], to_fixed(s, 1.0));
        v.eye_xform[3][j] = *eye[j];
    }
    // The projection: x = P00 X / Z - P02 and y = P11 Y / Z - P12 across the page.
    const double* p = e.projection;
    const double half_width = (v.right - v.left) >> 1;  // as the screen factors take them
    const double half_height = (v.bottom - v.top) >> 1;
    if (p[0] > 0.0 && p[5] > 0.0) {
        v.zoom = to_fixed(p[0], 65536.0);
        v.aspect = to_fixed(p[5] * half_height / (p[0] * half_width), 65536.0);
        v.x_offset = to_fixed(-p[8] * half_width, 1.0);
        v.y_offset = to_fixed(p[9] * half_height, 1.0);
    }
    initialize_screen_factors(&v);
    return v;
}

void draw_page(int16_t page, VIEW* v) {
    clear_display(page);
    set_drawpage(page);
    render(objlist, v);
}

// The eye views of this frame: the script's next line, or the headset's.
bool frame_views(host_eye_view views[2]) {
    if (scripted) {
        if (script_next >= script.size()) {
            return false;
        }
        views[0] = script[script_next][0];
        views[1] = script[script_next][1];
        ++script_next;
        return true;
    }
    return host_eye_views(views);
}

bool headset_frame = false;  // the last display drew the headset's views

void xr_display() {
    const int16_t pair = left_page == 0 ? 2 : 0;
    host_eye_view views[2];
    headset_frame = frame_views(views);
    if (headset_frame) {
        if (!have_base) {
            base = *current_view;
            have_base = true;
        }
        for (int i = 0; i < 2; ++i) {
            VIEW v = eye_camera(views[i]);
            draw_page(static_cast<int16_t>(pair + i), &v);
        }
    } else {
        have_base = false;
        VIEW left = sideways_view(-separation / 2);
        VIEW right = sideways_view(separation - separation / 2);
        draw_page(pair, &left);
        draw_page(static_cast<int16_t>(pair + 1), &right);
    }
    left_page = pair;
    right_page = static_cast<int16_t>(pair + 1);
    redraw = 0;
}

// Both eyes at once in a headset frame (its compositor takes both pages as the second
// opens), then the next frame draws anew; outside one, an eye per retrace.
void xr_pass_end() {
    if (execution == 0) {
        return;
    }
    if (headset_frame) {
        switch_sega();
        switch_sega();
        redraw = 1;
        if (scripted && script_next >= script.size()) {
            sega_off();
            execution = 0;
        }
        return;
    }
    vsync();
    switch_sega();
    vsync();
    switch_sega();
}

void xr_key(uint16_t key) {
    if (key == 'q' || key == 'Q') {
        sega_off();  // the quit question on the page on show, to both eyes
    }
    handle_key(key);
}

// --eye-poses FILE: 46 numbers a line. A line that does not parse ends the program.
bool read_script(const char* path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "xr_world: cannot read --eye-poses %s\n", path);
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.find_first_not_of(" \t\r") == std::string::npos) {
            continue;
        }
        std::istringstream items(line);
        std::vector<host_eye_view> frame(2);
        bool ok = true;
        for (host_eye_view& e : frame) {
            for (double& d : e.position) {
                ok = ok && static_cast<bool>(items >> d) && std::isfinite(d);
            }
            for (double& d : e.orientation) {
                ok = ok && static_cast<bool>(items >> d) && std::isfinite(d);
            }
            for (double& d : e.projection) {
                ok = ok && static_cast<bool>(items >> d) && std::isfinite(d);
            }
        }
        std::string rest;
        if (!ok || (items >> rest)) {
            std::fprintf(stderr,
                         "xr_world: --eye-poses %s line %d: needs 46 numbers (per eye "
                         "position 3, orientation 4, projection 16)\n",
                         path, number);
            return false;
        }
        script.push_back(frame);
    }
    return true;
}

}  // namespace

// What --help says of xr_world before the options every program shares.
constexpr const char* xr_world_help =
    "An example of the toolkit: handview in a VR headset. In a headset session each eye\n"
    "is drawn from the headset's own pose and projection for it; outside one it is\n"
    "stereo_view. --eye-poses FILE takes the eye views from FILE instead (one frame a\n"
    "line: per eye the position, the orientation x y z w and the column-major projection,\n"
    "46 numbers) and ends after its last line.\n"
    "\n"
    "Keys: t T f F x X q as in handview (q asks \"Do you wish to quit? (y/n)\").\n";

int main(int argc, char** argv) {
    // --eye-poses FILE is xr_world's own; the rest go to the host.
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) == "--eye-poses") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "xr_world: --eye-poses needs a file\n");
                return 2;
            }
            if (!read_script(argv[++i])) {
                return 2;
            }
            scripted = true;
            continue;
        }
        args.push_back(argv[i]);
    }
    args.push_back(nullptr);
    argc = static_cast<int>(args.size()) - 1;
    argv = args.data();
    host_init(argc, argv, "xr_world", xr_world_help);
    if (!enter_hand_folder("xr_world", DATA_DIR)) {
        return 1;
    }
    viewer_ops.key = xr_key;
    viewer_ops.display = xr_display;
    viewer_ops.pass_end = xr_pass_end;
    const int status = viewer_main(argc, argv);
    sega_off();
    return status;
}

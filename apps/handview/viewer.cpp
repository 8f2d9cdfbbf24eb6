// The viewer: start-up with head-tracker calibration, the main loop, the orbiting camera,
// key commands, the frame cycle and the exit handler.
#include "apps/handview/viewer.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "colour/colour.h"
#include "display/display.h"
#include "files/files.h"
#include "host/host.h"
#include "math/fixed.h"
#include "math/matrix.h"
#include "objects/objects.h"
#include "pc/pc.h"
#include "render/render.h"
#include "segments/segments.h"
#include "ui/popup.h"

namespace handview {

VIEW our_view;
VIEW* current_view = nullptr;
OBJLIST* objlist = nullptr;
SEGMENT* hand_segment = nullptr;
SEGMENT* hand_array[hand_slot_count] = {};

int16_t execution = 1;
int16_t redraw = 1;
int16_t visual_page = 0;
int16_t shifted = 0;

uint8_t tiltmiddle = 0;
uint8_t panmiddle = 0;
uint8_t tiltcurrent = 0;
uint8_t pancurrent = 0;

int32_t center_x = 0;
int32_t center_y = 0;
int32_t center_z = 0;
int32_t center_d = 10000;
int32_t latitude = 0;
int32_t longitude = 0;
int32_t center_roll = 0;

viewer_operations viewer_ops;

namespace {

// Head-tracker card: an 8255 with an 8-bit converter behind port C.
constexpr uint16_t tracker_port_a = 0x280;
constexpr uint16_t tracker_select = 0x281;
constexpr uint16_t tracker_result = 0x282;
constexpr uint16_t tracker_control = 0x283;
constexpr int pan_channel = 0;
constexpr int tilt_channel = 1;
constexpr int dead_band = 5;

uint8_t read_tracker(int channel) {
    outp(tracker_select, static_cast<uint8_t>(channel));
    delay_ms(10);
    return inp(tracker_result);
}

// The angle (reading - middle) x 2 degrees: that 16-bit count in the upper half.
int32_t tracker_angle(uint8_t reading, uint8_t middle) {
    const uint16_t degrees = static_cast<uint16_t>((reading - middle) * 2);
    return static_cast<int32_t>(static_cast<uint32_t>(degrees) << 16);
}

// A figure that cannot be read ends the program with status 1 (the exit handler puts
// the screen back into text mode). Without a word an installed viewer started anywhere
// but its model folder would look broken, so one line says where it looked and where
// the installed model is.
[[noreturn]] void hand_unreadable(const char* why) {
    std::error_code ec;
    const std::string here = std::filesystem::current_path(ec).string();
    const std::string model = host_model_dir();
    std::fprintf(stderr,
                 "handview: cannot read hand.fig in %s (%s); the installed hand model is in %s: "
                 "handview --data %s\n",
                 here.c_str(), why, model.c_str(), model.c_str());
    std::exit(1);
}

}  // namespace

void init_view() {
    set_default_camera(&our_view);
}

void closeall() {
    exit_graphics();
    reset_render();
}

// Places the camera on its orbit: the centre lies straight ahead at distance center_d.
void polar_compute() {
    MATRIX m;
    MATRIX inverse;
    make_matrix(m, longitude, latitude, center_roll, 0, 0, 0);
    inverse_matrix(m, inverse);
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = wrap_neg32(center_d);
    matrix_point(inverse, &x, &y, &z);
    current_view->ex = wrap_add32(x, center_x);
    current_view->ey = wrap_add32(y, center_y);
    current_view->ez = wrap_add32(z, center_z);
    current_view->pan = latitude;
    current_view->tilt = longitude;
    current_view->roll = center_roll;
}

void process_tilt(uint8_t reading) {
    longitude = tracker_angle(reading, tiltmiddle);
    polar_compute();
    compute_view_factors(current_view);
    tiltcurrent = reading;
    redraw = 1;
}

void process_pan(uint8_t reading) {
    latitude = tracker_angle(reading, panmiddle);
    polar_compute();
    compute_view_factors(current_view);
    pancurrent = reading;
    redraw = 1;
}

void handle_key(uint16_t key) {
    switch (key) {
        case 't':
            rel_move_segment(hand_segment, 50, 0, 0);
            break;
        case 'T':
            rel_move_segment(hand_segment, -50, 0, 0);
            break;
        case 'f':
        case 'F':
            // A figure may leave slot 2 empty; then f and F do nothing.
            if (hand_array[2] == nullptr) {
                return;
            }
            rel_move_segment(hand_array[2], 0, key == 'f' ? 50 : -50, 0);
            break;
        case 'x':
            abs_rot_segment(hand_segment, 0x2D0000, 0, 0);
            break;
        case 'X':
            rel_rot_segment(hand_segment, static_cast<int32_t>(0xFFD30000u), 0, 0);
            break;
        case 'q':
        case 'Q': {
            popmsg("Do you wish to quit? (y/n)");
            const uint16_t answer = getkey();
            if (answer == 'y' || answer == 'Y') {
                execution = 0;
            } else {
                redraw = 1;
            }
            return;
        }
        default:
            return;
    }
    update_segment(hand_segment);
    redraw = 1;
}

void new_display() {
    visual_page = static_cast<int16_t>(visual_page == 2 ? 0 : visual_page + 1);
    clear_display(visual_page);
    set_drawpage(visual_page);
    render(objlist, current_view);
    set_vidpage(visual_page, 0);
    redraw = 0;
}

void load_hand() {
    FILE* in = std::fopen("hand.fig", "r");
    if (in == nullptr) {
        hand_unreadable(std::strerror(errno));
    }
    set_readseg_objlist(objlist);
    set_readseg_seglist(hand_array, hand_slot_count);
    errno = 0;
    hand_segment = readseg(in, nullptr);
    // A read error (hand.fig a folder, a failing disk) looks like an early end of the
    // file to the reader, which then gives what it had read: nothing, or part of a hand.
    if (std::ferror(in) != 0) {
        const int error = errno != 0 ? errno : EIO;
        std::fclose(in);
        hand_unreadable(std::strerror(error));
    }
    if (hand_segment == nullptr) {
        std::fclose(in);
        hand_unreadable("the figure gave no segment");
    }
    update_segment(hand_segment);
    std::fclose(in);
}

void main_loop_pass() {
    if (bios_key_ready()) {
        viewer_ops.key(getkey());
    }
    if (redraw != 0) {
        viewer_ops.display();
    }
    // Readings move by more than the dead band before they count.
    const uint8_t tilt = read_tracker(tilt_channel);
    if (std::abs(static_cast<int16_t>(tilt - tiltcurrent)) > dead_band) {
        process_tilt(tilt);
    }
    const uint8_t pan = read_tracker(pan_channel);
    if (std::abs(static_cast<int16_t>(pan - pancurrent)) > dead_band) {
        process_pan(pan);
    }
    if (viewer_ops.pass_end != nullptr) {
        viewer_ops.pass_end();
    }
}

void main_loop() {
    while (execution != 0) {
        main_loop_pass();
    }
}

// What --help says of handview before the options every program shares.
constexpr const char* handview_help =
    "Shows a jointed 3-D hand (hand.fig in the current folder, or --data DIR) and orbits\n"
    "the eye around it as the head tracker's pan and tilt readings move. Hold still for the\n"
    "first five seconds while the tracker's rest position is measured.\n"
    "\n"
    "Keys:\n"
    "  t / T     move the whole hand 50 units right / left\n"
    "  f / F     move the segment in slot 2 (the palm) 50 units up / down\n"
    "  x         set the hand's angles to (45, 0, 0) degrees\n"
    "  X         turn the hand a further -45 degrees about X\n"
    "  q / Q     ask \"Do you wish to quit? (y/n)\"; y quits\n"
    "Mouse (--tracker mouse, the default with a window): the pointer over the picture is\n"
    "the head; right of the centre turns the view right, above it up. Closing the window\n"
    "asks the quit question too.\n"
    "Tracker sources: mouse, joystick[:N], opentrack[:PORT], sweep (the default headless),\n"
    "fixed:PAN,TILT, ports.\n"
    "The installed hand model: --data MODEL_DIR (see \"try --data\" when hand.fig is missing).\n";

int viewer_main(int argc, char** argv) {
    host_init(argc, argv, "handview", handview_help);
    init_view();

    outp(tracker_control, 0x89);
    outp(tracker_port_a, 0);
    outp(tracker_select, 0);
    std::printf("Stand with your hand in an upright forward looking position\n");
    std::printf("While I find the position of your head. (approx. 6 seconds)\n");
    std::fflush(stdout);
    delay_ms(5000);
    panmiddle = pancurrent = read_tracker(pan_channel);
    tiltmiddle = tiltcurrent = read_tracker(tilt_channel);
    std::printf("Thank You!");
    std::fflush(stdout);

    current_view = &our_view;
    compute_view_factors(current_view);
    setup_render();
    std::atexit(closeall);
    objlist = new_objlist();
    if (enter_graphics() != 0) {
        std::fprintf(stderr, "could not enter graphics mode\n\n");
        std::exit(1);
    }
    compute_view_factors(current_view);
    set_colors();
    screen_clear_color = 0;
    load_hand();
    redraw = 1;
    main_loop();
    delete_segment(hand_segment, nullptr);
    return 0;
}

VIEW sideways_view(int32_t offset) {
    VIEW v = *current_view;
    MATRIX m;
    MATRIX inverse;
    make_matrix(m, longitude, latitude, center_roll, 0, 0, 0);
    inverse_matrix(m, inverse);
    int32_t x = offset;
    int32_t y = 0;
    int32_t z = 0;
    matrix_point(inverse, &x, &y, &z);
    v.ex = wrap_add32(v.ex, x);
    v.ey = wrap_add32(v.ey, y);
    v.ez = wrap_add32(v.ez, z);
    compute_view_factors(&v);
    return v;
}

bool enter_hand_folder(const char* program, const char* fallback_dir) {
    const std::string installed = host_model_dir();
    bool found = access("hand.fig", R_OK) == 0;
    for (const char* dir : {installed.c_str(), fallback_dir}) {
        if (!found && chdir(dir) == 0) {
            found = access("hand.fig", R_OK) == 0;
        }
    }
    if (!found) {
        std::fprintf(stderr, "%s: cannot find hand.fig (here, in %s or in %s)\n", program,
                     installed.c_str(), fallback_dir);
    }
    return found;
}

}  // namespace handview

// The key reader the pop-ups call as well.
namespace hvr {

uint16_t getkey() {
    handview::shifted = static_cast<int16_t>(bios_shift_state() & 3);
    const uint16_t code = bios_read_key();
    if ((code & 0xFF) != 0) {
        return code & 0xFF;
    }
    return handview::shifted != 0 ? static_cast<uint16_t>(code | 1) : code;
}

}  // namespace hvr

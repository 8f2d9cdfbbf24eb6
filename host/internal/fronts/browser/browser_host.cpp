// host_init in the browser: the options from the page's query string, the canvas as the
// display (behind the virtual glasses when asked for), the page's keys, pointer, touches
// and orientation sensor as input, head tracker and mouse glove, and the browser's event
// loop given its turn whenever the program waits. There are no threads: the PC raises its
// timer interrupts at the program's yields.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/internal/fronts/browser/browser_page.h"
#include "host/internal/fronts/browser/viewer_page.h"
#include "host/internal/fronts/browser/xr_session.h"
#include "host/internal/fronts/layout.h"
#include "host/internal/fronts/picture.h"
#include "host/internal/input/dom_keys.h"
#include "host/internal/input/hid_keys.h"
#include "host/internal/input/key_script.h"
#include "host/internal/input/pointer.h"
#include "host/internal/input/script_feeder.h"
#include "host/internal/options.h"
#include "host/internal/peripherals/common_trackers.h"
#include "host/internal/peripherals/head_orientation.h"
#include "host/internal/peripherals/mouse_glove.h"
#include "host/internal/peripherals/orientation_tracker.h"
#include "host/internal/peripherals/sim_glove.h"
#include "host/internal/peripherals/xr_glove.h"
#include "host/internal/startup.h"
#include "pc/backend.h"
#include "pc/bgi.h"
#include "pc/key_table.h"
#include "pc/pc.h"
#include "pc/vga_adapter.h"

namespace hvr {

host_config host_settings;

namespace {

// The browser paints and delivers events only between tasks: the program hands over at
// least this often even when it never waits.
constexpr double turn_every_ms = 15.0;

double last_turn_ms = 0.0;
uint64_t presents = 0;
// The graphics mode's size, in which script pointer steps are placed (the glove
// utilities' 640 x 480 before any), and the size of the picture last drawn, in which the
// page's pointer is.
int mode_width = 640;
int mode_height = 480;
int shown_width = 0;
int shown_height = 0;

void give_turn(int ms) {
    std::fflush(stdout);
    if (!xr_take_turn(ms)) {
        emscripten_sleep(static_cast<unsigned>(ms));
    }
    while (page_paused()) {
        emscripten_sleep(100);  // hidden: the program holds still until shown again
    }
    last_turn_ms = page_now_ms();
}

// A program that polls the keyboard again and again with nothing drawn in between is
// waiting (for a key, for the glove's next packet from the timer interrupt): it sleeps
// until the PC's next timer interrupt falls due, a frame at most, instead of spinning.
constexpr double poll_gap_ms = 1.0;  // less than this between two polls: spinning
constexpr int longest_idle_ms = 16;

struct poll_watch {
    double last_poll_ms = -1e9;
    uint64_t presents_seen = 0;
};
poll_watch polls;

void idle_if_spinning(pump_reason reason) {
    if (reason != pump_reason::key_poll) {
        return;
    }
    const double now = page_now_ms();

    const bool drawn = presents != polls.presents_seen;
    polls.presents_seen = presents;
    const bool spinning = !drawn && now - polls.last_poll_ms < poll_gap_ms;
    if (spinning) {
        const int64_t due_ns = pc_timer_due_in_ns();
        int ms = longest_idle_ms;
        if (due_ns >= 0) {
            ms = static_cast<int>(std::min<int64_t>((due_ns + 999999) / 1000000, longest_idle_ms));
        }
        give_turn(std::max(ms, 1));
    }
    polls.last_poll_ms = page_now_ms();
}

struct canvas_display final : display_backend {
    rgba_converter converter;
    std::vector<uint32_t> rgba;
    void set_mode(int width, int height) override {
        if (width > 0 && height > 0) {
            mode_width = width;
            mode_height = height;
        }
        page_set_mode(width, height);
    }
    void present(const pc_frame& frame, bool) override {
        ++presents;
        shown_width = frame.width;
        shown_height = frame.height;
        page_frame_eyes(frame);  // the viewer mode's eye pages
        if (xr_present(frame)) {
            return;  // in the headset
        }
        if (frame.rgba != nullptr) {
            page_draw(frame.rgba, frame.width, frame.height);  // the glasses' composed view
            return;
        }
        const size_t count = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height);
        rgba.resize(count);
        convert_to_rgba(&converter, frame.pixels, count, frame.palette, frame.palette_size,
                        rgba.data());
        page_draw(rgba.data(), frame.width, frame.height);
    }
};

struct page_yield final : yield_backend {
    void wait_ns(int64_t ns) override { give_turn(static_cast<int>(ns / 1000000)); }
};

// The key script, and the page's turn when the program has not waited for a while.
struct page_input final : input_backend {
    script_feeder script;
    bool has_script = false;
    uint64_t seen_presents = 0;
    bool in_pump = false;
    bool waiting_for_key = false;

    void pump(pump_reason reason) override {
        if (in_pump) {
            return;  // bios_key_ready below pumps again
        }
        in_pump = true;
        if (has_script) {
            const bool shown = presents != seen_presents;
            seen_presents = presents;
            const bool pending = script.key_out && bios_key_ready();
            const double pc_ms = page_now_ms() * host_settings.time_scale;
            while (auto step =
                       feed_script(&script, reason, shown, pending, static_cast<int64_t>(pc_ms))) {
                if (step->pointer.kind != pointer_step::none) {
                    play_pointer_step(step->pointer, mode_width, mode_height);
                    continue;
                }
                pc_set_shift_state(step->shift_state);
                pc_push_key(step->key);
                break;
            }
        }
        // The page shows that the program waits for a key (gloveview's last picture).
        const bool waits_for_key = reason == pump_reason::key_wait;
        if (waits_for_key != waiting_for_key) {
            waiting_for_key = waits_for_key;
            page_waiting_for_key(waits_for_key);
        }
        idle_if_spinning(reason);
        if (page_now_ms() - last_turn_ms >= turn_every_ms) {
            give_turn(0);
        }
        in_pump = false;
    }
};

canvas_display& display() {
    static canvas_display& d = *new canvas_display;
    return d;
}

page_input& input() {
    static page_input& i = *new page_input;
    return i;
}

page_yield yielder;

// The page's pointer in the mouse driver's units, for the mouse tracker.
struct page_pointer {
    bool inside = false;
    int x = 320;
    int y = 100;
    int buttons = 0;
};
page_pointer pointer;

orientation_tracker* orientation = nullptr;

uint8_t shift_bits(bool shift, bool ctrl, bool alt) {
    return static_cast<uint8_t>((shift ? shift_left : 0) | (ctrl ? shift_ctrl : 0) |
                                (alt ? shift_alt : 0));
}

// Keys the browser keeps for itself: its shortcuts and reload, developer tools, full screen.
bool browser_key(const EmscriptenKeyboardEvent* e) {
    return e->ctrlKey || e->metaKey || std::strcmp(e->code, "F5") == 0 ||
           std::strcmp(e->code, "F11") == 0 || std::strcmp(e->code, "F12") == 0;
}

EM_BOOL key_down(int, const EmscriptenKeyboardEvent* e, void*) {
    const uint8_t shift = shift_bits(e->shiftKey, e->ctrlKey, e->altKey);
    pc_set_shift_state(shift);
    pointer_set_modifiers(e->shiftKey != 0, e->ctrlKey != 0);
    if (browser_key(e)) {
        return EM_FALSE;
    }
    const uint16_t word = pc_key_from_hid(hid_usage_from_dom_code(e->code), shift);
    if (word == 0) {
        return EM_FALSE;
    }
    pc_push_key(word);
    return EM_TRUE;
}

EM_BOOL key_up(int, const EmscriptenKeyboardEvent* e, void*) {
    pc_set_shift_state(shift_bits(e->shiftKey, e->ctrlKey, e->altKey));
    pointer_set_modifiers(e->shiftKey != 0, e->ctrlKey != 0);
    return EM_FALSE;
}

EM_BOOL orientation_event(int, const EmscriptenDeviceOrientationEvent* e, void*) {
    if (orientation != nullptr) {
        // The phone's viewing axis, however it is held.
        const head_angles head = head_from_device(e->alpha, e->beta, e->gamma, page_screen_angle());
        orientation->update(head.yaw, head.pitch);
    }
    return EM_FALSE;
}

void attach_tracker(const host_config& config) {
    std::string source = config.tracker;
    if (source.empty()) {
        source = page_has_orientation() ? "orientation" : "mouse";
    }
    tracker_backend* tracker = nullptr;
    std::string error;
    if (source == "xr") {
        tracker = xr_tracker(nullptr);
    } else if (source == "orientation") {
        orientation = new orientation_tracker;
        tracker = orientation;
    } else {
        tracker = make_common_tracker(source, &error);
        if (tracker == nullptr && error.empty()) {
            error = "unknown --tracker source '" + source +
                    "' (xr, orientation, mouse, sweep, fixed:PAN,TILT in the browser)";
        }
    }
    if (tracker != nullptr && config.tracker.empty()) {
        tracker = xr_tracker(tracker);  // the headset's inside a session
    }
    if (tracker == nullptr) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(2);
    }
    pc_set_tracker(watch_tracker(tracker));
}

// The glove: the simulated one (its demo, or settings without files), the mouse glove
// on the page's pointer and touches, or none.
void attach_glove(const std::string& value, double time_scale) {
    if (value == "none") {
        return;
    }
    std::string error;
    static std::unique_ptr<parallel_backend> glove;
    if (value == "mouse" || value.rfind("mouse:", 0) == 0) {
        glove = make_mouse_glove(value == "mouse" ? "" : value.substr(6), time_scale, &error);
    } else if (value == "xr" || value.rfind("xr:", 0) == 0) {
        glove = make_xr_glove(value == "xr" ? "" : value.substr(3), time_scale, &error);
    } else {
        std::string settings;
        if (value.rfind("sim:", 0) == 0) {
            settings = value.substr(4);
        } else if (!value.empty() && value != "sim") {
            std::fprintf(stderr,
                         "--glove: only sim[:SETTINGS], mouse[:SETTINGS], xr[:SETTINGS] and none "
                         "in the browser\n");
            std::exit(2);
        }
        sim_glove_options options;
        if (sim_glove_parse_settings(settings, &options, &error)) {
            glove =
                std::make_unique<sim_glove>(std::move(options), sim_glove_steady_clock(time_scale));
        }
    }
    if (!glove) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(2);
    }
    pc_set_parallel(glove.get());
}

void host_shutdown() {
    host_report_glasses();
}

}  // namespace

// Called by the page's pointer events: the position over the canvas in CSS pixels and
// the canvas's CSS size; inside = 0 when the pointer left it.
extern "C" EMSCRIPTEN_KEEPALIVE void hv_pointer(int x, int y, int width, int height, int buttons,
                                                int inside) {
    picture_area area;
    area.w = width;
    area.h = height;
    int mx = 0;
    int my = 0;
    if (inside == 0 || !window_to_mouse(area, x, y, &mx, &my)) {
        pointer.inside = false;
        return;
    }
    pointer.inside = true;
    pointer.x = mx;
    pointer.y = my;
    pointer.buttons = buttons & 7;
    pc_mouse_update(true, mx, my, pointer.buttons);
}

// The live pointer of the mouse glove, fed by the page's pointer and touch events. A
// position is over the canvas in any unit (the page gives sixteenths of a CSS pixel),
// with the canvas's size in the same unit; it is taken in the picture last drawn.
extern "C" EMSCRIPTEN_KEEPALIVE void hv_pointer_move(int x, int y, int width, int height) {
    picture_area area;
    area.w = width;
    area.h = height;
    int px = 0;
    int py = 0;
    if (window_to_picture(area, x, y, shown_width, shown_height, &px, &py)) {
        pointer_set_position(px, py, shown_width, shown_height);
    }
}

extern "C" EMSCRIPTEN_KEEPALIVE void hv_pointer_buttons(int buttons) {
    pointer_set_buttons(buttons);
}

extern "C" EMSCRIPTEN_KEEPALIVE void hv_pointer_press(int button, int down) {
    pointer_press(button, down != 0);
}

extern "C" EMSCRIPTEN_KEEPALIVE void hv_pointer_wheel(int notches) {
    pointer_turn_wheel(notches);
}

extern "C" EMSCRIPTEN_KEEPALIVE void hv_pointer_modifiers(int shift, int ctrl) {
    pointer_set_modifiers(shift != 0, ctrl != 0);
}

// Called by the page's viewer mode on a tap: the rest orientation is taken again.
extern "C" EMSCRIPTEN_KEEPALIVE void hv_recentre() {
    if (orientation != nullptr) {
        orientation->have_rest = false;
    }
}

// Called by the page once the orientation sensor is given (iOS asks first): the sensor
// is the head tracker from now on, its first reading the rest.
extern "C" EMSCRIPTEN_KEEPALIVE void hv_use_orientation() {
    if (orientation == nullptr) {
        orientation = new orientation_tracker;
        pc_set_tracker(watch_tracker(xr_tracker(orientation)));
    }
}

// Called by the page's touch buttons: types one character as on a US keyboard.
extern "C" EMSCRIPTEN_KEEPALIVE void hv_type_char(int c) {
    uint8_t scan = 0;
    uint8_t shift = 0;
    if (c > 0 && c < 128 && pc_key_for_char(static_cast<char>(c), &scan, &shift)) {
        pc_push_key(pc_key_word(scan, shift));
    }
}

void host_attach_devices(const host_config& config) {
    xr_configure(config);
    attach_tracker(config);
    attach_glove(config.glove, config.time_scale);
    if (!config.serial.empty()) {
        std::fprintf(stderr, "--serial: no serial port in the browser\n");
    }
    bgi_set_graphics_available(true);
    bgi_set_paced_presents(0);
}

void host_init(int argc, char** argv, const char* program_name, const char* program_help) {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    const std::string name = program_name != nullptr ? program_name : "program";
    host_read_options(argc, argv, name, program_help, &host_settings);
    pc_set_yield(&yielder);
    if (host_settings.time_scale != 1.0) {
        pc_set_time_scale(host_settings.time_scale);
    }
    const bool unavailable[] = {!host_settings.snapshots_dir.empty(),
                                !host_settings.font_file.empty(),
                                !host_settings.capture_dir.empty()};
    const char* const names[] = {"--snapshots", "--font", "--capture-window"};
    for (int i = 0; i < 3; ++i) {
        if (unavailable[i]) {
            std::fprintf(stderr, "%s is not available in the browser\n", names[i]);
        }
    }
    page_input& in = input();
    in.has_script = host_read_key_script(host_settings, &in.script.steps);
    last_turn_ms = page_now_ms();
    pc_set_display(&display());
    pc_set_input(&in);
    pc_mouse_update(true, 320, 100, 0);  // the page's pointer is the mouse from the start
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, key_down);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, key_up);
    emscripten_set_deviceorientation_callback(nullptr, EM_TRUE, orientation_event);
    std::atexit(host_shutdown);
    host_attach_devices(host_settings);
    host_attach_glasses(host_settings.glasses, name);  // in front of the canvas
    // The page's file system holds what was packed into the program (handview's hand
    // model at its root); --data moves into one of its folders.
    host_enter_data_dir(host_settings.data_dir);
}

// The hand model is packed into the page's file system at its root.
std::string host_model_dir() {
    return "/";
}

bool host_windowed() {
    return true;
}

bool host_window_mouse(int* x, int* y, int* buttons) {
    if (!pointer.inside) {
        return false;
    }
    *x = pointer.x;
    *y = pointer.y;
    *buttons = pointer.buttons;
    return true;
}

}  // namespace hvr

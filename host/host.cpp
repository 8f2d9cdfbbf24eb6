// host_init: options, the choice of display, and the display and input backends that
// connect the emulated PC to this machine; everything is released at exit.
#include "host/host.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "host/internal/fronts/snapshots.h"
#include "host/internal/fronts/window.h"
#include "host/internal/input/key_script.h"
#include "host/internal/input/pointer.h"
#include "host/internal/input/script_feeder.h"
#include "host/internal/input/terminal.h"
#include "host/internal/options.h"
#include "host/internal/psf_font.h"
#include "host/internal/startup.h"
#include "pc/backend.h"
#include "pc/pc.h"
#include "pc/vga_adapter.h"

namespace hvr {

// Connects the emulated PC to this machine in one pass of host_init: options are read, a display
// backend is chosen, and input, font and devices are attached. Both display backends count
// presents and note the picture size in shared atomics, which the input backend reads on each pump
// to time and place key script steps. An exit handler later stops the window and restores the
// terminal. The order of steps in host_init matters, because the exit handler and the folder
// change depend on what ran before them.
host_config host_settings;

namespace {

std::atomic<bool> windowed{false};
// Pictures presented so far (either display): the key script's "shown" signal.
std::atomic<uint64_t> presents{0};
// The last graphics picture's size, in which script pointer steps are placed (the glove
// utilities' 640 x 480 before any).
std::atomic<int> picture_width{640};
std::atomic<int> picture_height{480};

// A size with a zero or negative side is ignored, so the last real picture size stays in force: 0
// x 0 after 320 x 200 leaves 320 x 200.
void note_mode(int width, int height) {
    if (width > 0 && height > 0) {
        picture_width.store(width);
        picture_height.store(height);
    }
}

struct headless_display final : display_backend {
    snapshot_writer writer;
    void set_mode(int width, int height) override { note_mode(width, height); }
    void present(const pc_frame& frame, bool) override {
        presents.fetch_add(1);
        snapshot_frame(&writer, frame);
    }
};

// The window backend, counting presents for the key script.
struct counting_window final : display_backend {
    void set_mode(int width, int height) override {
        note_mode(width, height);
        window_display().set_mode(width, height);
    }
    void present(const pc_frame& frame, bool page_flip) override {
        presents.fetch_add(1);
        window_display().present(frame, page_flip);
    }
};

// Input on the program's thread: the key script, the terminal, and the window's
// request to end the program.
struct host_input final : input_backend {
    script_feeder script;
    bool has_script = false;
    uint64_t seen_presents = 0;
    // True while pump runs, so a nested call returns at once instead of feeding the script twice.
    bool in_pump = false;
    std::vector<uint16_t> terminal_keys;

    void pump(pump_reason reason) override {
        if (in_pump) {
            return;  // bios_key_ready below pumps again
        }
        in_pump = true;
        if (window_quit_requested()) {
            std::exit(0);
        }
        if (has_script) {
            const uint64_t now_presents = presents.load();
            const bool shown = now_presents != seen_presents;
            seen_presents = now_presents;
            const bool pending = script.key_out && bios_key_ready();
            const int64_t now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now().time_since_epoch())
                                       .count();
            const double scale = host_settings.time_scale;
            const int64_t pc_ms = static_cast<int64_t>(static_cast<double>(now_ms) * scale);
            while (auto step = feed_script(&script, reason, shown, pending, pc_ms)) {
                if (step->pointer.kind != pointer_step::none) {
                    play_pointer_step(step->pointer, picture_width.load(), picture_height.load());
                    continue;
                }
                pc_set_shift_state(step->shift_state);
                pc_push_key(step->key);
                break;
            }
        }
        if ((reason == pump_reason::key_poll || reason == pump_reason::key_wait) &&
            !window_open() && terminal_raw_begin()) {
            terminal_keys.clear();
            terminal_read_keys(&terminal_keys);
            for (uint16_t key : terminal_keys) {
                pc_push_key(key);
            }
        }
        in_pump = false;
    }
};

// Created on first use and never destroyed, so the exit handler can still read its writer whatever
// the order of static destruction.
headless_display& headless() {
    static headless_display& d = *new headless_display;
    return d;
}

counting_window window_backend_counting;

host_input& input() {
    static host_input& i = *new host_input;
    return i;
}

// A folder for frames (--snapshots, --capture-window) could not be made.
bool frame_dir_failed = false;

// Frames due that could not be written, told once at the end (the first failure was
// reported when it happened). True when frames asked for were lost.
bool report_frames_not_written() {
    const uint64_t counts[] = {headless().writer.not_written, window_captures_not_written()};
    const std::string lines[] = {frames_not_written_text(counts[0], headless().writer.dir),
                                 frames_not_written_text(counts[1], host_settings.capture_dir)};
    for (const std::string& line : lines) {
        if (!line.empty()) {
            std::fprintf(stderr, "%s\n", line.c_str());
        }
    }
    return frame_dir_failed || counts[0] != 0 || counts[1] != 0;
}

// Runs at exit with the program's status, after the program's own exit handlers. A run
// that lost frames it was asked for has failed even when the program itself succeeded:
// the status becomes frames_lost_status. That takes ending the process here, which
// leaves out the exit handlers registered before host_init (the static objects'
// destructors), so the output streams are flushed first.
void host_shutdown(int status, void*) {
    host_report_glasses();
    window_stop();
    terminal_restore();
    if (report_frames_not_written() && status == 0) {
        std::fflush(nullptr);
        std::_Exit(frames_lost_status);
    }
}

// Creates a folder that frames go into; false (reported) when it cannot be made.
bool make_frame_dir(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "cannot create %s: %s: no frames written\n", dir.c_str(),
                     ec.message().c_str());
        frame_dir_failed = true;
        return false;
    }
    return true;
}

std::string base_name(const char* path) {
    if (path == nullptr || *path == '\0') {
        return "program";
    }
    return std::filesystem::path(path).filename().string();
}

// Folders named on the command line are meant from where the program was started; fix
// them before --data changes the current folder.
void make_absolute(std::string* path) {
    // An empty path means the option was not given and must stay empty, since later code tests for
    // that. A path that cannot be resolved stays as typed.
    if (!path->empty()) {
        std::error_code ec;
        const std::filesystem::path full = std::filesystem::absolute(*path, ec);
        if (!ec) {
            *path = full.string();
        }
    }
}

// Either variable is enough; one that is set but empty counts as no display.
bool display_present() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x != nullptr && *x != '\0') || (w != nullptr && *w != '\0');
}

}  // namespace

void host_init(int argc, char** argv, const char* program_name, const char* program_help) {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    const std::string name =
        program_name != nullptr ? program_name : base_name(argv ? argv[0] : nullptr);
    host_read_options(argc, argv, name, program_help, &host_settings);
    if (!host_settings.data_dir.empty()) {
        make_absolute(&host_settings.snapshots_dir);
        make_absolute(&host_settings.capture_dir);
    }
    if (host_settings.time_scale != 1.0) {
        pc_set_time_scale(host_settings.time_scale);
    }
    // The PC's keyboard and mouse exist before our exit handler is registered, so they
    // outlive the refresh thread when the process ends.
    (void)bios_key_ready();
    int mx = 0;
    int my = 0;
    int mb = 0;
    mouse_status(&mx, &my, &mb);
    on_exit(host_shutdown, nullptr);

    host_input& in = input();
    in.has_script = host_read_key_script(host_settings, &in.script.steps);

    bool want_window = host_settings.display == display_choice::window ||
                       (host_settings.display == display_choice::automatic && display_present());
    if (want_window) {
        window_options w;
        w.title = name;
        w.scale = host_settings.scale;
        w.fullscreen = host_settings.fullscreen;
        w.screenshot_prefix = name;
        if (!host_settings.capture_dir.empty() && make_frame_dir(host_settings.capture_dir)) {
            w.capture_dir = host_settings.capture_dir;
        }
        std::string error;
        if (window_start(w, &error)) {
            windowed.store(true);
        } else if (host_settings.display == display_choice::window) {
            std::fprintf(stderr, "cannot open a window (%s): running headless\n", error.c_str());
        }
    }
    if (windowed.load()) {
        pc_set_present_limit(70);
        pc_set_display(&window_backend_counting);
        if (!host_settings.snapshots_dir.empty()) {
            std::fprintf(stderr, "--snapshots is for headless runs: no frames written\n");
        }
    } else {
        headless_display& h = headless();
        h.writer.every = host_settings.every;
        if (!host_settings.snapshots_dir.empty() && make_frame_dir(host_settings.snapshots_dir)) {
            h.writer.dir = host_settings.snapshots_dir;
        }
        pc_set_display(&h);
        if (!host_settings.capture_dir.empty()) {
            std::fprintf(stderr, "--capture-window is for windowed runs: no frames written\n");
        }
    }
    pc_set_input(&in);
    // The mouse driver answers when this front has a pointer: the window's mouse, or
    // headless the key script's pointer steps. A run typed by keys alone has no mouse,
    // so a program that tests for one falls back to its keys.
    if (windowed.load() || script_moves_pointer(in.script.steps)) {
        pc_mouse_update(true, 320, 100, 0);
    }
    if (!host_settings.font_file.empty()) {
        uint8_t glyphs[font_8x8_bytes];
        std::memcpy(glyphs, bios_font_8x8(), sizeof glyphs);
        std::string error;
        if (load_psf_font(host_settings.font_file, glyphs, &error)) {
            pc_set_font_8x8(glyphs);
        } else {
            std::fprintf(stderr, "ignoring --font: %s\n", error.c_str());
        }
    }
    host_attach_devices(host_settings);
    host_attach_glasses(host_settings.glasses, name);
    host_enter_data_dir(host_settings.data_dir);
}

std::string host_model_dir() {
    std::error_code ec;
    // The link names the running binary itself, however it was started: /opt/t/bin/demo leads to
    // /opt/t/share/handview-vr. If the link cannot be read or that folder does not exist, the
    // built-in path is returned unchecked.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path beside =
            (program.parent_path() / HOST_BIN_TO_MODEL_DIR).lexically_normal();
        if (std::filesystem::is_directory(beside, ec)) {
            return beside.string();
        }
    }
    return HOST_MODEL_DIR;
}

// Stays true even while no window is open, as when the PC is outside a graphics mode.
bool host_windowed() {
    return windowed.load();
}

bool host_window_mouse(int* x, int* y, int* buttons) {
    return window_mouse(x, y, buttons);
}

}  // namespace hvr

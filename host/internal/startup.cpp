// Start-up steps shared by the native host and the browser page.
#include "host/internal/startup.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "host/internal/fronts/glasses_front.h"
#include "host/internal/options.h"
#include "host/version.h"
#include "pc/vga_adapter.h"

namespace hvr {

namespace {

// The glasses, when an option asked for them; they live as long as the process.
glasses_front* glasses = nullptr;
// Set together with the glasses, so that the report at exit can still name the program.
std::string glasses_program;

}  // namespace

void host_read_options(int argc, char** argv, const std::string& name, const char* help,
                       host_config* config) {
    // These messages do not stop start-up; the host goes on with whatever config now holds. If
    // both --help and --version were given, help wins because it is tested first and exits.
    for (const std::string& m : parse_host_options(argc, argv, config)) {
        std::fprintf(stderr, "%s\n", m.c_str());
    }
    if (config->help) {
        std::fputs(host_usage(name.c_str(), help).c_str(), stdout);
        std::exit(0);
    }
    if (config->version) {
        std::printf("%s %s\n", name.c_str(), HANDVIEW_VR_VERSION);
        std::exit(0);
    }
}

bool host_read_key_script(const host_config& config, std::vector<key_step>* steps) {
    // Tested before parsing, so a script that could not be loaded ends the program instead of
    // being parsed from whatever keys holds.
    if (!config.keys_error.empty()) {
        std::fprintf(stderr, "%s\n", config.keys_error.c_str());
        std::exit(2);
    }
    std::string error;
    if (!parse_key_script(config.keys, steps, &error)) {
        std::fprintf(stderr, "--keys: %s\n", error.c_str());
        std::exit(2);
    }
    return !steps->empty();
}

void host_attach_glasses(glasses_mode mode, const std::string& name) {
    // A non-null pointer marks the glasses as attached, so a second call changes neither their
    // mode nor the program name.
    if (mode == glasses_mode::off || glasses != nullptr) {
        return;
    }
    glasses_program = name;
    glasses = new glasses_front;
    glasses_attach(glasses, mode, &pc_display());
}

glasses_front* host_glasses_front() {
    return glasses;
}

void host_report_glasses() {
    if (glasses != nullptr) {
        const std::string note = glasses_unused_note(*glasses, glasses_program);
        if (!note.empty()) {
            std::fprintf(stderr, "%s\n", note.c_str());
        }
    }
}

void host_enter_data_dir(const std::string& dir) {
    if (dir.empty()) {
        return;
    }
    std::error_code ec;
    // The error_code overload reports failure without throwing, which lets the program carry on in
    // its old directory. On success, relative paths used from here on resolve against dir.
    std::filesystem::current_path(dir, ec);
    if (ec) {
        std::fprintf(stderr, "ignoring --data %s: %s\n", dir.c_str(), ec.message().c_str());
    }
}

}  // namespace hvr

// The --glove option: ppdev, direct ports, the simulated glove or nothing.
#include "host/internal/peripherals/parallel_select.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "host/internal/peripherals/mouse_glove.h"
#include "host/internal/peripherals/parallel_ports.h"
#include "host/internal/peripherals/sim_glove.h"
#include "pc/pc.h"

namespace hvr {

// Turns the text of the --glove option into a link attached to the PC, in three stages.
// parse_glove_link splits the text into a kind and an argument, make_glove_link opens or builds
// the matching backend, and host_attach_glove gives the PC a raw pointer while a file-level object
// keeps the ownership. A failure reported in the error string ends the program. In the automatic
// case a port that cannot be opened only produces a note, and the simulation takes its place.
bool parse_glove_link(const std::string& value, glove_link_choice* choice, std::string* error) {
    glove_link_choice c;
    // Only the first colon splits: "sim:a:b" has the argument "a:b". Without a colon, substr(0,
    // npos) takes the whole value as the kind.
    const size_t colon = value.find(':');
    const std::string kind = value.substr(0, colon);
    const std::string rest = colon == std::string::npos ? "" : value.substr(colon + 1);
    if (kind.empty() || kind == "auto") {
        c.kind = glove_link_choice::automatic;
    } else if (kind == "ppdev") {
        c.kind = glove_link_choice::ppdev;
        // "ppdev" and "ppdev:" both select /dev/parport0.
        c.argument = rest.empty() ? glove_default_device : rest;
    } else if (kind == "ports") {
        c.kind = glove_link_choice::ports;
    } else if (kind == "sim") {
        c.kind = glove_link_choice::sim;
        c.argument = rest;
    } else if (kind == "mouse") {
        c.kind = glove_link_choice::mouse;
        c.argument = rest;
    } else if (kind == "none") {
        c.kind = glove_link_choice::none;
    } else {
        *error = "--glove: unknown link '" + value +
                 "' (ppdev[:PATH], ports, sim[:SCRIPT], mouse, none)";
        return false;
    }
    *choice = c;
    return true;
}

namespace {

// Empty settings are valid: the script then stays empty and sim_glove plays its demo.
std::unique_ptr<parallel_backend> make_sim(const std::string& settings, double time_scale,
                                           std::string* error) {
    sim_glove_options options;
    if (!sim_glove_parse_settings(settings, &options, error)) {
        return nullptr;
    }
    return std::make_unique<sim_glove>(std::move(options), sim_glove_steady_clock(time_scale));
}

}  // namespace

std::unique_ptr<parallel_backend> make_glove_link(const glove_link_choice& choice,
                                                  double time_scale, ppdev_io& io,
                                                  std::string* error, std::string* note) {
    switch (choice.kind) {
        case glove_link_choice::none:
            return nullptr;
        case glove_link_choice::ppdev:
            return parallel_ppdev::open(choice.argument, io, error);
        case glove_link_choice::ports:
            return parallel_ports::open(0x378, error);
        case glove_link_choice::sim:
            return make_sim(choice.argument, time_scale, error);
        case glove_link_choice::mouse:
            return make_mouse_glove(choice.argument, time_scale, error);
        case glove_link_choice::automatic:
            break;
    }
    struct stat info {};
    if (::stat(glove_default_device, &info) == 0) {
        // Kept apart from *error, because host_attach_glove exits on any text there.
        std::string why;
        std::unique_ptr<parallel_backend> port =
            parallel_ppdev::open(glove_default_device, io, &why);
        if (port) {
            return port;
        }
        *note = why + "; using the simulated glove";
    }
    return make_sim("", time_scale, error);
}

namespace {

// Owns the attached link; detaches it from the PC before releasing it at exit.
struct attached_glove {
    std::unique_ptr<parallel_backend> link;
    // A destructor's body runs before its members are destroyed, which gives the order described
    // above.
    ~attached_glove() {
        if (link) {
            pc_set_parallel(nullptr);
        }
    }
};

attached_glove attached;

}  // namespace

void host_attach_glove(const std::string& value, double time_scale) {
    glove_link_choice choice;
    std::string error, note;
    if (!parse_glove_link(value, &choice, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(2);
    }
    std::unique_ptr<parallel_backend> link =
        make_glove_link(choice, time_scale, ppdev_system_io(), &error, &note);
    // The text decides and not the pointer, because the kind none also returns null.
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(2);
    }
    if (!note.empty()) {
        std::fprintf(stderr, "%s\n", note.c_str());
    }
    pc_set_parallel(link.get());
    // Moving the unique_ptr leaves the backend at the same address, so the pointer given to the PC
    // stays valid.
    attached.link = std::move(link);
}

}  // namespace hvr

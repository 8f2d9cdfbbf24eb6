// Chooses the glove's parallel port backend from the --glove option.
#pragma once

#include <memory>
#include <string>

#include "host/internal/peripherals/parallel_ppdev.h"
#include "pc/backend.h"

namespace hvr {

// What a --glove value asks for.
struct glove_link_choice {
    enum kind_t { automatic, ppdev, ports, sim, mouse, none } kind = automatic;
    std::string argument;  // ppdev: the device path; sim, mouse: the simulation settings
};

// "ppdev[:PATH]", "ports", "sim[:SETTINGS]", "mouse[:SETTINGS]", "none", or empty (automatic).
// False with a message for an unknown kind.
bool parse_glove_link(const std::string& value, glove_link_choice* choice, std::string* error);

// The default device of the ppdev backend.
inline constexpr const char* glove_default_device = "/dev/parport0";

// Makes the backend. Automatic is ppdev on /dev/parport0 when that device exists and
// can be claimed, else the simulated glove's demo. `none` gives null without an error.
// On failure returns null and sets *error (the caller reports it); *note tells which
// link the automatic choice took when it fell back.
std::unique_ptr<parallel_backend> make_glove_link(const glove_link_choice& choice,
                                                  double time_scale, ppdev_io& io,
                                                  std::string* error, std::string* note);

// For host_attach_devices: attaches the link named by a --glove value to the PC (kept
// until program exit). A link that was asked for by name and cannot be opened is
// reported on standard error and ends the program with status 2; the automatic choice
// falls back to the simulated glove with a note.
void host_attach_glove(const std::string& value, double time_scale);

}  // namespace hvr

// The steps of host_init that every front takes alike (the native window or headless host
// and the browser page): reading the options, --help and --version, the key script, the
// virtual glasses and --data. Each front's host_init calls them in this order around its
// own display and input set-up.
#pragma once

#include <string>
#include <vector>

#include "host/host.h"
#include "host/internal/input/key_script.h"

namespace hvr {

// Parses argv into `config`, printing each message on standard error; ends the process
// after printing the usage (--help, with the program's own `help` text) or the version
// (--version).
void host_read_options(int argc, char** argv, const std::string& name, const char* help,
                       host_config* config);

// The steps of the --keys script into `steps`; true when there is at least one. A script
// file that could not be read, or a script that does not parse (or makes too many
// steps), is reported on one line and ends the program with status 2, before it starts.
bool host_read_key_script(const host_config& config, std::vector<key_step>* steps);

// Puts the virtual glasses in front of the display and the serial backend now attached,
// when `mode` asks for them. Called once, after the front's display and devices are set.
void host_attach_glasses(glasses_mode mode, const std::string& name);

// The glasses attached by host_attach_glasses, or null.
struct glasses_front;
glasses_front* host_glasses_front();

// At exit: the note that the glasses saw no eye switches, if they were asked for in vain.
void host_report_glasses();

// --data DIR: the program goes on as if started in DIR (reported and ignored when DIR
// cannot be entered).
void host_enter_data_dir(const std::string& dir);

}  // namespace hvr

// The command-line parser behind host_init: turns argv into a host_config and a list
// of messages for standard error. Pure: reads no files but the --keys @FILE script.
#pragma once

#include <string>
#include <vector>

#include "host/host.h"

namespace hvr {

// Parses argv[1..argc-1] into *config (which keeps its defaults where nothing is
// given). Each option may be written "--name VALUE" or "--name=VALUE". Returns one
// message per ignored argument or bad value, ready to print; a --keys @FILE that cannot
// be read is not ignored but kept in config->keys_error.
std::vector<std::string> parse_host_options(int argc, const char* const* argv, host_config* config);

// The text that --help prints: the usage line with program_name, the program's own
// program_help (may be nullptr), then the options every program shares.
std::string host_usage(const char* program_name, const char* program_help = nullptr);

}  // namespace hvr

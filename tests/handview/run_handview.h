// Runs the handview program as a child process in a given folder.
#pragma once

#include <string>
#include <vector>

struct run_result {
    int status = -1;  // exit status, or -1 when it did not exit normally
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs handview in `dir` with the options `args`; `env` entries (NAME=VALUE) are added to
// its environment. Waits for it to end.
run_result run_handview(const std::string& dir, const std::vector<std::string>& args,
                        const std::vector<std::string>& env = {});

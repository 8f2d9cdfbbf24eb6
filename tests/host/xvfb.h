// An Xvfb server for the window tests: found on PATH, started on a free display number,
// stopped (and never left behind) when the test ends.
#pragma once

#include <sys/types.h>

#include <string>

// The path of Xvfb on PATH, or "" when it is not installed.

std::string find_xvfb();

struct xvfb_server {
    pid_t pid = -1;
    int display = -1;  // the display number once started

    // Starts `binary` on the first free display number; false when none would start.
    bool start(const std::string& binary);
    void stop();
    ~xvfb_server() { stop(); }
};

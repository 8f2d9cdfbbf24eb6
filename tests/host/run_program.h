// Running a test program as a child process: arguments, extra environment, its
// standard output and exit status, and a fresh temporary folder.
#pragma once

#include <string>
#include <vector>

struct program_result {
    int status = -1;  // exit status, or -1 when it did not exit normally
    std::string out;  // standard output
};

program_result run_program(const std::string& path, const std::vector<std::string>& args,
                           const std::vector<std::string>& env = {});

// A new empty folder under the test temporary folder.
std::string make_temp_dir(const char* stem);
// Removes a folder and what is in it.
void remove_dir(const std::string& dir);

// Running a test program as a child process: arguments, environment changes, its
// standard output and exit status, and a fresh temporary folder.
#pragma once

#include <string>
#include <vector>

struct program_result {
    int status = -1;  // exit status, or -1 when it did not exit normally
    std::string out;  // standard output
};

// With `err`, what it writes on standard error is returned there as well.
program_result run_program(const std::string& path, const std::vector<std::string>& args,
                           const std::vector<std::string>& env = {}, std::string* err = nullptr);

// A child left running: its process id and the read end of its standard output. It is
// killed if still running when this goes out of scope, and when the test process dies.
struct running_program {
    int pid = -1;
    int out_fd = -1;
    running_program() = default;
    running_program(const running_program&) = delete;
    running_program& operator=(const running_program&) = delete;
    running_program(running_program&& other) noexcept : pid(other.pid), out_fd(other.out_fd) {
        other.pid = -1;
    }
    ~running_program();
};
// With err_path, its standard error goes to that file.
running_program start_program(const std::string& path, const std::vector<std::string>& args,
                              const std::vector<std::string>& env = {},
                              const std::string& err_path = {});
// The next line of its output without the line break; false after timeout_ms or at the end.
bool read_line(running_program* p, std::string* line, int timeout_ms);
// Waits at most timeout_ms for it to end; its exit status, or -1 (then it is killed).
int finish_program(running_program* p, int timeout_ms);

// A new empty folder under the test temporary folder.
std::string make_temp_dir(const char* stem);
// Removes a folder and what is in it.
void remove_dir(const std::string& dir);

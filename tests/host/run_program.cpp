// fork/exec of test programs with a pipe for their standard output.
#include "tests/host/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

// Runs a child process with its standard output on a pipe and collects its output and exit status.
// run_program does it in one go: start_program, read to the end, then wait. For a child that stays
// alive, the caller uses start_program, then read_line as often as needed, then finish_program. A
// pid of -1 means there is no child to look after. It marks a failed start, and it is set once the
// child has been waited for, so that the destructor does nothing more.
extern char** environ;

running_program start_program(const std::string& path, const std::vector<std::string>& args,
                              const std::vector<std::string>& env, const std::string& err_path) {
    running_program result;
    int fds[2];
    if (pipe(fds) != 0) {
        return result;
    }
    // The environment with each NAME=VALUE of `env` in place of the inherited NAME.
    std::vector<std::string> envs;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& extra : env) {
            // Whole names are compared, up to the '=', so an extra PATH does not displace an
            // inherited PATHS.
            replaced = replaced || extra.substr(0, extra.find('=')) == name;
        }
        if (!replaced) {
            envs.push_back(entry);
        }
    }
    envs.insert(envs.end(), env.begin(), env.end());
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : envs) {
        // These pointers reach into envs, which must not change from here to execve. All of it is
        // built before fork, so the child has no memory to allocate.
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // The child ends with the test, however the test ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        if (!err_path.empty()) {
            const int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err_fd < 0) {
                // _exit skips the exit handlers and the buffered output that the child copied from
                // the test process.
                _exit(127);
            }
            dup2(err_fd, STDERR_FILENO);
            close(err_fd);
        }
        execve(path.c_str(), argv.data(), envp.data());
        // Reached only when execve fails. The caller then sees a started program that ends with
        // status 127.
        _exit(127);
    }
    // While the parent kept this write end open, reading would never reach the end of the output.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return result;
    }
    result.pid = pid;
    result.out_fd = fds[0];
    return result;
}

program_result run_program(const std::string& path, const std::vector<std::string>& args,
                           const std::vector<std::string>& env, std::string* err) {
    program_result result;
    std::string err_path;
    if (err != nullptr) {
        static std::atomic<int> runs{0};
        // The process id and the counter keep names apart between test processes and between runs
        // inside one.
        err_path = testing::TempDir() + "run-program-" + std::to_string(getpid()) + "-" +
                   std::to_string(runs++) + ".err";
    }
    running_program p = start_program(path, args, env, err_path);
    if (p.pid < 0) {
        return result;
    }
    char buffer[4096];
    ssize_t n = 0;
    // Output is drained before waiting: a child that fills the pipe blocks until someone reads,
    // and waiting first would hang.
    while ((n = read(p.out_fd, buffer, sizeof buffer)) > 0) {
        result.out.append(buffer, static_cast<size_t>(n));
    }
    close(p.out_fd);
    int status = 0;
    waitpid(p.pid, &status, 0);
    p.pid = -1;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (err != nullptr) {
        std::ifstream in(err_path, std::ios::binary);
        err->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::remove(err_path.c_str());
    }
    return result;
}

bool read_line(running_program* p, std::string* line, int timeout_ms) {
    line->clear();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            return false;
        }
        struct pollfd fd = {p->out_fd, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left)) <= 0) {
            // A timeout or an interrupted poll goes back to the top, where the deadline decides.
            continue;
        }
        char c = 0;
        // One byte at a time, so nothing after the line break is taken from the next call. At the
        // end of the output an unfinished line stays in *line, but the result is false.
        if (read(p->out_fd, &c, 1) != 1) {
            return false;
        }
        if (c == '\n') {
            return true;
        }
        line->push_back(c);
    }
}

running_program::~running_program() {
    if (pid > 0) {
        // A timeout of 0 skips the waiting loop and kills at once.
        finish_program(this, 0);
    }
}

// Needs a started child that was not waited for yet: with a pid of -1, waitpid and kill would
// address more than this one process. The pipe is not read here, so a child blocked on a full pipe
// runs into the timeout.
int finish_program(running_program* p, int timeout_ms) {
    int status = 0;
    for (int waited = 0; waited < timeout_ms; waited += 10) {
        if (waitpid(p->pid, &status, WNOHANG) == p->pid) {
            close(p->out_fd);
            p->pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(p->pid, SIGKILL);
    // The killed child must still be waited for, or it would remain as a zombie.
    waitpid(p->pid, &status, 0);
    close(p->out_fd);
    p->pid = -1;
    return -1;
}

std::string make_temp_dir(const char* stem) {
    std::string pattern = testing::TempDir() + stem + "-XXXXXX";
    // mkdtemp replaces the six X in place, so pattern then holds the real folder name.
    if (mkdtemp(pattern.data()) == nullptr) {
        return {};
    }
    return pattern;
}

void remove_dir(const std::string& dir) {
    // With an error code remove_all reports failure without throwing, and the result is ignored.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

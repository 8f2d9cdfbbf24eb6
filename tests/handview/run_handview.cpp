// fork and exec of handview with pipes for its standard output and standard error.
#include "tests/handview/run_handview.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

// Runs the program in a child process and collects what it prints: the child's two output streams
// go into two pipes, which the parent drains until both reach end of file. Only then does it wait
// for the child, so a child with much to print is not left blocked on a full pipe. The result
// carries both texts and the exit status.
run_result run_handview(const std::string& dir, const std::vector<std::string>& args,
                        const std::vector<std::string>& env) {
    run_result result;
    int out_fds[2];
    int err_fds[2];
    if (pipe(out_fds) != 0) {
        return result;
    }
    if (pipe(err_fds) != 0) {
        close(out_fds[0]);
        close(out_fds[1]);
        return result;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out_fds[1], STDOUT_FILENO);
        dup2(err_fds[1], STDERR_FILENO);
        close(out_fds[0]);
        close(out_fds[1]);
        close(err_fds[0]);
        close(err_fds[1]);
        for (const std::string& e : env) {
            putenv(const_cast<char*>(e.c_str()));
        }
        if (chdir(dir.c_str()) != 0) {
            // 126 marks a failed chdir and 127 below a failed exec; _exit skips the exit handlers
            // copied from the parent.
            _exit(126);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(HANDVIEW));
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        execv(HANDVIEW, argv.data());
        _exit(127);
    }
    // While the parent held a write end, read would never give 0 and the loop below would not end.
    close(out_fds[1]);
    close(err_fds[1]);
    // Both pipes at once, so that a child filling one is never stuck while we wait on the
    // other.
    pollfd fds[2] = {{out_fds[0], POLLIN, 0}, {err_fds[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open_pipes = 2;
    while (open_pipes > 0 && poll(fds, 2, -1) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else {
                close(fds[i].fd);
                // poll skips a negative descriptor, so a finished pipe no longer wakes the loop.
                fds[i].fd = -1;
                --open_pipes;
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

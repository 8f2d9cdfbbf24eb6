// The terminal as keyboard: host_keyecho on a pseudo-terminal gets the keys typed there,
// and the terminal is back in its own mode after a normal exit and after a signal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

struct pty_child {
    pid_t pid = -1;
    int master = -1;
    int slave = -1;  // kept open here so the mode can be read after the child ends
};

// With out_fd, standard output goes there instead of to the terminal.
pty_child start_on_pty(const char* program, int out_fd = -1) {
    pty_child c;
    if (openpty(&c.master, &c.slave, nullptr, nullptr, nullptr) != 0) {
        return c;
    }
    c.pid = fork();
    if (c.pid == 0) {
        setsid();
        ioctl(c.slave, TIOCSCTTY, 0);
        // As a shell starts a program: SIGPIPE not ignored whatever this test inherited.
        signal(SIGPIPE, SIG_DFL);
        dup2(c.slave, STDIN_FILENO);
        dup2(out_fd >= 0 ? out_fd : c.slave, STDOUT_FILENO);
        dup2(c.slave, STDERR_FILENO);
        close(c.master);
        execl(program, program, "--display", "headless", static_cast<char*>(nullptr));
        _exit(127);
    }
    return c;
}

// Reads from the master until `text` has appeared (or 10 s pass); returns all read.
std::string read_until(int master, const std::string& text) {
    std::string all;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (all.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        struct pollfd p = {master, POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char buffer[256];
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            all.append(buffer, static_cast<size_t>(n));
        }
    }
    return all;
}

bool canonical_with_echo(int fd) {
    struct termios mode;
    if (tcgetattr(fd, &mode) != 0) {
        return false;
    }
    return (mode.c_lflag & ICANON) != 0 && (mode.c_lflag & ECHO) != 0;
}

int wait_child(pid_t pid, int* signal_number) {
    int status = 0;
    for (int i = 0; i < 1000; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            *signal_number = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    *signal_number = SIGKILL;
    return -1;
}

TEST(HostTerminal, KeysFromTheTerminalAndItsModeRestoredAtExit) {
    pty_child c = start_on_pty(KEYECHO);
    ASSERT_GT(c.pid, 0);
    // The first read of a key puts the terminal in raw mode.
    for (int i = 0; i < 500 && canonical_with_echo(c.slave); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(canonical_with_echo(c.slave));
    // Keys typed one after the other.
    const char* typed[] = {"a", "Q", "\x1b[A", "\x1bOP", "\r"};
    const char* echoed[] = {"1E61", "1051", "4800", "3B00", "1C0D"};
    for (size_t i = 0; i < 5; ++i) {
        ASSERT_EQ(write(c.master, typed[i], std::strlen(typed[i])),
                  static_cast<ssize_t>(std::strlen(typed[i])));
        const std::string out = read_until(c.master, echoed[i]);
        EXPECT_NE(out.find(echoed[i]), std::string::npos) << out;
        // Raw mode: what was typed is not echoed.
        if (i == 0) {
            EXPECT_EQ(out.find("a"), std::string::npos) << out;
        }
    }
    ASSERT_EQ(write(c.master, "\x1b", 1), 1);
    read_until(c.master, "011B");
    int sig = 0;
    EXPECT_EQ(wait_child(c.pid, &sig), 0);
    EXPECT_TRUE(canonical_with_echo(c.slave));
    close(c.master);
    close(c.slave);
}

TEST(HostTerminal, ModeRestoredWhenKilledBySignal) {
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) {
        pty_child c = start_on_pty(KEYECHO);
        ASSERT_GT(c.pid, 0);
        ASSERT_EQ(write(c.master, "z", 1), 1);
        read_until(c.master, "2C7A");
        ASSERT_FALSE(canonical_with_echo(c.slave));
        kill(c.pid, signal_number);
        int sig = 0;
        EXPECT_EQ(wait_child(c.pid, &sig), -1);
        EXPECT_EQ(sig, signal_number);
        EXPECT_TRUE(canonical_with_echo(c.slave)) << "after signal " << signal_number;
        close(c.master);
        close(c.slave);
    }
}

// `keyecho | head` with head gone: the key read in raw mode is echoed into a pipe that
// no one reads, the program dies of SIGPIPE, and the terminal is back in its own mode.
TEST(HostTerminal, ModeRestoredWhenOutputGoesIntoAClosedPipe) {
    int out[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);  // the program gets only the write end
    pty_child c = start_on_pty(KEYECHO, out[1]);
    close(out[0]);
    close(out[1]);
    ASSERT_GT(c.pid, 0);
    for (int i = 0; i < 500 && canonical_with_echo(c.slave); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(canonical_with_echo(c.slave));
    ASSERT_EQ(write(c.master, "z", 1), 1);
    int sig = 0;
    EXPECT_EQ(wait_child(c.pid, &sig), -1);
    EXPECT_EQ(sig, SIGPIPE);
    EXPECT_TRUE(canonical_with_echo(c.slave));
    close(c.master);
    close(c.slave);
}

// A job as a shell runs it: a session on the pseudo-terminal whose leader (standing for
// the shell, which stays alive so that the job can be stopped) starts the program in a
// process group of its own and makes that group the terminal's foreground.
struct job {
    pty_child shell;
    pid_t program = -1;
};

job start_job(const char* program) {
    job j;
    int pid_pipe[2];
    if (openpty(&j.shell.master, &j.shell.slave, nullptr, nullptr, nullptr) != 0 ||
        pipe(pid_pipe) != 0) {
        return j;
    }
    j.shell.pid = fork();
    if (j.shell.pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        setsid();
        ioctl(j.shell.slave, TIOCSCTTY, 0);
        const pid_t child = fork();
        if (child == 0) {
            setpgid(0, 0);
            // Taking the foreground from outside it raises SIGTTOU: held off meanwhile.
            sigset_t ttou, old;
            sigemptyset(&ttou);
            sigaddset(&ttou, SIGTTOU);
            sigprocmask(SIG_BLOCK, &ttou, &old);
            tcsetpgrp(j.shell.slave, getpid());
            sigprocmask(SIG_SETMASK, &old, nullptr);
            dup2(j.shell.slave, STDIN_FILENO);
            dup2(j.shell.slave, STDOUT_FILENO);
            dup2(j.shell.slave, STDERR_FILENO);
            close(j.shell.master);
            execl(program, program, "--display", "headless", static_cast<char*>(nullptr));
            _exit(127);
        }
        setpgid(child, child);
        (void)!write(pid_pipe[1], &child, sizeof child);
        int status = 0;
        while (waitpid(child, &status, 0) != child) {
        }
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 126);
    }
    close(pid_pipe[1]);
    if (j.shell.pid > 0 && read(pid_pipe[0], &j.program, sizeof j.program) != sizeof j.program) {
        j.program = -1;
    }
    close(pid_pipe[0]);
    return j;
}

// The state letter of a process in /proc ('T': stopped).
char process_state(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() ? stat[paren + 2] : '?';
}

template <typename Condition>
bool within_5_s(Condition condition) {
    for (int i = 0; i < 500; ++i) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

// Ctrl-Z gives the terminal back in its own mode while the program is stopped; when it
// is continued after the shell has set the terminal's mode (as a shell does at a stop),
// keys are raw again. The same after a stop that the program cannot catch.
TEST(HostTerminal, StoppedAndContinuedInAJob) {
    job j = start_job(KEYECHO);
    ASSERT_GT(j.shell.pid, 0);
    ASSERT_GT(j.program, 0);
    struct termios shell_mode;
    ASSERT_EQ(tcgetattr(j.shell.slave, &shell_mode), 0);
    ASSERT_TRUE(within_5_s([&] { return !canonical_with_echo(j.shell.slave); }));
    ASSERT_EQ(write(j.shell.master, "a", 1), 1);
    EXPECT_NE(read_until(j.shell.master, "1E61").find("1E61"), std::string::npos);

    const struct {
        int stop;
        bool restored_while_stopped;
        const char* typed;
        const char* echoed;
    } stops[] = {
        {SIGTSTP, true, "b", "3062"}, {SIGSTOP, false, "c", "2E63"}, {SIGTSTP, true, "d", "2064"}};
    for (const auto& s : stops) {
        SCOPED_TRACE(s.stop == SIGTSTP ? "SIGTSTP" : "SIGSTOP");
        ASSERT_EQ(kill(j.program, s.stop), 0);
        ASSERT_TRUE(within_5_s([&] { return process_state(j.program) == 'T'; }));
        EXPECT_EQ(canonical_with_echo(j.shell.slave), s.restored_while_stopped);
        // The shell takes the terminal back in its own mode, then continues the job.
        ASSERT_EQ(tcsetattr(j.shell.slave, TCSANOW, &shell_mode), 0);
        ASSERT_EQ(kill(j.program, SIGCONT), 0);
        EXPECT_TRUE(within_5_s([&] { return !canonical_with_echo(j.shell.slave); }));
        ASSERT_EQ(write(j.shell.master, s.typed, 1), 1);
        const std::string out = read_until(j.shell.master, s.echoed);
        EXPECT_NE(out.find(s.echoed), std::string::npos) << out;
        EXPECT_EQ(out.find(s.typed), std::string::npos) << "echoed: " << out;
    }

    ASSERT_EQ(write(j.shell.master, "\x1b", 1), 1);
    read_until(j.shell.master, "011B");
    int sig = 0;
    EXPECT_EQ(wait_child(j.shell.pid, &sig), 0);
    EXPECT_TRUE(canonical_with_echo(j.shell.slave));
    kill(j.program, SIGKILL);
    close(j.shell.master);
    close(j.shell.slave);
}

}  // namespace

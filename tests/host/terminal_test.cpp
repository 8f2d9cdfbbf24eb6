// The terminal as keyboard: host_keyecho on a pseudo-terminal gets the keys typed there,
// and the terminal is back in its own mode after a normal exit and after a signal.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

struct pty_child {
    pid_t pid = -1;
    int master = -1;
    int slave = -1;  // kept open here so the mode can be read after the child ends
};

pty_child start_on_pty(const char* program) {
    pty_child c;
    if (openpty(&c.master, &c.slave, nullptr, nullptr, nullptr) != 0) {
        return c;
    }
    c.pid = fork();
    if (c.pid == 0) {
        setsid();
        ioctl(c.slave, TIOCSCTTY, 0);
        dup2(c.slave, STDIN_FILENO);
        dup2(c.slave, STDOUT_FILENO);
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
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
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

}  // namespace

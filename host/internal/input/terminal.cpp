// The terminal in raw mode for key input, and its restoration at exit and on signals.
#include "host/internal/input/terminal.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace hvr {

namespace {

// The terminal's own mode and our raw mode, both set before raw_active becomes true;
// the signal handlers read them only after seeing it true.
struct termios saved_mode;
struct termios raw_mode;
std::atomic<bool> raw_active{false};
bool handlers_installed = false;
// Bytes of an escape sequence that arrived only in part.
uint8_t pending[16] = {};
size_t pending_count = 0;

// SIGPIPE among them: output into a pipe whose reader has gone (`glovedump | head`) ends
// the program while the terminal it reads keys from is raw.
constexpr int fatal_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

// Only the foreground may set the terminal's mode: from the background tcsetattr
// stops the process with SIGTTOU.
bool in_foreground() {
    return tcgetpgrp(STDIN_FILENO) == getpgrp();
}

void set_default_and_raise(int sig) {
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    raise(sig);
}

// Restores the terminal, then lets the signal do what it would have done.
void on_fatal_signal(int sig) {
    if (raw_active.exchange(false)) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
    }
    set_default_and_raise(sig);
}

void on_stop_signal(int sig);

// Raw mode again, while we want it and are in the foreground. Should the program
// restore the terminal meanwhile (it is ending), its mode is put back after ours.
void reapply_raw_mode() {
    if (raw_active.load() && in_foreground()) {
        tcsetattr(STDIN_FILENO, TCSANOW, &raw_mode);
        if (!raw_active.load()) {
            tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
        }
    }
}

void install_stop_handler() {
    struct sigaction act;
    std::memset(&act, 0, sizeof act);
    act.sa_handler = on_stop_signal;
    sigemptyset(&act.sa_mask);
    act.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &act, nullptr);
}

// Ctrl-Z: the terminal goes back to its own mode for the shell, then the process
// really stops (the default action, raised again with the signal unblocked). Raw mode
// returns on SIGCONT.
void on_stop_signal(int sig) {
    const int saved_errno = errno;
    if (raw_active.load() && in_foreground()) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
    }
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, sig);
    set_default_and_raise(sig);
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    // Continued, or never stopped (a process group without a shell to continue it
    // discards the stop).
    install_stop_handler();
    reapply_raw_mode();
    errno = saved_errno;
}

// Continued after a stop (Ctrl-Z, SIGSTOP, a background read): the shell has put the
// terminal back in its own mode.
void on_continue_signal(int) {
    const int saved_errno = errno;
    reapply_raw_mode();
    errno = saved_errno;
}

void install_handlers() {
    if (handlers_installed) {
        return;
    }
    handlers_installed = true;
    for (int sig : fatal_signals) {
        struct sigaction old;
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) {
            continue;  // a signal the parent told us to ignore stays ignored
        }
        struct sigaction act;
        std::memset(&act, 0, sizeof act);
        act.sa_handler = on_fatal_signal;
        sigemptyset(&act.sa_mask);
        sigaction(sig, &act, nullptr);
    }
    struct sigaction old;
    if (sigaction(SIGTSTP, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) {
        install_stop_handler();
    }
    struct sigaction act;
    std::memset(&act, 0, sizeof act);
    act.sa_handler = on_continue_signal;
    sigemptyset(&act.sa_mask);
    act.sa_flags = SA_RESTART;
    sigaction(SIGCONT, &act, nullptr);
    std::atexit(terminal_restore);
}

}  // namespace

bool terminal_raw_begin() {
    if (raw_active.load()) {
        return true;
    }
    if (!isatty(STDIN_FILENO)) {
        return false;
    }
    struct termios mode;
    if (tcgetattr(STDIN_FILENO, &mode) != 0) {
        return false;
    }
    saved_mode = mode;
    mode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    mode.c_cc[VMIN] = 0;
    mode.c_cc[VTIME] = 0;
    raw_mode = mode;
    install_handlers();
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw_mode) != 0) {
        return false;
    }
    raw_active.store(true);
    return true;
}

void terminal_restore() {
    if (raw_active.exchange(false)) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
    }
}

void terminal_read_keys(std::vector<uint16_t>* keys) {
    if (!raw_active.load()) {
        return;
    }
    uint8_t buffer[sizeof pending + 64];
    std::memcpy(buffer, pending, pending_count);
    size_t count = pending_count;
    struct pollfd p = {STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
        const ssize_t n = read(STDIN_FILENO, buffer + count, sizeof buffer - count);
        if (n > 0) {
            count += static_cast<size_t>(n);
        }
    }
    // A sequence still cut off on the next read is taken as it stands.
    const bool final = count == pending_count;
    const size_t used = decode_terminal_keys(buffer, count, final, keys);
    pending_count = count - used;
    if (pending_count > sizeof pending) {
        pending_count = 0;
    }
    std::memcpy(pending, buffer + used, pending_count);
}

}  // namespace hvr

// The termios serial backend: raw line settings from the BIOS parameter byte, byte-wise
// send and receive with time-outs through poll, and DTR/RTS through TIOCMBIS/TIOCMBIC.
#include "host/internal/peripherals/serial_termios.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace hvr {

namespace {

// Carries bytes and modem-line changes between the emulated serial port and a Linux terminal
// device. open_serial_termios opens the device, checks that it is a terminal, sets the starting
// line settings and passes the descriptor to a serial_termios, which closes it when destroyed.
// configure may change the settings later, while send and receive combine single-byte calls with
// poll and a steady-clock deadline. Modem lines go through a replaceable interface, and atomic
// flags hold each kind of warning to one message.
struct system_modem_io final : serial_modem_io {
    int raise(int fd, int lines) override { return ioctl(fd, TIOCMBIS, &lines); }
    int lower(int fd, int lines) override { return ioctl(fd, TIOCMBIC, &lines); }
};

constexpr int send_timeout_ms = 1000;

// The shift leaves three bits, so the index stays within 0 to 7: 0xE3 >> 5 is 7, which is 9600
// baud.
speed_t bios_baud(uint8_t params) {
    static const speed_t rates[8] = {B110, B150, B300, B600, B1200, B2400, B4800, B9600};
    return rates[params >> 5];
}

int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Sets raw mode with the BIOS's line settings; false with errno on failure.
bool apply_settings(int fd, uint8_t params) {
    termios t{};
    // Starting from the current settings keeps whatever serial_line_settings does not touch.
    if (tcgetattr(fd, &t) != 0) {
        return false;
    }
    serial_line_settings(params, &t);
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

void to_stderr(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace

void serial_line_settings(uint8_t params, termios* t) {
    // Must come first: cfmakeraw itself selects eight bits without parity and would undo the
    // choices below.
    cfmakeraw(t);
    t->c_cflag |= CLOCAL | CREAD;
    // The word length is a field of several bits, so it is cleared before the new size is ORed in;
    // CS7 on top of CS8 would stay CS8. Clearing CRTSCTS leaves RTS to set_modem_control.
    t->c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    static const tcflag_t sizes[4] = {CS5, CS6, CS7, CS8};
    t->c_cflag |= sizes[params & 3];
    if ((params & 0x04) != 0) {
        t->c_cflag |= CSTOPB;
    }
    switch ((params >> 3) & 3) {
        case 1:
            t->c_cflag |= PARENB | PARODD;
            break;
        case 3:
            // PARENB without PARODD means even parity: 0xFA, with 11 in bits 4-3 and 10 in bits
            // 1-0, is 9600 baud, seven bits, even, one stop bit.
            t->c_cflag |= PARENB;
            break;
        default:
            break;  // none
    }
    t->c_cc[VMIN] = 0;
    t->c_cc[VTIME] = 0;
    cfsetispeed(t, bios_baud(params));
    cfsetospeed(t, bios_baud(params));
}

serial_modem_io& serial_system_modem_io() {
    static system_modem_io io;
    return io;
}

serial_termios::serial_termios(int fd, std::string path, serial_message_fn messages,
                               serial_modem_io& io)
    : fd_(fd), path_(std::move(path)), messages_(std::move(messages)), io_(io) {
    // Calling an empty std::function would throw, so a missing one is replaced here.
    if (!messages_) {
        messages_ = to_stderr;
    }
}

serial_termios::~serial_termios() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

void serial_termios::warn_once(std::atomic<bool>& flag, const std::string& text) {
    // exchange tests and sets in one step, so of two threads arriving together just one prints.
    if (!flag.exchange(true)) {
        messages_(text);
    }
}

void serial_termios::configure(uint8_t bios_params) {
    if (!apply_settings(fd_, bios_params)) {
        warn_once(settings_warned_,
                  "serial: cannot set the line settings of " + path_ + ": " + std::strerror(errno));
    }
}

bool serial_termios::send(uint8_t byte) {
    int64_t deadline = now_ms() + send_timeout_ms;
    for (;;) {
        ssize_t n = write(fd_, &byte, 1);
        if (n == 1) {
            return true;
        }
        // On a non-blocking descriptor a full output queue gives EAGAIN. That and an interrupted
        // call are retried until the deadline, whatever poll returns; other errors end the call at
        // once.
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        }
        int64_t left = deadline - now_ms();
        if (left <= 0) {
            return false;
        }
        pollfd p{fd_, POLLOUT, 0};
        (void)poll(&p, 1, static_cast<int>(left));
    }
}

// A hung-up line (the far end of a pseudo-terminal closed) is a silent line: the call
// still lasts its time-out, as the BIOS's would.
bool serial_termios::receive(uint8_t* byte, int timeout_ms) {
    int64_t deadline = now_ms() + (timeout_ms > 0 ? timeout_ms : 0);
    for (;;) {
        int64_t left = deadline - now_ms();
        pollfd p{fd_, POLLIN, 0};
        // Polling comes before the deadline test, so a time-out of 0 or less still picks up a byte
        // that is already waiting.
        int ready = poll(&p, 1, static_cast<int>(left > 0 ? left : 0));
        if (ready > 0 && (p.revents & POLLIN) != 0) {
            ssize_t n = read(fd_, byte, 1);
            if (n == 1) {
                return true;
            }
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                p.revents |= POLLHUP;  // end of file or an error: the line is gone
            }
        }
        left = deadline - now_ms();
        if (left <= 0) {
            return false;
        }
        // On a dead line poll returns at once, so the remaining time is slept through instead of
        // spun away. Bytes still queued are not lost, because the read above comes before this
        // test.
        if (ready > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(left));
            return false;
        }
    }
}

void serial_termios::set_modem_control(uint8_t mcr) {
    if (lines_refused_.load()) {
        return;
    }
    // An mcr of 1 gives up = DTR and down = RTS. With 3, down is 0 and the lower call is skipped.
    int up = ((mcr & 1) != 0 ? TIOCM_DTR : 0) | ((mcr & 2) != 0 ? TIOCM_RTS : 0);
    int down = (TIOCM_DTR | TIOCM_RTS) & ~up;
    // A failed raise skips the lower, so the errno read below belongs to the call that failed.
    bool ok = (up == 0 || io_.raise(fd_, up) == 0) && (down == 0 || io_.lower(fd_, down) == 0);
    if (ok) {
        return;
    }
    int err = errno;
    if (err == ENOTTY || err == EINVAL) {
        // The device has no modem lines (pseudo-terminals): it never will.
        lines_refused_.store(true);
        warn_once(lines_warned_, "serial: " + path_ +
                                     " has no modem-control lines (DTR/RTS): the stereo glasses "
                                     "will not switch; data goes on working");
        return;
    }
    warn_once(lines_warned_,
              "serial: cannot set the modem-control lines of " + path_ + ": " + std::strerror(err));
}

std::unique_ptr<serial_termios> open_serial_termios(const std::string& path, std::string* error,
                                                    serial_message_fn messages,
                                                    serial_modem_io* io) {
    // O_NOCTTY keeps the device from becoming the program's controlling terminal. O_NONBLOCK also
    // keeps write from stalling past the deadline in send.
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = "serial: cannot open " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    if (!isatty(fd)) {
        *error = "serial: " + path + " is not a serial (terminal) device";
        close(fd);
        return nullptr;
    }
    // 0xE3 is 111 00 0 11 in binary: 9600 baud, no parity, one stop bit, eight data bits.
    if (!apply_settings(fd, 0xE3)) {
        *error = "serial: cannot set " + path + " to 9600 8N1: " + std::strerror(errno);
        // Closed only after the message is built, since close may change errno.
        close(fd);
        return nullptr;
    }
    return std::make_unique<serial_termios>(fd, path, std::move(messages),
                                            io != nullptr ? *io : serial_system_modem_io());
}

}  // namespace hvr

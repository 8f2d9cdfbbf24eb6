// A pseudo-terminal for the serial tests: the master end plays the device, the slave
// end is opened by the backend under test.
#pragma once

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace hvr;

struct pty_pair {
    int master = -1;
    int slave = -1;
    std::string slave_path;

    pty_pair() {
        char name[128] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) == 0) {
            slave_path = name;
            // The device end sends and receives bytes as they are.
            termios t{};
            tcgetattr(master, &t);
            cfmakeraw(&t);
            tcsetattr(master, TCSANOW, &t);
        }
    }
    ~pty_pair() {
        if (slave >= 0) {
            close(slave);
        }
        if (master >= 0) {
            close(master);
        }
    }
    pty_pair(const pty_pair&) = delete;
    pty_pair& operator=(const pty_pair&) = delete;

    bool ok() const { return master >= 0; }
    void write_bytes(const std::vector<uint8_t>& bytes) const {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::write(master, bytes.data() + done, bytes.size() - done);
            if (n <= 0) {
                return;
            }
            done += static_cast<size_t>(n);
        }
    }
    // Blocks until one byte arrives from the backend.
    int read_byte() const {
        uint8_t b = 0;
        return ::read(master, &b, 1) == 1 ? b : -1;
    }
};

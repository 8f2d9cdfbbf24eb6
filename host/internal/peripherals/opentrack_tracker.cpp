// OpenTrack poses over UDP on loopback.
#include "host/internal/peripherals/opentrack_tracker.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "host/internal/peripherals/tracker.h"

namespace hvr {

namespace {

// Datagrams the receiver takes before it lets a waiting reading have the socket.
constexpr int receiver_batch = 256;

struct opentrack_tracker final : tracker_backend {
    int fd = -1;
    int stop_fd = -1;  // an eventfd: written once to end the receiver
    // One drainer at a time, so that the pose kept is the last one taken from the queue.
    std::mutex lock;
    opentrack_pose pose;  // under lock
    std::atomic<int> readings_waiting{0};
    std::thread receiver;

    ~opentrack_tracker() override {
        if (receiver.joinable()) {
            // Adding 1 to a fresh eventfd's count cannot fail.
            const uint64_t one = 1;
            const ssize_t written = write(stop_fd, &one, sizeof one);
            static_cast<void>(written);
            receiver.join();
        }
        if (fd >= 0) {
            close(fd);
        }
        if (stop_fd >= 0) {
            close(stop_fd);
        }
    }

    void receive() {
        for (;;) {
            pollfd fds[2] = {{fd, POLLIN, 0}, {stop_fd, POLLIN, 0}};
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return;
            }
            if (fds[1].revents != 0) {
                return;
            }
            // A reading waiting for the lock goes first: under a flood this loop would
            // otherwise take the lock back before the reading's thread wakes.
            while (readings_waiting.load(std::memory_order_acquire) > 0) {
                std::this_thread::yield();
            }
            std::lock_guard<std::mutex> guard(lock);
            opentrack_drain(fd, receiver_batch, &pose);
        }
    }

    uint8_t read_channel(int channel) override {
        readings_waiting.fetch_add(1, std::memory_order_acq_rel);
        std::lock_guard<std::mutex> guard(lock);
        readings_waiting.fetch_sub(1, std::memory_order_acq_rel);
        opentrack_drain(fd, opentrack_datagrams_per_reading, &pose);
        return channel == 0 ? pose.pan : pose.tilt;
    }
};

}  // namespace

int opentrack_drain(int fd, int limit, opentrack_pose* pose) {
    int taken = 0;
    while (taken < limit) {
        double values[6] = {};
        // MSG_TRUNC: the datagram's real length, so that a longer one cut to fit the
        // buffer is not taken for a pose.
        const ssize_t n = recv(fd, values, sizeof values, MSG_DONTWAIT | MSG_TRUNC);
        if (n < 0) {
            break;  // nothing left (or an error, which the next call sees afresh)
        }
        ++taken;
        if (n == static_cast<ssize_t>(sizeof values) && std::isfinite(values[3]) &&
            std::isfinite(values[4])) {
            pose->pan = static_cast<uint8_t>(opentrack_reading(values[3]));
            pose->tilt = static_cast<uint8_t>(opentrack_reading(values[4]));
        }
    }
    return taken;
}

tracker_backend* make_opentrack_tracker(long port, std::string* error) {
    auto* t = new opentrack_tracker;
    auto fail = [&](const char* why) {
        *error = "cannot receive OpenTrack poses on 127.0.0.1:" + std::to_string(port) + ": " + why;
        delete t;
        return nullptr;
    };
    t->fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (t->fd < 0 || bind(t->fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        return fail(std::strerror(errno));
    }
    t->stop_fd = eventfd(0, EFD_CLOEXEC);
    if (t->stop_fd < 0) {
        return fail(std::strerror(errno));
    }
    try {
        t->receiver = std::thread([t] { t->receive(); });
    } catch (const std::system_error& e) {
        return fail(e.what());
    }
    return t;
}

}  // namespace hvr

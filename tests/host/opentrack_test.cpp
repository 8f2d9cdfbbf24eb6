// The OpenTrack source under garbage: only whole poses count, the newest wins, a reading's
// work is bounded, and the socket is read while the program is not reading the card.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "host/internal/peripherals/opentrack_tracker.h"
#include "host/internal/peripherals/tracker.h"

using namespace hvr;

namespace {

// A UDP socket on 127.0.0.1 with a port of its own and room for a few hundred datagrams.
int bound_loopback_socket(sockaddr_in* addr) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    const int room = 1 << 20;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    *addr = sockaddr_in{};
    addr->sin_family = AF_INET;
    addr->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(addr), sizeof *addr), 0);
    socklen_t len = sizeof *addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(addr), &len);
    return fd;
}

// One datagram: `size` bytes that start with a pose of this yaw and pitch (so that a
// datagram one byte too long or too short looks like a pose but is not one).
struct datagram {
    size_t size = 48;
    double yaw = 0.0;
    double pitch = 0.0;
};

datagram pose(double yaw, double pitch) {
    return {48, yaw, pitch};
}
datagram garbage(size_t size) {
    return {size, 100.0, -100.0};
}

void send_datagram(int sender, const sockaddr_in& to, const datagram& d) {
    unsigned char bytes[128] = {};
    const double values[6] = {1, 2, 3, d.yaw, d.pitch, 5};
    std::memcpy(bytes, values, sizeof values);
    std::memset(bytes + sizeof values, 0x7F, sizeof bytes - sizeof values);
    ASSERT_LE(d.size, sizeof bytes);
    ASSERT_EQ(sendto(sender, bytes, d.size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to),
              static_cast<ssize_t>(d.size));
}

void send_all(const sockaddr_in& to, const std::vector<datagram>& datagrams) {
    const int sender = socket(AF_INET, SOCK_DGRAM, 0);
    for (const datagram& d : datagrams) {
        send_datagram(sender, to, d);
    }
    close(sender);
    usleep(20000);  // loopback delivers at once; this is only slack for a loaded machine
}

std::vector<datagram> many(size_t count, const datagram& d) {
    return std::vector<datagram>(count, d);
}

std::vector<datagram> operator+(std::vector<datagram> a, const std::vector<datagram>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

// What one drain takes from a queue and which pose it keeps; then what is left.
TEST(opentrack, drain_keeps_the_newest_whole_pose_within_its_limit) {
    struct {
        const char* what;
        std::vector<datagram> queued;
        int limit;
        int taken;
        int pan;  // readings after the drain
        int tilt;
        int left;  // datagrams still waiting
    } cases[] = {
        {"nothing waiting", {}, 10, 0, 128, 128, 0},
        {"garbage of every size around two poses",
         {garbage(7), pose(20, -20), garbage(47), garbage(49), garbage(0), pose(40, 6), garbage(96),
          garbage(1)},
         100,
         8,
         148,
         131,
         0},
        {"a pose whose yaw is not a number after a good one",
         {pose(20, -20), pose(NAN, 40), pose(0, HUGE_VAL)},
         100,
         3,
         138,
         118,
         0},
        {"a queue of garbage ahead of one pose",
         many(200, garbage(16)) + std::vector<datagram>{pose(-60, 30)},
         opentrack_datagrams_per_reading, 201, 98, 143, 0},
        {"more waiting than the limit: the pose behind it stays queued",
         many(10, garbage(49)) + std::vector<datagram>{pose(-60, 30)}, 10, 10, 128, 128, 1},
        {"the limit reached on a pose",
         {pose(20, -20), pose(40, 6), pose(-60, 30)},
         2,
         2,
         148,
         131,
         1},
    };
    for (const auto& c : cases) {
        sockaddr_in addr{};
        const int fd = bound_loopback_socket(&addr);
        send_all(addr, c.queued);
        opentrack_pose p;
        EXPECT_EQ(opentrack_drain(fd, c.limit, &p), c.taken) << c.what;
        EXPECT_EQ(int{p.pan}, c.pan) << c.what;
        EXPECT_EQ(int{p.tilt}, c.tilt) << c.what;
        opentrack_pose rest;
        EXPECT_EQ(opentrack_drain(fd, opentrack_datagrams_per_reading, &rest), c.left) << c.what;
        close(fd);
    }
}

// The viewer reads the card only after its five-second calibration wait. A flood during
// the wait fills any receive queue that nobody reads, and the pose that follows is then
// dropped: the calibration would take the head where it was when the wait began.
TEST(opentrack, poses_are_received_while_the_card_is_not_read) {
    sockaddr_in addr{};
    close(bound_loopback_socket(&addr));  // a free port
    std::string error;
    tracker_backend* t = make_tracker("opentrack:" + std::to_string(ntohs(addr.sin_port)), &error);
    ASSERT_NE(t, nullptr) << error;

    const int sender = socket(AF_INET, SOCK_DGRAM, 0);
    send_datagram(sender, addr, pose(20, -20));
    // Far more garbage than a receive queue holds, in bursts that a reader keeps up with.
    for (int burst = 0; burst < 200; ++burst) {
        for (int i = 0; i < 100; ++i) {
            send_datagram(sender, addr, garbage(static_cast<size_t>(1 + i % 40)));
        }
        usleep(2000);
    }
    usleep(50000);
    send_datagram(sender, addr, pose(-40, 10));
    close(sender);
    usleep(20000);

    EXPECT_EQ(int{t->read_channel(0)}, 108);  // the pose sent last: yaw -40, pitch 10
    EXPECT_EQ(int{t->read_channel(1)}, 133);
    free_tracker(t);
}

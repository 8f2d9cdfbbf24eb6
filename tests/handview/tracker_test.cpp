// Head-tracker sources: option values, fixed readings, the sweep, OpenTrack poses.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>

#include "host/internal/peripherals/tracker.h"

using namespace hvr;

// A fixed reading has to fit one byte, so 0 and 255 pass while 256 and -1 are refused. Sweep takes
// no argument, and an OpenTrack port has to be a nonzero number.
TEST(tracker, option_values_are_checked) {
    struct {
        const char* source;
        bool ok;
    } cases[] = {
        {"sweep", true},    {"fixed:128,128", true}, {"fixed:0,255", true},  {"fixed:256,0", false},
        {"fixed:1", false}, {"fixed:-1,4", false},   {"fixed:a,b", false},   {"sweep:3", false},
        {"wobble", false},  {"opentrack:0", false},  {"opentrack:x", false}, {"joystick:q", false},
        {"", false}};
    for (const auto& c : cases) {
        // The message starts empty for each row, so text left by one refusal cannot count for the
        // next. A refusal must show both ways, as a null source and as a message.
        std::string error;
        tracker_backend* t = make_tracker(c.source, &error);
        EXPECT_EQ(t != nullptr, c.ok) << c.source;
        EXPECT_EQ(error.empty(), c.ok) << c.source << ": " << error;
        free_tracker(t);
    }
}

TEST(tracker, fixed_readings_per_channel) {
    std::string error;
    tracker_backend* t = make_tracker("fixed:17,230", &error);
    ASSERT_NE(t, nullptr) << error;
    EXPECT_EQ(t->read_channel(0), 17);
    EXPECT_EQ(t->read_channel(1), 230);
    // Channel 0 is read again after channel 1 to show that reading one channel neither uses up nor
    // changes the other's value.
    EXPECT_EQ(t->read_channel(0), 17);
    free_tracker(t);
}

// Steps 0 and 1 both give the middle, 128. From there pan may change by at most 1 a step, yet over
// the whole run it has to pass below 123 and above 133.
TEST(tracker, sweep_starts_at_rest_and_moves_smoothly_within_range) {
    int pan = 0;
    int tilt = 0;
    sweep_reading(0, &pan, &tilt);
    EXPECT_EQ(pan, 128);
    EXPECT_EQ(tilt, 128);
    sweep_reading(1, &pan, &tilt);
    EXPECT_EQ(pan, 128);
    EXPECT_EQ(tilt, 128);
    int last_pan = pan;
    // The two extremes start at the wrong ends of the range, so the first reading replaces both.
    int lowest = 255;
    int highest = 0;
    for (long step = 2; step < 2000; ++step) {
        sweep_reading(step, &pan, &tilt);
        EXPECT_LE(std::abs(pan - last_pan), 1) << step;  // no jumps
        last_pan = pan;
        lowest = std::min(lowest, pan);
        highest = std::max(highest, pan);
        EXPECT_GE(tilt, 0);
        EXPECT_LE(tilt, 255);
    }
    EXPECT_LT(lowest, 128 - 5);  // it leaves the dead band both ways
    EXPECT_GT(highest, 128 + 5);
}

// A reading is 128 plus half the angle, rounded down and held to 0..255: 20 gives 128 + 10 = 138,
// 1.5 gives 128 + 0, and -0.5 gives 128 - 1 = 127. Angles such as 1e19 do not fit a signed 64-bit
// integer, so the limits must apply before any conversion to an integer. NaN gives the middle.
TEST(tracker, opentrack_angles_become_readings) {
    struct {
        double degrees;
        int reading;
    } cases[] = {{0, 128},    {20, 138},       {-20, 118},     {1.5, 128},
                 {-0.5, 127}, {254, 255},      {400, 255},     {-256, 0},
                 {-1000, 0},  {1e300, 255},    {-1e300, 0},    {1e19, 255},
                 {-1e19, 0},  {HUGE_VAL, 255}, {-HUGE_VAL, 0}, {NAN, 128}};
    for (const auto& c : cases) {
        EXPECT_EQ(opentrack_reading(c.degrees), c.reading) << c.degrees;
    }
}

// A free UDP port on loopback, for the tracker to take.
sockaddr_in free_loopback_port() {
    int probe = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in addr is still 0, which lets the system choose a free one; getsockname then
    // writes the chosen port back into addr, in network byte order.
    EXPECT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len);
    // The probe has to let go of the port before the tracker can bind it.
    close(probe);
    return addr;
}

TEST(tracker, opentrack_poses_arrive_over_udp) {
    sockaddr_in addr = free_loopback_port();
    const int port = ntohs(addr.sin_port);

    std::string error;
    tracker_backend* t = make_tracker("opentrack:" + std::to_string(port), &error);
    ASSERT_NE(t, nullptr) << error;
    EXPECT_EQ(t->read_channel(0), 128);  // nothing received yet: the middle
    EXPECT_EQ(t->read_channel(1), 128);

    int sender = socket(AF_INET, SOCK_DGRAM, 0);
    // A pose is six doubles, with yaw at index 3 and pitch at index 4. This first one alone would
    // read 133 and 113, so the values expected below show that the second replaced it.
    const double first[6] = {1, 2, 3, 10.0, -30.0, 5};
    const double second[6] = {1, 2, 3, 40.0, 6.0, 5};
    const char junk[7] = "abcdef";  // not a pose: ignored
    sendto(sender, first, sizeof first, 0, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    sendto(sender, junk, sizeof junk, 0, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    sendto(sender, second, sizeof second, 0, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    close(sender);
    // The pause gives the datagrams time to arrive before the first read.
    usleep(20000);
    EXPECT_EQ(t->read_channel(0), 148);  // the latest pose counts: yaw 40
    EXPECT_EQ(t->read_channel(1), 131);  // pitch 6
    free_tracker(t);

    // The port is free again once the source is released.
    tracker_backend* again = make_tracker("opentrack:" + std::to_string(port), &error);
    EXPECT_NE(again, nullptr) << error;
    free_tracker(again);
}

// Only datagrams of exactly one pose count, and only angles that are numbers; a huge
// angle turns the view as far as it goes in its own direction.
TEST(tracker, opentrack_takes_only_whole_poses_with_numbers) {
    sockaddr_in addr = free_loopback_port();
    std::string error;
    tracker_backend* t = make_tracker("opentrack:" + std::to_string(ntohs(addr.sin_port)), &error);
    ASSERT_NE(t, nullptr) << error;
    int sender = socket(AF_INET, SOCK_DGRAM, 0);
    // Sends one datagram and waits briefly, so that the reads after it see its effect.
    auto send_bytes = [&](const void* data, size_t size) {
        sendto(sender, data, size, 0, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        usleep(5000);
    };
    // The rows share one tracker and their order matters: a refused datagram must leave the
    // readings of the row before. The NaN yaw comes with a pitch of 40, which would read 148, but
    // tilt stays 0, so one bad angle drops the whole pose.
    struct {
        const char* what;
        double yaw;
        double pitch;
        size_t extra;  // bytes after the pose
        int pan;       // readings afterwards
        int tilt;
    } cases[] = {
        {"a pose", 20.0, -20.0, 0, 138, 118},
        {"a pose with 8 bytes more", 100.0, 100.0, 8, 138, 118},
        {"a pose with 1 byte more", -100.0, -100.0, 1, 138, 118},
        {"a huge yaw", 1e300, 0.0, 0, 255, 128},
        {"a huge negative pitch", 0.0, -1e300, 0, 128, 0},
        {"a NaN yaw", NAN, 40.0, 0, 128, 0},
        {"an infinite pitch", 40.0, HUGE_VAL, 0, 128, 0},
        {"a huge negative yaw", -1e300, 1e300, 0, 0, 255},
    };
    for (const auto& c : cases) {
        unsigned char datagram[64] = {};
        const double pose[6] = {1, 2, 3, c.yaw, c.pitch, 5};
        std::memcpy(datagram, pose, sizeof pose);
        // The bytes after the pose are filled with a nonzero value, and extra decides how many of
        // them are sent: 48 bytes make a pose, 56 and 49 do not.
        std::memset(datagram + sizeof pose, 0x7F, sizeof datagram - sizeof pose);
        send_bytes(datagram, sizeof pose + c.extra);
        EXPECT_EQ(t->read_channel(0), c.pan) << c.what;
        EXPECT_EQ(t->read_channel(1), c.tilt) << c.what;
    }
    close(sender);
    free_tracker(t);
}

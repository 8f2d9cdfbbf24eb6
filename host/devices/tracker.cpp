// Head-tracker sources for the emulated tracker card.
#include "host/devices/tracker.h"

#include <SDL2/SDL.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/io.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "host/devices/common_trackers.h"
#include "host/host.h"

namespace hvr {

namespace {

// Created only after SDL_InitSubSystem has succeeded, so the destructor can give that start back
// unconditionally, even when no stick was opened.
struct joystick_tracker : tracker_backend {
    SDL_Joystick* stick = nullptr;
    ~joystick_tracker() override {
        // stick is still null when make_tracker deletes the object after a failed open. An open
        // stick has to be closed before the subsystem goes down.
        if (stick != nullptr) {
            SDL_JoystickClose(stick);
        }
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    uint8_t read_channel(int channel) override {
        SDL_JoystickUpdate();
        const int axis = SDL_JoystickGetAxis(stick, channel == 0 ? 0 : 1);
        // Axis -32768..32767 to 0..255; up on a stick is negative, tilt grows upwards.
        const int v = (axis + 32768) >> 8;
        // A centred axis of 0 gives v = 128, so pan reads 128 and tilt 127; a stick fully up,
        // -32768, gives v = 0 and tilt 255.
        return clamp_tracker_reading(channel == 0 ? v : 255 - v);
    }
};

// Keeps the last good pose as two readings, starting at 128 until the first datagram arrives.
struct opentrack_tracker : tracker_backend {
    int fd = -1;
    uint8_t pan = 128;
    uint8_t tilt = 128;
    ~opentrack_tracker() override {
        if (fd >= 0) {
            close(fd);
        }
    }
    // Empties the socket queue without blocking, so the newest valid pose wins. Any recv error
    // ends the loop, including the usual one for an empty queue, and leaves pan and tilt as they
    // were.
    void drain() {
        double pose[6] = {};
        for (;;) {
            // MSG_TRUNC: the datagram's real length, so that a longer one cut to fit
            // the buffer is not taken for a pose.
            const ssize_t n = recv(fd, pose, sizeof pose, MSG_DONTWAIT | MSG_TRUNC);
            if (n != static_cast<ssize_t>(sizeof pose)) {
                if (n < 0) {
                    return;
                }
                continue;  // a datagram of another size is not a pose
            }
            // Both angles must be finite or the whole pose is dropped, so pan and tilt are
            // replaced together.
            if (std::isfinite(pose[3]) && std::isfinite(pose[4])) {
                pan = static_cast<uint8_t>(opentrack_reading(pose[3]));
                tilt = static_cast<uint8_t>(opentrack_reading(pose[4]));
            }
        }
    }
    uint8_t read_channel(int channel) override {
        drain();
        return channel == 0 ? pan : tilt;
    }
};

// The real card: control word 0x89 at 0x283, channel select at 0x281, result at 0x282.
struct port_tracker : tracker_backend {
    ~port_tracker() override { ioperm(0x280, 4, 0); }
    // The order is select, wait, read; each call holds its caller for at least 10 ms.
    uint8_t read_channel(int channel) override {
        outb(static_cast<unsigned char>(channel), 0x281);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));  // converter settling
        return inb(0x282);
    }
};

}  // namespace

// Returns a heap object for the caller to release with free_tracker, or null with *error set.
// *error should be empty on entry: after a null from make_common_tracker, text in it means
// failure, while an empty string lets the sources below be tried.
tracker_backend* make_tracker(const std::string& source, std::string* error) {
    if (tracker_backend* t = make_common_tracker(source, error); t != nullptr || !error->empty()) {
        return t;
    }
    // "joystick:2" splits into "joystick" and "2". Without a colon, substr with npos takes the
    // whole string as the kind.
    const auto colon = source.find(':');
    const std::string kind = source.substr(0, colon);
    const std::string arg = colon == std::string::npos ? "" : source.substr(colon + 1);
    if (kind == "joystick") {
        long index = 0;
        if (!arg.empty() && !parse_tracker_number(arg, 0, 255, &index)) {
            *error = "--tracker joystick:N needs a joystick number";
            return nullptr;
        }
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
            *error = std::string("cannot start SDL joysticks: ") + SDL_GetError();
            return nullptr;
        }
        auto* t = new joystick_tracker;
        t->stick = SDL_JoystickOpen(static_cast<int>(index));
        if (t->stick == nullptr) {
            *error = "no joystick " + std::to_string(index) + " (" +
                     std::to_string(SDL_NumJoysticks()) + " found)";
            // The message is built before this delete because SDL_NumJoysticks needs the subsystem
            // that the destructor shuts down.
            delete t;
            return nullptr;
        }
        return t;
    }
    if (kind == "opentrack") {
        long port = 4242;
        if (!arg.empty() && !parse_tracker_number(arg, 1, 65535, &port)) {
            *error = "--tracker opentrack:PORT needs a UDP port from 1 to 65535";
            return nullptr;
        }
        auto* t = new opentrack_tracker;
        t->fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (t->fd < 0 || bind(t->fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            *error = "cannot receive OpenTrack poses on 127.0.0.1:" + std::to_string(port) + ": " +
                     std::strerror(errno);
            // Closes the socket if only bind failed; errno was read first because close may change
            // it.
            delete t;
            return nullptr;
        }
        return t;
    }
    // Takes no argument, so "ports:1" ends in the unknown-source error.
    if (kind == "ports" && colon == std::string::npos) {
        // Port access must be granted before the first outb, which would otherwise kill the
        // process.
        if (ioperm(0x280, 4, 1) != 0) {
            *error = std::string("--tracker ports needs root to reach ports 0x280-0x283: ") +
                     std::strerror(errno);
            return nullptr;
        }
        outb(0x89, 0x283);
        outb(0, 0x280);
        outb(0, 0x281);
        return new port_tracker;
    }
    *error = "unknown --tracker source '" + source +
             "' (mouse, joystick[:N], opentrack[:PORT], sweep, fixed:PAN,TILT, ports)";
    return nullptr;
}

void free_tracker(tracker_backend* tracker) {
    delete tracker;
}

// An explicit --tracker choice wins; otherwise a windowed host gets the mouse and any other the
// sweep. A source that cannot be made ends the program with status 2.
void attach_tracker(const host_config& config) {
    static tracker_backend* attached = nullptr;
    const std::string source =
        !config.tracker.empty() ? config.tracker : (host_windowed() ? "mouse" : "sweep");
    std::string error;
    tracker_backend* tracker = make_tracker(source, &error);
    if (tracker == nullptr) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(2);
    }
    attached = tracker;
    pc_set_tracker(attached);
}

}  // namespace hvr

// Head-tracker sources for the emulated tracker card.
#include "host/tracker.h"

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

#include "host/host.h"

namespace {

uint8_t clamp_reading(long v) {
    if (v < 0) {
        return 0;
    }
    if (v > 255) {
        return 255;
    }
    return static_cast<uint8_t>(v);
}

bool parse_int(const std::string& s, long lo, long hi, long* out) {
    if (s.empty() || s.size() > 9) {
        return false;
    }
    long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') {
            return false;
        }
        v = v * 10 + (c - '0');
    }
    if (v < lo || v > hi) {
        return false;
    }
    *out = v;
    return true;
}

// Pan grows to the right of the picture's centre, tilt grows above it, so that moving
// the pointer right turns the view right and moving it up looks up. 320 driver columns
// (half the picture) and 100 rows are 128 counts each; outside the window: the middle.
struct mouse_tracker : tracker_backend {
    uint8_t read_channel(int channel) override {
        int x = 320;
        int y = 100;
        int buttons = 0;
        if (!host_window_mouse(&x, &y, &buttons)) {
            return 128;
        }
        if (channel == 0) {
            return clamp_reading(128 + (x - 320) * 128 / 320);
        }
        return clamp_reading(128 + (100 - y) * 128 / 100);
    }
};

struct joystick_tracker : tracker_backend {
    SDL_Joystick* stick = nullptr;
    ~joystick_tracker() override {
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
        return clamp_reading(channel == 0 ? v : 255 - v);
    }
};

struct opentrack_tracker : tracker_backend {
    int fd = -1;
    uint8_t pan = 128;
    uint8_t tilt = 128;
    ~opentrack_tracker() override {
        if (fd >= 0) {
            close(fd);
        }
    }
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

struct sweep_tracker : tracker_backend {
    long step = 0;
    int pan = 128;
    int tilt = 128;
    uint8_t read_channel(int channel) override {
        // The viewer reads the pan channel last in each pass: one step per pan reading.
        if (channel == 0) {
            sweep_reading(step++, &pan, &tilt);
            return static_cast<uint8_t>(pan);
        }
        return static_cast<uint8_t>(tilt);
    }
};

struct fixed_tracker : tracker_backend {
    uint8_t pan = 128;
    uint8_t tilt = 128;
    uint8_t read_channel(int channel) override { return channel == 0 ? pan : tilt; }
};

// The real card: control word 0x89 at 0x283, channel select at 0x281, result at 0x282.
struct port_tracker : tracker_backend {
    ~port_tracker() override { ioperm(0x280, 4, 0); }
    uint8_t read_channel(int channel) override {
        outb(static_cast<unsigned char>(channel), 0x281);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));  // converter settling
        return inb(0x282);
    }
};

}  // namespace

int opentrack_reading(double degrees) {
    if (std::isnan(degrees)) {
        return 128;
    }
    // Clamped while still a double: a huge angle does not fit in an integer.
    const double counts = std::clamp(std::floor(degrees / 2.0), -128.0, 127.0);
    return 128 + static_cast<int>(counts);
}

void sweep_reading(long step, int* pan, int* tilt) {
    // Two gentle orbits: 30 counts (60 degrees) either way in pan, 15 in tilt, one pan
    // cycle every 400 steps (about 8 s at the viewer's 20 ms per pass).
    const double phase = static_cast<double>(step < 2 ? 0 : step - 2) * (2.0 * M_PI / 400.0);
    *pan = 128 + static_cast<int>(std::lround(30.0 * std::sin(phase)));
    *tilt = 128 + static_cast<int>(std::lround(15.0 * std::sin(phase * 0.5)));
}

tracker_backend* make_tracker(const std::string& source, std::string* error) {
    const auto colon = source.find(':');
    const std::string kind = source.substr(0, colon);
    const std::string arg = colon == std::string::npos ? "" : source.substr(colon + 1);
    if (kind == "mouse" && colon == std::string::npos) {
        return new mouse_tracker;
    }
    if (kind == "sweep" && colon == std::string::npos) {
        return new sweep_tracker;
    }
    if (kind == "fixed") {
        const auto comma = arg.find(',');
        long pan = 0;
        long tilt = 0;
        if (comma == std::string::npos || !parse_int(arg.substr(0, comma), 0, 255, &pan) ||
            !parse_int(arg.substr(comma + 1), 0, 255, &tilt)) {
            *error = "--tracker fixed:PAN,TILT needs two readings from 0 to 255";
            return nullptr;
        }
        auto* t = new fixed_tracker;
        t->pan = static_cast<uint8_t>(pan);
        t->tilt = static_cast<uint8_t>(tilt);
        return t;
    }
    if (kind == "joystick") {
        long index = 0;
        if (!arg.empty() && !parse_int(arg, 0, 255, &index)) {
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
            delete t;
            return nullptr;
        }
        return t;
    }
    if (kind == "opentrack") {
        long port = 4242;
        if (!arg.empty() && !parse_int(arg, 1, 65535, &port)) {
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
            delete t;
            return nullptr;
        }
        return t;
    }
    if (kind == "ports" && colon == std::string::npos) {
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
